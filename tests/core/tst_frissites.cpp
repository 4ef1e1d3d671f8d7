#include "frissites.h"
#include "httpstestserver.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "tempsettings.h"
#include "verziomenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool openssl(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"openssl"_s, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QString Installer = u"stelvarodnik_frissites_1_0_0_120.run"_s;

} // namespace

// The update check through the real pullvane against a local HTTPS server: the version
// question, the installer verified against its signature, system messages and the menu.
class TestFrissites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void catalogue_data();
    void catalogue();
    void newerBuildIsOfferedAndInstalled();
    void sameBuildIsSilentAtStartAndSaysSoOnRequest();
    void notesAfterTheVersionLineAreNotShown();
    void declinedUpdateCanSwitchOffTheSearch();
    void badSignatureIsNotStarted_data();
    void badSignatureIsNotStarted();
    void systemMessages();
    void missingCatalogueOffersTheDownloadPage();
    void menuSwitches();

private:
    core::FrissitesKornyezet env(const QString& version);
    void catalogue(const QByteArray& text) { write(m_served.filePath(u"!fajlinfo.txt"_s), text); }
    void signInstaller(const QString& key, const QString& cert);

    TempSettings m_settings;
    QTemporaryDir m_served;
    QTemporaryDir m_keys;
    std::unique_ptr<HttpsTestServer> m_server;
    QList<QUrl> m_opened;
    QStringList m_started;
    int m_ended = 0;
};

void TestFrissites::initTestCase()
{
    qputenv("FRISSITES_KONYVTAR", QFile::encodeName(m_served.path()));
    m_server = std::make_unique<HttpsTestServer>(QStringLiteral(FRISSITES_HANDLER));
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
    qputenv("TRANSFERPROGRAMS_TEST_CAFILE", QFile::encodeName(m_server->caFile()));
    // The maker's signing certificate, and a stranger's.
    for (const QString& who : {u"gyarto"_s, u"idegen"_s}) {
        QVERIFY(openssl({u"req"_s,
                         u"-x509"_s,
                         u"-newkey"_s,
                         u"rsa:2048"_s,
                         u"-nodes"_s,
                         u"-days"_s,
                         u"2"_s,
                         u"-subj"_s,
                         u"/CN=%1"_s.arg(who),
                         u"-keyout"_s,
                         m_keys.filePath(who + u".key"_s),
                         u"-out"_s,
                         m_keys.filePath(who + u".pem"_s)}));
    }
}

void TestFrissites::init()
{
    platform::Settings::write(false, QString(), u"Frissítési mappa"_s, m_server->url(u"/letoltes/frissitesek"_s));
    platform::Settings::write(false, QString(), u"Frissítés tanúsítvány"_s, m_keys.filePath(u"gyarto.pem"_s));
    platform::Settings::write(false, QString(), u"Gyártó webhelye"_s, u"https://www.kalvorinta.example"_s);
    platform::Settings::write(true, u"Beállítások"_s, u"Frissítések keresése"_s, u"1"_s);
    for (const QString& f : QDir(m_served.path()).entryList(QDir::Files)) {
        QFile::remove(m_served.filePath(f));
    }
    write(m_served.filePath(Installer), "#!/bin/sh\nexit 0\n");
    signInstaller(m_keys.filePath(u"gyarto.key"_s), m_keys.filePath(u"gyarto.pem"_s));
    m_opened.clear();
    m_started.clear();
    m_ended = 0;
}

void TestFrissites::signInstaller(const QString& key, const QString& cert)
{
    QVERIFY(openssl({u"cms"_s,
                     u"-sign"_s,
                     u"-binary"_s,
                     u"-in"_s,
                     m_served.filePath(Installer),
                     u"-signer"_s,
                     cert,
                     u"-inkey"_s,
                     key,
                     u"-outform"_s,
                     u"DER"_s,
                     u"-out"_s,
                     m_served.filePath(Installer + u".p7s"_s)}));
}

core::FrissitesKornyezet TestFrissites::env(const QString& version)
{
    core::FrissitesKornyezet e;
    e.programVerzio = version;
    e.programUtvonal = QFileInfo(QStringLiteral(PULLVANE_TEST_DIR)).path();
    e.openUrl = [this](const QUrl& u) {
        m_opened << u;
        return true;
    };
    e.inditas = [this](const QString& installer) {
        m_started << installer;
        return QFileInfo(installer).isExecutable();
    };
    e.programVege = [this] { ++m_ended; };
    return e;
}

