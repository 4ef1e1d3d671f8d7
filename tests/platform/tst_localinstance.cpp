/*
 * Checks that a local PostgreSQL cluster can be created and used after an earlier create was
 * killed or its initdb failed. Each failure is staged by a bin folder that links to the real
 * server programs but holds a scripted initdb, selected through STELVARODNIK_PG_BINDIR. Where the
 * creating program itself must die, the create runs in a separate helper process; the test then
 * repeats it in its own process with the real initdb. init gives each test a fresh base folder,
 * and cleanup stops the server before that folder is deleted.
 */
#include "localinstance/localinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using platform::LocalInstance;

namespace {

const QString superUser = QStringLiteral("kvadmin");
const QString password = QStringLiteral("Titkos-jelszó-42");

// Folders that PostgreSQL's own account can reach when the tests run as root.
void openToAll(const QString& path)
{
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
}

QString tempRoot()
{
    // An unset or empty variable falls back to the system's temporary folder.
    const QString t = qEnvironmentVariable("STELVARODNIK_TEST_TMP");
    return t.isEmpty() ? QDir::tempPath() : t;
}

// Logs in over the server's socket and runs a trivial query, so success means that the cluster
// accepts the user and password it was created with. The inner block ends the life of the database
// and query objects before removeDatabase, which would otherwise warn that the connection is still
// in use.
bool connects(const LocalInstance& li)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("localinstance"));
        // A host name that begins with a slash is taken by libpq as the folder of a Unix socket.
        db.setHostName(li.socketFolder());
        db.setPort(li.port());
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(superUser);
        db.setPassword(password);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("select 1")) && q.next() && q.value(0).toInt() == 1;
            db.close();
        } else {
            qWarning() << db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("localinstance"));
    return ok;
}

// Running, and not a zombie nobody has reaped yet.
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The file is gone once the process has ended and been reaped.
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    // The line reads like "12 (sh) S": the state letter stands two characters after the closing
    // bracket. The program name may contain brackets itself, so the last one is searched for.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

} // namespace

class TestLocalInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void interruptedCreateIsRepaired();
    void killedCreatorTakesItsInitdbAlong();
    void failedInitdbLeavesNothing_data();
    void failedInitdbLeavesNothing();

private:
    // A server bin folder with the real programs, except for an initdb of our own.
    QString fakeBinFolder(const QString& initdbScript);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_base;
};

void TestLocalInstance::init()
{
    QVERIFY(!LocalInstance::serverBinFolder().isEmpty());
    m_dir = std::make_unique<QTemporaryDir>(tempRoot() + QStringLiteral("/li-XXXXXX"));
    QVERIFY(m_dir->isValid());
    // QTemporaryDir makes its folder for the owner only, so it has to be opened up before another
    // account can reach anything inside.
    openToAll(m_dir->path());
    m_base = m_dir->filePath(QStringLiteral("base"));
    QVERIFY(QDir().mkpath(m_base));
    openToAll(m_base);
}

void TestLocalInstance::cleanup()
{
    // Runs after a failed test too, when a server may still be up. A new object with the same base
    // and name is enough to stop it.
    LocalInstance(m_base, QStringLiteral("KV")).stop();
    m_dir.reset();
}

QString TestLocalInstance::fakeBinFolder(const QString& initdbScript)
{
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    openToAll(bin);
    const QDir real(LocalInstance::serverBinFolder());
    for (const QString& name : real.entryList(QDir::Files)) {
        if (name != u"initdb") {
            QFile::link(real.filePath(name), bin + u'/' + name);
        }
    }
    QFile f(bin + QStringLiteral("/initdb"));
    f.open(QIODevice::WriteOnly);
    // The data folder follows -D, the password file is named by --pwfile=.
    f.write("#!/bin/sh\n"
            "d=\"$2\"; pw=\n"
            "for a in \"$@\"; do case \"$a\" in --pwfile=*) pw=\"${a#--pwfile=}\";; esac; done\n"
            "i=\"$(dirname \"$d\")\"\n");
    // The script of the test case starts with d set to the data folder, pw to the password file
    // and i to the instance folder above d.
    f.write(initdbScript.toUtf8() + '\n');
    f.close();
    // This also makes the script executable, without which it could not be started.
    openToAll(f.fileName());
    return bin;
}

