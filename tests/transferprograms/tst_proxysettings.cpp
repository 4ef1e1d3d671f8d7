/*
 * Checks how proxy settings are read from an ini file, as a whole through readProxySettings and
 * value by value through GetRegFuggo. Environment variables set in init point the reader to a
 * temporary folder, so the settings of the user running the tests stay out of the results. A test
 * that needs settings must call writeIni before it reads; without that there is no file, and no
 * proxy is used.
 */
#include "proxysettings.h"
#include "secrets/secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using transferprograms::ProxySettings;

class TestProxySettings : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before and cleanup after each test function and each data row, so no ini
    // file carries over from one row to the next.
    void init();
    void cleanup();
    void noFileNoProxy();
    void readFromAHandWrittenFile_data();
    void readFromAHandWrittenFile();
    void protectedPassword();
    void trailingBackslashOfTheSubkey();

private:
    void writeIni(const QByteArray& text)
    {
        // The ini lies in a TAXPOST subfolder that a new temporary folder does not have, and
        // opening a file for writing creates no folders, so this must come first.
        QVERIFY(QDir().mkpath(QFileInfo(m_ini).absolutePath()));
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Owns the folder of the current test; resetting it deletes the folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TestProxySettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath(QStringLiteral("TAXPOST/taxpost.ini"));
    qputenv("TAXPOST_USER_INI", m_ini.toLocal8Bit());
    // No test writes this file. The variable is set all the same, so that a machine-wide file
    // cannot supply values.
    qputenv("TAXPOST_MACHINE_INI", m_dir->filePath(QStringLiteral("machine.ini")).toLocal8Bit());
}

void TestProxySettings::cleanup()
{
    qunsetenv("TAXPOST_USER_INI");
    qunsetenv("TAXPOST_MACHINE_INI");
    m_dir.reset();
}

void TestProxySettings::noFileNoProxy()
{
    QVERIFY(!transferprograms::readProxySettings().used());
    QVERIFY(!QFile::exists(m_ini)); // reading creates nothing
}

void TestProxySettings::readFromAHandWrittenFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("basic");

    // The password holds ó as the two UTF-8 bytes C3 B3, so the file must be read as UTF-8 to give
    // jelszó.
    QTest::newRow("everything, password in clear")
        << QByteArray("[Proxy]\nProxy Server=proxy.ceg.hu\nProxy Port=8080\nProxy Username=kovacs\n"
                      "Proxy Password=jelsz\xc3\xb3\nBasic Auth=1\n")
        << QStringLiteral("proxy.ceg.hu") << 8080 << QStringLiteral("kovacs") << QStringLiteral("jelszó") << true;
    QTest::newRow("blank server: no proxy, nothing else read")
        << QByteArray("[Proxy]\nProxy Server=   \nProxy Port=8080\nProxy Username=kovacs\nBasic Auth=1\n") << QString()
        << 0 << QString() << QString() << false;
    // Shows the order of reading: the server comes before the port and is kept, with its blanks
    // cut, while user name, password and basic flag come after the bad port and stay at their
    // defaults.
    QTest::newRow("port not a number stops the reading")
        << QByteArray("[Proxy]\nProxy Server= proxy \nProxy Port=abc\nProxy Username=kovacs\n"
                      "Proxy Password=x\nBasic Auth=1\n")
        << QStringLiteral("proxy") << 0 << QString() << QString() << false;
    // Missing keys are no error: the port is 0, the texts are empty and basic authentication is
    // off.
    QTest::newRow("defaults") << QByteArray("[Proxy]\nProxy Server=proxy\n") << QStringLiteral("proxy") << 0
                              << QString() << QString() << false;
    QTest::newRow("basic only with 1") << QByteArray("[Proxy]\nProxy Server=proxy\nBasic Auth=yes\n")
                                       << QStringLiteral("proxy") << 0 << QString() << QString() << false;
    QTest::newRow("another section is not the proxy")
        << QByteArray("[Other]\nProxy Server=proxy\n") << QString() << 0 << QString() << QString() << false;
}

void TestProxySettings::readFromAHandWrittenFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, basic);
    writeIni(ini);

    const ProxySettings p = transferprograms::readProxySettings();
    QCOMPARE(p.host, host);
    QCOMPARE(p.port, port);
    QCOMPARE(p.userName, user);
    QCOMPARE(p.password, password);
    QCOMPARE(p.basicAuth, basic);
}

void TestProxySettings::protectedPassword()
{
    const QString stored = platform::protectSecret(QStringLiteral("Titkos jelszó"), QFileInfo(m_ini).absolutePath());
    // A password in clear is accepted too, so this makes sure that the ini really gets the
    // protected form and the comparison below tests its decoding.
    QVERIFY(platform::isProtectedSecret(stored));
    writeIni("[Proxy]\nProxy Server=proxy\nProxy Port=3128\nProxy Username=u\nProxy Password=" + stored.toLatin1()
             + "\n");
    QCOMPARE(transferprograms::readProxySettings().password, QStringLiteral("Titkos jelszó"));
}

void TestProxySettings::trailingBackslashOfTheSubkey()
{
    writeIni("[Proxy]\nProxy Server=proxy\n");
    // "Proxy\" and "Proxy" must both lead to the section [Proxy]; with the backslash left on, the
    // lookup would return the empty default.
    QCOMPARE(transferprograms::GetRegFuggo(true, QStringLiteral("Proxy\\"), QStringLiteral("Proxy Server"), QString()),
             QStringLiteral("proxy"));
    // The section exists but the key does not, so the default that was passed comes back.
    QCOMPARE(transferprograms::GetRegFuggo(true, QStringLiteral("Proxy"), QStringLiteral("Nincs"), QStringLiteral("0")),
             QStringLiteral("0"));
    // With false the value just written is not found, although section and key are the same, so
    // the default d is returned.
    QCOMPARE(transferprograms::GetRegFuggo(
                 false, QStringLiteral("Proxy"), QStringLiteral("Proxy Server"), QStringLiteral("d")),
             QStringLiteral("d"));
}

QTEST_GUILESS_MAIN(TestProxySettings)
#include "tst_proxysettings.moc"
