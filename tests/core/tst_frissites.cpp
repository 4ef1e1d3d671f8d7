/*
 * Checks the updater from reading the catalogue to starting an installer.
 * FrissitesKatalogusFeldolgozas turns catalogue text into questions, messages and a decision, and
 * the tests queue the answers in ScriptedMessages before each call, then compare what was shown.
 * The signature tests make real certificates and signatures with the openssl program through
 * Signers. The last test joins the parts, running FrissitesKeresese against a local HTTPS server,
 * with callbacks in place of the installer start, the program's end and the browser. Settings are
 * kept apart by a TempSettings made before each test function and data row and deleted after it.
 */
#include "common/settings.h"
#include "frissites.h"
#include "frissitesablak.h"
#include "httpstestserver.h"
#include "launchers.h"
#include "scriptedmessages.h"
#include "tempsettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

using namespace core;
using namespace Qt::StringLiterals;

namespace {

// The default <nincs> comes back when the key is absent, so a test can tell a setting that was not
// written from one stored as 0 or as an empty text.
QString userSetting(const QString& section, const QString& key)
{
    return common::RegBeallitasOlvas(true, section, key, QStringLiteral("<nincs>"));
}

const QString Frissites = QStringLiteral("Frissítés");
const QString Kerdes = QStringLiteral("Kérdés");
const QString LegfrissebbVerzio = QStringLiteral("Jelenleg Ön a program legfrissebb verzióját használja!");

// True only if the program started, ended by itself within 60 seconds and returned 0. The
// arguments go as a list without a shell, so paths need no quoting.
bool openssl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A code-signing certificate of the maker and another one that signs nothing of ours.
struct Signers
{
    // Holds the keys, certificates and signing requests and is deleted with the object, so a
    // Signers must outlive each check that uses its paths.
    QTemporaryDir dir;
    // To be checked before anything is signed: it stays true only if both certificates were made.
    bool ok = false;
    // A short name stands for a pair of files: gyarto means gyarto.pem for the certificate and
    // gyarto.key for the private key.
    QString cert(const QString& n) const { return dir.filePath(n + QStringLiteral(".pem")); }
    QString key(const QString& n) const { return dir.filePath(n + QStringLiteral(".key")); }

    // Makes two self-signed code-signing certificates, each with a new key. -nodes leaves the keys
    // without a passphrase, so the later signing does not stop to ask for one.
    Signers()
    {
        ok = true;
        // After a failure the && keeps openssl from running again, and ok stays false.
        for (const QString n : {QStringLiteral("gyarto"), QStringLiteral("idegen")}) {
            ok = ok
                 && openssl({QStringLiteral("req"),
                             QStringLiteral("-x509"),
                             QStringLiteral("-newkey"),
                             QStringLiteral("rsa:2048"),
                             QStringLiteral("-nodes"),
                             QStringLiteral("-days"),
                             QStringLiteral("30"),
                             QStringLiteral("-subj"),
                             QStringLiteral("/CN=") + n,
                             QStringLiteral("-addext"),
                             QStringLiteral("extendedKeyUsage=codeSigning"),
                             QStringLiteral("-keyout"),
                             key(n),
                             QStringLiteral("-out"),
                             cert(n)});
        }
    }