void TestFrissites::catalogue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lines");
    QTest::newRow("version and other programs") << "12|9.9.9.9\r\n11|1.0.0.120\r\n"_ba << true << 1;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("HTML page") << "<html><body>Hiba</body></html>"_ba << false << 0;
    QTest::newRow("build not a number") << "11|1.0.0.120\nSYSMSG:11|100-x|||1|||\n"_ba << false << 0;
    QTest::newRow("message number not a number") << "11|1.0.0.120\nSYSMSG:11|100-200||hét||szöveg|\n"_ba << false << 0;
    QTest::newRow("no version line") << "DETAIL:11|2024.01.01|jegyzet\n"_ba << false << 0;
}

void TestFrissites::catalogue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, lines);
    const core::FrissitesKatalogus k = core::katalogusOlvasas(bytes);
    QCOMPARE(k.ok, ok);
    QCOMPARE(int(k.sorok.size()), lines);
    // Windows-1250 when the bytes are not UTF-8.
    QCOMPARE(core::katalogusSzoveg("\xF5\xFB"), u"őű"_s);
    QCOMPARE(core::katalogusSzoveg("\xC5\x91"), u"ő"_s);
}

void TestFrissites::newerBuildIsOfferedAndInstalled()
{
    catalogue("DETAIL:11|2024.05.01|Új<br>funkció|k\xc3\xa9s\xc5\x91"
              "bb\r\n11|1.0.0.120\r\n");
    ScriptedMessages msgs;
    msgs.answerYes();
    msgs.answerYes();
    QVERIFY(core::FrissitesKeresese(env(u"1.0.0.119"_s), true, true, false));
    QCOMPARE(msgs.shown().size(), 3);
    QCOMPARE(msgs.shown()[0].caption, u"Frissítés"_s);
    QCOMPARE(msgs.shown()[0].text,
             u"Már elérhető a program új verziója (1.0.0.120), mely az alábbi fejlesztéseket tartalmazza:\r\rÚj\r"
             "funkciókésőbb\r\rKívánja most feltelepíteni az új verziót?"_s);
    QVERIFY(msgs.shown()[1].text.startsWith(u"Figyelem!\r\rAmennyiben a programot hálózatosan használja"_s));
    QCOMPARE(msgs.shown()[2].text, u"Biztos benne, hogy minden gépén bezárták a programot és indulhat a telepítés?"_s);
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(QFileInfo(m_started[0]).fileName(), Installer);
    // The download lies in a folder only its owner can enter.
    QCOMPARE(QFile::permissions(QFileInfo(m_started[0]).path())
                 & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
             QFile::Permissions());
    QCOMPARE(m_ended, 1);
}

void TestFrissites::sameBuildIsSilentAtStartAndSaysSoOnRequest()
{
    catalogue("11|1.0.0.120\n");
    ScriptedMessages msgs;
    QVERIFY(core::FrissitesKeresese(env(u"1.0.0.120"_s), true, true, true));
    QVERIFY(msgs.shown().isEmpty());
    QVERIFY(core::FrissitesKeresese(env(u"1.0.0.120"_s), false, true, false));
    QCOMPARE(msgs.texts(), QStringList(u"Jelenleg Ön a program legfrissebb verzióját használja!"_s));
    QVERIFY(m_started.isEmpty());
}

void TestFrissites::notesAfterTheVersionLineAreNotShown()
{
    catalogue("11|1.0.0.120\nDETAIL:11|2024.05.01|késő\n");
    ScriptedMessages msgs;
    msgs.answerNo();
    msgs.answerYes();
    QVERIFY(core::FrissitesKeresese(env(u"1.0.0.119"_s), true, true, false));
    QCOMPARE(msgs.shown()[0].text,
             u"Már elérhető a program új verziója (1.0.0.120)!\r\rKívánja most feltelepíteni az új verziót?"_s);
}

