/*
 * Runs the saving of a posting against a real PostgreSQL test database, from the checks on the
 * entered data to the stored rows and the messages afterwards. A document goes through a preparing
 * step, which may correct it, ask questions and add a rounding line, and then through the final
 * save, which checks again and writes in one transaction. Several tests step in between the two,
 * or while the second one runs, to play another user or a broken connection. The tests share one
 * database and one connection, and the tables they use are refilled before each run.
 */
#include "afacase.h"
#include "common/settings.h"
#include "hooks.h"
#include "konyvelesmentes.h"
#include "partnerszerkrules.h"
#include "postingscompany.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"
#include "tempsettings.h"

#include <QAtomicInt>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;
using common::Money;
using postings::KonyvelesDokumentum;
using postings::KonyvelesField;
using postings::KonyvelesMentesKornyezet;
using postings::PostingLine;

// Lets the enum be used as a column type in the data tables below and be fetched back by QFETCH.
Q_DECLARE_METATYPE(postings::KonyvelesField)

namespace {

// These two texts tell a concurrent change from a concurrent deletion. The tests for a finished
// and for a still running foreign save expect the same pair.
const QString Modositotta = u"Ezt a tételt egy másik felhasználó módosította, így a mentés nem lehetséges!"_s;
const QString Kitorolte = u"Ezt a tételt egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s;

// Builds one posting line whose gross is derived from net and VAT, so the three amounts agree:
// line(3, 1, 1000, 270, 1) has a gross of 1270. A code or group left at 0 means that none is
// given.
PostingLine line(int jogcim, int oszlop, qint64 netto, qint64 afa = 0, int afakod = 0, int csoport = 0)
{
    PostingLine l;
    l.jogcimkod = jogcim;
    l.oszlopid = oszlop;
    l.afakod = afakod;
    l.netto = Money::forint(netto);
    l.afa = Money::forint(afa);
    l.brutto = l.netto + l.afa;
    l.csoport1 = csoport;
    return l;
}

// Saves a posting on a connection of its own in another thread, so that the save can wait
// for a row that the test's second connection holds.
class SaveWorker
{
public:
    // The parameters are captured by value, so the thread works on its own copy of the document;
    // the lambda is mutable because the save writes into that copy. The connection is opened
    // inside the thread, since Qt allows a database connection to be used only in the thread that
    // created it.
    SaveWorker(const db::ConnectionParams& params, KonyvelesDokumentum doc, int modositandoId)
        : m_thread(QThread::create([this, params, doc, modositandoId]() mutable {
            const QString name = u"saveworker"_s;
            if (db::openConnection(name, params)) {
                KonyvelesMentesKornyezet ctx;
                ctx.db = db::connection(name);
                ctx.ModositandoID = modositandoId;
                // The backend's process id is published before the save starts, so the test can
                // watch this very backend while it is blocked. If the connection could not be
                // opened the id stays 0 and waiting() never turns true.
                m_pid.storeRelease(db::scalar(ctx.db, u"select pg_backend_pid()"_s).toInt());
                m_result = postings::VeglegesMentes(doc, ctx);
                // The context must let go of its connection handle before removeConnection,
                // because Qt complains about a connection that is removed while still in use.
                ctx.db = QSqlDatabase();
            }
            db::removeConnection(name);
        }))
    {
        // Started in the constructor's body, when all the members that the lambda writes to exist.
        m_thread->start();
    }
    // The lambda uses this object's members, so the object must not go away while the thread still
    // runs.
    ~SaveWorker() { m_thread->wait(); }

    // True once PostgreSQL itself reports the worker's backend as waiting for a lock. Asking the
    // server replaces a fixed sleep: the test goes on exactly when the save is known to be stuck
    // behind the other user's row. The watcher has to be a third connection that holds no part in
    // the conflict.
    bool waiting(const QSqlDatabase& watcher) const
    {
        return m_pid.loadAcquire() > 0
               && db::scalar(watcher,
                             u"select count(*) from pg_stat_activity where pid = ? and wait_event_type = 'Lock'"_s,
                             {m_pid.loadAcquire()})
                          .toInt()
                      == 1;
    }
    postings::KonyvelesMentesEredmeny result()
    {
        // The result is written by the thread without a lock, so it may be read only after the
        // thread has ended.
        m_thread->wait();
        return m_result;
    }

private:
    QAtomicInt m_pid{0};
    postings::KonyvelesMentesEredmeny m_result;
    // Declared last, so it is built after the members that the thread writes and destroyed before
    // them.
    std::unique_ptr<QThread> m_thread;
};

} // namespace

// Qt Test calls initTestCase once, init before each test function and each of its data rows, and
// cleanupTestCase at the end. A test may therefore leave changed rows behind, but a loop inside
// one test has to clean up after itself.
class TestKonyvelesMentes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void pass0Rules_data();
    void pass0Rules();
    void pass0MessagesInOrder();
    void pass0CompletesDatesAndTexts();
    void yearQuestion_data();
    void yearQuestion();
    void vatDateQuestion();
    void typedPartner_data();
    void typedPartner();
    void typedPartnerSurvivesNothingOnFailure();
    void typedPartnerAmongMany();
    void widenedKindRefusesAnOpenPartnerEditor();
    void cashRounding_data();
    void cashRounding();
    void newPostingIsStored();
    void changeKeepsConcurrentMove();
    void changeAfterAnotherSave_data();
    void changeAfterAnotherSave();
    void changeRacingAnotherUser_data();
    void changeRacingAnotherUser();
    void referencesDeletedMeanwhile_data();
    void referencesDeletedMeanwhile();
    void referenceDeletedDuringSave();
    void connectionLostStoresNothing();
    void repairingRecomputesBothInvoices();
    void failedRecomputeStoresNothing();
    void afterSaveMessages_data();
    void afterSaveMessages();

private:
    KonyvelesDokumentum newDoc() const;
    KonyvelesMentesKornyezet newCtx() const;
    postings::KonyvelesMentesEredmeny save(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx);
    int storedPosting(); // a saved "E" posting of one line, loaded back as the window would
    KonyvelesDokumentum loaded(int id);
    int invoice(int id, const QString& brutto);
    QStringList storedLines(int fejid);

    // Owns the database that m_db is connected to, and also hands out further connections that
    // play other users.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestKonyvelesMentes::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
}

void TestKonyvelesMentes::cleanupTestCase()
{
    // The connection handle is dropped first, so that nothing of this class still refers to the
    // database when it is taken down.
    m_db = QSqlDatabase();
    m_company.reset();
}

void TestKonyvelesMentes::init()
{
    // From the settings only the rounding mode is removed, since cashRounding() is the test that
    // writes it.
    db::execText(m_db,
                 u"delete from konyveles; delete from konyvelestetel; delete from szamla; delete from szamlatetel; "
                 "delete from ugyfel; delete from penzintezet; delete from jogcimek; delete from afakulcs; "
                 "delete from csoportok; delete from beallitasok where cim = 'Pénztár kerekítés módja'"_s);
    // The fixed ids are used throughout the tests. Place 1 is cash and 2 a bank; titles 1 and 2
    // are the rounding titles for income and expense, 3 is an income title in column 1, and 4 an
    // expense title in column 5. Explicit ids do not advance a sequence, so it is set to 100 by
    // hand: partners created by a save start at 101 and cannot collide with ids 1 and 5.
    db::execText(m_db,
                 u"insert into penzintezet (id, megnevezes, pvagyb) values (1, 'Pénztár', 'P'), (2, 'Bank', 'B');"
                 "insert into jogcimek (id, megnevezes, bvagyk, oszlopid) values (1, 'Kerekítés bevétel', 'B', 2), "
                 "(2, 'Kerekítés kiadás', 'K', 9), (3, 'Árbevétel', 'B', 1), (4, 'Anyag', 'K', 5);"
                 "insert into afakulcs (id, rovidnev, hosszunev, kulcs) values (1, '27%', '27 %-os', 27);"
                 "insert into csoportok (id, tipus, megnevezes) values (1, 'C1', 'Bolt');"
                 "insert into ugyfel (id, szlanev, tipus) values (1, 'Vevő Kft.', 'V');"
                 "select setval(pg_get_serial_sequence('ugyfel', 'id'), 100)"_s);
}

