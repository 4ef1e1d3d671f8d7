/*
 * Checks how per-user and machine-wide settings are written, looked up and guarded on disk, and
 * how secrets are stored with a key file beside them. The first argument of the Settings calls
 * picks the store: true for the user's own, false for the machine's. Tests work either in a
 * TempSettings or, where the file under /etc matters, behind UnsetMachineIni, which redirects the
 * paths for one scope. Checks that need a user without root's rights go through
 * asUnprivilegedUser(), which hands back a text that is empty on success. Environment and
 * redirected path belong to the whole process, so the tests must not run side by side.
 */
#include "secrets/secrets.h"
#include "settings/settings.h"
#include "tempsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using platform::Settings;

// Qt Test calls the private slots in the order they are declared. A slot ending in _data is no
// test of its own: it supplies the rows for the slot of the same name without the ending.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripPerUserAndMachine();
    void trailingBackslashAddressesTheSameSection();
    void readNeverCreates();
    void unwritableFileKeepsOldValue();
    void secrets();
    void userWhoMayWriteTheSystemFileWritesThere();
    void userWhoCannotWriteEtcKeepsMachineValuesOfTheirOwn();
    void machineFilesAreTheirOwnersOnly();
    void sharedWithTheWorkstationsGroup();
    void programFolder_data();
    void programFolder();
};

