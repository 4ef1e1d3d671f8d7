/*
 * Runs real helper programs through platform::processRunner() and checks the outcome, exit code
 * and error text that come back. Most tests hand a short script to /bin/sh through sh(), and the
 * script leaves traces in a temporary folder, such as its pid or its arguments, which the test
 * reads afterwards. The runner is one process-wide object, so the test that swaps it puts the
 * former one back. The core dump check runs in a separate helper program, and the quit test has to
 * stay last.
 */
#include "process/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/types.h>

#include <csignal>

using namespace std::chrono_literals;
using Outcome = platform::ProcessResult::Outcome;

// QtTest runs the slots in the order they are declared here, and that order is what keeps
// quitInterruptsTheWait at the end. New tests belong above it.
class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void exitCodeAndStandardError();
    void argumentsArriveUnchanged();
    void startFailures_data();
    void startFailures();
    void boundKillsTheHelper();
    void eventLoopTurnsWhileWaiting();
    void crashIsReported();
    void runnerCanBeReplaced();
    void detachedStartInItsFolder();
    void transferProgramPath();
    void coreDumpsSwitchedOff();
    // Last: quitting leaves the application's loops marked as ending.
    void quitInterruptsTheWait();

private:
    // With sh -c the first word after the script becomes $0. The extra "sh" fills that place, so
    // args start at $1 in the script.
    static platform::ProcessResult
    sh(const QString& script, const QStringList& args = {}, std::chrono::milliseconds bound = 60s)
    {
        return platform::processRunner().run(
            QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args, bound);
    }
};

void TestProcess::exitCodeAndStandardError()
{
    // The script writes to both streams. The check on standardError below therefore also shows
    // that "kimenet" from standard output does not get mixed in.
    const auto r = sh(QStringLiteral("echo kimenet; echo 'hiba szöveg' >&2; exit 3"));
    QCOMPARE(r.outcome, Outcome::Finished);
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.standardError, QByteArray("hiba szöveg\n"));
}

void TestProcess::argumentsArriveUnchanged()
{
    // No quoting is added or needed: blanks, quotes and colons stay inside one argument.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const QString value = QStringLiteral("file:/tmp/a b/\"c\":d.xml");
    // $1 is the value and $2 the output path, so $# is 2 and the file reads value|2. Had the value
    // been split at its blank, the count would be higher.
    const auto r = sh(QStringLiteral("printf '%s|%s' \"$1\" \"$#\" > \"$2\""), {value, out});
    QCOMPARE(r.outcome, Outcome::Finished);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), value + QStringLiteral("|2"));
}

void TestProcess::startFailures_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing program") << false;
    QTest::newRow("not executable") << true;
}

void TestProcess::startFailures()
{
    QFETCH(bool, exists);
    QTemporaryDir dir;
    // In the "missing program" row not even the SSL folder is created. In the other row the file
    // exists with a valid script in it.
    const QString program = dir.filePath(QStringLiteral("SSL/taxpost"));
    if (exists) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("SSL"))));
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        // Read and write without the execute bit: the start is refused although the contents would
        // run.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const auto r = platform::processRunner().run(program, {QStringLiteral("url:x")}, 10s);
    QCOMPARE(r.outcome, Outcome::FailedToStart);
    QVERIFY(!r.finished());
    QVERIFY(!r.errorText.isEmpty());
}

void TestProcess::boundKillsTheHelper()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // exec replaces the shell with sleep under the same pid, so the pid in the file is that of the
    // very process the runner started. The sleep of 60 s far outlasts the bound of 1 s.
    const auto r = sh(QStringLiteral("echo $$ > \"$1\"; exec sleep 60"), {pidFile}, 1s);
    QCOMPARE(r.outcome, Outcome::TimedOut);
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(f.readAll().trimmed().toInt());
    QVERIFY(pid > 0);
    // Signal 0 sends nothing and just asks whether the pid exists. A killed child nobody has
    // waited for would still answer 0.
    QCOMPARE(::kill(pid, 0), -1); // gone and reaped
}

void TestProcess::eventLoopTurnsWhileWaiting()
{
    // The helper only ends once a timer of this program has fired during the wait.
    QTemporaryDir dir;
    const QString flag = dir.filePath(QStringLiteral("flag"));
    // The timer can fire only if run() turns the event loop. If it blocked instead, the flag file
    // would never appear and the script would loop until the 60 s bound, giving another outcome
    // than Finished.
    QTimer::singleShot(50ms, [&] {
        QFile f(flag);
        f.open(QIODevice::WriteOnly);
    });
    const auto r = sh(QStringLiteral("while [ ! -e \"$1\" ]; do sleep 0.02; done; exit 7"), {flag}, 60s);
    QCOMPARE(r.outcome, Outcome::Finished);
    QCOMPARE(r.exitCode, 7);
}

