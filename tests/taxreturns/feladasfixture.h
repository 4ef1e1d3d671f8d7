/*
 * Extends the books with partners, invoices and settlements detailed enough for a return file, and
 * checks the file written from them. A test starts with torles, adds partners, then invoices, then
 * invoice lines, and settles an invoice once its lines are complete. futtat then runs the engine
 * on the same connection, and terkep writes the field map a writer needs. The functions after the
 * class work on the finished XML: xmllintHibak tests it against a schema, and nyomtatvanyok parses
 * it into Nyomtatvany values for comparison.
 */
#pragma once

// The books of the return file tests: partners, invoices with their lines and totals,
// settlements, company settings, the engine's run, fixture field maps, the schema check
// with xmllint, and the written XML read back form by form.

#include "bevallasosszeallitas.h"
#include "booksfixture.h"
#include "common/money.h"
#include "db/db.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QTextCodec>
#include <QXmlStreamReader>

// Adds three counters to the one in Books. Books counts from 5000, partners here from 6000,
// invoices from 7000 and postings from 8000, so both sets of methods can fill the same tables. The
// ranges stay apart while Books hands out fewer than 1000 ids in a test.
class FeladasKonyvek : public Books
{
public:
    explicit FeladasKonyvek(const QSqlDatabase& db)
        : Books(db)
        , m_db(db)
    {}

    void torles()
    {
        clear();
        db::execText(m_db, QStringLiteral("delete from ugyfel where id >= 6000"));
        // Settings are not touched by clear, so without this a company detail set in one test
        // would show up in the next.
        db::execText(m_db,
                     QStringLiteral("delete from beallitasok where cim like 'CEG_%' or cim like 'ÁFA bevallás%'"));
        m_partner = 6000;
        m_szamla = 7000;
        m_konyveles = 8000;
    }

    // Deleting first means a second call with the same key replaces the value and leaves one row.
    void beallitas(const QString& key, const QString& value)
    {
        db::exec(m_db, QStringLiteral("delete from beallitasok where cim = ?"), {key});
        db::exec(m_db, QStringLiteral("insert into beallitasok (cim, ertek) values (?, ?)"), {key, value});
    }