    // A code-signing certificate of name issued by issuer (its key and certificate here).
    bool issue(const QString& name, const QString& issuer) const
    {
        // openssl takes the extensions of an issued certificate from a file, so they are written
        // out first. CA:FALSE makes it an end certificate that may not issue others.
        const QString ext = dir.filePath(name + QStringLiteral(".ext"));
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly)
            || f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=codeSigning\n") <= 0) {
            return false;
        }
        // Closing flushes the text to disk; openssl, a separate process, could otherwise read an
        // empty file.
        f.close();
        const QString csr = dir.filePath(name + QStringLiteral(".csr"));
        // Two steps: a request with a new key, then the issuer's signature on it. The results land
        // in key(name) and cert(name), so sign() can use the name like the built-in ones. The
        // issuer's pair must exist already. The serial number comes from the hash of the name,
        // between 2 and 100001, which gives certificates of one issuer different serials without a
        // serial file.
        return openssl({QStringLiteral("req"),
                        QStringLiteral("-new"),
                        QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"),
                        QStringLiteral("-nodes"),
                        QStringLiteral("-subj"),
                        QStringLiteral("/CN=") + name,
                        QStringLiteral("-keyout"),
                        key(name),
                        QStringLiteral("-out"),
                        csr})
               && openssl({QStringLiteral("x509"),
                           QStringLiteral("-req"),
                           QStringLiteral("-in"),
                           csr,
                           QStringLiteral("-CA"),
                           cert(issuer),
                           QStringLiteral("-CAkey"),
                           key(issuer),
                           QStringLiteral("-set_serial"),
                           QString::number(qHash(name) % 100000 + 2),
                           QStringLiteral("-days"),
                           QStringLiteral("30"),
                           QStringLiteral("-extfile"),
                           ext,
                           QStringLiteral("-out"),
                           cert(name)});
    }

    // chain: further certificates carried in the signature (the issuer's, as a signing
    // service sends them).
    bool sign(const QString& who,
              const QString& file,
              const QString& signature,
              bool pem = false,
              const QString& chain = QString()) const
    {
        // cms -sign leaves the content out unless told otherwise, so the result is a detached
        // signature and a check needs both files. -binary keeps openssl from converting line ends,
        // which would make the signature cover other bytes than those in the file.
        QStringList args{QStringLiteral("cms"),
                         QStringLiteral("-sign"),
                         QStringLiteral("-binary"),
                         QStringLiteral("-in"),
                         file,
                         QStringLiteral("-signer"),
                         cert(who),
                         QStringLiteral("-inkey"),
                         key(who),
                         QStringLiteral("-outform"),
                         pem ? QStringLiteral("PEM") : QStringLiteral("DER"),
                         QStringLiteral("-out"),
                         signature};
        // The extra certificate only travels in the signature; it does no signing.
        if (!chain.isEmpty()) {
            args << QStringLiteral("-certfile") << cert(chain);
        }
        return openssl(args);
    }
};

// A short write counts as a failure. The file is closed when f goes out of scope, so a program
// started after the return sees the whole content.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// The usual context for the catalogue tests. Fields not set here keep their defaults, and a test
// that needs others changes them in the returned copy.
FrissitesKatalogusKornyezet kornyezet(int build, bool csendes = false)
{
    FrissitesKatalogusKornyezet ctx;
    ctx.programBuild = build;
    ctx.Csendes = csendes;
    return ctx;
}

} // namespace

class TestFrissites : public QObject
{
    Q_OBJECT

private slots:
    void versionQuestionFollowsTheBuild_data();
    void versionQuestionFollowsTheBuild();
    void installationNeedsBothYeses();
    void systemMessagesByBuildConditionAndAnswer_data();
    void systemMessagesByBuildConditionAndAnswer();
    void onlyWebAddressesAreOpened_data();
    void onlyWebAddressesAreOpened();
    void brokenNumberStopsReading();
    void catalogueEncoding();
    void signatureCheck();
    void signerIsExactlyTheConfiguredCertificate_data();
    void signerIsExactlyTheConfiguredCertificate();
    void versionMenuSwitches_data();
    void versionMenuSwitches();
    void throughPullvane_data();
    void throughPullvane();

private:
    // Exists between init() and cleanup(), which QTest also calls around each data row, so an
    // answer stored by one row cannot silence a question in the next.
    TempSettings* m_settings = nullptr;

private slots:
    void init() { m_settings = new TempSettings; }
    // QTest runs this after a failed test as well, so the temporary settings do not leak into the
    // next one.
    void cleanup()
    {
        delete m_settings;
        m_settings = nullptr;
    }
};

