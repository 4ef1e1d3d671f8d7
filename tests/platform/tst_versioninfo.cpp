/*
 * Checks that version strings can be read back out of a program's bytes. One test reads the block
 * that the macro below puts into this test program itself; the other writes small files from a
 * data table and reads those. Both go the same way: setFileName with a path, then a lookup by
 * name.
 */
#include "versioninfo/versioninfo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class TestVersionInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheRunningProgram();
    void blocks_data();
    void blocks();
};

STELVARODNIK_VERSION_BLOCK("teszt", "tst_versioninfo", "tst_versioninfo")

void TestVersionInfo::readsTheRunningProgram()
{
    TGetVersionInfoFromFile v;
    v.setFileName(QCoreApplication::applicationFilePath());
    QCOMPARE(v.VersionStringOlvas(QStringLiteral("fileversion")), QStringLiteral(STELVARODNIK_VERSION));
    QCOMPARE(v.VersionCategories.size(), 8);
    QCOMPARE(v.VersionStringOlvas(QStringLiteral("Nincs")), QString());
}

void TestVersionInfo::blocks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<int>("count");
    const QByteArray m = TGetVersionInfoFromFile::marker();
    QTest::newRow("no block") << QByteArray("ELF junk") << "" << 0;
    // The length is given because the text holds NUL bytes, at which a plain C string would end:
    // 14 + 18 + 20 = 52 bytes make three entries. The xx puts the marker away from the start of
    // the file.
    QTest::newRow("whole block") << QByteArray(
        "xx" + m + QByteArray("CompanyName=K\0FileDescription=D\0FileVersion=1.2.3.4\0", 52) + '\0')
                                 << "1.2.3.4" << 3;
    QTest::newRow("without CompanyName nothing is read")
        << QByteArray(m + QByteArray("FileDescription=D\0FileVersion=1.2.3.4\0", 37) + '\0') << "" << 0;
    QTest::newRow("empty value is skipped")
        << QByteArray(m + QByteArray("CompanyName=\0FileDescription=D\0FileVersion=9\0", 44) + '\0') << "9" << 2;
}

void TestVersionInfo::blocks()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("program")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    TGetVersionInfoFromFile v;
    v.setFileName(f.fileName());
    QTEST(v.VersionStringOlvas(QStringLiteral("FileVersion")), "fileVersion");
    QTEST(int(v.VersionStrings.size()), "count");

    // A path without a file, set on the same object, must drop what the file before it gave.
    v.setFileName(dir.filePath(QStringLiteral("nincs")));
    QCOMPARE(v.fileName(), QString());
    QVERIFY(v.VersionStrings.isEmpty());
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