// A document that passes the checks as it stands, so a test changes only what it is about. Type E
// needs no partner, and the control gross matches the line: 1000 + 270 = 1270. That total is
// divisible by 5, so cash rounding has nothing to add either.
KonyvelesDokumentum TestKonyvelesMentes::newDoc() const
{
    KonyvelesDokumentum doc;
    doc.fej.tipus = u"E"_s;
    doc.fej.datum = QDate(2024, 3, 1);
    doc.fej.bizonylatszam = u"P-1"_s;
    doc.fej.megnevezes = u"Eladás"_s;
    doc.fej.penzintezetid = 1;
    doc.fej.bvagyk = u"B"_s;
    doc.tetelek = {line(3, 1, 1000, 270, 1)};
    doc.kontrollBrutto = Money::forint(1270);
    return doc;
}

KonyvelesMentesKornyezet TestKonyvelesMentes::newCtx() const
{
    KonyvelesMentesKornyezet ctx;
    ctx.db = m_db;
    // Equal to the date in newDoc(), so the question about posting to another year does not come
    // up unless a test changes one of them.
    ctx.UtolsoKonyvelesDatum = QDate(2024, 3, 1);
    return ctx;
}

// Runs both steps the way a complete save does. When the preparation refuses, its failure is
// returned with id 0 and nothing is written. Tests that need another user to act between the steps
// call the two functions themselves.
postings::KonyvelesMentesEredmeny TestKonyvelesMentes::save(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx)
{
    if (auto failure = postings::AdatmentesElokeszitese(doc, ctx)) {
        return {0, failure};
    }
    return postings::VeglegesMentes(doc, ctx);
}

// Returns 0 when the save fails, which no stored posting has as its id.
int TestKonyvelesMentes::storedPosting()
{
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    KonyvelesMentesKornyezet ctx = newCtx();
    const auto result = save(doc, ctx);
    return result.failure ? 0 : result.id;
}

// Starts from newDoc() and overwrites just the columns read below, so the date, voucher, texts and
// control gross are those of newDoc() and not of the stored row. A test that changes the lines has
// to set the control gross too. For an unknown id the header stays new and the line list comes
// back empty.
KonyvelesDokumentum TestKonyvelesMentes::loaded(int id)
{
    KonyvelesDokumentum doc = newDoc();
    QSqlQuery q =
        db::exec(m_db, u"select buildno, sorrend, szamlaid, tipus, ugyfelid from konyveles where id = ?"_s, {id});
    if (q.next()) {
        doc.fej.id = id;
        doc.fej.buildno = q.value(0).toInt();
        doc.fej.sorrend = q.value(1).toInt();
        doc.fej.szamlaid = q.value(2).toInt();
        doc.fej.tipus = q.value(3).toString();
        doc.fej.ugyfelid = q.value(4).toInt();
        // Remembers the invoice the posting was paired with when it was loaded; the save needs it
        // to recompute that invoice after the pairing has moved to another one.
        doc.betoltottSzamlaId = doc.fej.szamlaid;
    }
    doc.tetelek = postings::loadLines(m_db, postings::LineTable::Konyvelestetel, id);
    return doc;
}

// The brutto argument sets the header total that settlements are measured against. The single line
// stays at 1000 + 270 whatever that total is.
int TestKonyvelesMentes::invoice(int id, const QString& brutto)
{
    db::exec(m_db,
             u"insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
             "brutto) values (?, 'K', 1, ?, '2024-02-01', '2024-02-01', '2024-02-10', 1, ?)"_s,
             {id, u"SZ-%1"_s.arg(id), brutto});
    db::exec(m_db,
             u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
             "values (?, 3, 1, 1, 1000, 270, 1270)"_s,
             {id});
    return id;
}

QStringList TestKonyvelesMentes::storedLines(int fejid)
{
    // Each line becomes title:column:net, such as 3:1:1000, in the order of insertion, which is
    // also the order of the entered lines.
    return lines(m_db,
                 u"select jogcimkod || ':' || oszlopid || ':' || netto::numeric(19,0) from konyvelestetel "
                 "where fejid = %1 order by id"_s.arg(fejid));
}

void TestKonyvelesMentes::pass0Rules_data()
{
    // The fault name selects the branch in pass0Rules() that spoils an otherwise valid document. A
    // row with an empty expected text checks that the case is let through, and then the field must
    // be None.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected"); // empty: the pass succeeds
    QTest::addColumn<KonyvelesField>("field");

    QTest::newRow("no date") << u"date"_s << u"Kérem, adja meg a könyvelés dátumát!"_s << KonyvelesField::Datum;
    QTest::newRow("reverse charge before the VAT date")
        << u"reverse"_s << u"A fordított ÁFA levonásba helyezése nem lehet korábbi, mint az ÁFA esedékesség!"_s
        << KonyvelesField::FordAfaEsed;
    QTest::newRow("hidden reverse charge date is not checked")
        << u"hiddenReverse"_s << QString() << KonyvelesField::None;
    QTest::newRow("voucher of blanks and a line break")
        << u"voucher"_s << u"Kérem, adja meg a bizonylatszámot!"_s << KonyvelesField::Bizonylatszam;
    QTest::newRow("settlement without partner")
        << u"partner"_s << u"Kérem, válasszon ki egy partnert!"_s << KonyvelesField::Ugyfel;
    QTest::newRow("no event") << u"event"_s << u"Kérem, adja meg a gazdasági esemény rövid leírását!"_s
                              << KonyvelesField::Esemeny;
    QTest::newRow("no line") << u"noLine"_s << u"Kérem, rögzítsen legalább egy sort a táblázatba!"_s
                             << KonyvelesField::Tetelek;
    QTest::newRow("one line of 0") << u"zero"_s << u"A bruttó végösszeg nem lehet 0!"_s << KonyvelesField::Tetelek;
    QTest::newRow("+500 and -500 total 0") << u"plusMinus"_s << QString() << KonyvelesField::None;
    QTest::newRow("below the limit") << u"almostLarge"_s << QString() << KonyvelesField::None;
    QTest::newRow("at the limit") << u"large"_s << u"A bruttó végösszeg túl nagy!"_s << KonyvelesField::Tetelek;
    QTest::newRow("negative at the limit")
        << u"negativeLarge"_s << u"A bruttó végösszeg túl nagy!"_s << KonyvelesField::Tetelek;
    QTest::newRow("control gross 1269") << u"control"_s
                                        << u"A megadott bruttó végösszeg nem egyezik a kontírsorok végösszegével!"_s
                                        << KonyvelesField::KontrollBrutto;
    QTest::newRow("control gross matches the rounded totals")
        << u"roundedControl"_s << QString() << KonyvelesField::None;
}

