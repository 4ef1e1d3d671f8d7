/*
 * Runs the partner register's filter and delete rules against a real database. One fixture is made
 * in initTestCase and shared by the test slots, and init empties the postings, invoices and
 * partners before each of them, so a test inserts the rows it needs. The filter tests fill a
 * PartnerSzures and check two results of it: the names that PartnerNyilvantartas lists and the
 * Hungarian description that PartnerSzuresFeltetel builds. The delete tests use reference() to tie
 * a partner to a posting or an invoice, then compare the returned outcome with the rows left in
 * ugyfel.
 */
#include "db/db.h"
#include "partnerfixture.h"
#include "partnernyilvrules.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using invoices::PartnerSzures;

class TestPartnerNyilvRules : public QObject
{
    Q_OBJECT

private:
    // Set from initTestCase to cleanupTestCase; db() dereferences it without a check, so it works
    // only between those two.
    std::unique_ptr<PartnerFixture> m_f;
    QSqlDatabase db() const { return m_f->db(); }

    // A posting or an invoice that names the partner.
    void reference(int partner, bool posting)
    {
        // The id is bound twice, as the partner and as part of the document number: partner 7 gets
        // posting P-7 or invoice S-7, so numbers differ between partners.
        if (posting) {
            db::exec(
                db(),
                u"insert into konyveles (tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, pvagyb, "
                "bvagyk) values ('E', now(), 'P-' || ?::text, 'teszt', ?, 1, 'P', 'B')"_s,
                {partner, partner});
        } else {
            db::exec(db(),
                     u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
                     "values ('K', ?, 'S-' || ?::text, now(), now(), now(), 2)"_s,
                     {partner, partner});
        }
    }
    // Keeps the order in which the listing returns the partners. The tests compare whole lists, so
    // a changed sort order fails them too.
    QStringList names(const PartnerSzures& s)
    {
        QStringList out;
        for (const auto& p : invoices::PartnerNyilvantartas(db(), s, false)) {
            out.append(p.szlanev);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<PartnerFixture>();
        // A failure here makes Qt Test skip the test slots, so none of them runs on an unchecked
        // database.
        QVERIFY(m_f->checked());
    }
    void cleanupTestCase() { m_f.reset(); }
    // Qt Test calls this before each data row as well, so criteria() can insert the same four
    // partners every time. The rows that name a partner go before the partners.
    void init() { db::execText(db(), u"delete from konyveles; delete from szamla; delete from ugyfel"_s); }

    // For the name, mode 0 means begins with, 1 exact and 2 contains. The lower-case values show
    // that case is ignored, accents included: "győr" finds the town Győr.
    void criteria_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("description");
        QTest::newRow("name begins") << u"nev"_s << u"kov"_s << 0 << QStringList{u"Kovács Kft."_s}
                                     << u"a név \"kov\" részlettel kezdődik."_s;
        QTest::newRow("name contains") << u"nev"_s << u"bt"_s << 2 << QStringList{u"Szabó Bt."_s, u"Zöld Bt."_s}
                                       << u"a név \"bt\" részletet tartalmazza."_s;
        QTest::newRow("name exact") << u"nev"_s << u"zöld bt."_s << 1 << QStringList{u"Zöld Bt."_s}
                                    << u"a név: \"zöld bt.\" ."_s;
        // The apostrophe has to reach the query as plain text; it must neither end the SQL string
        // nor appear doubled in the description.
        QTest::newRow("quote literal") << u"nev"_s << u"O'"_s << 0 << QStringList{u"O'Brien"_s}
                                       << u"a név \"O'\" részlettel kezdődik."_s;
        QTest::newRow("town") << u"varos"_s << u"győr"_s << 0 << QStringList{u"Szabó Bt."_s}
                              << u"a számlázási címnél a város \"győr\" részlettel kezdődik."_s;
        // Mode 1 means contains for the note, while for the name it means an exact match.
        QTest::newRow("note contains") << u"megjegyzes"_s << u"fontos"_s << 1 << QStringList{u"O'Brien"_s}
                                       << u"a megjegyzés \"fontos\" részletet tartalmazza."_s;
    }
    void criteria()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        QFETCH(QString, description);
        db::execText(db(),
                     u"insert into ugyfel (szlanev, szlavaros, tipus) values ('Kovács Kft.', 'Budapest', 'V'), "
                     "('Szabó Bt.', 'Győr', 'S'), ('Zöld Bt.', 'Pécs', null); "
                     "insert into ugyfel (szlanev, megjegyzes) values ('O''Brien', 'nagyon fontos ügyfél')"_s);
        // One criterion is set and the rest keep their defaults, so the description must hold
        // exactly one line.
        PartnerSzures s;
        if (field == u"nev") {
            s.nev = value;
            s.nevMod = mode;
        } else if (field == u"varos") {
            s.varos = value;
            s.varosMod = mode;
        } else {
            // Takes every field name other than nev and varos, so a data row for a further field
            // needs its own branch above.
            s.megjegyzes = value;
            s.megjegyzesMod = mode;
        }
        QCOMPARE(names(s), expected);
        QCOMPARE(invoices::PartnerSzuresFeltetel(s).leiras, QStringList{description});
    }

    void typesStatusAndCodes()
    {
        const int v = m_f->addPartner(u"Vevő"_s, {}, {}, u"V"_s);
        m_f->addPartner(u"Szállító"_s, {}, {}, u"S"_s);
        const int a = m_f->addPartner(u"Általános"_s);
        m_f->addPartner(u"Rejtett"_s, {}, {}, {}, u"T"_s);
        PartnerSzures s;
        // The default filter lists hidden partners too, and as it narrows nothing its description
        // is empty.
        QCOMPARE(names(s).size(), 4);
        QVERIFY(invoices::PartnerSzuresFeltetel(s).leiras.isEmpty());
        s.vevo = false;
        s.szallito = false;
        // Partners saved without a type count as általános, so they remain when customers and
        // suppliers are switched off.
        QCOMPARE(names(s), (QStringList{u"Általános"_s, u"Rejtett"_s}));
        QCOMPARE(invoices::PartnerSzuresFeltetel(s).leiras, QStringList{u"partner típusa szerint: általános."_s});
        s.statusz = PartnerSzures::CsakAktiv;
        QCOMPARE(names(s), QStringList{u"Általános"_s});
        // The type line ended with a full stop when it stood alone; with the status line after it,
        // it ends with a comma.
        QCOMPARE(invoices::PartnerSzuresFeltetel(s).leiras,
                 (QStringList{u"partner típusa szerint: általános,"_s, u"csak aktív (nem rejtett) partnerek."_s}));
        s.SzuresTorlese();
        s.statusz = PartnerSzures::CsakInaktiv;
        QCOMPARE(names(s), QStringList{u"Rejtett"_s});
        s.SzuresTorlese();
        // With all three types off no partner could match, so the check refuses the filter.
        s.vevo = s.szallito = s.altalanos = false;
        QVERIFY(!invoices::PartnerSzuresEllenorzesOk(s));
        // From a code on; letters in a code box do not count.
        s.SzuresTorlese();
        // The lower limit is inclusive: partner a itself is listed, with the one added after it.
        // The list also shows that SzuresTorlese switched the types back on.
        s.kodtol = QString::number(a);
        QCOMPARE(names(s), (QStringList{u"Általános"_s, u"Rejtett"_s}));
        // If v is 5, the box holds "x5y" and is read as 5; with 5 as the upper limit too, the
        // range holds that one partner.
        s.kodtol = u"x"_s + QString::number(v) + u"y"_s;
        s.kodig = QString::number(v);
        QCOMPARE(names(s), QStringList{u"Vevő"_s});
    }

    // One partner: deleted when nothing names it, hidden when a posting or an invoice does.
    void singleDelete()
    {
        const int free = m_f->addPartner(u"Szabad"_s);
        const int posted = m_f->addPartner(u"Könyvelt"_s);
        const int invoiced = m_f->addPartner(u"Számlázott"_s);
        reference(posted, true);
        reference(invoiced, false);
        QCOMPARE(invoices::PartnerTorles(db(), free), invoices::PartnerTorlesEredmeny::Torolve);
        QCOMPARE(invoices::PartnerTorles(db(), posted), invoices::PartnerTorlesEredmeny::Elrejtve);
        QCOMPARE(invoices::PartnerTorles(db(), invoiced), invoices::PartnerTorlesEredmeny::Elrejtve);
        // The first call removed the row, so a repeated delete reports Nincs instead of failing.
        QCOMPARE(invoices::PartnerTorles(db(), free), invoices::PartnerTorlesEredmeny::Nincs);
        QCOMPARE(m_f->count(u"id = ?"_s, {free}), 0);
        QCOMPARE(m_f->count(u"rejtett = 'T'"_s), 2);
        // Returns how many partners were made visible again; one of the two hidden ones stays
        // hidden.
        QCOMPARE(invoices::PartnerFelfedes(db(), {posted}), 1);
        QCOMPARE(m_f->count(u"rejtett = 'T'"_s), 1);
    }

    // A posting saved by another user while the delete holds the row lock is seen by it:
    // the partner is hidden, never deleted from under the posting.
    void deleteAfterAnotherUsersPosting()
    {
        const int p = m_f->addPartner(u"Közben könyvelt"_s);
        // The posting is written and committed on a second connection before PartnerTorles starts
        // on the first one, so the delete has to find a row that its own connection did not write.
        const QSqlDatabase other = m_f->database().connect(u"masik_felhasznalo"_s);
        {
            db::Transaction tx(other);
            db::exec(other,
                     u"insert into konyveles (tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
                     "pvagyb, bvagyk) values ('E', now(), 'M-1', 'másik', ?, 1, 'P', 'B')"_s,
                     {p});
            tx.commit();
        }
        QCOMPARE(invoices::PartnerTorles(db(), p), invoices::PartnerTorlesEredmeny::Elrejtve);
        QCOMPARE(m_f->count(u"id = ? and rejtett = 'T'"_s, {p}), 1);
    }

    // Ten listed, three referenced: seven deleted, three hidden, in one transaction.
    void massDelete()
    {
        QList<int> ids;
        for (int i = 0; i < 10; ++i) {
            ids.append(m_f->addPartner(u"Tömeges %1"_s.arg(i)));
        }
        const int outside = m_f->addPartner(u"Nem listázott"_s);
        reference(ids[2], true);
        reference(ids[5], false);
        reference(ids[9], true);
        const auto r = invoices::PartnerTomegesTorles(db(), ids);
        QCOMPARE(r.torolve, 7);
        QCOMPARE(r.elrejtve, 3);
        // Eleven partners less seven deleted leaves four: the three hidden ones and the one
        // outside the list, which must stay untouched.
        QCOMPARE(m_f->count(), 4);
        QCOMPARE(m_f->count(u"rejtett = 'T'"_s), 3);
        QCOMPARE(m_f->count(u"id = ? and rejtett is null"_s, {outside}), 1);
        // Ids of deleted partners may stay in the list; they match no row and add nothing to the
        // count.
        QCOMPARE(invoices::PartnerFelfedes(db(), ids), 3);
        QVERIFY(invoices::PartnerAdminisztrator(1));
        QVERIFY(!invoices::PartnerAdminisztrator(2));
    }
};

QTEST_GUILESS_MAIN(TestPartnerNyilvRules)
#include "tst_partnernyilvrules.moc"