void TestProcess::crashIsReported()
{
    // The shell kills itself, so there is a signal and no exit code of its own. This must not be
    // told as Finished.
    const auto r = sh(QStringLiteral("kill -KILL $$"));
    QCOMPARE(r.outcome, Outcome::Crashed);
}

void TestProcess::detachedStartInItsFolder()
{
    // The program gets its folder and its one argument, and this side does not wait for it.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a b"));
    QVERIFY(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("/indito.sh");
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script writes under a temporary name and then renames. The test waits for hivas.txt to
    // exist, and the rename makes it appear with its contents complete.
    f.write("#!/bin/sh\nprintf '%s|%s|%s' \"$PWD\" \"$1\" \"$#\" > \"$PWD/hivas.txt.tmp\"\n"
            "mv \"$PWD/hivas.txt.tmp\" \"$PWD/hivas.txt\"\n");
    // Closed before the start, since Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    const QString argument = QStringLiteral("cmd:file.import /tmp/x y/\"z\".xml");
    const auto r = platform::processRunner().startDetached(script, {argument}, folder);
    // For a detached start Finished means that the program was started; the script may still be
    // running, hence the polling below.
    QCOMPARE(r.outcome, Outcome::Finished);
    QFile out(folder + QStringLiteral("/hivas.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(out.exists(), 20000);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(out.readAll()), folder + u'|' + argument + QStringLiteral("|1"));

    // Not executable, missing, or a folder that is not there: told, not hidden.
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(platform::processRunner().startDetached(script, {}, folder).outcome, Outcome::FailedToStart);
    QCOMPARE(platform::processRunner().startDetached(folder + QStringLiteral("/nincs.sh"), {}, folder).outcome,
             Outcome::FailedToStart);
    // /bin/true is there and executable, so the missing working folder is what makes this start
    // fail.
    const auto noFolder =
        platform::processRunner().startDetached(QStringLiteral("/bin/true"), {}, folder + QStringLiteral("/x"));
    QCOMPARE(noFolder.outcome, Outcome::FailedToStart);
    QVERIFY(!noFolder.errorText.isEmpty());
}

void TestProcess::runnerCanBeReplaced()
{
    struct Fake final : platform::ProcessRunner
    {
        QString program;
        QStringList arguments;
        platform::ProcessResult run(const QString& p, const QStringList& a, std::chrono::milliseconds) override
        {
            program = p;
            arguments = a;
            platform::ProcessResult r;
            r.outcome = Outcome::Finished;
            r.exitCode = 0;
            return r;
        }
    } fake;
    // The former runner is put back before the first check. QVERIFY and QCOMPARE return from the
    // function on failure, which would otherwise leave the runner pointing at a local object that
    // is gone.
    platform::ProcessRunner* previous = platform::setProcessRunner(&fake);
    const auto r = platform::processRunner().run(QStringLiteral("/x/SSL/taxpost"), {QStringLiteral("a")}, 1s);
    platform::setProcessRunner(previous);
    QVERIFY(r.finished());
    QCOMPARE(fake.program, QStringLiteral("/x/SSL/taxpost"));
    QCOMPARE(&platform::processRunner() == &fake, false);
}

void TestProcess::transferProgramPath()
{
    // The base folder may come with or without a closing slash; both give a single slash before
    // SSL.
    QCOMPARE(platform::transferProgramPath(QStringLiteral("/opt/kv"), QStringLiteral("taxpost")),
             QStringLiteral("/opt/kv/SSL/taxpost"));
    QCOMPARE(platform::transferProgramPath(QStringLiteral("/opt/kv/"), QStringLiteral("pullvane")),
             QStringLiteral("/opt/kv/SSL/pullvane"));
}

void TestProcess::coreDumpsSwitchedOff()
{
    QProcess helper;
    // A process of its own, because the core dump settings hold for the whole process and would
    // otherwise stay changed in the test program.
    helper.start(QStringLiteral(PLATFORMHELPER), {QStringLiteral("core-dumps")});
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);
    const QList<QByteArray> lines = helper.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // Before: a process may dump. After: no core file of any size, and not dumpable.
    QCOMPARE(lines[0].split(' ').value(2), QByteArray("1"));
    QCOMPARE(lines[1], QByteArray("0 0 0"));
}

void TestProcess::quitInterruptsTheWait()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // Quit once the helper is surely running.
    QTimer poll;
    // A missing or empty file has size 0, so exit() waits until the shell has written its pid. The
    // timer fires inside the event loop that run() turns, and the exit reaches that loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo(pidFile).size() > 0) {
            QCoreApplication::exit(0);
        }
    });
    poll.start(10ms);
    const auto r = sh(QStringLiteral("echo $$ > \"$1\"; exec sleep 60"), {pidFile}, 60s);
    QCOMPARE(r.outcome, Outcome::Interrupted);
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(f.readAll().trimmed().toInt());
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, 0), -1);
}

// Needs an event loop but no display, so the main function creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