void TestKonyvelesMentes::pass0Rules()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    QFETCH(KonyvelesField, field);
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    KonyvelesMentesKornyezet ctx = newCtx();
    // The kind of place held in the context counts here, although the document still points to the
    // cash desk.
    ctx.penzintezetTipus = u"B"_s; // no cash rounding here
    if (fault == u"date"_s) {
        doc.fej.datum = QDate();
    } else if (fault == u"reverse"_s || fault == u"hiddenReverse"_s) {
        doc.fej.afaesed = QDate(2024, 3, 5);
        doc.fej.fordafaesed = QDate(2024, 3, 4);
        // Both variants have the reverse charge date one day before the VAT date; only the
        // visibility of the field differs, and a hidden field must not block the save.
        doc.fordAfaEsedLathato = fault == u"reverse"_s;
    } else if (fault == u"voucher"_s) {
        // Blanks and line breaks are removed before the check, so this counts as an empty voucher
        // number.
        doc.fej.bizonylatszam = u" \r\n "_s;
    } else if (fault == u"partner"_s) {
        // A settlement needs a partner, and newDoc() has neither a partner id nor a typed name.
        doc.fej.tipus = u"K"_s;
    } else if (fault == u"event"_s) {
        doc.fej.megnevezes = u"  "_s;
    } else if (fault == u"noLine"_s) {
        doc.tetelek.clear();
    } else if (fault == u"zero"_s) {
        doc.tetelek = {line(3, 1, 0)};
        doc.kontrollBrutto = Money();
    } else if (fault == u"plusMinus"_s) {
        // A total of 0 is refused for a single line of 0, but here two lines cancel each other
        // out, which is a valid posting.
        doc.tetelek = {line(3, 1, 500), line(3, 1, -500)};
        doc.kontrollBrutto = Money();
    } else if (fault == u"almostLarge"_s || fault == u"large"_s || fault == u"negativeLarge"_s) {
        // The limit itself is already refused: 100 000 000 000 fails and one forint less passes.
        // The negative row shows that the size counts without its sign.
        const qint64 amount = fault == u"almostLarge"_s ? 99'999'999'999 : 100'000'000'000;
        const qint64 sign = fault == u"negativeLarge"_s ? -1 : 1;
        doc.tetelek = {line(3, 1, sign * amount)};
        doc.kontrollBrutto = Money::forint(sign * amount);
    } else if (fault == u"control"_s) {
        doc.kontrollBrutto = Money::forint(1269);
    } else if (fault == u"roundedControl"_s) {
        // 0.4 + 0.4 of VAT rounds to 1 only as a sum: the totals are rounded, not the lines.
        doc.tetelek = {line(3, 1, 500), line(3, 1, 500)};
        doc.tetelek[0].afa = Money::fromDecimalText(u"0.4"_s);
        doc.tetelek[1].afa = Money::fromDecimalText(u"0.4"_s);
        // Net 500 + 500 is 1000 and VAT 0.4 + 0.4 = 0.8 rounds to 1, giving 1001. Rounding each
        // line first would lose both VAT parts and give 1000.
        doc.kontrollBrutto = Money::forint(1001);
    }
    const auto failure = postings::Ellenorzesok(0, doc, ctx);
    QCOMPARE(failure ? failure->text : QString(), expected);
    QCOMPARE(failure ? failure->field : KonyvelesField::None, field);
    // The checks hand the refusal back to the caller and do not show it themselves; only questions
    // go through the message service.
    QVERIFY(msgs.shown().isEmpty());
}

void TestKonyvelesMentes::pass0MessagesInOrder()
{
    ScriptedMessages msgs;
    // Deliberately almost empty, so that several rules are broken at once and their order decides
    // which one is reported.
    KonyvelesDokumentum doc;
    doc.fej.tipus = u"K"_s;
    doc.fej.penzintezetid = 2;
    KonyvelesMentesKornyezet ctx = newCtx();
    QStringList seen;
    // Each answer is corrected the way the user would; the next run shows the next rule.
    for (int round = 0; round < 10; ++round) {
        const auto failure = postings::Ellenorzesok(0, doc, ctx);
        if (!failure) {
            break;
        }
        seen << failure->text;
        switch (failure->field) {
        case KonyvelesField::Datum:
            doc.fej.datum = QDate(2024, 3, 1);
            // An empty VAT date is filled from the posting date, which keeps the date questions
            // out of this sequence.
            doc.fej.afaesed = QDate();
            break;
        case KonyvelesField::Bizonylatszam:
            doc.fej.bizonylatszam = u"B-7"_s;
            break;
        case KonyvelesField::Ugyfel:
            doc.fej.ugyfelid = 1;
            break;
        case KonyvelesField::Esemeny:
            doc.fej.megnevezes = u"Beszerzés"_s;
            break;
        case KonyvelesField::Tetelek:
            // The line brings the total to 100 while the control gross is still 0, so the mismatch
            // is the next and last rule to speak.
            doc.tetelek = {line(4, 5, 100)};
            break;
        case KonyvelesField::KontrollBrutto:
            doc.kontrollBrutto = Money::forint(100);
            break;
        default:
            // A field without a correction above would mean a rule that this sequence does not
            // expect.
            QFAIL(qPrintable(failure->text));
        }
    }
    // The whole list is compared, so a rule that moves, disappears or speaks twice is noticed.
    QCOMPARE(seen,
             (QStringList{u"Kérem, adja meg a könyvelés dátumát!"_s,
                          u"Kérem, adja meg a bizonylatszámot!"_s,
                          u"Kérem, válasszon ki egy partnert!"_s,
                          u"Kérem, adja meg a gazdasági esemény rövid leírását!"_s,
                          u"Kérem, rögzítsen legalább egy sort a táblázatba!"_s,
                          u"A megadott bruttó végösszeg nem egyezik a kontírsorok végösszegével!"_s}));
}

void TestKonyvelesMentes::pass0CompletesDatesAndTexts()
{
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.afaesed = QDate();
    doc.fej.fordafaesed = QDate(2024, 5, 5);
    doc.fej.bizonylatszam = u"  P-\n1 "_s;
    doc.fej.megjegyzes = u" első\r\nsor "_s;
    doc.fej.megnevezes = u"\nEladás "_s;
    KonyvelesMentesKornyezet ctx = newCtx();
    QVERIFY(!postings::Ellenorzesok(0, doc, ctx));
    // The empty VAT date takes over the posting date. The reverse charge date does not keep 5 May
    // either and ends on the same day.
    QCOMPARE(doc.fej.afaesed, QDate(2024, 3, 1));
    QCOMPARE(doc.fej.fordafaesed, QDate(2024, 3, 1));
    // The outer blanks go and the inner line break becomes a blank, so the text stays on one line
    // without its parts running together.
    QCOMPARE(doc.fej.bizonylatszam, u"P- 1"_s);
    // For the two-character line break the checks leave open what separates the words; they
    // require that no break is left and that the ends are trimmed.
    QVERIFY(!doc.fej.megjegyzes.contains(u'\n') && !doc.fej.megjegyzes.contains(u'\r'));
    QVERIFY(doc.fej.megjegyzes.startsWith(u"első"_s) && doc.fej.megjegyzes.endsWith(u"sor"_s));
    QCOMPARE(doc.fej.megnevezes, u"Eladás"_s);
}

void TestKonyvelesMentes::yearQuestion_data()
{
    QTest::addColumn<int>("modositando");
    QTest::addColumn<QString>("protection"); // null: not set
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<bool>("asked");

    // The setting is not written for this row, so it shows that the protection is on by default.
    QTest::newRow("new posting in the next year") << 0 << QString() << QDate(2025, 1, 2) << true;
    QTest::newRow("protection switched off") << 0 << u"0"_s << QDate(2025, 1, 2) << false;
    QTest::newRow("same year") << 0 << u"1"_s << QDate(2024, 1, 2) << false;
    QTest::newRow("a change never asks") << 7 << u"1"_s << QDate(2025, 1, 2) << false;
}

