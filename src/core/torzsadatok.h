#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The rules of the master-data window and its editor: the fixed list of categories (the
// only place table, condition and sort names come from), reading, checking and saving a
// row, and the delete with its refusals. No Qt Widgets header here.
namespace core {

enum class TorzsTabla { Penzintezet, Afakulcs, Fizmod, Csoportok, Irsz };

struct TorzsOszlop
{
    QString field;
    QString title;
    int widthChars;
};

struct TorzsKategoria
{
    QString caption; // the tree's text: "Bank", "Pénztár", ...
    TorzsTabla tabla;
    QString tableName; // "Penzintezet": rights are its upper case + "_UJ", "_MODOSIT", "_TOROL"
    QString queryName; // "PenzintezetQ": the grid layout is kept under "Torzsadatok_" + it
    QString pvagyb;    // "B" or "P" for the two kinds of PENZINTEZET, else empty
    QList<TorzsOszlop> columns;
    QString sortField;
    bool descending = false;
    QString helpTopic; // of the editor's panel

    QString sqlTable() const { return tableName.toLower(); }
    QString jogNev() const { return tableName.toUpper(); } // GetJogNev
    // The rows of the grid: the statement without its order.
    QString select() const;
};

// The six categories in the tree's order.
const QList<TorzsKategoria>& torzsKategoriak();
const TorzsKategoria* torzsKategoria(const QString& caption);

// One row as the editor edits it. Only the fields of the row's table are used.
struct TorzsRekord
{
    int ID = 0;
    int BUILDNO = 0;
    bool ALAPERTELMEZETT = false;
    QString MEGNEVEZES; // PENZINTEZET, FIZMOD, CSOPORTOK
    QString HOSSZUNEV;  // AFAKULCS
    QString ROVIDNEV;
    double KULCS = 0;
    bool FORDAFA = false;
    bool BRUTTOSITAS = false;
    int NAVCASEID = 0; // the chosen exemption cause, 0 = "<Nincs megadva>"
    int ESEDEKESSEG = 0;
    bool KP = false;
    bool AUTOKIEGY = false;
    QString VAROS; // IRSZ
    QString IRSZ;
};

// The longest text each name box takes.
constexpr int PenzintezetNevHossz = 30;
constexpr int AfakulcsNevHossz = 25;
constexpr int AfakulcsRovidHossz = 3;
constexpr int FizmodNevHossz = 20;
constexpr int CsoportNevHossz = 30;
constexpr int IrszVarosHossz = 50;
constexpr int IrszHossz = 4;

inline const QString TorzsToroltek = QStringLiteral("Ezt a tételt egy másik felhasználó törölte a rendszerből!");
inline const QString TorzsMentesToroltek =
    QStringLiteral("Ezt a tételt egy másik felhasználó kitörölte, így a mentés nem lehetséges!");
inline const QString TorzsMentesModositottak =
    QStringLiteral("A tétel adatait egy másik felhasználó módosította, így a mentés nem lehetséges!");
inline const QString TorzsMentesHiba =
    QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!");
inline const QString TorzsTorlesKerdes = QStringLiteral("Biztos benne, hogy véglegesen törölni szeretné ezt a tételt?");

// The row by its id; nothing when it is gone. Throws db::DbError.
std::optional<TorzsRekord> TorzsRekordOlvasas(const QSqlDatabase& db, const TorzsKategoria& k, int id);

// The exemption causes of the cause list: "<Nincs megadva>" first (the Online Invoice
// client's list through the core's hook).
QStringList AfaCaseLista();
// The item of the list that shows the cause (13 and 19 with their code, the others
// without); "<Nincs megadva>" when none does.
QString AfaCaseSzoveg(int caseId);
// The cause of a list item; 0 for "<Nincs megadva>".
int AfaCaseAzonosito(const QString& item);
// The reverse-charge causes: those with the codes "EUFAD37", "EUFADE" and "FAD".
bool ForditottAdozasiOk(int caseId);
// The cause list is shown for a 0 % key or a reverse-charge key.
inline bool AfaCaseLathato(double kulcs, bool fordAfa)
{
    return kulcs == 0 || fordAfa;
}

enum class TorzsMezo { None, Nev, RovidNev, Kulcs, FordAfa, Bruttositas, NavCase, Varos, Irsz };

struct TorzsFailure
{
    QString text; // empty after a question answered "Nem"
    TorzsMezo field = TorzsMezo::None;
};

// Names cleaned as the editor writes them back: line breaks to blanks, trimmed.
void TorzsNormalizalas(TorzsRekord& r);

// The checks of the editor in their order, first failing one returned; the missing-cause
// question is asked (after focus moved to the cause list). Throws db::DbError.
std::optional<TorzsFailure> TorzsEllenorzes(const QSqlDatabase& db,
                                            const TorzsKategoria& k,
                                            TorzsRekord& r,
                                            const std::function<void(TorzsMezo)>& focus = {});

struct TorzsMentesResult
{
    int mentettId = 0; // 0: nothing was stored
    std::optional<TorzsFailure> failure;
};

// Checks, then stores the row in one transaction: the update only of the row version that
// was read (another user's delete or save meanwhile gives their messages), a name taken
// meanwhile gives the duplicate message, a default row clears the other defaults of its
// kind. A failure stores nothing. Database errors are answered with the save's message.
TorzsMentesResult TorzsAdatmentes(const QSqlDatabase& db,
                                  const TorzsKategoria& k,
                                  TorzsRekord& r,
                                  const std::function<void(TorzsMezo)>& focus = {});

// The refusals before the delete question (default row, last item); empty when it may be
// asked. Throws db::DbError.
QString TorzsTorlesElozetes(const QSqlDatabase& db, const TorzsKategoria& k, int id);
// The delete after the question: row locked, its refusals checked again with the
// references and the opening balance, then deleted, all in one transaction. The refusal
// or the note that another user deleted it meanwhile; empty when it was deleted. Throws
// db::DbError.
QString TorzsTorles(const QSqlDatabase& db, const TorzsKategoria& k, int id);

} // namespace core