void TestFrissites::versionQuestionFollowsTheBuild_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("csendes");
    // The texts shown, in order; "?" marks a question (answered No).
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("notify"); // "Frissítések keresése" afterwards

    const QString ask =
        QStringLiteral("Már elérhető a program új verziója (1.0.0.120)!\r\rKívánja most feltelepíteni az "
                       "új verziót?");
    // Follows a No to the installation. The rows answer it No as well, which is why they expect 0
    // in the setting afterwards.
    const QString keep = QStringLiteral("Szeretné, hogy a program a jövőben is automatikusan értesítse Önt az új "
                                        "verziók megjelenéséről?");
    QTest::newRow("older build asks") << QStringLiteral("11|1.0.0.120\r\n") << 119 << true
                                      << QStringList{u'?' + ask, u'?' + keep} << QStringLiteral("0");
    // No question is asked, so nothing is stored and the setting stays absent. The same catalogue
    // gives a message only when the user asked for the search.
    QTest::newRow("same build silent at start-up")
        << QStringLiteral("11|1.0.0.120\r\n") << 120 << true << QStringList{} << QStringLiteral("<nincs>");
    QTest::newRow("same build on request") << QStringLiteral("11|1.0.0.120\r\n") << 120 << false
                                           << QStringList{LegfrissebbVerzio} << QStringLiteral("<nincs>");
    // The notes begin after the second separator, so the date is left out. In the rest <br>
    // becomes a line break and the separator disappears: "Új <br>lista|x" is shown as "Új ", a
    // break and "listax".
    QTest::newRow("notes before the version line")
        << QStringLiteral("DETAIL:11|2026.12.01|Új <br>lista|x\n11|1.0.0.120\n") << 100 << true
        << QStringList{QStringLiteral("?Már elérhető a program új verziója (1.0.0.120), mely az alábbi fejlesztéseket "
                                      "tartalmazza:\r\rÚj \rlistax\r\rKívánja most feltelepíteni az új verziót?"),
                       u'?' + keep}
        << QStringLiteral("0");
    // The catalogue is read line by line and the question is asked at the version line, so notes
    // that come later are too late for it.
    QTest::newRow("notes after the version line are not shown")
        << QStringLiteral("11|1.0.0.120\nDETAIL:11|2026.12.01|Új lista\n") << 100 << true
        << QStringList{u'?' + ask, u'?' + keep} << QStringLiteral("0");
    // Lines for program 12 and free text are passed over. Without a line for program 11 even a
    // search on request says nothing, not even that the version is the latest.
    QTest::newRow("other programs ignored") << QStringLiteral("12|9.9.9.999\nDETAIL:12|x|y\nszabad szöveg\n") << 100
                                            << false << QStringList{} << QStringLiteral("<nincs>");
}

void TestFrissites::versionQuestionFollowsTheBuild()
{
    QFETCH(QString, catalogue);
    QFETCH(int, build);
    QFETCH(bool, csendes);
    QFETCH(QStringList, shown);
    QFETCH(QString, notify);
    ScriptedMessages msgs;
    // One No is queued for each question expected; plain messages take no answer.
    for (const QString& s : shown) {
        if (s.startsWith(u'?')) {
            msgs.answerNo();
        }
    }
    const FrissitesDontes d = FrissitesKatalogusFeldolgozas(catalogue, kornyezet(build, csendes));
    QVERIFY(!d.sikertelen);
    QVERIFY(!d.telepites);
    QStringList seen;
    // The mark is put back from the kind of each message, so one comparison covers kind, text,
    // order and number.
    for (const auto& m : msgs.shown()) {
        seen.append(m.kind == platform::MessageService::Kind::Question ? u'?' + m.text : m.text);
    }
    QCOMPARE(seen, shown);
    QCOMPARE(userSetting(QStringLiteral("Beállítások"), QStringLiteral("Frissítések keresése")), notify);
}

void TestFrissites::installationNeedsBothYeses()
{
    // Both versions are newer than build 119, so the second line can be reached only if the first
    // does not end the reading.
    const QString cat = QStringLiteral("11|1.0.0.120\n11|1.0.0.121\n");
    {
        // No to "Biztos benne": reading goes on to the second version line.
        ScriptedMessages msgs;
        // The four answers are used as Yes and No for version 120, then Yes and Yes for version
        // 121. Each version shows a question, a warning and a second question; the warning takes
        // no answer, hence six messages from four answers.
        msgs.answerYes();
        msgs.answerNo();
        msgs.answerYes();
        msgs.answerYes();
        const FrissitesDontes d = FrissitesKatalogusFeldolgozas(cat, kornyezet(119));
        QVERIFY(d.telepites);
        QCOMPARE(d.ujVerzio, QStringLiteral("1.0.0.121"));
        QCOMPARE(msgs.shown().size(), 6);
        QCOMPARE(msgs.shown()[1].kind, platform::MessageService::Kind::Warning);
        QVERIFY(msgs.shown()[1].text.startsWith(QStringLiteral("Figyelem!\r\rAmennyiben a programot")));
        QCOMPARE(msgs.shown()[2].caption, QStringLiteral("Figyelem"));
    }
    {
        // Yes, Yes at the first: the rest is not read.
        ScriptedMessages msgs;
        msgs.answerYes();
        msgs.answerYes();
        const FrissitesDontes d = FrissitesKatalogusFeldolgozas(cat, kornyezet(119));
        QVERIFY(d.telepites);
        // 120 is chosen although 121 follows, because the first confirmed line ends the reading.
        QCOMPARE(d.ujVerzio, QStringLiteral("1.0.0.120"));
    }
    // The dots of the version become underscores, while the suffix keeps its own dot.
    QCOMPARE(FrissitesTelepitoNev(QStringLiteral("1.0.0.120"), QStringLiteral(".run")),
             QStringLiteral("stelvarodnik_frissites_1_0_0_120.run"));
}

