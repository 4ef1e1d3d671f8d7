#pragma once

#include "common/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The A60 statement as the form-filling program (ÁNYK) imports it: one "nyomtatvanyok" XML
// of the form "24A60" (the year's last two digits), the taxpayer, the period, the
// frequency and a cell group per statement row of tempa60nyilv (a60elonezetrules.h), 24
// rows a page of the type's sheet. The field codes are the form's own; no field map.
namespace taxreturns {

// "DR. DR." -> "DR.DR." and the other titles of two words, in any letter case.
QString NevElotagOsszevonas(const QString& text);
// The title that begins a surname ("Ifj. Dr. Nagy" -> "Ifj.Dr."), spelled as the title
// list has it; empty when none does.
QString TitulusLevalasztas(const QString& vezeteknev);

// The proposed name: the company name folded to letters and digits (its first 15), then
// the preview window's caption reduced to "_A60_" and the period's days, then ".xml"
// ("MintaKft_A60_20240101_20240331.xml").
QString A60AlapFajlnev(const QString& cegnev, const QString& ablakFelirat);

enum class A60FeladasMezo { Nincs, EditUtvonal, EditAnykUtvonal };
struct A60FeladasHiba
{
    QString text;
    A60FeladasMezo field = A60FeladasMezo::Nincs;
    bool operator==(const A60FeladasHiba&) const = default;
};
// EllenorzesOk of the export dialog on its trimmed fields, the first failing rule.
std::optional<A60FeladasHiba>
A60FeladasEllenorzes(const QString& utvonal, bool anykFuttatas, const QString& anykUtvonal);

// The taxpayer as the company settings name it: the EU tax number without its country
// code, the name, and for a private person or a sole trader the title, surname and first
// name apart (the tax identifier only for a private person).
struct A60Adozo
{
    QString euadoszam;
    QString nev;
    QString titulus;
    QString vezeteknev;
    QString keresztnev;
    QString adoazonosito;
};
A60Adozo A60AdozoAdatai(const QSqlDatabase& company, const QString& cegnev);

// "H", "N", "Á", "V" by the place of the frequency in the period dialog; empty for none.
QString A60GyakorisagBetu(int index);
// "0B0001C0001AA": the sheet, the page and the row as four digits, the column.
QString A60CellaKod(const QString& lap, int oldal, int sor, const QString& oszlop);
// The value in thousand forints, halves away from zero.
qint64 A60EzerForint(common::Money ertek);

struct A60FeladasAdatok
{
    QString ev; // "2024"
    int gyakorisag = -1;
    QDate tol;
    QDate ig;
    QString cegnev;
    QString ugyintezo;
    QString telefon;
};

// The file's bytes, or the message that refuses it (then no file is written).
struct A60Fajl
{
    QByteArray bajtok;
    QString hiba;
    bool ok() const { return hiba.isEmpty(); }
};

// The file of the statement in tempa60nyilv with the company's settings. Refused with a
// message naming the setting: a tax number or tax identifier the format cannot hold, a
// name longer than it takes. Throws db::DbError.
A60Fajl A60ImportXml(const QSqlDatabase& company, const A60FeladasAdatok& adatok);

// ImportFajlElkeszitese: builds the file and saves it whole at path, or writes nothing; the
// refusals and the failed save go through the message service. True when it was written.
bool A60ImportFajlElkeszitese(const QSqlDatabase& company, const A60FeladasAdatok& adatok, const QString& path);

} // namespace taxreturns