void TestKonyvelesMentes::yearQuestion()
{
    QFETCH(int, modositando);
    QFETCH(QString, protection);
    QFETCH(QDate, datum);
    QFETCH(bool, asked);
    TempSettings settings;
    if (!protection.isNull()) {
        // A null value means that the setting is left out altogether, which is a different case
        // from storing "0" or "1".
        QVERIFY(common::RegBeallitasIr(true, u"Beállítások"_s, u"Dátum elütés védelem"_s, protection));
    }
    for (const bool yes : {false, true}) {
        ScriptedMessages msgs;
        if (asked) {
            msgs.answerNext(yes ? platform::MessageService::Answer::Yes : platform::MessageService::Answer::No);
        }
        KonyvelesDokumentum doc = newDoc();
        doc.fej.datum = datum;
        // The VAT date moves along with the posting date; otherwise the question about an earlier
        // or later VAT date could mix into the count of messages.
        doc.fej.afaesed = datum;
        KonyvelesMentesKornyezet ctx = newCtx();
        ctx.ModositandoID = modositando;
        // The comparison goes by year: 2 January 2025 is two days later and raises the question,
        // while 2 January 2024 is almost a year earlier and does not.
        ctx.UtolsoKonyvelesDatum = QDate(2024, 12, 31);
        ctx.penzintezetTipus = u"B"_s;
        const auto failure = postings::Ellenorzesok(0, doc, ctx);
        // Without a question there is no answer to vary, so both rounds must pass silently.
        if (!asked) {
            QVERIFY(msgs.shown().isEmpty());
            QVERIFY(!failure);
            continue;
        }
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown()[0].caption, u"Figyelem"_s);
        QCOMPARE(msgs.shown()[0].text, u"Biztos benne, hogy erre a tárgyévre kíván könyvelni: %1?"_s.arg(datum.year()));
        // "Nem" is reported as a failure to stop the save. Its text is empty, because the user has
        // just decided this and needs no further warning.
        QCOMPARE(bool(failure), !yes);
        if (failure) {
            QVERIFY(failure->text.isEmpty()); // "Nem": no warning follows
        }
    }
}

void TestKonyvelesMentes::vatDateQuestion()
{
    for (const bool yes : {false, true}) {
        ScriptedMessages msgs;
        msgs.answerNext(yes ? platform::MessageService::Answer::Yes : platform::MessageService::Answer::No);
        KonyvelesDokumentum doc = newDoc();
        // 28 February lies before the posting date of 1 March. That is allowed, but only after the
        // user confirms it; a refusal names the VAT date field.
        doc.fej.afaesed = QDate(2024, 2, 28);
        KonyvelesMentesKornyezet ctx = newCtx();
        const auto failure = postings::Ellenorzesok(0, doc, ctx);
        QCOMPARE(msgs.texts(),
                 QStringList{u"Biztos benne, hogy az ÁFA esedékesség időpontja korábbi, mint a könyvelés dátuma?"_s});
        QCOMPARE(bool(failure), !yes);
        if (failure) {
            QVERIFY(failure->text.isEmpty());
            QCOMPARE(failure->field, KonyvelesField::AfaEsed);
        }
    }
}

