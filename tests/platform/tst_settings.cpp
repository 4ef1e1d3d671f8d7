#include "secrets/secrets.h"
#include "settings/settings.h"
#include "tempsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using platform::Settings;

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripPerUserAndMachine();
    void trailingBackslashAddressesTheSameSection();
    void readNeverCreates();
    void unwritableFileKeepsOldValue();
    void secrets();
};

void TestSettings::roundTripPerUserAndMachine()
{
    TempSettings temp;
    QVERIFY(Settings::write(true, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QStringLiteral("Tab")));
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("SZERVER\\KALVORINTA")));
    QCOMPARE(Settings::read(true, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QStringLiteral("Enter")),
             QStringLiteral("Tab"));
    QCOMPARE(Settings::read(false, QString(), QStringLiteral("Adatforrás"), QString()),
             QStringLiteral("SZERVER\\KALVORINTA"));
    // The two stores are apart.
    QCOMPARE(Settings::read(false, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QStringLiteral("x")),
             QStringLiteral("x"));
    QVERIFY(Settings::write(true, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QString()));
    QCOMPARE(Settings::read(true, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QStringLiteral("Enter")),
             QString());
}

void TestSettings::trailingBackslashAddressesTheSameSection()
{
    TempSettings temp;
    QVERIFY(Settings::write(true, QStringLiteral("Beállítások\\"), QStringLiteral("Duplex"), QStringLiteral("2")));
    QCOMPARE(Settings::read(true, QStringLiteral("Beállítások"), QStringLiteral("Duplex"), QStringLiteral("0")),
             QStringLiteral("2"));
}

void TestSettings::readNeverCreates()
{
    TempSettings temp;
    QCOMPARE(Settings::read(true, QStringLiteral("Running"), QStringLiteral("SQLAgent"), QStringLiteral("1")),
             QStringLiteral("1"));
    QVERIFY(!QFileInfo::exists(temp.userIni()));
    QVERIFY(!Settings::contains(true, QStringLiteral("Running"), QStringLiteral("SQLAgent")));
}

void TestSettings::unwritableFileKeepsOldValue()
{
    if (geteuid() == 0) {
        QSKIP("root may write any file");
    }
    TempSettings temp;
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("A")));
    QFile::setPermissions(temp.machineIni(), QFileDevice::ReadOwner);
    QVERIFY(!Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("B")));
    QCOMPARE(Settings::read(false, QString(), QStringLiteral("Adatforrás"), QString()), QStringLiteral("A"));
}

void TestSettings::secrets()
{
    TempSettings temp;
    const QString folder = temp.folder();
    const QString secret = QStringLiteral("Árvíz;tűrő'jelszó");
    const QString stored = platform::protectSecret(secret, folder);
    QVERIFY(platform::isProtectedSecret(stored));
    QVERIFY(!stored.contains(QStringLiteral("jelsz")));
    QCOMPARE(platform::unprotectSecret(stored, folder), secret);
    // A clear value of an older installation reads as it stands; an empty one stays empty.
    QCOMPARE(platform::unprotectSecret(QStringLiteral("regi"), folder), QStringLiteral("regi"));
    QCOMPARE(platform::protectSecret(QString(), folder), QString());
    // Tampered text or a missing key gives nothing, never garbage.
    QString tampered = stored;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    QCOMPARE(platform::unprotectSecret(tampered, folder), QString());
    QFile::remove(folder + QStringLiteral("/Stelvarodnik.key"));
    QCOMPARE(platform::unprotectSecret(stored, folder), QString());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