void TestFrissites::systemMessagesByBuildConditionAndAnswer_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("conditions");
    QTest::addColumn<bool>("navBekotve");
    QTest::addColumn<bool>("shown");

    // Both ends of the range 100-110 belong to it; 99 and 111 are the nearest builds outside.
    QTest::newRow("first build of the range") << 100 << QString() << false << true;
    QTest::newRow("last build of the range") << 110 << QString() << false << true;
    QTest::newRow("past the range") << 111 << QString() << false << false;
    QTest::newRow("before the range") << 99 << QString() << false << false;
    // The condition is found among other text in the field. NAVBEKOT_1 wants navBekotve to be true
    // and NAVBEKOT_0 wants it false; an empty field sets no condition.
    QTest::newRow("NAVBEKOT_1 with a login") << 105 << QStringLiteral("x NAVBEKOT_1") << true << true;
    QTest::newRow("NAVBEKOT_1 without a login") << 105 << QStringLiteral("NAVBEKOT_1") << false << false;
    QTest::newRow("NAVBEKOT_0 without a login") << 105 << QStringLiteral("NAVBEKOT_0") << false << true;
    QTest::newRow("NAVBEKOT_0 with a login") << 105 << QStringLiteral("NAVBEKOT_0") << true << false;
}

void TestFrissites::systemMessagesByBuildConditionAndAnswer()
{
    QFETCH(int, build);
    QFETCH(QString, conditions);
    QFETCH(bool, navBekotve);
    QFETCH(bool, shown);
    // The fields after the program number are the build range, the conditions, the number of the
    // message, a web address (empty here) and the text. The number 7 returns below in the name of
    // the setting.
    const QString cat = QStringLiteral("SYSMSG:11|100-110|%1|7||Fontos változás!|\n").arg(conditions);
    FrissitesKatalogusKornyezet ctx = kornyezet(build);
    ctx.navBekotve = navBekotve;
    // System messages have to appear even when the search for a new version is switched off.
    ctx.VerzioKereses = false;
    {
        ScriptedMessages msgs;
        // An answer is queued only if the message is due, as nothing would use it otherwise.
        if (shown) {
            msgs.answerNo();
        }
        QVERIFY(!FrissitesKatalogusFeldolgozas(cat, ctx).sikertelen);
        QCOMPARE(msgs.shown().size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Rendszerüzenet"));
            QCOMPARE(msgs.shown()[0].text,
                     QStringLiteral("Fontos változás!\r\rSzeretné, hogy ez az üzenet legközelebb is megjelenjen?"));
        }
    }
    // No stores 1 under the message's number. A message that was not shown must leave no trace, or
    // it would stay hidden once its conditions are met.
    QCOMPARE(userSetting(QStringLiteral("Rendszeruzenet"), QStringLiteral("Olvasott uzenet_7")),
             shown ? QStringLiteral("1") : QStringLiteral("<nincs>"));
    // Answered No once, the message stays away.
    ScriptedMessages again;
    // The same catalogue and context a second time, with no answer queued. Rows that showed the
    // message are now silent because of the stored setting, the others for the same reason as
    // before.
    FrissitesKatalogusFeldolgozas(cat, ctx);
    QCOMPARE(again.shown().size(), 0);
}

void TestFrissites::onlyWebAddressesAreOpened_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    // Only http and https may reach the opener. The other rows are a local file, a scheme of the
    // system and a path without any scheme.
    QTest::newRow("https") << QStringLiteral("https://www.kalvorinta.hu/hir") << true;
    QTest::newRow("http") << QStringLiteral("http://www.kalvorinta.hu/hir") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("custom scheme") << QStringLiteral("ms-settings:privacy") << false;
    QTest::newRow("bare path") << QStringLiteral("/usr/bin/xterm") << false;
}

void TestFrissites::onlyWebAddressesAreOpened()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    FrissitesKatalogusKornyezet ctx = kornyezet(105);
    QList<QUrl> asked;
    // Records the address and reports success, so no browser starts during the test.
    ctx.megnyitas = [&](const QUrl& u) {
        asked.append(u);
        return true;
    };
    ScriptedMessages msgs;
    msgs.answerYes();
    FrissitesKatalogusFeldolgozas(QStringLiteral("SYSMSG:11|100-110||8|%1|Hír|\n").arg(address), ctx);
    // The message quotes the address whatever its scheme, so the user sees where it leads.
    QCOMPARE(msgs.shown()[0].text,
             QStringLiteral("Hír\r\rAz üzenet elolvasása után a program fel fogja navigálni erre az oldalra:\r")
                 + address + QStringLiteral("\r\rSzeretné, hogy ez az üzenet legközelebb is megjelenjen?"));
    QCOMPARE(asked, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    // An address of another kind is not handed to the opener. The user gets a second message with
    // the address in it, the same that tells of a browser that could not be opened.
    if (!opened) {
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(
            msgs.shown()[1].text,
            QStringLiteral("Az internet böngésző alkalmazás automatikus megnyitása nem sikerült!\rLátogassa meg az "
                           "alábbi linket:\r")
                + address);
    }
    // Yes keeps the message.
    QCOMPARE(userSetting(QStringLiteral("Rendszeruzenet"), QStringLiteral("Olvasott uzenet_8")),
             QStringLiteral("<nincs>"));
}