void TestFrissites::declinedUpdateCanSwitchOffTheSearch()
{
    catalogue("11|1.0.0.120\n");
    ScriptedMessages msgs;
    msgs.answerNo();
    msgs.answerNo();
    QVERIFY(core::FrissitesKeresese(env(u"1.0.0.100"_s), true, true, false));
    QCOMPARE(msgs.shown()[1].caption, u"Kérdés"_s);
    QCOMPARE(msgs.shown()[1].text,
             u"Szeretné, hogy a program a jövőben is automatikusan értesítse Önt az új verziók megjelenéséről?"_s);
    QCOMPARE(platform::Settings::read(true, u"Beállítások"_s, u"Frissítések keresése"_s, QString()), u"0"_s);
    QVERIFY(m_started.isEmpty());
}

void TestFrissites::badSignatureIsNotStarted_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("signed by a stranger") << u"stranger"_s;
    QTest::newRow("installer altered after signing") << u"altered"_s;
    QTest::newRow("signature missing") << u"nosignature"_s;
    QTest::newRow("certificate missing") << u"nocertificate"_s;
}

void TestFrissites::badSignatureIsNotStarted()
{
    QFETCH(QString, damage);
    if (damage == u"stranger"_s) {
        signInstaller(m_keys.filePath(u"idegen.key"_s), m_keys.filePath(u"idegen.pem"_s));
    } else if (damage == u"altered"_s) {
        write(m_served.filePath(Installer), "#!/bin/sh\nrm -rf /tmp/x\n");
    } else if (damage == u"nosignature"_s) {
        QFile::remove(m_served.filePath(Installer + u".p7s"_s));
    } else {
        platform::Settings::write(false, QString(), u"Frissítés tanúsítvány"_s, m_keys.filePath(u"nincs.pem"_s));
    }
    catalogue("11|1.0.0.120\n");
    ScriptedMessages msgs;
    msgs.answerYes();
    msgs.answerYes();
    msgs.answerNo(); // the download page
    QVERIFY(!core::FrissitesKeresese(env(u"1.0.0.119"_s), false, true, false));
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_ended, 0);
    QCOMPARE(msgs.shown().last().text,
             u"Nem sikerült az Interneten keresztül történő kapcsolódás!\r\rKívánja megnyitni a frissítés letöltésére "
             "szolgáló weboldalt?"_s);
}

void TestFrissites::systemMessages()
{
    platform::Settings::remove(true, u"Rendszeruzenet"_s, u"Olvasott uzenet_7"_s);
    catalogue("11|1.0.0.111\n"
              "SYSMSG:11|100-110||5|https://www.kalvorinta.example/regi|Régi üzenet|\n"
              "SYSMSG:11|100-200|NAVBEKOT_1|6||Csak bekötve|\n"
              "SYSMSG:11|111-111|NAVBEKOT_0|7|https://www.kalvorinta.example/hir|Fontos hír|\n"
              "SYSMSG:11|0-999||8|file:///etc/passwd|Helyi fájl|\n");
    ScriptedMessages msgs;
    msgs.answerNo();  // message 7: not again
    msgs.answerYes(); // message 8: again
    QVERIFY(core::FrissitesKeresese(env(u"1.0.0.111"_s), true, false, true));
    QCOMPARE(msgs.texts(),
             QStringList({u"Fontos hír\r\rAz üzenet elolvasása után a program fel fogja navigálni erre az oldalra:\r"
                          "https://www.kalvorinta.example/hir\r\rSzeretné, hogy ez az üzenet legközelebb is "
                          "megjelenjen?"_s,
                          u"Helyi fájl\r\rAz üzenet elolvasása után a program fel fogja navigálni erre az oldalra:\r"
                          "file:///etc/passwd\r\rSzeretné, hogy ez az üzenet legközelebb is megjelenjen?"_s,
                          u"Az internet böngésző alkalmazás automatikus megnyitása nem sikerült!\rLátogassa meg az "
                          "alábbi linket:\rfile:///etc/passwd"_s}));
    QCOMPARE(msgs.shown()[0].caption, u"Rendszerüzenet"_s);
    QCOMPARE(m_opened, QList<QUrl>({QUrl(u"https://www.kalvorinta.example/hir"_s)}));
    QCOMPARE(platform::Settings::read(true, u"Rendszeruzenet"_s, u"Olvasott uzenet_7"_s, QString()), u"1"_s);

    // Once more, with the online invoice login set: 7 is read, 6 now applies.
    msgs.clear();
    m_opened.clear();
    msgs.answerYes();
    msgs.answerYes();
    core::FrissitesKornyezet e = env(u"1.0.0.111"_s);
    e.navBekotve = true;
    QVERIFY(core::FrissitesKeresese(e, true, false, true));
    QCOMPARE(msgs.shown().size(), 3);
    QVERIFY(msgs.shown()[0].text.startsWith(u"Csak bekötve\r\rSzeretné"_s));
    QVERIFY(msgs.shown()[1].text.startsWith(u"Helyi fájl"_s));
    QVERIFY(m_opened.isEmpty());
}

