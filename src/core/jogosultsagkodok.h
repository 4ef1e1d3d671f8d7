#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace core {

// One function a right can deny: its code (the row of JOGOSULTSAGOK), its caption in the
// rights editor, its group and page there. The lists' codes form the editor's matrix:
// row is its row label and column 0 "Megtekintés" or 1 "Nyomtatás".
struct JogosultsagKod
{
    QString kod;
    QString felirat;
    QString csoport;
    int lap = 0; // 0..2 the editor's pages; -1 beside the company choice
    QString sor; // the matrix row, empty outside it
    int oszlop = 0;
};

// The 70 functions of the rights editor, in the editor's order.
const QList<JogosultsagKod>& JogosultsagKodok();
bool JogosultsagSzerkesztheto(const QString& code);

inline const QStringList JogosultsagLapok{QStringLiteral("&Könyvelés, számlák rögzítése [ Alt+K ]"),
                                          QStringLiteral("&Egyéb funkciók, kimutatások [ Alt+E ]"),
                                          QStringLiteral("&Beállítások, törzsadatok [ Alt+B ]")};

// The codes of the editor denied to the user in the company (codes without a box, such as
// "NAVBEKOTES", are not the editor's and stay out).
QSet<QString> LetiltottFunkciok(const QSqlDatabase& rendszer, int cegId, int felhasznaloId);

enum class JogosultsagMentesEredmeny { Rendben, NemRendszergazda, Hiba };

// Replaces the user's denied editor codes of that company in one transaction. Rows of
// other companies, "JELSZO_MODOSITAS" (company 0) and codes the editor does not show are
// left alone. Only the administrator saves.
JogosultsagMentesEredmeny JogosultsagokMentese(
    const QSqlDatabase& rendszer, int cegId, int felhasznaloId, const QSet<QString>& letiltott, int mentoFelhasznaloId);

} // namespace core