void TestFrissites::brokenNumberStopsReading()
{
    ScriptedMessages msgs;
    // Enough for the first message, the only one that should ask.
    msgs.answerYes();
    FrissitesKatalogusKornyezet ctx = kornyezet(105);
    // The second line has x where the message number belongs. What was read before it has taken
    // effect, so the first message is shown, but the third line is not reached and the result is
    // marked as failed.
    const FrissitesDontes d = FrissitesKatalogusFeldolgozas(QStringLiteral("SYSMSG:11|100-110||1||Első|\n"
                                                                           "SYSMSG:11|100-110||x||Hibás|\n"
                                                                           "SYSMSG:11|100-110||2||Harmadik|\n"),
                                                            ctx);
    QVERIFY(d.sikertelen);
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(msgs.shown()[0].text.startsWith(QStringLiteral("Első")));
    // The same outcome for other broken numbers: the program number here, then a range without its
    // upper end, then the program number of a notes line.
    QVERIFY(FrissitesKatalogusFeldolgozas(QStringLiteral("SYSMSG:xx|100-110||1||a|\n"), ctx).sikertelen);
    QVERIFY(FrissitesKatalogusFeldolgozas(QStringLiteral("SYSMSG:11|100||1||a|\n"), ctx).sikertelen);
    QVERIFY(FrissitesKatalogusFeldolgozas(QStringLiteral("DETAIL:a|x|y\n"), ctx).sikertelen);
}

void TestFrissites::catalogueEncoding()
{
    // The letters ő and ű are in Windows-1250 but not in Latin-1, so a wrong choice of code page
    // would show in the result.
    const QString text = QStringLiteral("DETAIL:11|x|Árvíztűrő tükörfúrógép");
    QCOMPARE(FrissitesKatalogusSzoveg(text.toUtf8()), text);
    // These bytes are not valid UTF-8: Á is the single byte C1, followed here by a plain r. That
    // is how the two encodings can be told apart without any mark in the file.
    QCOMPARE(FrissitesKatalogusSzoveg(QTextCodec::codecForName("Windows-1250")->fromUnicode(text)), text);
}

void TestFrissites::signatureCheck()
{
    Signers s;
    QVERIFY(s.ok);
    QTemporaryDir dir;
    const QString installer = dir.filePath(QStringLiteral("telepito.run"));
    const QString sig = installer + QStringLiteral(".p7s");
    QVERIFY(writeFile(installer, QByteArray("#!/bin/sh\nexit 0\n").repeated(100)));
    QVERIFY(s.sign(QStringLiteral("gyarto"), installer, sig));
    QString why;
    // The reason is printed if the check fails. The argument may be left out, as in the calls
    // below.
    QVERIFY2(FrissitesAlairasEllenorzes(installer, sig, s.cert(QStringLiteral("gyarto")), &why), qPrintable(why));
    // PEM armour too.
    QVERIFY(s.sign(QStringLiteral("gyarto"), installer, sig + QStringLiteral(".pem"), true));
    QVERIFY(FrissitesAlairasEllenorzes(installer, sig + QStringLiteral(".pem"), s.cert(QStringLiteral("gyarto"))));
    // Signed by someone else, checked against another anchor, a changed byte, nothing.
    QVERIFY(!FrissitesAlairasEllenorzes(installer, sig, s.cert(QStringLiteral("idegen"))));
    // A sound signature over the right bytes, but made with the other certificate, so it must not
    // pass for the configured one.
    QVERIFY(s.sign(QStringLiteral("idegen"), installer, sig + QStringLiteral(".idegen")));
    QVERIFY(!FrissitesAlairasEllenorzes(installer, sig + QStringLiteral(".idegen"), s.cert(QStringLiteral("gyarto"))));
    QFile f(installer);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Changes one byte in place, the n of /bin/sh, so the length stays the same and only the
    // content can give the change away.
    f.seek(5);
    f.write("X");
    f.close();
    QVERIFY(!FrissitesAlairasEllenorzes(installer, sig, s.cert(QStringLiteral("gyarto"))));
    QVERIFY(!FrissitesAlairasEllenorzes(
        installer, dir.filePath(QStringLiteral("nincs.p7s")), s.cert(QStringLiteral("gyarto"))));
    QVERIFY(writeFile(sig, "szemét"));
    QVERIFY(!FrissitesAlairasEllenorzes(installer, sig, s.cert(QStringLiteral("gyarto"))));
}