    // The defaults describe a domestic partner in Budapest without an EU number; a foreign one
    // needs at least the country and the EU number given.
    int partner(const QString& nev,
                const QString& adoszam,
                const QString& orszag = QStringLiteral("Magyarország"),
                const QString& euadoszam = QString(),
                const QString& irsz = QStringLiteral("1111"),
                const QString& varos = QStringLiteral("Budapest"),
                const QString& cim = QStringLiteral("Fő utca 1."))
    {
        const int id = m_partner++;
        db::exec(m_db,
                 QStringLiteral("insert into ugyfel (id, szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, "
                                "euadoszam) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {id, nev, orszag, irsz, varos, cim, adoszam, euadoszam});
        return id;
    }

    // An invoice; its totals follow the lines added by szamlaSor.
    int szamla2(const QString& tipus,
                int ugyfelid,
                const QString& bizonylatszam,
                const QDate& afaesed,
                const QDate& teljesites = QDate(),
                const QString& elozmeny = QString(),
                const QDate& kelt = QDate())
    {
        const int id = m_szamla++;
        // Missing dates fall back in a chain: fulfilment to the VAT date, then issue date to
        // fulfilment. With afaesed 10 February and teljesites 31 January, issue and due date are
        // 31 January and the VAT date stays 10 February.
        const QDate t = teljesites.isValid() ? teljesites : afaesed;
        db::exec(
            m_db,
            QStringLiteral("insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, "
                           "afaesed, fizmodkod, elozmenyszla) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {id,
             tipus,
             ugyfelid,
             bizonylatszam,
             kelt.isValid() ? kelt : t,
             t,
             t,
             afaesed.isValid() ? QVariant(afaesed) : QVariant(),
             elozmeny.isEmpty() ? QVariant() : QVariant(elozmeny)});
        return id;
    }
    void szamlaSor(int fejid,
                   int jogcim,
                   int afakod,
                   const QString& netto,
                   const QString& afa,
                   const QString& megjegyzes = QString(),
                   const QString& vtsz = QString(),
                   const QVariant& mennyiseg = QVariant())
    {
        db::exec(m_db,
                 QStringLiteral("insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, "
                                "megjegyzes, vtsz, mennyiseg) values (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                 {fejid,
                  jogcim,
                  afakod,
                  netto,
                  afa,
                  (common::Money::fromDecimalText(netto) + common::Money::fromDecimalText(afa)).toDecimalText(),
                  megjegyzes.isEmpty() ? QVariant() : QVariant(megjegyzes),
                  vtsz.isEmpty() ? QVariant() : QVariant(vtsz),
                  mennyiseg});
        // Adds the line to the totals of its invoice. Lines of 1000 + 270 and 500 + 135 bring net
        // to 1500, tax to 405 and gross to 1905. The invoice must exist already, as the update
        // matches nothing otherwise. szamla2 does not set the totals, so the sums start from the
        // column defaults.
        db::exec(m_db,
                 QStringLiteral("update szamla set netto = netto + ?::numeric, mnetto = mnetto + ?::numeric, "
                                "afa = afa + ?::numeric, brutto = brutto + ?::numeric + ?::numeric where id = ?"),
                 {netto, netto, afa, netto, afa, fejid});
    }
    // The invoice is reverse-charged: its VAT date of the reverse charge.
    void forditottAfaesed(int szamlaid, const QDate& d)
    {
        // Changes the invoice head alone. kiegyenlites does not copy this date to the posting it
        // makes.
        db::exec(m_db, QStringLiteral("update szamla set fordafaesed = ? where id = ?"), {d, szamlaid});
    }
    // A settlement of the whole invoice on the day, with the invoice's lines.
    int kiegyenlites(int szamlaid, const QDate& afaesed)
    {
        const int id = m_konyveles++;
        QSqlQuery s = db::exec(
            m_db, QStringLiteral("select tipus, ugyfelid, bizonylatszam from szamla where id = ?"), {szamlaid});
        // The id must belong to an existing invoice, because type, partner and voucher data are
        // taken from this row.
        s.next();
        const QString tipus = s.value(0).toString();
        db::exec(
            m_db,
            QStringLiteral("insert into konyveles (id, tipus, datum, afaesed, bizonylatszam, megnevezes, ugyfelid, "
                           "penzintezetid, pvagyb, bvagyk, szamlaid) values (?, ?, ?, ?, ?, 'Kiegyenlítés', ?, 1, "
                           "'P', ?, ?)"),
            {id,
             tipus,
             afaesed,
             afaesed,
             QStringLiteral("K-") + QString::number(id),
             s.value(1),
             tipus == QStringLiteral("K") ? QStringLiteral("B") : QStringLiteral("K"),
             szamlaid});
        // Copies the invoice's lines as they stand now, so a line added by szamlaSor afterwards is
        // missing from the settlement. Remark, vtsz and quantity are not carried over.
        db::exec(m_db,
                 QStringLiteral("insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                                "select ?, jogcimkod, oszlopid, afakod, netto, afa, brutto from szamlatetel "
                                "where fejid = ?"),
                 {id, szamlaid});
        return id;
    }
    // An other item ("E") posting with one line.
    int egyebTetel(const QDate& afaesed, int jogcim, int afakod, const QString& netto, const QString& afa, int ugyfelid)
    {
        // Not tied to an invoice: szamlaid is 0. The line goes in through Books, which works out
        // its gross amount.
        const int id = m_konyveles++;
        db::exec(
            m_db,
            QStringLiteral("insert into konyveles (id, tipus, datum, afaesed, bizonylatszam, megnevezes, ugyfelid, "
                           "penzintezetid, pvagyb, bvagyk, szamlaid) values (?, 'E', ?, ?, ?, 'Egyéb', ?, 1, 'P', "
                           "'B', 0)"),
            {id, afaesed, afaesed, QStringLiteral("P-") + QString::number(id), ugyfelid});
        konyvelesTetel(id, jogcim, afakod, netto, afa);
        return id;
    }

    // An existing code keeps the names it has, and torles does not delete codes. A test should
    // therefore take the expected name from xmlMegnevezes, not from what it passed here.
    void vtsz(const QString& kod, const QString& xmlNev)
    {
        if (db::scalar(m_db, QStringLiteral("select count(*) from vtszjegyzek where vtsz = ?"), {kod}).toInt() == 0) {
            db::exec(m_db,
                     QStringLiteral("insert into vtszjegyzek (vtsz, megnevezes, xmlmegnevezes) values (?, ?, ?)"),
                     {kod, xmlNev, xmlNev});
        }
    }
    // min picks one name if the code occurs more than once, and yields a row even when nothing
    // matches; the result is then an empty string.
    QString xmlMegnevezes(const QString& kod)
    {
        return db::scalar(m_db, QStringLiteral("select min(xmlmegnevezes) from vtszjegyzek where vtsz = ?"), {kod})
            .toString();
    }

    // The engine's return value is passed on unchanged. Its tables stay on this connection, where
    // sor, tetelek and tablak can read them.
    int futtat(const QString& verzio, const QDate& tol, const QDate& ig, int elozo = 0, bool zaro = false)
    {
        taxreturns::NullProgress p;
        return taxreturns::BevallasOsszeallitas(m_db, QStringLiteral("ÁFA"), verzio, elozo, tol, ig, zaro, p);
    }

    // A map of the form with made-up codes for every field id the writer can write.
    QString terkep(const QString& mappa,
                   const QString& nev,
                   const QString& nyomtatvany,
                   const QString& verzio,
                   const QStringList& kihagy = {})
    {
        const int allando[] = {23953, 23954, 3077,  28144, 3078,  7662,  23963, 23335, 23336, 23339, 23986,
                               23987, 24007, 24008, 24009, 24010, 24011, 24012, 24013, 24014, 29020, 29021,
                               29022, 24005, 29027, 29023, 29024, 29025, 29026, 8869,  8870};
        QStringList ids;
        for (int i : allando) {
            ids << QString::number(i);
        }
        for (int i = 23964; i <= 23985; ++i) {
            ids << QString::number(i);
        }
        for (int i = 23988; i <= 24001; ++i) {
            ids << QString::number(i);
        }
        // Adds the field ids that belong to the lines of this year; values of 0 or less are
        // skipped. An id can also be in the fixed list, hence the removal of duplicates below.
        QSqlQuery q = db::exec(m_db,
                               QStringLiteral("select impidnetto from abevafa where verzio = ? and impidnetto > 0 "
                                              "union select impidafa from abevafa where verzio = ? and impidafa > 0"),
                               {verzio, verzio});
        while (q.next()) {
            ids << q.value(0).toString();
        }
        ids.removeDuplicates();
        QString text = QStringLiteral("# a test's map\n");
        for (const QString& id : ids) {
            if (!kihagy.contains(id)) {
                // Form "X" and id 3077 give "X,3077,,,,,,,F,T3077", so the made-up code shows
                // which id it came from. Ids in kihagy get no row, which lets a test see how a gap
                // in the map is handled.
                text += nyomtatvany + u',' + id + QStringLiteral(",,,,,,,F,T") + id + u'\n';
            }
        }
        QDir().mkpath(mappa);
        // An older map of the same name is overwritten. The file is closed when f goes out of
        // scope, so the caller can read it at once; the return value is the folder, not the file.
        QFile f(QDir(mappa).filePath(nev + QStringLiteral(".txt")));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return mappa;
    }

private:
    // A handle of its own, as the one in Books is private; both refer to the same connection.
    QSqlDatabase m_db;
    int m_partner = 6000;
    int m_szamla = 7000;
    int m_konyveles = 8000;
};

// xmllint's verdict: empty when the file is valid, else its complaints.
inline QString xmllintHibak(const QString& path, const QString& schema)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path});
    // Waits up to two minutes. The result is also false if xmllint could not be started, so a
    // machine without it gives this text and not an empty, valid verdict.
    if (!p.waitForFinished(120000)) {
        return QStringLiteral("xmllint did not finish");
    }
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