void TestKonyvelesMentes::typedPartner_data()
{
    QTest::addColumn<QString>("postingType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("takesExisting");
    // The text NULL stands for an empty kind. A customer (V) used on an incoming settlement, or
    // any typed partner on an item of type E, ends up with it, while a matching kind stays as it
    // is. A new partner gets its kind from the type: V for K, S for B, and none for E.
    QTest::addColumn<QString>("storedKind"); // the partner's TIPUS after the save

    // Partner 1 is "Vevő Kft." of kind V; 5 is hidden and of kind S.
    QTest::newRow("one match, other letter case") << u"K"_s << u" vevő kft. "_s << true << u"V"_s;
    QTest::newRow("one hidden match") << u"B"_s << u"Rejtett Bt."_s << true << u"S"_s;
    QTest::newRow("customer on an incoming settlement widens") << u"B"_s << u"Vevő Kft."_s << true << u"NULL"_s;
    QTest::newRow("typed partner on an other item loses its kind") << u"E"_s << u"Vevő Kft."_s << true << u"NULL"_s;
    QTest::newRow("new name on an outgoing settlement") << u"K"_s << u"Új Partner"_s << false << u"V"_s;
    QTest::newRow("new name on an incoming settlement") << u"B"_s << u"Új Partner"_s << false << u"S"_s;
    QTest::newRow("new name on an other item") << u"E"_s << u"Új Partner"_s << false << u"NULL"_s;
}

void TestKonyvelesMentes::typedPartner()
{
    QFETCH(QString, postingType);
    QFETCH(QString, typed);
    QFETCH(bool, takesExisting);
    QFETCH(QString, storedKind);
    // A hidden partner is also found by its typed name; otherwise this row would create a second
    // partner called the same.
    db::execText(m_db, u"insert into ugyfel (id, szlanev, tipus, rejtett) values (5, 'Rejtett Bt.', 'S', 'T')"_s);
    const QStringList before = lines(m_db, u"select id, szlanev, tipus from ugyfel order by id"_s);

    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.tipus = postingType;
    doc.fej.bvagyk = postingType == u"K"_s ? u"K"_s : u"B"_s;
    // Type K is booked on the expense side here, so it gets the expense title. Net and VAT are the
    // same as in newDoc(), and the control gross still fits.
    if (postingType == u"K"_s) {
        doc.tetelek = {line(4, 5, 1000, 270, 1)};
    }
    doc.ugyfelnev = typed;
    KonyvelesMentesKornyezet ctx = newCtx();
    ctx.penzintezetTipus = u"B"_s;
    QVERIFY(!postings::Ellenorzesok(0, doc, ctx));
    QVERIFY(msgs.shown().isEmpty());
    // Pass 0 only decides: the register is as it was until the save.
    QCOMPARE(lines(m_db, u"select id, szlanev, tipus from ugyfel order by id"_s), before);
    // An existing partner is put into the document straight away. For a new name the id stays 0
    // until the save has inserted the partner.
    QCOMPARE(doc.fej.ugyfelid > 0, takesExisting);

    const auto result = save(doc, ctx);
    // The same document goes through pass 0 a second time within save(), which must not create or
    // widen anything twice.
    QVERIFY(!result.failure);
    const int partner = db::scalar(m_db, u"select ugyfelid from konyveles where id = ?"_s, {result.id}).toInt();
    QVERIFY(partner > 0);
    QCOMPARE(doc.fej.ugyfelid, partner);
    // The register may grow by one row for a new name and must not grow for a match.
    QCOMPARE(db::scalar(m_db, u"select count(*) from ugyfel"_s).toInt(), before.size() + (takesExisting ? 0 : 1));
    QCOMPARE(lines(m_db, u"select szlanev, tipus from ugyfel where id = %1"_s.arg(partner)),
             QStringList{(takesExisting
                              ? db::scalar(m_db, u"select szlanev from ugyfel where id = ?"_s, {partner}).toString()
                              : typed)
                         + u'|' + storedKind});
}

void TestKonyvelesMentes::typedPartnerSurvivesNothingOnFailure()
{
    const QStringList before = lines(m_db, u"select id, szlanev, tipus from ugyfel order by id"_s);
    // The two names cover both kinds of delayed change: inserting a partner, and widening the kind
    // of an existing one from V to empty.
    for (const QString& typed : {u"Új Partner"_s, u"Vevő Kft."_s}) {
        ScriptedMessages msgs;
        KonyvelesDokumentum doc = newDoc();
        doc.fej.tipus = u"B"_s;
        doc.ugyfelnev = typed;
        KonyvelesMentesKornyezet ctx = newCtx();
        QVERIFY(!postings::AdatmentesElokeszitese(doc, ctx));
        // Another user deletes the money place before the final save: pass 1 refuses it.
        QSqlDatabase other = m_company->connect(u"other"_s);
        db::execText(other, u"delete from penzintezet where id = 1"_s);
        const auto result = postings::VeglegesMentes(doc, ctx);
        QVERIFY(result.failure);
        QCOMPARE(result.failure->text, u"A megadott pénzmozgás helyet egy másik felhasználó törölte a rendszerből!"_s);
        QCOMPARE(result.id, 0);
        // The partner change belongs to the same transaction as the posting, so a refused save
        // leaves neither a new partner nor a widened kind behind.
        QCOMPARE(lines(m_db, u"select id, szlanev, tipus from ugyfel order by id"_s), before);
        QCOMPARE(m_company->count(u"konyveles"_s), 0);
        db::execText(other, u"insert into penzintezet (id, megnevezes, pvagyb) values (1, 'Pénztár', 'P')"_s);

        // The next attempt carries out what the first pass decided, once.
        QVERIFY(!postings::AdatmentesElokeszitese(doc, ctx));
        const auto retry = postings::VeglegesMentes(doc, ctx);
        QVERIFY(!retry.failure);
        QCOMPARE(
            lines(m_db, u"select szlanev, coalesce(tipus, 'NULL') from ugyfel where id = %1"_s.arg(doc.fej.ugyfelid)),
            QStringList{typed + u"|"_s + (typed == u"Új Partner"_s ? u"S"_s : u"NULL"_s)});
        // init() does not run between the rounds of this loop, so the partner register has to be
        // put back to its single customer by hand.
        db::execText(m_db,
                     u"delete from konyvelestetel; delete from konyveles; delete from ugyfel where id <> 1; "
                     "update ugyfel set tipus = 'V'"_s);
    }
}

void TestKonyvelesMentes::widenedKindRefusesAnOpenPartnerEditor()
{
    // Another workstation has the customer open in the partner editor.
    QSqlDatabase other = m_company->connect(u"partnerszerkeszto"_s);
    // This is the state the partner editor keeps from its opening; it still says V when the
    // posting has long been saved.
    invoices::PartnerEditorStart editor = invoices::partnerEditorStart(other, 1, 0, {});
    QCOMPARE(editor.adatok.TIPUS, u"V"_s);

    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.tipus = u"B"_s;
    doc.ugyfelnev = u"Vevő Kft."_s;
    KonyvelesMentesKornyezet ctx = newCtx();
    const auto result = save(doc, ctx);
    QVERIFY(!result.failure);
    QCOMPARE(lines(m_db, u"select coalesce(tipus, 'NULL') from ugyfel where id = 1"_s), QStringList(u"NULL"_s));

    // Its save of the stale kind is refused; the widened kind stays.
    editor.adatok.MEGJEGYZES = u"régi nézet"_s;
    invoices::PartnerMentoKornyezet ki;
    ki.felhasznaloId = 1;
    const invoices::PartnerSaveResult stale = invoices::PartnerAdatmentes(other, editor.adatok, 1, ki);
    QCOMPARE(stale.mentettId, 0);
    QVERIFY(stale.failure);
    QCOMPARE(stale.failure->text,
             u"Az ügyfél adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s);
    // The empty note shows that the refused save wrote nothing, not even the field that had no
    // conflict.
    QCOMPARE(
        lines(m_db, u"select coalesce(tipus, 'NULL') || '|' || coalesce(megjegyzes, '') from ugyfel where id = 1"_s),
        QStringList(u"NULL|"_s));
}

void TestKonyvelesMentes::typedPartnerAmongMany()
{
    // The three names differ in letter case and kind, and one has no kind at all. All of them
    // match the typed name, so neither can single out a partner.
    db::execText(m_db,
                 u"insert into ugyfel (szlanev, tipus) values ('Kovács', 'V'), ('KOVÁCS', 'S'), ('kovács', null)"_s);
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.tipus = u"K"_s;
    doc.ugyfelnev = u"Kovács"_s;
    KonyvelesMentesKornyezet ctx = newCtx();
    const auto failure = postings::Ellenorzesok(0, doc, ctx);
    QVERIFY(failure);
    QCOMPARE(failure->text,
             u"Ilyen néven 3 ügyfél is szerepel a törzsben!\nVálassza ki az ügyfelet a partnernyilvántartásból vagy "
             "rögzítse fel új ügyfélként!"_s);
    QCOMPARE(failure->field, KonyvelesField::Ugyfel);
    // With several matches the document stays without a partner and none is created; the count of
    // 4 is these three plus the customer from init().
    QCOMPARE(doc.fej.ugyfelid, 0);
    QCOMPARE(m_company->count(u"ugyfel"_s), 4);
}

void TestKonyvelesMentes::cashRounding_data()
{
    QTest::addColumn<QString>("mode"); // null: not set
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("added"); // title:column:net of the line added, empty: none
    QTest::addColumn<qint64>("total");

    // The added line carries the difference to the nearest multiple of 5: 1003 gets 2 and 1001
    // gets -1. Title and column depend on the side, 1 and 2 for income, 2 and 9 for expense.
    QTest::newRow("AUTO 1003 up to 1005") << u"AUTO"_s << QString() << u"income"_s << 1003LL << u"1:2:2"_s << 1005LL;
    QTest::newRow("AUTO 1001 down to 1000") << u"AUTO"_s << QString() << u"income"_s << 1001LL << u"1:2:-1"_s << 1000LL;
    QTest::newRow("AUTO expense 1008") << u"AUTO"_s << QString() << u"expense"_s << 1008LL << u"2:9:2"_s << 1010LL;
    QTest::newRow("AUTO already round") << u"AUTO"_s << QString() << u"income"_s << 1005LL << QString() << 1005LL;
    QTest::newRow("not set is by hand") << QString() << QString() << u"income"_s << 1003LL << QString() << 1003LL;
    QTest::newRow("KÉZI") << u"KÉZI"_s << QString() << u"income"_s << 1003LL << QString() << 1003LL;
    QTest::newRow("KÉRDÉSKELL Yes") << u"KÉRDÉSKELL"_s << u"Yes"_s << u"income"_s << 1003LL << u"1:2:2"_s << 1005LL;
    QTest::newRow("KÉRDÉSKELL No") << u"KÉRDÉSKELL"_s << u"No"_s << u"income"_s << 1003LL << QString() << 1003LL;
    QTest::newRow("bank account") << u"AUTO"_s << QString() << u"bank"_s << 1003LL << QString() << 1003LL;
    QTest::newRow("settlement type") << u"AUTO"_s << QString() << u"settlement"_s << 1003LL << QString() << 1003LL;
    QTest::newRow("change of a posting") << u"AUTO"_s << QString() << u"change"_s << 1003LL << QString() << 1003LL;
    // The posting already has a line with a rounding title, so 1003 + 1 = 1004 is left alone
    // although it is not a multiple of 5.
    QTest::newRow("rounding line present") << u"AUTO"_s << QString() << u"present"_s << 1003LL << QString() << 1004LL;
}

void TestKonyvelesMentes::cashRounding()
{
    QFETCH(QString, mode);
    QFETCH(QString, answer);
    QFETCH(QString, variant);
    QFETCH(qint64, amount);
    QFETCH(QString, added);
    QFETCH(qint64, total);
    if (!mode.isNull()) {
        db::exec(m_db, u"insert into beallitasok (cim, ertek) values ('Pénztár kerekítés módja', ?)"_s, {mode});
    }
    // Stored before this test sets up its own messages. The rounding mode is already AUTO then,
    // but the total of 1270 needs no rounding, so the stored posting keeps its one line.
    const int existing = variant == u"change"_s ? storedPosting() : 0;
    ScriptedMessages msgs;
    if (!answer.isNull()) {
        msgs.answerNext(answer == u"Yes"_s ? platform::MessageService::Answer::Yes
                                           : platform::MessageService::Answer::No);
    }
    KonyvelesDokumentum doc = existing ? loaded(existing) : newDoc();
    KonyvelesMentesKornyezet ctx = newCtx();
    // A value other than 0 makes this a change of a stored posting, and a change is not rounded.
    ctx.ModositandoID = existing;
    doc.tetelek = {variant == u"expense"_s ? line(4, 5, amount) : line(3, 1, amount)};
    if (variant == u"expense"_s) {
        doc.fej.bvagyk = u"K"_s;
    } else if (variant == u"bank"_s) {
        doc.fej.penzintezetid = 2;
    } else if (variant == u"settlement"_s) {
        doc.fej.tipus = u"B"_s;
        doc.fej.ugyfelid = 1;
    } else if (variant == u"present"_s) {
        doc.tetelek.append(line(1, 2, 1));
    }
    // The control gross matches the entered lines before rounding, or the check on it would stop
    // the save first.
    doc.kontrollBrutto = Money::forint(variant == u"present"_s ? amount + 1 : amount);
    // Counted before the save, because the preparation may append the rounding line to this same
    // document.
    const int linesBefore = doc.tetelek.size();

    const auto result = save(doc, ctx);
    QVERIFY2(!result.failure, qPrintable(result.failure ? result.failure->text : QString()));
    if (!answer.isNull()) {
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown()[0].caption, u"Kérdés"_s);
        QCOMPARE(msgs.shown()[0].text, u"Szeretné, hogy a program elvégezze az 5 Ft-os kerekítés kontírozását?"_s);
    } else {
        QVERIFY(msgs.shown().isEmpty());
    }
    QStringList stored = storedLines(result.id);
    QCOMPARE(stored.size(), linesBefore + (added.isEmpty() ? 0 : 1));
    if (!added.isEmpty()) {
        // The rounding line is stored behind the lines the user entered.
        QCOMPARE(stored.last(), added);
    }
    // The control gross follows the rounding, from 1003 to 1005 for example. Otherwise the
    // document would contradict its own lines at the next check.
    QCOMPARE(doc.kontrollBrutto, Money::forint(total));
    QCOMPARE(db::scalar(m_db, u"select brutto::numeric(19,0) from konyveles where id = ?"_s, {result.id}).toString(),
             QString::number(total));
}

void TestKonyvelesMentes::newPostingIsStored()
{
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.datum = QDate(2024, 3, 9);
    doc.fej.afaesed = QDate(2024, 3, 10);
    doc.fej.megjegyzes = u"Megjegyzés"_s;
    // Net is 1000 + 333 - 200 = 1133 and VAT 270, so the gross is 1403. The lines fall into two
    // money columns, 1333 in the first and -200 in the expense column of title 4, but the whole
    // gross goes to the income total because the posting itself is on the income side.
    doc.tetelek = {line(3, 1, 1000, 270, 1, 1), line(3, 1, 333), line(4, 5, -200)};
    doc.tetelek[1].megjegyzes = u"második"_s;
    doc.kontrollBrutto = Money::forint(1403);
    KonyvelesMentesKornyezet ctx = newCtx();
    ctx.penzintezetTipus = u"B"_s; // the window's place kind is what is stored
    const auto result = save(doc, ctx);
    QVERIFY(!result.failure);
    QVERIFY(result.id > 0);
    QCOMPARE(doc.fej.id, result.id);
    // The last posting date moves on with a new posting, and the year question compares the next
    // one with it.
    QCOMPARE(ctx.UtolsoKonyvelesDatum, QDate(2024, 3, 9));
    QCOMPARE(lines(m_db,
                   u"select tipus, datum::date, afaesed::date, bizonylatszam, megnevezes, megjegyzes, pvagyb, bvagyk, "
                   "netto::numeric(19,0), afa::numeric(19,0), brutto::numeric(19,0), bevetel::numeric(19,0), "
                   "kiadas::numeric(19,0), bevert::numeric(19,0), bevafa::numeric(19,0), kiaanyag::numeric(19,0), "
                   "sorrend, buildno from konyveles where id = %1"_s.arg(result.id)),
             QStringList{u"E|2024-03-09|2024-03-10|P-1|Eladás|Megjegyzés|B|B|1133|270|1403|1403|0|1333|270|-200|"
                         "99999|0"_s});
    QCOMPARE(storedLines(result.id), (QStringList{u"3:1:1000"_s, u"3:1:333"_s, u"4:5:-200"_s}));
    // A missing note is stored as null, while a missing group or VAT code is stored as 0.
    QCOMPARE(lines(m_db, u"select coalesce(megjegyzes, 'NULL'), csoport1, afakod from konyvelestetel order by id"_s),
             (QStringList{u"NULL|1|1"_s, u"második|0|0"_s, u"NULL|0|0"_s}));
}

void TestKonyvelesMentes::changeKeepsConcurrentMove()
{
    const int id = storedPosting();
    QVERIFY(id > 0);
    KonyvelesDokumentum doc = loaded(id);
    // Another user moves it within its day: that raises no BUILDNO and must survive the save.
    QSqlDatabase other = m_company->connect(u"other"_s);
    // The loaded document still holds the earlier position, so a save that wrote every header
    // field back would undo this move.
    db::exec(other, u"update konyveles set sorrend = 3 where id = ?"_s, {id});

    ScriptedMessages msgs;
    KonyvelesMentesKornyezet ctx = newCtx();
    ctx.ModositandoID = id;
    // A date that differs from the one in the document; if the change wrongly updated it, the
    // check below would see 2024 instead of 2020.
    ctx.UtolsoKonyvelesDatum = QDate(2020, 1, 1);
    doc.fej.megnevezes = u"Javított"_s;
    doc.tetelek = {line(3, 1, 100), line(3, 1, 200)};
    doc.kontrollBrutto = Money::forint(300);
    const auto result = save(doc, ctx);
    QVERIFY(!result.failure);
    QCOMPARE(result.id, id);
    // The counter goes from 0 to 1, in the document too, so that the same window can save again
    // without being taken for an outdated one.
    QCOMPARE(doc.fej.buildno, 1);
    QCOMPARE(ctx.UtolsoKonyvelesDatum, QDate(2020, 1, 1)); // only a new posting sets it
    QCOMPARE(lines(m_db, u"select megnevezes, sorrend, buildno, brutto::numeric(19,0) from konyveles"_s),
             QStringList{u"Javított|3|1|300"_s});
    QCOMPARE(storedLines(id), (QStringList{u"3:1:100"_s, u"3:1:200"_s}));
    // The count covers the whole table: the one line of the first version is gone and just the two
    // new ones are left.
    QCOMPARE(m_company->count(u"konyvelestetel"_s), 2);
}

void TestKonyvelesMentes::changeAfterAnotherSave_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("changed by another user") << false;
    QTest::newRow("deleted by another user") << true;
}

