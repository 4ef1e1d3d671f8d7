/*
 * Starts helper processes that race to protect values in a shared folder, then reads every value
 * back in the test's own process. A ready/go exchange over the helpers' standard streams lines
 * them up before the race, and their output and exit codes are checked once they finish.
 */
#include "secrets/secrets.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class TestSecrets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstUsesRacingForTheKeyAllReadBack();
};

void TestSecrets::firstUsesRacingForTheKeyAllReadBack()
{
    // Several programs, each with several threads, protect their first value into a folder
    // without a key at the same moment; every value must open afterwards with the key kept.
    constexpr int rounds = 20;
    constexpr int processes = 3;
    // Kept as text because it is passed as an argument; with 3 processes a round yields 18 values.
    const QString threads = QStringLiteral("6");
    for (int round = 0; round < rounds; ++round) {
        // A new directory each round, so that no key from the round before can settle the race.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config"));
        // A failed check returns early; destroying a QProcess then kills a helper that still runs.
        std::vector<std::unique_ptr<QProcess>> helpers;
        for (int p = 0; p < processes; ++p) {
            auto helper = std::make_unique<QProcess>();
            helper->start(QStringLiteral(PLATFORMHELPER),
                          {QStringLiteral("protect"), folder, QStringLiteral("jelszó-%1").arg(p), threads});
            QVERIFY(helper->waitForStarted());
            QVERIFY(helper->waitForReadyRead());
            QCOMPARE(helper->readLine(), QByteArray("ready\n"));
            helpers.push_back(std::move(helper));
        }
        // Released in a loop of its own, after all have reported ready; otherwise the first could
        // finish before the last has started.
        for (auto& helper : helpers) {
            helper->write("go\n");
            helper->closeWriteChannel();
        }
        for (int p = 0; p < processes; ++p) {
            QProcess& helper = *helpers[size_t(p)];
            QVERIFY(helper.waitForFinished());
            QCOMPARE(helper.exitCode(), 0);
            // Without trimming, a final newline would add an empty item to the count.
            const QList<QByteArray> stored = helper.readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(stored.size(), threads.toInt());
            for (int t = 0; t < stored.size(); ++t) {
                QVERIFY(platform::isProtectedSecret(QString::fromLatin1(stored[t])));
                QCOMPARE(platform::unprotectSecret(QString::fromLatin1(stored[t]), folder),
                         QStringLiteral("jelszó-%1#%2").arg(p).arg(t));
            }
        }
        // One key, readable by its owner only, and no half-made key files beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Stelvarodnik.key")});
        QCOMPARE(
            QFileInfo(folder + QStringLiteral("/Stelvarodnik.key")).permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }
}

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