namespace {

// STELVARODNIK_MACHINE_INI unset, XDG_CONFIG_HOME and the file under /etc pointed into a
// temporary folder, for one scope.
class UnsetMachineIni
{
public:
    // The initialisers run before the body, so the old values and the set flags are recorded
    // before the environment is changed. Moving a qputenv() ahead of them would make the
    // destructor restore the temporary values.
    explicit UnsetMachineIni(const QString& folder)
        : m_machine(qgetenv("STELVARODNIK_MACHINE_INI"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
        , m_hadMachine(qEnvironmentVariableIsSet("STELVARODNIK_MACHINE_INI"))
        , m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qunsetenv("STELVARODNIK_MACHINE_INI");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/home/.config")));
        Settings::setSystemMachineIniPath(folder + QStringLiteral("/etc/KALVORINTA/Stelvarodnik.ini"));
    }
    ~UnsetMachineIni()
    {
        // The redirected path lives in Settings and not in this object, so it has to be withdrawn
        // here, or later tests would keep using a folder that is about to be deleted.
        Settings::setSystemMachineIniPath(QString());
        restore("STELVARODNIK_MACHINE_INI", m_machine, m_hadMachine);
        restore("XDG_CONFIG_HOME", m_config, m_hadConfig);
    }

private:
    // qgetenv() answers an empty array both for a variable that is unset and for one set to
    // nothing. The flag tells the two apart, so that an unset variable does not come back as an
    // empty one.
    static void restore(const char* name, const QByteArray& value, bool had)
    {
        if (had) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    QByteArray m_machine;
    QByteArray m_config;
    bool m_hadMachine;
    bool m_hadConfig;
};

// Runs the checks as a user other than root: in a child that gives up root when the tests
// run as root. An empty text means every check held.
QString asUnprivilegedUser(const QString& home, const std::function<QString()>& checks, gid_t group = 65534)
{
    // Without root there is nothing to give up, so the checks run in this process under the
    // present user. The group argument has no effect then, which is why a test that depends on it
    // has to skip itself.
    if (geteuid() != 0) {
        return checks();
    }
    // The child has its own copy of the memory, so a result stored in a variable there would not
    // reach the parent. The failure text travels through this pipe instead.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return QStringLiteral("pipe");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        QString failure;
        // The order matters: chown(), setgroups() and setgid() need root's rights, which setuid()
        // gives up for good. The supplementary groups are dropped too, as otherwise the child
        // could still open files through a group of root's. The first call that fails stops the
        // chain, and the checks are then not run.
        if (::chown(QFile::encodeName(home).constData(), 65534, 65534) != 0 || ::setgroups(0, nullptr) != 0
            || ::setgid(group) != 0 || ::setuid(65534) != 0) {
            failure = QStringLiteral("cannot become nobody");
        } else {
            failure = checks();
        }
        const QByteArray text = failure.toUtf8();
        // The process leaves through _exit() right after this, so exit handlers and static
        // destructors copied from the parent do not run a second time in the child.
        [[maybe_unused]] const auto written = ::write(pipeFds[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray text;
    char buf[512];
    // Reading ends when no write end of the pipe is open any more, which is why the parent closed
    // its own copy first. The pipe is emptied before waitpid(), so a long text cannot leave the
    // child blocked on a full pipe while the parent waits for it.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) {
        text.append(buf, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have written nothing, which would look like success. The text
    // therefore counts only after a normal exit.
    return WIFEXITED(status) ? QString::fromUtf8(text) : QStringLiteral("the child did not end normally");
}

// Takes the place of QVERIFY inside the checks: it returns the failed condition as text from the
// enclosing function, which must return a QString. A recorded QVERIFY failure would stay in the
// child's copy of the test state. Commas in the condition have to stand inside parentheses, as in
// the argument list of a call.
#define CHECK(cond)                                                                                                    \
    if (!(cond)) {                                                                                                     \
        return QStringLiteral("failed: " #cond);                                                                       \
    }

} // namespace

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
    // An empty value that was written counts as present: the read below must answer it and not
    // fall back to the default "Enter".
    QVERIFY(Settings::write(true, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QString()));
    QCOMPARE(Settings::read(true, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QStringLiteral("Enter")),
             QString());
}

void TestSettings::trailingBackslashAddressesTheSameSection()
{
    TempSettings temp;
    // The doubled backslash is one character in the section name. Written with it and read without
    // it, the value must be found under the same section.
    QVERIFY(Settings::write(true, QStringLiteral("Beállítások\\"), QStringLiteral("Duplex"), QStringLiteral("2")));
    QCOMPARE(Settings::read(true, QStringLiteral("Beállítások"), QStringLiteral("Duplex"), QStringLiteral("0")),
             QStringLiteral("2"));
}

void TestSettings::readNeverCreates()
{
    TempSettings temp;
    // The default "1" comes back because nothing is stored. The checks after it make sure that
    // asking left neither a file nor an entry behind.
    QCOMPARE(Settings::read(true, QStringLiteral("Running"), QStringLiteral("SQLAgent"), QStringLiteral("1")),
             QStringLiteral("1"));
    QVERIFY(!QFileInfo::exists(temp.userIni()));
    QVERIFY(!Settings::contains(true, QStringLiteral("Running"), QStringLiteral("SQLAgent")));
}

void TestSettings::unwritableFileKeepsOldValue()
{
    // Permission bits do not hold root back, so the write expected to fail below would succeed.
    if (geteuid() == 0) {
        QSKIP("root may write any file");
    }
    TempSettings temp;
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("A")));
    QFile::setPermissions(temp.machineIni(), QFileDevice::ReadOwner);
    // The failure has to show in the return value, and the read after it must still answer "A": a
    // value that did not reach the file may not be served from memory.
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
    // Looks for a plain ASCII piece of the password, so that text merely marked as protected but
    // still legible would fail.
    QVERIFY(!stored.contains(QStringLiteral("jelsz")));
    QCOMPARE(platform::unprotectSecret(stored, folder), secret);
    // A clear value of an older installation reads as it stands; an empty one stays empty.
    QCOMPARE(platform::unprotectSecret(QStringLiteral("regi"), folder), QStringLiteral("regi"));
    QCOMPARE(platform::protectSecret(QString(), folder), QString());
    // Tampered text or a missing key gives nothing, never garbage.
    QString tampered = stored;
    // The third character from the end becomes A, or B where it already was an A, so the text is
    // certain to differ from the stored one.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    QCOMPARE(platform::unprotectSecret(tampered, folder), QString());
    // The key goes last. Were it removed earlier, the tampered text would be refused for want of a
    // key and its check would prove nothing.
    QFile::remove(folder + QStringLiteral("/Stelvarodnik.key"));
    QCOMPARE(platform::unprotectSecret(stored, folder), QString());
}

void TestSettings::userWhoMayWriteTheSystemFileWritesThere()
{
    QTemporaryDir dir;
    // Declared after the folder and so destroyed before it: the paths are restored while the
    // folder they point into still exists.
    UnsetMachineIni unset(dir.path());
    QCOMPARE(Settings::machineIniPath(), Settings::systemMachineIniPath());
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("GEP\\KALVORINTA")));
    QVERIFY(QFileInfo::exists(Settings::systemMachineIniPath()));
    // The user's own machine file is a fallback. While the system file can be written, it must not
    // appear, or it would hide the shared values from this user.
    QVERIFY(!QFileInfo::exists(Settings::perUserMachineIniPath()));
}

void TestSettings::userWhoCannotWriteEtcKeepsMachineValuesOfTheirOwn()
{
    QTemporaryDir dir;
    // QTemporaryDir makes a folder that its owner alone may enter. The unprivileged child needs
    // read and enter rights on it to reach both home and etc below it.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString home = dir.filePath(QStringLiteral("home"));
    // The folder has to exist before asUnprivilegedUser() is called, because that function hands
    // it to the unprivileged user with chown() and gives up when this fails.
    QVERIFY(QDir().mkpath(home));
    UnsetMachineIni unset(dir.path());
    // The administrator's file under /etc, which the user may read but not write.
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Program útvonala"), QStringLiteral("/opt/stelvarodnik")));
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("SZERVER\\KALVORINTA")));
    const QString etc = dir.filePath(QStringLiteral("etc"));
    // Leaves out the write bits but keeps the right to enter. Without write access to the folders,
    // nobody but root can put a new file in place of the read-only one.
    const auto readOnly =
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(etc, readOnly);
    QFile::setPermissions(etc + QStringLiteral("/KALVORINTA"), readOnly);
    QFile::setPermissions(Settings::systemMachineIniPath(), QFileDevice::ReadOwner | QFileDevice::ReadOther);

    // Follows from UnsetMachineIni, which set XDG_CONFIG_HOME to home/.config in this folder.
    const QString perUser = home + QStringLiteral("/.config/KALVORINTA/Stelvarodnik-gep.ini");
    const QString failure = asUnprivilegedUser(home, [&]() -> QString {
        CHECK(Settings::machineIniPath() == perUser);
        CHECK(Settings::perUserMachineIniPath() == perUser);
        // The administrator's values still read; the user's own take their place once written.
        CHECK(Settings::read(false, QString(), QStringLiteral("Program útvonala"), QString())
              == QStringLiteral("/opt/stelvarodnik"));
        CHECK(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("GEP\\KALVORINTA")));
        CHECK(Settings::read(false, QString(), QStringLiteral("Adatforrás"), QString())
              == QStringLiteral("GEP\\KALVORINTA"));
        // The user's file now exists but lacks this entry, so the lookup must go on to the system
        // file value by value and not stop at the first file found.
        CHECK(Settings::contains(false, QString(), QStringLiteral("Program útvonala")));
        CHECK(QFileInfo::exists(perUser));
        // A protected machine value keeps its key beside the user's file.
        CHECK(Settings::folderOf(false) == QFileInfo(perUser).absolutePath());
        const QString stored = platform::protectSecret(QStringLiteral("jelszó"), Settings::folderOf(false));
        CHECK(Settings::write(false, QString(), QStringLiteral("SQLPASS"), stored));
        CHECK(platform::unprotectSecret(Settings::read(false, QString(), QStringLiteral("SQLPASS"), QString()),
                                        Settings::folderOf(false))
              == QStringLiteral("jelszó"));
        return {};
    });
    // Reported here in the parent, where Qt Test keeps the results that count.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The file under /etc is as the administrator left it.
    QSettings system(Settings::systemMachineIniPath(), QSettings::IniFormat);
    // Opened directly and not through Settings, whose lookup could answer from the user's own file
    // and hide a change to the system one.
    QCOMPARE(system.value(QStringLiteral("Adatforrás")).toString(), QStringLiteral("SZERVER\\KALVORINTA"));
    QVERIFY(!system.contains(QStringLiteral("SQLPASS")));
    QFile::setPermissions(etc, readOnly | QFileDevice::WriteOwner); // lets the folder go
    QFile::setPermissions(etc + QStringLiteral("/KALVORINTA"), readOnly | QFileDevice::WriteOwner);
}

