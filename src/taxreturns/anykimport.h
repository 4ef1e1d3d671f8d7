#pragma once

#include "abevidoszakrules.h"
#include "common/money.h"
#include "mezoazon.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The import file of the form-filling program (ÁNYK) for a computed VAT return: the line
// format (".imp", 2013 to 2017) and the "nyomtatvanyok" XML (from 2018) with its M sheets
// per supplier and, from 2022, the domestic reverse-charge sheets. Both are made from one
// field list. They read the computed return in tempabev and tempabevgyujto on the company
// connection (the engine's run, BevallasOsszeallitas), the books and the company settings.
namespace taxreturns {

// What the export window adds to the period for the return files.
struct FeladasAdatok
{
    AbevIdoszak idoszak;
    QString cegnev;
    QString ugyintezo; // who prepared the return
    QString telefon;
    QString helyseg; // place of signature
    QDate kelte;     // date of signature; null when none is given
};

// One field line: the form-filler's field id and its value; forras says where the value
// comes from (a company setting's key or a window field), for the messages.
struct MezoSor
{
    QString azon;
    QString ertek;
    QString forras;
};

struct MezoLista
{
    QString nyomtatvany;           // "2465A"
    QList<MezoSor> sorok;          // the fields after the four header lines
    bool levonasKorrekcio = false; // the return has a deduction correction line (29027 waits)
};

inline const QString KorrekcioHelyorzo = QStringLiteral("*KTGYUJTKELL_LEVAFAMINKORREKCIO*");

// "20240131"; empty for a null date.
QString AnykDatum(const QDate& d);
// Zero-padded to four digits; 1000 or more gives its first four digits.
QString NegyjegyuSorszam(int n);
// The forint VAT that makes an invoice without predecessor reportable on the M sheets.
int MSzamlaKuszob(const QDate& tol, const QDate& ig);
// The invoice's VAT fell due in an earlier period: its first settlement's VAT date is set,
// earlier than the invoice's own (or that is empty) and earlier than the period start.
bool KorabbanEsedekes(const QDate& firstAfaesed, const QDate& afaesed, const QDate& tol);
// amount / divisor, halves away from zero, as a whole number.
qint64 Kerekites0(common::Money amount, qint64 divisor = 1);

// The field list of the return (taxpayer, refund, return lines, reverse-charge totals).
// A value's line breaks become blanks: a line of the ".imp" holds one field. Throws
// db::DbError.
MezoLista AnykMezoLista(const QSqlDatabase& db, const FeladasAdatok& adatok);

// A file's bytes, or the message that refuses it (then no file is written).
struct FajlTartalom
{
    QByteArray bajtok;
    QString hiba;
    bool ok() const { return hiba.isEmpty(); }
};

// The line format: the four header lines and the field lines, CR LF, Windows-1250,
// "$sorok_száma" counting every line. A value with a character Windows-1250 lacks is
// refused, naming its field.
FajlTartalom ImpFajl(const MezoLista& lista);

// The XML: the main form through the map, the reverse-charge sheets and the M sheets.
// Refused with a message: a map that lacks field ids the return writes (form and ids
// named), a company tax number or tax identifier the format cannot hold (the setting
// named), a partner name longer than the format takes. Throws db::DbError.
FajlTartalom
AnykXml(const QSqlDatabase& db, const FeladasAdatok& adatok, const MezoLista& lista, const MezoTerkep& terkep);

// ANYKImportFajlElkeszitese: builds the file the extension asks for ("IMP" the line
// format, anything else the XML; the XML's map read from terkepMappa) and saves it at
// path. Its warnings go through the message service; false after one. Nothing is written
// unless the whole file is.
bool ANYKImportFajlElkeszitese(const QSqlDatabase& db,
                               const FeladasAdatok& adatok,
                               const QString& path,
                               const QString& kiterjesztes,
                               const QString& terkepMappa);

} // namespace taxreturns