void TestLocalInstance::interruptedCreateIsRepaired()
{
    // initdb has written PG_VERSION when the creating program is killed.
    const QString bin = fakeBinFolder(QStringLiteral("mkdir -p \"$d\"; echo 15 > \"$d/PG_VERSION\"\n"
                                                     "echo $$ > \"$i/initdb.pid\"; exec sleep 600"));
    LocalInstance li(m_base, QStringLiteral("KV"));
    // The script writes its own process id here, and exec keeps that id for the sleep, so the
    // number stays valid while it runs.
    const QString pidFile = li.instanceFolder() + QStringLiteral("/initdb.pid");
    QProcess creator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the helper only, so the create further down in this process uses the real initdb.
    env.insert(QStringLiteral("STELVARODNIK_PG_BINDIR"), bin);
    creator.setProcessEnvironment(env);
    creator.setProcessChannelMode(QProcess::ForwardedChannels);
    creator.start(QStringLiteral(PLATFORMHELPER),
                  {QStringLiteral("create-instance"), m_base, QStringLiteral("KV"), superUser, password});
    QVERIFY(creator.waitForStarted());
    // The shell creates the file before it writes the id, so the test waits for content and not
    // just for the file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 120000);
    // This kill cannot be caught on Unix, so the helper gets no chance to tidy up after itself.
    creator.kill();
    QVERIFY(creator.waitForFinished());
    QFile pf(pidFile);
    QVERIFY(pf.open(QIODevice::ReadOnly));
    ::kill(pf.readAll().trimmed().toInt(), SIGKILL);
    pf.close();
    QFile::remove(pidFile);

    // What the killed program left: the password in clear and a cluster that is not one.
    const QString pwFile = li.instanceFolder() + QStringLiteral("/.pw");
    QVERIFY(QFileInfo::exists(pwFile));
    // PG_VERSION is already there, so that file alone must not make the instance count as
    // existing.
    QVERIFY(!li.exists());

    QString error;
    QVERIFY2(li.create(superUser, password, &error), qPrintable(error));
    QVERIFY(li.exists());
    QVERIFY(!QFileInfo::exists(pwFile));
    // Hidden entries are listed as well, or a leftover .pw would go unnoticed.
    QCOMPARE(QDir(li.instanceFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("data")});
    QVERIFY2(li.start(60, &error), qPrintable(error));
    QVERIFY(connects(li));

    // A password file left by a first start killed at the wrong moment goes at the next start.
    QFile leftover(pwFile);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write(password.toUtf8());
    leftover.close();
    // The server is still running here; start has to succeed all the same and remove the file.
    QVERIFY(li.start(60));
    QVERIFY(!QFileInfo::exists(pwFile));
    QVERIFY(li.stop());
}