void TestSettings::machineFilesAreTheirOwnersOnly()
{
    TempSettings temp;
    // QFile::permissions() reports the owner's bits and, separately, those of the user running the
    // test. That user made the file, so both pairs are expected.
    const auto ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // A machine file that QSettings would make readable by all (0644) is its owner's.
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("SZERVER\\5432")));
    QCOMPARE(QFile::permissions(temp.machineIni()), ownerOnly);
    const QString stored = platform::protectSecret(QStringLiteral("jelszó"), Settings::folderOf(false));
    QVERIFY(Settings::write(false, QString(), QStringLiteral("SQLPASS"), stored));
    QCOMPARE(QFile::permissions(Settings::folderOf(false) + QStringLiteral("/Stelvarodnik.key")), ownerOnly);
    // Widened by hand, narrowed again at the next write.
    QFile::setPermissions(temp.machineIni(), ownerOnly | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    // No such entry was written in this test, so even a removal that finds nothing to remove has
    // to narrow the file's permissions again.
    QVERIFY(Settings::remove(false, QString(), QStringLiteral("OLDSQLPASS")));
    QCOMPARE(QFile::permissions(temp.machineIni()), ownerOnly);
    QCOMPARE(Settings::sourceOf(false, QString(), QStringLiteral("SQLPASS")), temp.machineIni());
    // An entry found in no file has no source, and the answer is an empty path.
    QCOMPARE(Settings::sourceOf(false, QString(), QStringLiteral("nincs")), QString());
}