void TestFrissites::missingCatalogueOffersTheDownloadPage()
{
    ScriptedMessages msgs;
    QVERIFY(!core::FrissitesKeresese(env(u"1.0.0.119"_s), true, true, true));
    QVERIFY(msgs.shown().isEmpty()); // at start-up nothing is said
    msgs.answerYes();
    QVERIFY(!core::FrissitesKeresese(env(u"1.0.0.119"_s), false, true, false));
    QCOMPARE(msgs.texts().mid(1), QStringList(u"A frissítés telepítése előtt feltétlen lépjen ki a programból!"_s));
    QCOMPARE(m_opened, QList<QUrl>({QUrl(u"https://www.kalvorinta.example/frissites.php?programid=11"_s)}));

    // An update folder that is not https is never asked.
    platform::Settings::write(false, QString(), u"Frissítési mappa"_s, u"http://www.kalvorinta.example/letoltes"_s);
    catalogue("11|1.0.0.120\n");
    msgs.clear();
    msgs.answerNo();
    QVERIFY(!core::FrissitesKeresese(env(u"1.0.0.119"_s), false, true, false));
    QCOMPARE(msgs.shown().size(), 1);
}

void TestFrissites::menuSwitches()
{
    const struct
    {
        QString item;
        QString section;
        QString key;
        QString value;
        QString infoStart;
        QString nextItem;
    } cases[] = {
        {u"Frissítések automatikus keresésének kikapcsolása"_s,
         u"Beállítások"_s,
         u"Frissítések keresése"_s,
         u"0"_s,
         u"Frissítések automatikus keresése kikapcsolva!"_s,
         u"Frissítések automatikus keresésének bekapcsolása"_s},
        {u"Frissítések automatikus keresésének bekapcsolása"_s,
         u"Beállítások"_s,
         u"Frissítések keresése"_s,
         u"1"_s,
         u"Frissítések automatikus keresése bekapcsolva!"_s,
         u"Frissítések automatikus keresésének kikapcsolása"_s},
        {u"Távoli rendszerüzenetek letiltása"_s,
         u"Rendszeruzenet"_s,
         u"Rendszeruzenetek engedelyezese"_s,
         u"0"_s,
         u"Távoli rendszerüzenetek letiltva!"_s,
         u"Távoli rendszerüzenetek engedélyezése"_s},
        {u"Távoli rendszerüzenetek engedélyezése"_s,
         u"Rendszeruzenet"_s,
         u"Rendszeruzenetek engedelyezese"_s,
         u"1"_s,
         u"Távoli rendszerüzenetek engedélyezve!"_s,
         u"Távoli rendszerüzenetek letiltása"_s},
    };
    QWidget parent;
    for (const auto& c : cases) {
        ScriptedMessages msgs;
        std::unique_ptr<QMenu> menu(verziomenu::PopupVerzio(&parent));
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text() == c.item) {
                chosen = a;
            }
        }
        QVERIFY2(chosen, qPrintable(c.item));
        chosen->trigger();
        QCOMPARE(platform::Settings::read(true, c.section, c.key, QString()), c.value);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown()[0].caption, u"Információ"_s);
        QVERIFY(msgs.shown()[0].text.startsWith(c.infoStart));
        std::unique_ptr<QMenu> after(verziomenu::PopupVerzio(&parent));
        QStringList texts;
        for (QAction* a : after->actions()) {
            texts << a->text();
        }
        QVERIFY2(texts.contains(c.nextItem), qPrintable(texts.join(u'|')));
    }
}

QTEST_MAIN(TestFrissites)
#include "tst_frissites.moc"