void TestFrissites::signerIsExactlyTheConfiguredCertificate_data()
{
    // The columns name certificates of Signers: the one the program is set to accept, the one that
    // signs, and one sent along in the signature, where empty means none.
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("signer");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<bool>("verifies");
    // "hatosag" is an authority; it issued "kiadott" and "testver"; the self-signed "gyarto"
    // issued "alarendelt".
    QTest::newRow("issued by an authority, its own signature") << u"kiadott"_s << u"kiadott"_s << QString() << true;
    QTest::newRow("the same with the authority carried along") << u"kiadott"_s << u"kiadott"_s << u"hatosag"_s << true;
    QTest::newRow("its sibling from the same authority") << u"kiadott"_s << u"testver"_s << u"hatosag"_s << false;
    // Being issued by the configured certificate is not enough: the signer has to be that
    // certificate itself. The same holds for the self-signed one and the certificate it issued.
    QTest::newRow("the authority configured, a certificate it issued")
        << u"hatosag"_s << u"kiadott"_s << u"hatosag"_s << false;
    QTest::newRow("issued by the configured self-signed one") << u"gyarto"_s << u"alarendelt"_s << u"gyarto"_s << false;
    QTest::newRow("the self-signed one's own signature") << u"gyarto"_s << u"gyarto"_s << QString() << true;
}

void TestFrissites::signerIsExactlyTheConfiguredCertificate()
{
    QFETCH(QString, configured);
    QFETCH(QString, signer);
    QFETCH(QString, chain);
    QFETCH(bool, verifies);
    // Static, so the keys are generated once and shared by the rows, which only read them.
    static Signers s;
    // Also evaluated once; if any step fails, each row stops at the check below. hatosag is made
    // here because it needs CA:TRUE and the right to sign certificates, which the constructor does
    // not ask for. It must come before the two certificates it issues.
    static const bool issued = s.ok
                               && openssl({u"req"_s,
                                           u"-x509"_s,
                                           u"-newkey"_s,
                                           u"rsa:2048"_s,
                                           u"-nodes"_s,
                                           u"-days"_s,
                                           u"30"_s,
                                           u"-subj"_s,
                                           u"/CN=hatosag"_s,
                                           u"-addext"_s,
                                           u"basicConstraints=critical,CA:TRUE"_s,
                                           u"-addext"_s,
                                           u"keyUsage=critical,keyCertSign,cRLSign"_s,
                                           u"-keyout"_s,
                                           s.key(u"hatosag"_s),
                                           u"-out"_s,
                                           s.cert(u"hatosag"_s)})
                               && s.issue(u"kiadott"_s, u"hatosag"_s) && s.issue(u"testver"_s, u"hatosag"_s)
                               && s.issue(u"alarendelt"_s, u"gyarto"_s);
    QVERIFY(issued);
    QTemporaryDir dir;
    const QString installer = dir.filePath(u"telepito.run"_s);
    const QString sig = installer + u".p7s"_s;
    QVERIFY(writeFile(installer, QByteArray("#!/bin/sh\nexit 0\n").repeated(100)));
    QVERIFY(s.sign(signer, installer, sig, false, chain));
    QString why;
    QCOMPARE(FrissitesAlairasEllenorzes(installer, sig, s.cert(configured), &why), verifies);
    // Only rows that passed can show this, as the others are refused anyway. The new content has
    // the same length and differs in the exit code alone.
    if (verifies) {
        // Its signature is over these bytes only.
        QVERIFY(writeFile(installer, QByteArray("#!/bin/sh\nexit 1\n").repeated(100)));
        QVERIFY(!FrissitesAlairasEllenorzes(installer, sig, s.cert(configured)));
    }
}