inline QString tesztAdat(const QString& relative)
{
    // Starts from the source folder, so the working directory of the test run does not matter.
    return QDir(testserver::sourceDir()).filePath(QStringLiteral("tests/data/") + relative);
}

// One form of a "nyomtatvanyok" file: its id, its head texts and its cells in file order.
struct Nyomtatvany
{
    QString azonosito;
    QMap<QString, QString> fej; // "nev", "adoszam", "megnevezes", "azonosito", "tol", "ig", ...
    // A list, not a map, because the order of the cells and repeated codes must survive.
    QList<std::pair<QString, QString>> mezok;
    // Returns the first cell with this code. The marker text for a missing cell keeps it apart
    // from a cell that is present but empty.
    QString mezo(const QString& eazon) const
    {
        for (const auto& [k, v] : mezok) {
            if (k == eazon) {
                return v;
            }
        }
        return QStringLiteral("<nincs>");
    }
    // Gives the codes that begin with the prefix, in file order, so a test can count the cells of
    // one page.
    QStringList kodok(const QString& elotag) const
    {
        QStringList out;
        for (const auto& [k, v] : mezok) {
            if (k.startsWith(elotag)) {
                out << k;
            }
        }
        return out;
    }
};

inline QList<Nyomtatvany> nyomtatvanyok(const QByteArray& windows1250)
{
    QString text = QTextCodec::codecForName("windows-1250")->toUnicode(windows1250);
    // The bytes are decoded by now, so the old encoding in the declaration no longer describes the
    // text. The replacement expects exactly this spelling, with double quotes and small letters.
    text.replace(QStringLiteral("encoding=\"windows-1250\""), QStringLiteral("encoding=\"UTF-16\""));
    QXmlStreamReader r(text);
    QList<Nyomtatvany> out;
    QString eazon;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) {
            continue;
        }
        const QString n = r.name().toString();
        if (n == QStringLiteral("nyomtatvany")) {
            out.append(Nyomtatvany{});
        } else if (n == QStringLiteral("nyomtatvanyazonosito")) {
            // readElementText moves on to the closing tag, so the loop continues after the
            // element. A form must have been opened before this point, as last needs an entry.
            out.last().azonosito = r.readElementText();
        } else if (n == QStringLiteral("mezo")) {
            eazon = r.attributes().value(QStringLiteral("eazon")).toString();
            // The remaining branch stores leaf elements by name, a repeated name keeping its last
            // text. The containers named in its condition are passed over, because readElementText
            // reports an error when it meets a child element.
            out.last().mezok.append({eazon, r.readElementText()});
        } else if (!out.isEmpty() && n != QStringLiteral("mezok") && n != QStringLiteral("adozo")
                   && n != QStringLiteral("idoszak") && n != QStringLiteral("nyomtatvanyinformacio")
                   && n != QStringLiteral("albizonylatazonositas")) {
            out.last().fej.insert(n, r.readElementText());
        }
    }
    // A damaged file ends the loop early and the forms read until then are still returned, so a
    // caller should check their number too.
    if (r.hasError()) {
        qWarning("%s", qPrintable(r.errorString()));
    }
    return out;
}
