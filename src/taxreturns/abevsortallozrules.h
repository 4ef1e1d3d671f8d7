#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The rules of the return-line picker: which lines of a return year suit a title's VAT
// rate and direction, the special cases of a line, and the checks of a choice. No Qt
// Widgets header here; questions go through the message service.
namespace taxreturns {

// A VAT rate (AFAKULCS.KULCS) as the rate lists write it: 27.0 is "27", 5.5 is "5.5".
QString KulcsSzoveg(double kulcs);

// An SQL condition with "?" placeholders and the values they take.
struct SqlFeltetel
{
    QString sql;
    QVariantList values;
};

// The condition that the rate list in column (a fixed name) admits the rate: empty, equal,
// or naming it first, last or in between. The 0 % rate of VAT case 19 is written "0!".
SqlFeltetel GenerateSQLScriptAfakulcsSzures(const QString& column, const QString& kulcs, int vatCase);

// One listed line.
struct AbevsorSor
{
    int ID = 0;
    QString BEVALLSOR;
    QString CALCMEGNEVEZES;
    bool VALASZTHATO = false;
    QString ALSOROK;
    QString AFAKULCSOK;
    QString PARANCS1;

    bool parja() const { return PARANCS1.contains(QStringLiteral("PARJA"), Qt::CaseInsensitive); }
};

struct AbevsorListaKeres
{
    QString AbevVerzio;
    QString SzuroKulcs; // the active rate filter; empty: none
    int KulcsNavCaseID = 0;
    QString Irany; // "B" payable side, "K" deductible side
};

struct AbevsorLista
{
    QList<AbevsorSor> sorok;
    QStringList leiras; // closed: the last line ends with "."
};

// The lines of the year for the picker, in SORREND order. Throws db::DbError.
AbevsorLista GenerateQuery(const QSqlDatabase& db, const AbevsorListaKeres& keres);

struct SpecialisEset
{
    QString nev;
    int id = 0;
};

inline const QString NincsSpecialisEset = QStringLiteral("<Nincs speciális eset>");

// The special cases of a line: "<Nincs speciális eset>" (0) first, then the selectable
// lines its ALSOROK names, or for a "PARJA" line the lines its row list names (under the
// rate filter) followed by their own special cases. Throws db::DbError, SorlistaHiba.
QList<SpecialisEset> SpecialisEsetek(const QSqlDatabase& db,
                                     const QString& verzio,
                                     const AbevsorSor& sor,
                                     const QString& szuroKulcs,
                                     int kulcsNavCaseId);

// The rate check of a rate list against the title's rate: nullopt when the line takes it.
// A list marked "NH" asks whether the rate is in force in the year; No accepts.
std::optional<QString> AfakulcsEllenorzes(const QString& lista, const QString& kulcs, int kulcsNavCaseId);

struct Elutasitas
{
    QString text;
    bool racsFokusz = false; // the grid gets the focus
};

// The checks of a choice: the line selectable, its rate, a special case where the line
// needs one, and the case's own rate. eset is the special case's id, 0 for none.
std::optional<Elutasitas>
EllenorzesOk(const QSqlDatabase& db, const AbevsorSor& sor, int eset, const QString& kulcs, int kulcsNavCaseId);

struct Valasztas
{
    int ValasztottAbevsorID = 0;
    int ValasztottAbevsorIDExtra = 0;
};

// What a checked choice hands back: the case with its "PARJA" line, or the line alone.
Valasztas Kivalasztas(const AbevsorSor& sor, int eset);

// The closing of the description lines: the final comma becomes a full stop.
void LeirasLezaras(QStringList& leiras);

} // namespace taxreturns