void TestSettings::sharedWithTheWorkstationsGroup()
{
    if (geteuid() != 0) {
        QSKIP("giving the settings to a group takes root");
    }
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    UnsetMachineIni unset(dir.path());
    QString why;
    // A group that does not exist must be refused with a reason that names it, so that the
    // administrator can see a mistyped name.
    QVERIFY(!Settings::shareWithGroup(QStringLiteral("nincs-ilyen-csoport"), &why));
    QVERIFY(why.contains(QStringLiteral("nincs-ilyen-csoport")));
    // The administrator gives the settings to the group "nogroup" and stores the password.
    QVERIFY2(Settings::shareWithGroup(QStringLiteral("nogroup"), &why), qPrintable(why));
    const QString etcFolder = QFileInfo(Settings::systemMachineIniPath()).absolutePath();
    // The secret is stored after the sharing, so this also checks that files made later get the
    // group's access without a second call.
    const QString stored = platform::protectSecret(QStringLiteral("Közös jelszó"), etcFolder);
    QVERIFY(Settings::write(false, QString(), QStringLiteral("SQLPASS"), stored));
    QVERIFY(Settings::write(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("SZERVER\\5432")));
    struct stat st
    {};
    for (const QString& f : {Settings::systemMachineIniPath(), etcFolder + QStringLiteral("/Stelvarodnik.key")}) {
        QCOMPARE(::stat(QFile::encodeName(f).constData(), &st), 0);
        // The mask 07777 drops the file type from st_mode and keeps the permission and special
        // bits. 0640 lets the owner write, the group read and others do nothing.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(st.st_gid, gid_t(65534));
    }
    QCOMPARE(::stat(QFile::encodeName(etcFolder).constData(), &st), 0);
    // 02750 is 0750 with the set-group-ID bit, by which files created in the folder take over its
    // group. Others may not even enter.
    QCOMPARE(st.st_mode & 07777, mode_t(02750));

    // A user of the group reads the password with the key beside the administrator's file.
    QString failure = asUnprivilegedUser(home, [&]() -> QString {
        // The helper's default group is 65534, the one checked above, so this child reads the
        // files through the group's read bit.
        CHECK(Settings::unreadableSystemFile().isEmpty());
        CHECK(Settings::sourceOf(false, QString(), QStringLiteral("SQLPASS")) == Settings::systemMachineIniPath());
        CHECK(
            platform::unprotectSecret(Settings::read(false, QString(), QStringLiteral("SQLPASS"), QString()), etcFolder)
            == QStringLiteral("Közös jelszó"));
        return {};
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Anyone else reads nothing of it, and is told.
    failure = asUnprivilegedUser(
        home,
        [&]() -> QString {
            // The user is the same as before and only the group differs, 65533 instead of 65534.
            // What was readable a moment ago must now be reported as unreadable, and reads must
            // give the default.
            CHECK(Settings::unreadableSystemFile() == Settings::systemMachineIniPath());
            CHECK(Settings::read(false, QString(), QStringLiteral("Adatforrás"), QStringLiteral("-")) == u"-");
            return {};
        },
        65533);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestSettings::programFolder_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("folder");
    // Not installed (started from the build folder): the running program's own folder.
    QTest::newRow("none recorded") << QString() << QCoreApplication::applicationDirPath();
    QTest::newRow("recorded") << QStringLiteral("/opt/stelvarodnik") << QStringLiteral("/opt/stelvarodnik");
    QTest::newRow("trailing slash") << QStringLiteral("/opt/stelvarodnik/") << QStringLiteral("/opt/stelvarodnik");
}

void TestSettings::programFolder()
{
    QFETCH(QString, recorded);
    QFETCH(QString, folder);
    TempSettings temp;
    // A null text marks the row in which nothing is recorded; writing it would store an empty
    // entry instead of leaving the entry out.
    if (!recorded.isNull()) {
        QVERIFY(Settings::write(false, QString(), QStringLiteral("Program útvonala"), recorded));
    }
    QCOMPARE(Settings::programFolder(), folder);
}

// Starts a QCoreApplication without any GUI, so no display is needed. The application object also
// has to exist for applicationDirPath() in programFolder_data().
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