void TestFrissites::versionMenuSwitches_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("item"); // 1 or 2: the menu's second or third item
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("info");

    const QString b = QStringLiteral("Beállítások");
    const QString f = QStringLiteral("Frissítések keresése");
    const QString r = QStringLiteral("Rendszeruzenet");
    const QString e = QStringLiteral("Rendszeruzenetek engedelyezese");
    // The caption names what the click will do, so it is the opposite of the present state. A
    // missing setting counts as switched on, hence the offer to switch off.
    QTest::newRow("updates off") << b << f << QString() << 1
                                 << QStringLiteral("Frissítések automatikus keresésének kikapcsolása")
                                 << QStringLiteral("0")
                                 << QStringLiteral("Frissítések automatikus keresése kikapcsolva!\rA program frissen "
                                                   "tartásához rendszeresen látogasson el honlapunkra!");
    QTest::newRow("updates on") << b << f << QStringLiteral("0") << 1
                                << QStringLiteral("Frissítések automatikus keresésének bekapcsolása")
                                << QStringLiteral("1")
                                << QStringLiteral(
                                       "Frissítések automatikus keresése bekapcsolva!\rA program induláskor "
                                       "ellenőrizni fogja, hogy biztosan a legfrissebb verzióval dolgozik-e.");
    QTest::newRow("messages off")
        << r << e << QStringLiteral("1") << 2 << QStringLiteral("Távoli rendszerüzenetek letiltása")
        << QStringLiteral("0")
        << QStringLiteral("Távoli rendszerüzenetek letiltva!\rFIGYELEM! A funkció letiltása miatt nem tudjuk majd "
                          "értesíteni, ha fontos jogszabályváltozás történne az Ön által használt verzióban!");
    QTest::newRow("messages on")
        << r << e << QStringLiteral("0") << 2 << QStringLiteral("Távoli rendszerüzenetek engedélyezése")
        << QStringLiteral("1")
        << QStringLiteral("Távoli rendszerüzenetek engedélyezve!\rA program induláskor ellenőrizni fogja, hogy van-e "
                          "fontos rendszerüzenet (pl. jogszabályváltozás) az Ön által használt verzióra vonatkozóan.");
}

void TestFrissites::versionMenuSwitches()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(int, item);
    QFETCH(QString, caption);
    QFETCH(QString, after);
    QFETCH(QString, info);
    // An empty value leaves the setting absent, as on a machine where the switch was not used yet.
    if (!before.isEmpty()) {
        common::RegBeallitasIr(true, section, key, before);
    }
    // Puts the menu among the launchers, from where run() below starts it by its name; remove() at
    // the end takes it out again.
    registerVerzioMenu();
    ScriptedMessages msgs;
    QWidget parent;
    parent.show();
    QStringList items;
    // A failed check inside the lambda leaves only the lambda. This flag, tested after the run,
    // shows that it got to its end.
    bool driven = false;
    // The menu opens at the mouse and waits; pick the item with the keys, as a user does.
    QTimer::singleShot(0, [&] {
        // The timer was started before the menu and fires inside the menu's own event loop, while
        // run() below is still waiting.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("PopupVerzio"));
        for (QAction* a : menu->actions()) {
            items.append(a->text());
        }
        // The menu opens with nothing selected, so the first Down lands on the first item. For
        // item 1 the loop presses it twice, which selects the second.
        for (int i = 0; i <= item; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QTest::keyClick(menu, Qt::Key_Return);
        driven = true;
    });
    QVERIFY(launchers::run(launchers::VerzioMenu, &parent));
    QVERIFY(driven);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], UjVerzioKereseseFelirat);
    QCOMPARE(items[item], caption);
    // The stored value and the information message are checked together, so the switch and what
    // the user is told cannot drift apart.
    QCOMPARE(userSetting(section, key), after);
    QCOMPARE(msgs.texts(), QStringList{info});
    QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Információ"));
    launchers::remove(launchers::VerzioMenu);
}

void TestFrissites::throughPullvane_data()
{
    QTest::addColumn<QString>("catalogue"); // empty: the folder has none
    QTest::addColumn<QString>("signedBy");  // the installer's signer; empty: no signature file
    QTest::addColumn<bool>("csendes");
    QTest::addColumn<bool>("started");

    const QString newer = QStringLiteral("11|1.0.0.120\r\n");
    // The only row that ends in a start: a newer version, an installer on the server and a
    // signature by the certificate set in the settings. Each of the others lacks one of these.
    QTest::newRow("verified installer started") << newer << QStringLiteral("gyarto") << false << true;
    QTest::newRow("foreign signature") << newer << QStringLiteral("idegen") << false << false;
    QTest::newRow("no signature") << newer << QString() << false << false;
    QTest::newRow("no catalogue on request") << QString() << QString() << false << false;
    QTest::newRow("no catalogue at start-up") << QString() << QString() << true << false;
}

