#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <stdexcept>

// The VAT return engine.
//
// BevallasOsszeallitas(company connection, "ÁFA" or "A60", return year, carry-over in
// thousand forints, first and last day, final return or EVA, progress) computes the return
// of the period and returns Eredmeny, the claim carried to the next period in thousand
// forints (0 for "A60" and for every result that carries nothing).
//
// It leaves two TEMP tables on that connection, which the analytics window, its prints,
// the return files and the A60 statement read on the same connection (temporary tables
// live in one session only) until the window that ran the engine drops them
// (common::TempTablaTorles):
//
//   tempabev (id, sorrend, bevallsor, calcmegnevezes, valaszthato, alsorok, afakulcsok,
//             netto, afa, parancs1, impidnetto, impidafa)
//       one row per return line of the year; netto and afa in thousand forints, NULL for
//       headings and closing lines that got no amount;
//   tempabevgyujto (id, abevsorid, abevsoridextra, afakod, szamlaid, netto, afa,
//                   korrekciokell, teljesites, vtsz, mennyiseg, konyvelesfejid, afaesed,
//                   bizonylatszam, ugyfelid, jogcimkod, tipus)
//       one row per collected item, amounts in forints; korrekciokell is the item's kind
//       ("SIMA", "KIEGY", "FULLSZLA", "RESZSZLA", "KORR" and the reverse-charge twins with
//       "FAD" appended).
//
// The run reads the books in one snapshot. When it fails (BevallasHiba for return lines or
// VAT keys that cannot be computed, db::DbError from the server) neither table is left
// behind, so nothing can show or write a half-built return.
namespace taxreturns {

// The steps of a long operation, told to whoever shows them.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void start(const QString& text, int steps) = 0;
    virtual void step() = 0;
    virtual void finish() = 0;
};

class NullProgress final : public Progress
{
public:
    void start(const QString&, int) override {}
    void step() override {}
    void finish() override {}
};

// Return lines or a VAT key that make the return impossible to compute; text() says which
// and where, in Hungarian.
class BevallasHiba : public std::runtime_error
{
public:
    explicit BevallasHiba(const QString& text);
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

inline const QString BevallasFolyamatban = QStringLiteral("Bevallás összeállítása folyamatban");
inline constexpr int BevallasLepesek = 16;

// Throws BevallasHiba and db::DbError.
int BevallasOsszeallitas(const QSqlDatabase& db,
                         const QString& Tipus,
                         const QString& Verzio,
                         int ElozoIdoszak,
                         const QDate& DatumTol,
                         const QDate& DatumIg,
                         bool ZaroVagyEva,
                         Progress& progress);

// A statement of the engine with its bound values ("?" in order).
struct Utasitas
{
    QString sql;
    QVariantList values;
};
// What makes the two tables (steps 2 and 3): tempabev with the year's lines as they are
// stored, tempabevgyujto empty.
QList<Utasitas> AbevTablaUtasitasok(const QString& verzio);
QList<Utasitas> GyujtoTablaUtasitasok();
// The collecting statements of steps 5 to 9 (each with its reverse-charge pass when the
// books have reverse-charge dates up to the period's end), one list a step, in order (the
// invoices of steps 7 and 8 are taken by one statement, in the list of step 7); they fill
// tempabevgyujto. Reads the books for the reverse-charge dates and the year's
// deductible lines; throws db::DbError.
QList<QList<Utasitas>>
GyujtoUtasitasok(const QSqlDatabase& db, const QString& Verzio, const QDate& DatumTol, const QDate& DatumIg);

// The rates of a line's ALSOROK sum ("!NH,27" -> 27): the marks "!" and a first "NH,"
// mean nothing here; an empty list takes every rate. False when it is not a list of numbers.
bool AfakulcsLista(const QString& afakulcsok, QList<double>& kulcsok);

// One term of a closing formula ("+36;" -> '+', "36").
struct KepletTag
{
    QChar elojel;
    QString sor;
};

// The terms of the formula after "CALCVEGAFA" ("+36;-76;-82;"); false when it is not a
// sequence of sign, line number and ";".
bool KepletFelbontas(const QString& keplet, QList<KepletTag>& tagok);

} // namespace taxreturns