void TestKonyvelesMentes::changeAfterAnotherSave()
{
    QFETCH(bool, deleted);
    const int id = storedPosting();
    // Both copies are loaded with change counter 0, like two windows opened on the same posting.
    KonyvelesDokumentum mine = loaded(id);
    KonyvelesDokumentum theirs = loaded(id);
    ScriptedMessages msgs;
    KonyvelesMentesKornyezet ctx = newCtx();
    ctx.ModositandoID = id;
    if (deleted) {
        db::exec(m_company->connect(u"other"_s), u"delete from konyveles where id = ?"_s, {id});
        db::exec(m_company->connect(u"other"_s), u"delete from konyvelestetel where fejid = ?"_s, {id});
    } else {
        // The first save raises the stored counter to 1, so the second copy, which still carries
        // 0, no longer matches.
        QVERIFY(!save(theirs, ctx).failure);
    }
    // Taken after the other user's action, so the comparison at the end covers what the refused
    // save did and nothing else.
    const QStringList before = dataSnapshot(m_db);
    mine.fej.megnevezes = u"Az enyém"_s;
    const auto result = save(mine, ctx);
    QVERIFY(result.failure);
    QCOMPARE(result.failure->text, deleted ? Kitorolte : Modositotta);
    QCOMPARE(result.id, 0);
    QCOMPARE(dataSnapshot(m_db), before);
}