void TestFrissites::throughPullvane()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, signedBy);
    QFETCH(bool, csendes);
    QFETCH(bool, started);

    Signers signers;
    QVERIFY(signers.ok);
    QTemporaryDir files;
    // The handler's folder goes through the environment, so it is set before the server starts.
    // The files themselves may be written later, as nothing is requested until the search runs.
    qputenv("UPDATE_TEST_FILES", files.path().toLocal8Bit());
    HttpsTestServer server(QFINDTESTDATA("updatehandler.py"));
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    qputenv("TRANSFERPROGRAMS_TEST_CAFILE", server.caFile().toLocal8Bit());

    const QString installerName = QStringLiteral("stelvarodnik_frissites_1_0_0_120.run");
    const QString marker = files.filePath(QStringLiteral("elindult"));
    if (!catalogue.isEmpty()) {
        QVERIFY(writeFile(files.filePath(QStringLiteral("!fajlinfo.txt")), catalogue.toUtf8()));
    }
    // The installer is a script that creates the marker file, so the marker proves that the
    // downloaded file really ran. It is on the server in each row, even where the catalogue is
    // missing.
    QVERIFY(writeFile(files.filePath(installerName), "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n"));
    if (!signedBy.isEmpty()) {
        QVERIFY(signers.sign(signedBy, files.filePath(installerName), files.filePath(installerName + ".p7s")));
    }
    common::RegBeallitasIr(
        false, QString(), QStringLiteral("Frissítési mappa"), server.url(QStringLiteral("/letoltes/frissitesek")));
    // The accepted certificate is gyarto in each row; what varies is who signed the installer.
    common::RegBeallitasIr(
        false, QString(), QStringLiteral("Kódaláíró tanúsítvány"), signers.cert(QStringLiteral("gyarto")));

    FrissitesFuttatas run;
    run.programFolder = QFileInfo(QStringLiteral(PULLVANE_TEST_DIR)).absolutePath();
    // One below the version in the catalogue, so the update is offered.
    run.programBuild = 119;
    QStringList startedInstallers;
    // Takes the place of the real start. execute() waits for the script to end, so the marker is
    // there by the time of the checks. The file is run directly, which works only if it was made
    // executable after the download.
    run.telepitoInditas = [&](const QString& installer) {
        startedInstallers.append(installer);
        // As started detached: it runs on its own.
        return QProcess::execute(installer, {}) == 0;
    };
    bool ended = false;
    // Only noted, since ending the program for real would end the test.
    run.programVege = [&] { ended = true; };
    QList<QUrl> opened;
    run.megnyitas = [&](const QUrl& u) {
        opened.append(u);
        return true;
    };

    ScriptedMessages msgs;
    // Without a catalogue no question about installing comes up, so these answers are queued only
    // when there is one. They are used before the signature is looked at, in the refused rows too.
    if (!catalogue.isEmpty()) {
        msgs.answerYes(); // install now
        msgs.answerYes(); // everybody has closed it
    }
    // A failed search offers the download page only if the user asked for it. Without a signature
    // started and csendes are both false, which gives true; with no catalogue at start-up csendes
    // is true, so nothing is said.
    const bool offersPage = !started && !csendes;
    if (offersPage) {
        msgs.answerNo(); // no download page
    }
    FrissitesKeresese(csendes, true, false, run);

    // The program may end only when an installer has started. After a refused signature it keeps
    // running and no marker appears.
    QCOMPARE(ended, started);
    QCOMPARE(QFile::exists(marker), started);
    QCOMPARE(startedInstallers.size(), started ? 1 : 0);
    if (started) {
        // Downloaded into a private folder, not the program folder.
        const QFileInfo folder(QFileInfo(startedInstallers[0]).absolutePath());
        QCOMPARE(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
        QVERIFY(!startedInstallers[0].startsWith(run.programFolder));
        // The installer runs from this folder, so it has to outlast the search, and the test
        // removes it itself.
        QDir(folder.absoluteFilePath()).removeRecursively();
    }
    const QStringList texts = msgs.texts();
    // A missing catalogue, a missing signature and a foreign one lead to the same question, so the
    // text does not tell them apart.
    QCOMPARE(texts.contains(QStringLiteral("Nem sikerült az Interneten keresztül történő kapcsolódás!\r\rKívánja "
                                           "megnyitni a frissítés letöltésére szolgáló weboldalt?")),
             offersPage);
    // The page was declined wherever it was offered, so no address may reach the opener.
    QVERIFY(opened.isEmpty());
    // The downloaded catalogue must not be left behind in the program folder either.
    QVERIFY(!QFile::exists(run.programFolder + QStringLiteral("/!fajlinfo.txt")));
}

QTEST_MAIN(TestFrissites)
#include "tst_frissites.moc"