void TestLocalInstance::killedCreatorTakesItsInitdbAlong()
{
    // initdb has started a process of its own (as it starts the server to fill the cluster)
    // that writes into the new cluster for a while longer.
    const QString bin = fakeBinFolder(QStringLiteral("mkdir -p \"$d\"; echo 15 > \"$d/PG_VERSION\"\n"
                                                     "( sleep 2; mkdir -p \"$d\"; touch \"$d/late\"; "
                                                     "touch \"$i/late-done\" ) &\n"
                                                     "echo $$ > \"$i/initdb.pid\"; exec sleep 600"));
    LocalInstance li(m_base, QStringLiteral("KV"));
    // The background process sleeps two seconds, writes late into the data folder and then touches
    // late-done beside it. It is separate from the initdb process whose id is stored here, so it
    // can outlive it.
    const QString pidFile = li.instanceFolder() + QStringLiteral("/initdb.pid");
    QProcess creator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STELVARODNIK_PG_BINDIR"), bin);
    creator.setProcessEnvironment(env);
    creator.setProcessChannelMode(QProcess::ForwardedChannels);
    creator.start(QStringLiteral(PLATFORMHELPER),
                  {QStringLiteral("create-instance"), m_base, QStringLiteral("KV"), superUser, password});
    QVERIFY(creator.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 120000);
    QFile pf(pidFile);
    QVERIFY(pf.open(QIODevice::ReadOnly));
    const qint64 initdb = pf.readAll().trimmed().toLongLong();
    pf.close();
    QFile::remove(pidFile);
    // Makes sure the process was running, or finding it gone later would prove nothing. Unlike the
    // test above, this one does not kill it itself.
    QVERIFY(alive(initdb));
    creator.kill();
    QVERIFY(creator.waitForFinished());
    // initdb ends with the program that started it.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(initdb), 10000);

    // A restart at once waits until nothing of the old create is left, then makes the cluster.
    QTest::qWait(300);
    QString error;
    QVERIFY2(li.create(superUser, password, &error), qPrintable(error));
    // late-done is the last thing the background process writes, so finding it as soon as create
    // returns shows that create waited.
    QVERIFY(QFileInfo::exists(li.instanceFolder() + QStringLiteral("/late-done")));
    QFile::remove(li.instanceFolder() + QStringLiteral("/late-done"));
    // Clearing the data folder before that process had ended would have let late reappear in it,
    // and the real initdb refuses a folder that is not empty.
    QVERIFY(!QFileInfo::exists(li.dataFolder() + QStringLiteral("/late")));
    QCOMPARE(QDir(li.instanceFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("data")});
    QVERIFY2(li.start(60, &error), qPrintable(error));
    QVERIFY(connects(li));
    QVERIFY(li.stop());
}

void TestLocalInstance::failedInitdbLeavesNothing_data()
{
    QTest::addColumn<QString>("script");
    // The password file is there, for its owner only, while initdb runs.
    const QString start =
        QStringLiteral("mkdir -p \"$d\"; echo 15 > \"$d/PG_VERSION\"; stat -c %a \"$pw\" > \"$i/pwmode\"\n");
    QTest::newRow("fails") << start + QStringLiteral("echo 'initdb: nem sikerült' >&2; exit 1");
    // A killed initdb gives no message of its own, yet create still has to fill in an error.
    QTest::newRow("killed") << start + QStringLiteral("kill -9 $$");
    // Exit code 0 without a cluster must count as a failure, so create cannot rely on the exit
    // code alone.
    QTest::newRow("makes no cluster") << QStringLiteral("stat -c %a \"$pw\" > \"$i/pwmode\"; exit 0");
}

void TestLocalInstance::failedInitdbLeavesNothing()
{
    QFETCH(QString, script);
    // fakeBinFolder is evaluated before the variable is set, so its links are made from the real
    // bin folder.
    qputenv("STELVARODNIK_PG_BINDIR", fakeBinFolder(script).toLocal8Bit());
    LocalInstance li(m_base, QStringLiteral("KV"));
    QString error;
    const bool made = li.create(superUser, password, &error);
    // Unset before the first check, because a failing QVERIFY returns at once and would leave the
    // variable set for the following rows.
    qunsetenv("STELVARODNIK_PG_BINDIR");
    QVERIFY(!made);
    QVERIFY(!error.isEmpty());
    QVERIFY(!li.exists());
    QFile mode(li.instanceFolder() + QStringLiteral("/pwmode"));
    QVERIFY(mode.open(QIODevice::ReadOnly));
    // 600 means that only the owner can read and write the password file. The script noted this
    // while the file existed, since it is gone by now.
    QCOMPARE(mode.readAll().trimmed(), QByteArray("600"));
    mode.remove();
    // With the test's own pwmode removed, the folder must be empty: neither the half-made data
    // folder nor a hidden password file may remain.
    QCOMPARE(QDir(li.instanceFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());

    // The next create makes a working cluster.
    QVERIFY2(li.create(superUser, password, &error), qPrintable(error));
    QVERIFY2(li.start(60, &error), qPrintable(error));
    QVERIFY(connects(li));
    QVERIFY(li.stop());
}

QTEST_GUILESS_MAIN(TestLocalInstance)
#include "tst_localinstance.moc"