void TestKonyvelesMentes::changeRacingAnotherUser_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("saved while the save runs") << false;
    QTest::newRow("deleted while the save runs") << true;
}

void TestKonyvelesMentes::changeRacingAnotherUser()
{
    QFETCH(bool, deleted);
    const int id = storedPosting();
    KonyvelesDokumentum mine = loaded(id);
    {
        ScriptedMessages msgs;
        KonyvelesMentesKornyezet ctx = newCtx();
        ctx.ModositandoID = id;
        mine.fej.megnevezes = u"Az enyém"_s;
        // The preparation is finished while the posting is still unchanged, so the conflict can be
        // noticed only by the final save.
        QVERIFY(!postings::AdatmentesElokeszitese(mine, ctx));
    }
    // The other user's change is under way when this save runs its checks, which see the
    // old row, and lands before this save's update.
    QSqlDatabase other = m_company->connect(u"other"_s);
    // The change stays uncommitted, which keeps the row locked. Other connections still read the
    // old version, but a write to it has to wait.
    db::Transaction otherTx(other);
    if (deleted) {
        db::exec(other, u"delete from konyvelestetel where fejid = ?"_s, {id});
        db::exec(other, u"delete from konyveles where id = ?"_s, {id});
    } else {
        db::exec(other, u"update konyveles set megnevezes = 'Az övé', buildno = buildno + 1 where id = ?"_s, {id});
    }
    // The final save runs in a thread of its own because it blocks on the locked row. In this
    // thread it would block the commit it is waiting for.
    SaveWorker worker(m_company->params(), mine, id);
    QTRY_VERIFY_WITH_TIMEOUT(worker.waiting(m_db), 60000);
    // Committed only after the server has reported the worker as waiting. The update then meets a
    // row that was changed or deleted after the checks had passed.
    otherTx.commit();
    const auto result = worker.result();
    QVERIFY(result.failure);
    QCOMPARE(result.failure->text, deleted ? Kitorolte : Modositotta);
    QCOMPARE(result.id, 0);
    // The other user's text and counter stay as committed, so the late save has neither
    // overwritten them nor raised the counter again.
    QCOMPARE(lines(m_db, u"select megnevezes, buildno from konyveles"_s),
             deleted ? QStringList() : QStringList{u"Az övé|1"_s});
    QCOMPARE(m_company->count(u"konyvelestetel"_s), deleted ? 0 : 1); // no lines under a missing header
}

void TestKonyvelesMentes::referencesDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<KonyvelesField>("field");

    const QString data = u"A mentés nem lehetséges, mert a könyvelést érintő egyik adatot (pl. jogcím, áfakulcs, "
                         "csoport) egy másik felhasználó kitörölte!"_s;
    QTest::newRow("money place") << u"delete from penzintezet where id = 1"_s
                                 << u"A megadott pénzmozgás helyet egy másik felhasználó törölte a rendszerből!"_s
                                 << KonyvelesField::Penzintezet;
    QTest::newRow("partner") << u"delete from ugyfel where id = 1"_s
                             << u"A kiválasztott partnert egy másik felhasználó törölte a rendszerből!"_s
                             << KonyvelesField::Ugyfel;
    QTest::newRow("title") << u"delete from jogcimek where id = 4"_s << data << KonyvelesField::Tetelek;
    QTest::newRow("VAT key") << u"delete from afakulcs where id = 1"_s << data << KonyvelesField::Tetelek;
    QTest::newRow("group") << u"delete from csoportok where id = 1"_s << data << KonyvelesField::Tetelek;
    // Title 3 is not used by the document below, so deleting it must not stand in the way of the
    // save.
    QTest::newRow("an unused title") << u"delete from jogcimek where id = 3"_s << QString() << KonyvelesField::None;
}

void TestKonyvelesMentes::referencesDeletedMeanwhile()
{
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QFETCH(KonyvelesField, field);
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.tipus = u"K"_s;
    doc.fej.bvagyk = u"K"_s;
    doc.fej.ugyfelid = 1;
    // The line uses title 4, VAT key 1 and group 1, and the header has place 1 and partner 1, so
    // each deletion in the table above hits a reference in use, except for title 3.
    doc.tetelek = {line(4, 5, 1000, 270, 1, 1)};
    KonyvelesMentesKornyezet ctx = newCtx();
    QVERIFY(!postings::AdatmentesElokeszitese(doc, ctx));
    // Pass 1 succeeds at this point, which ties the later refusal to the deletion alone.
    QVERIFY(!postings::Ellenorzesok(1, doc, ctx));
    db::execText(m_company->connect(u"other"_s), statement);
    const auto result = postings::VeglegesMentes(doc, ctx);
    QCOMPARE(result.failure ? result.failure->text : QString(), expected);
    QCOMPARE(result.failure ? result.failure->field : KonyvelesField::None, field);
    // Header and lines are counted separately: a refusal must leave neither of them, and a success
    // exactly one of each.
    QCOMPARE(m_company->count(u"konyveles"_s), expected.isEmpty() ? 1 : 0);
    QCOMPARE(m_company->count(u"konyvelestetel"_s), expected.isEmpty() ? 1 : 0);
}

void TestKonyvelesMentes::referenceDeletedDuringSave()
{
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    KonyvelesMentesKornyezet ctx = newCtx();
    QVERIFY(!postings::AdatmentesElokeszitese(doc, ctx));
    // The money place goes while the save runs: the check inside the transaction waits for
    // the delete and then refuses, rather than storing a posting of a place that is gone.
    QSqlDatabase other = m_company->connect(u"other"_s);
    db::Transaction otherTx(other);
    db::exec(other, u"delete from penzintezet where id = 1"_s);
    SaveWorker worker(m_company->params(), doc, 0);
    // Waiting for the lock proves that the check asks for the row itself. A plain read would not
    // wait and would still find the place that is being deleted.
    QTRY_VERIFY_WITH_TIMEOUT(worker.waiting(m_db), 60000);
    otherTx.commit();
    const auto result = worker.result();
    QVERIFY(result.failure);
    QCOMPARE(result.failure->text, u"A megadott pénzmozgás helyet egy másik felhasználó törölte a rendszerből!"_s);
    QCOMPARE(m_company->count(u"konyveles"_s), 0);
    QCOMPARE(m_company->count(u"konyvelestetel"_s), 0);
}

void TestKonyvelesMentes::connectionLostStoresNothing()
{
    ScriptedMessages msgs;
    QSqlDatabase lost = m_company->connect(u"lost"_s);
    KonyvelesDokumentum doc = newDoc();
    doc.fej.tipus = u"B"_s;
    doc.ugyfelnev = u"Új Partner"_s;
    KonyvelesMentesKornyezet ctx = newCtx();
    // The save gets its own connection, so m_db remains usable for ending that connection and for
    // looking at the result.
    ctx.db = lost;
    QVERIFY(!postings::AdatmentesElokeszitese(doc, ctx));
    // The state after the preparation is what the user must get back when the final save fails.
    const KonyvelesDokumentum typed = doc;
    const int pid = db::scalar(lost, u"select pg_backend_pid()"_s).toInt();
    db::exec(m_db, u"select pg_terminate_backend(?)"_s, {pid});
    // pg_terminate_backend merely sends a signal, so the test waits until the backend has left the
    // server's list. Otherwise the save might still get through.
    QTRY_COMPARE_WITH_TIMEOUT(
        db::scalar(m_db, u"select count(*) from pg_stat_activity where pid = ?"_s, {pid}).toInt(), 0, 60000);

    const auto result = postings::VeglegesMentes(doc, ctx);
    QVERIFY(result.failure);
    QCOMPARE(result.failure->text, u"A tétel mentése során hiba lépett fel! A művelet visszavonva!"_s);
    QCOMPARE(result.id, 0);
    // The document must look as if the save had never begun: no posting id, the same partner
    // fields, lines and gross. The user can then try again without typing anything a second time.
    QCOMPARE(doc.fej.id, 0);
    QCOMPARE(doc.fej.ugyfelid, typed.fej.ugyfelid);
    QCOMPARE(doc.ugyfelnev, typed.ugyfelnev);
    QCOMPARE(doc.tetelek.size(), typed.tetelek.size());
    QCOMPARE(doc.fej.brutto, typed.fej.brutto);
    QCOMPARE(ctx.UtolsoKonyvelesDatum, QDate(2024, 3, 1));
    QCOMPARE(m_company->count(u"konyveles"_s), 0);
    // Still just the customer from init(): the new partner was not kept either.
    QCOMPARE(m_company->count(u"ugyfel"_s), 1);
}

void TestKonyvelesMentes::repairingRecomputesBothInvoices()
{
    invoice(10, u"1270"_s);
    invoice(12, u"2540"_s);
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.tipus = u"K"_s;
    doc.fej.ugyfelid = 1;
    doc.fej.szamlaid = 10;
    KonyvelesMentesKornyezet ctx = newCtx();
    const auto first = save(doc, ctx);
    QVERIFY(!first.failure);
    const QString settled = u"select id || ':' || kiegyenlitve::numeric(19,0) || ':' || "
                            "coalesce(to_char(kiegyenlites, 'YYYY-MM-DD'), 'NULL') from szamla order by id"_s;
    // The posting of 1270 covers invoice 10 in full, so it gets the posting date as its settlement
    // date. Invoice 12 is untouched, with 0 paid and no date.
    QCOMPARE(lines(m_db, settled), (QStringList{u"10:1270:2024-03-01"_s, u"12:0:NULL"_s}));

    // loaded() also records invoice 10 as the one paired so far, and the second save relies on
    // that.
    KonyvelesDokumentum change = loaded(first.id);
    change.fej.ugyfelid = 1;
    change.fej.szamlaid = 12;
    KonyvelesMentesKornyezet changeCtx = newCtx();
    changeCtx.ModositandoID = first.id;
    const auto second = save(change, changeCtx);
    QVERIFY(!second.failure);
    // Invoice 10 loses both its amount and its date. Invoice 12 has received 1270 of 2540, which
    // is a part payment, so it has an amount but no settlement date.
    QCOMPARE(lines(m_db, settled), (QStringList{u"10:0:NULL"_s, u"12:1270:NULL"_s}));
    QCOMPARE(change.betoltottSzamlaId, 12); // the next save recomputes the invoice now paired
}

void TestKonyvelesMentes::failedRecomputeStoresNothing()
{
    invoice(10, u"1270"_s);
    ScriptedMessages msgs;
    KonyvelesDokumentum doc = newDoc();
    doc.fej.tipus = u"K"_s;
    doc.fej.ugyfelid = 1;
    doc.fej.szamlaid = 10;
    doc.ugyfelnev = u"ignored"_s; // a partner already chosen: the name is not looked up
    KonyvelesMentesKornyezet ctx = newCtx();
    QVERIFY(!postings::AdatmentesElokeszitese(doc, ctx));
    // The trigger makes the database refuse any change of an invoice's settled amount. The save
    // therefore fails at the recomputation, and the posting must be rolled back with it. It is
    // created after the preparation, so that only the final save can run into it.
    db::execText(
        m_db,
        u"create function refuse_settled() returns trigger language plpgsql as $$ begin "
        "if new.kiegyenlitve <> old.kiegyenlitve then raise exception 'injected'; end if; return new; end $$;"
        "create trigger refuse_settled before update on szamla for each row execute function refuse_settled()"_s);
    const QStringList before = dataSnapshot(m_db);
    const auto result = postings::VeglegesMentes(doc, ctx);
    // Removed before the checks, because a failed check leaves the function at once and the
    // trigger would then break the later tests that settle invoices.
    db::execText(m_db, u"drop trigger refuse_settled on szamla; drop function refuse_settled()"_s);
    QVERIFY(result.failure);
    QCOMPARE(result.failure->text, u"A tétel mentése során hiba lépett fel! A művelet visszavonva!"_s);
    QCOMPARE(dataSnapshot(m_db), before);
}

void TestKonyvelesMentes::afterSaveMessages_data()
{
    QTest::addColumn<int>("modositando");
    QTest::addColumn<int>("shownNumber");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<QString>("confirm"); // null: not set
    QTest::addColumn<QStringList>("expected");

    const QString changed =
        u"Az előzetesen kijelzett iktatószám megváltozott!\nA rögzített tétel végleges iktatószáma: 42"_s;
    const QString next = u"A tétel rögzítése megtörtént, rögzítheti a következőt!"_s;
    QTest::newRow("number as shown") << 0 << 42 << false << QString() << QStringList();
    QTest::newRow("number changed") << 0 << 41 << false << QString() << QStringList{changed};
    // The numbers differ, but a change keeps the number it has, so there is nothing to announce.
    QTest::newRow("a change shows no number") << 42 << 41 << false << QString() << QStringList();
    QTest::newRow("continuous, not confirmed") << 0 << 42 << true << QString() << QStringList();
    // Both messages appear, the changed number first and then the invitation to enter the next
    // item.
    QTest::newRow("continuous, confirmed") << 0 << 41 << true << u"1"_s << QStringList{changed, next};
    QTest::newRow("confirmation outside continuous entry") << 0 << 42 << false << u"1"_s << QStringList();
}

void TestKonyvelesMentes::afterSaveMessages()
{
    QFETCH(int, modositando);
    QFETCH(int, shownNumber);
    QFETCH(bool, continuous);
    QFETCH(QString, confirm);
    QFETCH(QStringList, expected);
    TempSettings settings;
    if (!confirm.isNull()) {
        QVERIFY(common::RegBeallitasIr(true, u"Beállítások"_s, u"Folyamatos rögzítés közben üzenet"_s, confirm));
    }
    ScriptedMessages msgs;
    KonyvelesMentesKornyezet ctx = newCtx();
    ctx.ModositandoID = modositando;
    ctx.elozetesIktatoszam = shownNumber;
    ctx.FolyamatosRogzites = continuous;
    // 42 is the number the posting was stored under; it is compared with the one shown to the user
    // beforehand. No database row is needed for it.
    postings::MentesUtaniUzenetek(ctx, 42);
    QCOMPARE(msgs.texts(), expected);
}

// Saving opens no window, and questions are answered by the scripted messages, so an application
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestKonyvelesMentes)
#include "tst_konyvelesmentes.moc"
