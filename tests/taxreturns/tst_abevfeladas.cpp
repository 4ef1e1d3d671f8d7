/*
 * Drives the VAT export window with keys, clicks and typed text, and checks the files, messages,
 * focus and settings it leaves behind. The checks behind the OK button and the start command of
 * the form-filler are also called directly, without a window. init builds a new window fixture,
 * company database and temporary folder before each test row and fixes today's date; cleanup takes
 * them down. A window test first runs the engine for a period through k().futtat, then opens the
 * form for that same period, with scripted objects in place of message boxes and file dialogs.
 */
#include "abevfeladas.h"
#include "abevfeladasbeall.h"
#include "abevfeladasrules.h"
#include "common/dates.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "feladasfajl.h"
#include "feladasfixture.h"
#include "modaldriver.h"
#include "navcrypto.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "session.h"
#include "typing.h"
#include "widgets/dateedit.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

// QTest keeps its columns by meta type, and checkRules_data uses this enum as one.
Q_DECLARE_METATYPE(taxreturns::FeladasAblakMezo)

namespace {

// The section under which the tests prepare the window's settings and read them back; it has to be
// the same one the window uses.
const QString szakasz = u"ÁFA bevallás"_s;

// The year comes from the first day, so 2018-01-01 to 2018-03-31 gives "2018". A period is
// expected to stay within one year.
AbevIdoszak idoszak(const QString& gyakorisag, const QDate& tol, const QDate& ig)
{
    AbevIdoszak p;
    p.ev = QString::number(tol.year());
    p.gyakorisag = gyakorisag;
    p.datumtol = tol;
    p.datumig = ig;
    return p;
}

AbevIdoszak januar(int ev)
{
    return idoszak(Havi, QDate(ev, 1, 1), QDate(ev, 1, 31));
}

// A missing or unreadable file gives an empty array instead of a failure, so startsTheFormFiller
// can ask again until the script has written its record.
QByteArray olvas(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in for the form-filler's start script: it records its working folder and its
// arguments, one a line, beside itself.
void inditoSzkript(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first line makes a Unix system run the file with the shell even when its name ends in
    // .bat. The quoted "$@" keeps an argument with a blank in it whole, so the import command and
    // its path stay on one line of the record.
    f.write("#!/bin/sh\n"
            "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$(dirname \"$0\")/inditas.txt\"\n");
    f.close();
    // Without the execute right the window could not start the file as a program.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

class TestAbevFeladas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void checkRules_data();
    void checkRules();
    void startCommand_data();
    void startCommand();

    void proposedNames_data();
    void proposedNames();
    void checksInTheirOrder_data();
    void checksInTheirOrder();
    void writesAndSavesTheSettings();
    void startsTheFormFiller_data();
    void startsTheFormFiller();
    void incompleteMapRefused();
    void settingsButton();
    void eafaDigestAndTheCloseRule_data();
    void eafaDigestAndTheCloseRule();
    void returnButton();

private:
    // Valid between init and cleanup, since m_f is null outside them.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    FeladasKonyvek& k() { return *m_k; }
    // Shown without its own event loop, so the test keeps control. The window has to be active
    // before keys are sent, or the focus checks would mean nothing.
    void open(TAbevFeladasForm& f)
    {
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
    }
    // Line edits are asked for most often here, so they are the default type; other widgets need
    // theirs named.
    template <typename T = QLineEdit>
    static T* w(QWidget* f, const QString& name)
    {
        return child<T>(f, name);
    }
    // Delete empties the field first, because the window opens with today's date in it. Tab then
    // leaves the field, so the typed date is complete before F10.
    static void typeDate(QWidget* f, const QString& text)
    {
        auto* d = child<platform::DateEdit>(f, u"EditKelte"_s);
        d->setFocus();
        QTest::keyClick(d, Qt::Key_Delete);
        typeText(d, text);
        QTest::keyClick(d, Qt::Key_Tab);
    }
    // Space toggles the box, so this ticks it only if it was clear before.
    static void tick(QWidget* f, const QString& name)
    {
        auto* c = child<QCheckBox>(f, name);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Space);
    }

    // A plain pointer, created in init and deleted in cleanup between the books and the company
    // database, whose connection belongs to its data module.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<FeladasKonyvek> m_k;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAbevFeladas::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    m_k = std::make_unique<FeladasKonyvek>(company());
    k().torles();
    // The window takes its proposed town from here: proposedNames expects Szeged in EditHelyseg.
    k().beallitas(u"CEG_ADOSZAM"_s, u"12345678-2-42"_s);
    k().beallitas(u"CEG_VAROS"_s, u"Szeged"_s);
    // The new company becomes the current one. Its name is the source of the proposed file names,
    // and proposedNames rewrites this same row.
    session().CegID = m_f->addCompany(u"Minta Kft."_s);
    m_dir = std::make_unique<QTemporaryDir>();
    // Each mode has a folder of its own: the form-filler's files go to the temporary folder, the
    // eÁFA files to its eafa subfolder, which has to be created first.
    common::RegBeallitasIr(true, szakasz, u"Útvonal"_s, m_dir->path());
    common::RegBeallitasIr(true, szakasz, u"Útvonal EAFA"_s, m_dir->filePath(u"eafa"_s));
    QDir().mkpath(m_dir->filePath(u"eafa"_s));
    // The window proposes today as the date of signing, so a fixed day makes that value
    // predictable.
    common::setToday(QDate(2026, 2, 10));
}

void TestAbevFeladas::cleanup()
{
    common::setToday(QDate());
    // The books use a connection of the window fixture, and that connection leads to the company
    // database, so the three go in this order.
    m_k.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
    m_dir.reset();
}

// Most rows break several rules at once, and the expected message is that of the first one in
// order. The date, one day before the period's end, is wrong from the start but is reported only
// when the path, the extension, the start file and the exemption have passed.
void TestAbevFeladas::checkRules_data()
{
    QTest::addColumn<QString>("utvonal");
    QTest::addColumn<QString>("anyk"); // "" none, "van" an existing start file, "nincs" a missing one
    QTest::addColumn<QString>("gyakorisag");
    QTest::addColumn<QString>("mentes");
    QTest::addColumn<QDate>("kelte");
    QTest::addColumn<QString>("uzenet");
    QTest::addColumn<FeladasAblakMezo>("mezo");

    const QDate ig(2024, 3, 31);
    QTest::newRow("empty path first") << QString() << u"nincs"_s << Negyedeves << u"1"_s << ig.addDays(-1)
                                      << u"Kérem, adja meg a feladás fájl helyét és nevét!"_s
                                      << FeladasAblakMezo::EditUtvonal;
    QTest::newRow("extension next") << u"/x/a.txt"_s << u"nincs"_s << Negyedeves << u"1"_s << ig.addDays(-1)
                                    << u"A megadott fájl csak XML kiterjesztésű lehet!"_s
                                    << FeladasAblakMezo::EditUtvonal;
    // Small letters are accepted in the extension, so the check goes on and stops at the missing
    // start file.
    QTest::newRow("extension in small letters passes")
        << u"/x/a.xml"_s << u"nincs"_s << Negyedeves << u"1"_s << ig.addDays(-1)
        << u"A megadott útvonalon az ÁNYK program nem található!\rAz ÁNYK program nincs erre a gépre telepítve vagy "
           "rossz útvonalat adott meg!"_s
        << FeladasAblakMezo::EditAnykUtvonal;
    // No single field is at fault here, so the error names none.
    QTest::newRow("exempt, not monthly")
        << u"/x/a.XML"_s << u"van"_s << Negyedeves << u"1"_s << ig.addDays(-1)
        << u"Adómentes státusszal rendelkező adózó csak havi gyakorisággal tehet ÁFA bevallást!\rA beállítások "
           "gombra kattintva ellenőrizze az adómentes státusz beállítását!"_s
        << FeladasAblakMezo::Nincs;
    // An empty start file column switches that check off, and an exempt taxpayer may file monthly,
    // which leaves the date as the only error.
    QTest::newRow("exempt, monthly passes")
        << u"/x/a.xml"_s << QString() << Havi << u"1"_s << ig.addDays(-1)
        << u"A bevallás kelte nem lehet korábbi a bevallás vonatkozási időszakának záró dátumánál!"_s
        << FeladasAblakMezo::EditKelte;
    // The period's last day is itself allowed: 31 March against an end of 31 March passes, where
    // 30 March fails above.
    QTest::newRow("signed on the last day")
        << u"/x/a.xml"_s << QString() << Negyedeves << u"0"_s << ig << QString() << FeladasAblakMezo::Nincs;
    // Without a date there is nothing to compare, so the rule lets it through.
    QTest::newRow("no date") << u"/x/a.xml"_s << QString() << Negyedeves << u"0"_s << QDate() << QString()
                             << FeladasAblakMezo::Nincs;
}

void TestAbevFeladas::checkRules()
{
    QFETCH(QString, utvonal);
    QFETCH(QString, anyk);
    QFETCH(QString, gyakorisag);
    QFETCH(QString, mentes);
    QFETCH(QDate, kelte);
    QFETCH(QString, uzenet);
    QFETCH(FeladasAblakMezo, mezo);

    const QString indito = m_dir->filePath(u"abevjava_start_import.bat"_s);
    // The start file is really created, because the rule looks for it on the disk. The other path
    // points into a folder that does not exist.
    QVERIFY(FajlMentes(indito, "x"));
    FeladasAblakAdatok e;
    e.FeladasMod = FeladasAnyk;
    e.kiterjesztes = u"XML"_s;
    e.utvonal = utvonal;
    e.anykUtvonal = anyk == u"van"_s ? indito : m_dir->filePath(u"nincs/abevjava_start_import.bat"_s);
    e.anykFuttatas = !anyk.isEmpty();
    e.gyakorisag = gyakorisag;
    e.mentesCsoport = mentes;
    e.kelte = kelte;
    e.datumig = QDate(2024, 3, 31);
    const auto hiba = EllenorzesOk(e);
    // No error is turned into a default FeladasAblakHiba, so the rows that pass expect an empty
    // text and Nincs, and one comparison serves both outcomes.
    QCOMPARE(hiba.value_or(FeladasAblakHiba{}), (FeladasAblakHiba{uzenet, mezo}));
}

// Shows how the chosen start file becomes a program, its arguments and a working folder. For
// abevjava_start_import.bat the program beside it, abevjava_start.bat, is started instead, with
// the import command and the path joined in one argument; another start file gets the path alone.
void TestAbevFeladas::startCommand_data()
{
    QTest::addColumn<QString>("indito");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("argumentumok");
    QTest::addColumn<QString>("mappa");

    // The folder is cut at the last separator, backslash or slash, and keeps it at its end.
    QTest::newRow("the default start file")
        << u"C:\\Program Files\\abevjava\\abevjava_start_import.bat"_s
        << u"C:\\Program Files\\abevjava\\abevjava_start.bat"_s
        << QStringList{u"cmd:file.import /home/a/MintaKft.xml"_s} << u"C:\\Program Files\\abevjava\\"_s;
    QTest::newRow("a Linux folder") << u"/opt/abevjava/abevjava_start_import.bat"_s
                                    << u"/opt/abevjava/abevjava_start.bat"_s
                                    << QStringList{u"cmd:file.import /home/a/MintaKft.xml"_s} << u"/opt/abevjava/"_s;
    // The name in capitals does not match, so the file is started as it was given, without the
    // import command.
    QTest::newRow("the swap is case-sensitive")
        << u"/opt/abevjava/ABEVJAVA_START_IMPORT.BAT"_s << u"/opt/abevjava/ABEVJAVA_START_IMPORT.BAT"_s
        << QStringList{u"/home/a/MintaKft.xml"_s} << u"/opt/abevjava/"_s;
    QTest::newRow("another start file") << u"/opt/anyk/indit.sh"_s << u"/opt/anyk/indit.sh"_s
                                        << QStringList{u"/home/a/MintaKft.xml"_s} << u"/opt/anyk/"_s;
    // With no folder in the path there is no command at all: program, arguments and folder stay
    // empty.
    QTest::newRow("no folder") << u"abevjava_start_import.bat"_s << QString() << QStringList{} << QString();
}

void TestAbevFeladas::startCommand()
{
    QFETCH(QString, indito);
    QFETCH(QString, program);
    QFETCH(QStringList, argumentumok);
    QFETCH(QString, mappa);

    const AnykInditas i = AnykInditasParancs(indito, u"/home/a/MintaKft.xml"_s);
    QCOMPARE(i.program, program);
    QCOMPARE(i.arguments, argumentumok);
    QCOMPARE(i.folder, mappa);
}

void TestAbevFeladas::proposedNames_data()
{
    QTest::addColumn<QString>("mod");
    QTest::addColumn<int>("ev");
    QTest::addColumn<QString>("cegnev");
    QTest::addColumn<QString>("fajl"); // in the folder of its mode

    // The extension depends on the year and the mode: IMP for 2017, XML for 2018 and 001 for eÁFA.
    QTest::newRow("2017: line format") << FeladasAnyk << 2017 << u"Minta Kft."_s
                                       << u"MintaKft_AFA_20170101_20170131.imp"_s;
    QTest::newRow("2018: XML") << FeladasAnyk << 2018 << u"Minta Kft."_s << u"MintaKft_AFA_20180101_20180131.xml"_s;
    QTest::newRow("2026 eÁFA") << FeladasEafa << 2026 << u"Minta Kft."_s
                               << u"eafa/MintaKft_AFA_20260101_20260131.001"_s;
    // The company part is cut to 15 letters, so of the 20 letters a to t the first 15, a to o,
    // remain.
    QTest::newRow("a name of 20 letters")
        << FeladasAnyk << 2024 << u"Abcdefghijklmnopqrst Kft."_s << u"Abcdefghijklmno_AFA_20240101_20240131.xml"_s;
    // Ő becomes O and Á becomes A, then blanks, the ampersand, the hyphen and the full stop fall
    // out. The 13 letters left are below the limit and are not cut.
    QTest::newRow("accents folded, blanks and signs dropped")
        << FeladasAnyk << 2024 << u"Őszi & Ág-Társa Bt."_s << u"OsziAgTarsaBt_AFA_20240101_20240131.xml"_s;
}

void TestAbevFeladas::proposedNames()
{
    QFETCH(QString, mod);
    QFETCH(int, ev);
    QFETCH(QString, cegnev);
    QFETCH(QString, fajl);

    // The name is changed before the form is made, because the proposed path is already checked
    // right after opening.
    db::exec(m_f->rendszer(), u"update cegek set cegnev = ? where id = ?"_s, {cegnev, session().CegID});
    k().futtat(QString::number(ev), QDate(ev, 1, 1), QDate(ev, 1, 31));
    ScriptedMessages msgs;
    TAbevFeladasForm f(januar(ev), mod);
    open(f);
    const bool eafa = mod == FeladasEafa;
    QCOMPARE(f.windowTitle(), eafa ? u"Adatok feladása eÁFA rendszerbe"_s : u"Adatok feladása ÁNYK programba"_s);
    QCOMPARE(w(&f, u"EditUtvonal"_s)->text(), m_dir->path() + u'/' + fajl);
    // The form gives its extension in capitals, while the file name carries it in small letters.
    QCOMPARE(f.GetImportFileExtension(), fajl.section(u'.', -1).toUpper());
    // These four belong to starting the form-filler, so they are hidden in eÁFA mode. After an
    // eÁFA export two of them come back to show the digest.
    for (const char* n : {"EditAnykUtvonal", "CBANYKRun", "Label7", "Talloz2Btn"}) {
        QCOMPARE(w<QWidget>(&f, QString::fromLatin1(n))->isVisible(), !eafa);
    }
    QCOMPARE(w(&f, u"EditHelyseg"_s)->text(), u"Szeged"_s);
    QCOMPARE(child<platform::DateEdit>(&f, u"EditKelte"_s)->date(), QDate(2026, 2, 10));
    // No preparer is stored yet, so the focus waits in that field; once one is saved, the window
    // opens on the button instead.
    QCOMPARE(QApplication::focusWidget(), w<QWidget>(&f, u"EditUgyintezo"_s));

    // The dialog proposes the same name in the same folder; its choice is shown.
    ScriptedDesktop desktop;
    // The answer is queued before the click, because the dialog is asked for and answered within
    // it.
    desktop.answerNext(m_dir->filePath(u"mas/x."_s) + fajl.section(u'.', -1));
    QTest::mouseClick(w<QPushButton>(&f, u"TallozBtn"_s), Qt::LeftButton);
    QCOMPARE(desktop.dialogs().size(), 1);
    QCOMPARE(desktop.dialogs().first().caption, u"Fájlnév megadása"_s);
    QCOMPARE(desktop.dialogs().first().startPath, m_dir->path() + u'/' + fajl);
    QCOMPARE(w(&f, u"EditUtvonal"_s)->text(), m_dir->filePath(u"mas/x."_s) + fajl.section(u'.', -1));
    QVERIFY(msgs.shown().isEmpty());
}

// Each row leaves out the first fault of the row before it, so the four together prove the order
// of the checks as F10 runs them.
void TestAbevFeladas::checksInTheirOrder_data()
{
    QTest::addColumn<QStringList>("hibak"); // what is wrong when F10 is pressed
    QTest::addColumn<QString>("uzenet");
    QTest::addColumn<QString>("fokusz");

    QTest::newRow("1 the extension") << QStringList{u"kiterjesztés"_s, u"indító"_s, u"mentes"_s, u"kelte"_s}
                                     << u"A megadott fájl csak XML kiterjesztésű lehet!"_s << u"EditUtvonal"_s;
    QTest::newRow("2 the start file")
        << QStringList{u"indító"_s, u"mentes"_s, u"kelte"_s}
        << u"A megadott útvonalon az ÁNYK program nem található!\rAz ÁNYK program nincs erre a gépre telepítve vagy "
           "rossz útvonalat adott meg!"_s
        << u"EditAnykUtvonal"_s;
    // As no field can correct this one, the focus stays on the OK button.
    QTest::newRow("3 exempt quarterly")
        << QStringList{u"mentes"_s, u"kelte"_s}
        << u"Adómentes státusszal rendelkező adózó csak havi gyakorisággal tehet ÁFA bevallást!\rA beállítások "
           "gombra kattintva ellenőrizze az adómentes státusz beállítását!"_s
        << u"OKBtn"_s;
    QTest::newRow("4 signed before the period's end")
        << QStringList{u"kelte"_s}
        << u"A bevallás kelte nem lehet korábbi a bevallás vonatkozási időszakának záró "
           "dátumánál!"_s
        << u"EditKelte"_s;
}

void TestAbevFeladas::checksInTheirOrder()
{
    QFETCH(QStringList, hibak);
    QFETCH(QString, uzenet);
    QFETCH(QString, fokusz);

    // A quarter of 2018: quarterly, so that the exemption counts as an error, and in the XML
    // years, so that an IMP file has the wrong extension.
    const AbevIdoszak p = idoszak(Negyedeves, QDate(2018, 1, 1), QDate(2018, 3, 31));
    k().futtat(p.ev, p.datumtol, p.datumig);
    if (hibak.contains(u"mentes"_s)) {
        k().beallitas(u"ÁFA bevallás adómentes csoport"_s, u"2"_s);
    }
    // A missing start file is stored in advance for all rows; it becomes an error only when the
    // box for starting the program is ticked.
    common::RegBeallitasIr(true, szakasz, u"ÁNYK program útvonala"_s, m_dir->filePath(u"nincs/x.bat"_s));
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    TAbevFeladasForm f(p, FeladasAnyk);
    open(f);
    typeText(w(&f, u"EditUgyintezo"_s), u"Kiss Anna"_s);
    if (hibak.contains(u"kiterjesztés"_s)) {
        // The wrong extension comes in through the file dialog, whose answer is taken into the
        // path field as it is.
        desktop.answerNext(m_dir->filePath(u"bevallas.imp"_s));
        QTest::mouseClick(w<QPushButton>(&f, u"TallozBtn"_s), Qt::LeftButton);
    }
    if (hibak.contains(u"indító"_s)) {
        tick(&f, u"CBANYKRun"_s);
    }
    // 30 March is one day short of the period's end, while 5 April lies after it and passes.
    typeDate(&f, hibak.contains(u"kelte"_s) ? u"2018.03.30."_s : u"2018.04.05."_s);
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(f.isVisible());
    // Exactly one message: the checks stop at the first error, and the window stays open for
    // correcting it.
    QCOMPARE(msgs.texts(), QStringList{uzenet});
    QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    QCOMPARE(QApplication::focusWidget()->objectName(), fokusz);
    // A refused export must leave no file behind in either format.
    QVERIFY(QDir(m_dir->path()).entryList({u"*.xml"_s, u"*.imp"_s}, QDir::Files).isEmpty());
}

void TestAbevFeladas::writesAndSavesTheSettings()
{
    // 2017: the line format, written with what the window holds.
    const QDate tol(2017, 1, 1);
    const QDate ig(2017, 1, 31);
    const int vevo = k().partner(u"Vevő Kft."_s, u"12345676-2-13"_s);
    const int sz = k().szamla2(u"K"_s, vevo, u"K-1"_s, QDate(2017, 1, 10));
    // One invoice line of 1 000 000 with 270 000 tax at 27%. The export counts in thousands, so it
    // shows up below as 1000.
    k().szamlaSor(sz, k().jogcim(u"2017"_s, u"07"_s), k().kulcs(u"27%"_s, 27), u"1000000"_s, u"270000"_s);
    k().futtat(u"2017"_s, tol, ig);
    {
        // The inner block ends the first window and its message recorder before the second
        // opening, so that one starts from the stored settings alone.
        ScriptedMessages msgs;
        TAbevFeladasForm f(januar(2017), FeladasAnyk);
        open(f);
        typeText(w(&f, u"EditUgyintezo"_s), u"Kiss Anna"_s);
        w(&f, u"EditTelefon"_s)->setFocus();
        // The blanks around the number are typed on purpose: both the file and the saved setting
        // must hold it without them.
        typeText(w(&f, u"EditTelefon"_s), u" 06-1-234 "_s);
        w(&f, u"EditHelyseg"_s)->setFocus();
        // The field already holds Szeged; selecting it makes the typed town replace it.
        w(&f, u"EditHelyseg"_s)->selectAll();
        typeText(w(&f, u"EditHelyseg"_s), u"Győr"_s);
        // Signed on the period's last day: accepted.
        typeDate(&f, u"2017.01.31."_s);
        QTest::keyClick(&f, Qt::Key_F10);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(msgs.texts(),
                 QStringList{u"A feladás fájl létrehozása sikeresen befejeződött!\rAz ÁNYK program Szerviz\\Egyedi "
                             "importálás menün keresztül tudja megnyitni az IMP fájlt!"_s});
        QCOMPARE(msgs.shown().first().caption, u"Információ"_s);
    }
    const QByteArray imp = olvas(m_dir->filePath(u"MintaKft_AFA_20170101_20170131.imp"_s));
    QVERIFY(imp.startsWith("$ny_azon=1765A\r\n"));
    // Each line is searched with the line ends on both sides, so a code cannot match inside a
    // longer one. The byte f5 is ő in the Central European single-byte encoding, which shows that
    // the file is not UTF-8, and the date is written as eight digits.
    for (const char* line : {"\r\n23963=Minta Kft.\r\n",
                             "\r\n23986=Kiss Anna\r\n",
                             "\r\n23987=06-1-234\r\n",
                             "\r\n24007=Gy\xf5r\r\n",
                             "\r\n24008=20170131\r\n",
                             "\r\n24062=1000\r\n"}) {
        QVERIFY2(imp.contains(line), line);
    }
    // The preparer, the telephone and the town are kept with the company, while the choice of
    // starting the form-filler is kept among the settings of the window's own section.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás ugyintezo"_s, QString()), u"Kiss Anna"_s);
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás ugyintezo telefon"_s, QString()), u"06-1-234"_s);
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás helység"_s, QString()), u"Győr"_s);
    QCOMPARE(common::RegBeallitasOlvas(true, szakasz, u"ÁNYK futtatása"_s, QString()), u"0"_s);

    // Opened again: the preparer is there, the focus on the button; an empty date passes.
    ScriptedMessages msgs;
    TAbevFeladasForm f(januar(2017), FeladasAnyk);
    open(f);
    QCOMPARE(w(&f, u"EditUgyintezo"_s)->text(), u"Kiss Anna"_s);
    QCOMPARE(w(&f, u"EditHelyseg"_s)->text(), u"Győr"_s);
    QCOMPARE(QApplication::focusWidget(), w<QWidget>(&f, u"OKBtn"_s));
    auto* kelte = child<platform::DateEdit>(&f, u"EditKelte"_s);
    kelte->setFocus();
    QTest::keyClick(kelte, Qt::Key_Delete);
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(!f.isVisible());
    // The second export replaces the first file, and an empty date leaves its line out altogether
    // instead of writing it without a value.
    QVERIFY(!olvas(m_dir->filePath(u"MintaKft_AFA_20170101_20170131.imp"_s)).contains("\r\n24008="));
}

void TestAbevFeladas::startsTheFormFiller_data()
{
    QTest::addColumn<QString>("inditoNev"); // the start file the user chose
    QTest::addColumn<QString>("szkript");   // the script that runs; empty: none there
    QTest::addColumn<bool>("elindul");

    QTest::newRow("abevjava_start.bat with the import command")
        << u"abevjava_start_import.bat"_s << u"abevjava_start.bat"_s << true;
    QTest::newRow("another start file gets the file alone") << u"anyk.sh"_s << u"anyk.sh"_s << true;
    // The chosen file exists, so the check before the export passes, but the program that should
    // run in its place is not there and the start fails.
    QTest::newRow("abevjava_start.bat missing") << u"abevjava_start_import.bat"_s << QString() << false;
}

void TestAbevFeladas::startsTheFormFiller()
{
    QFETCH(QString, inditoNev);
    QFETCH(QString, szkript);
    QFETCH(bool, elindul);

    const QString anyk = m_dir->filePath(u"abevjava"_s);
    QDir().mkpath(anyk);
    const QString indito = QDir(anyk).filePath(inditoNev);
    // The chosen file must exist in all rows, or the check would refuse it before anything is
    // written. When it is also the script to run, inditoSzkript overwrites it.
    QVERIFY(FajlMentes(indito, "rem\r\n"));
    if (!szkript.isEmpty()) {
        inditoSzkript(QDir(anyk).filePath(szkript));
    }
    k().futtat(u"2017"_s, QDate(2017, 1, 1), QDate(2017, 1, 31));
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    TAbevFeladasForm f(januar(2017), FeladasAnyk);
    open(f);
    typeText(w(&f, u"EditUgyintezo"_s), u"Kiss Anna"_s);
    // The path is chosen through the dialog, as the second browse button does it, so that the
    // setting saved later comes from the window and not from the test.
    desktop.answerNext(indito);
    QTest::mouseClick(w<QPushButton>(&f, u"Talloz2Btn"_s), Qt::LeftButton);
    QCOMPARE(desktop.dialogs().last().caption, u"ÁNYK program helyének megadása"_s);
    QCOMPARE(w(&f, u"EditAnykUtvonal"_s)->text(), indito);
    tick(&f, u"CBANYKRun"_s);
    QTest::keyClick(&f, Qt::Key_F10);

    const QString cel = m_dir->filePath(u"MintaKft_AFA_20170101_20170131.imp"_s);
    // The file is written and the settings are saved before the program is started, so both are
    // there even when the start fails.
    QVERIFY(QFile::exists(cel));
    QCOMPARE(common::RegBeallitasOlvas(true, szakasz, u"ÁNYK program útvonala"_s, QString()), indito);
    QCOMPARE(common::RegBeallitasOlvas(true, szakasz, u"ÁNYK futtatása"_s, QString()), u"1"_s);
    // After a failed start the window stays open, and the message tells the user how to import the
    // finished file by hand.
    if (!elindul) {
        QVERIFY(f.isVisible());
        QCOMPARE(msgs.texts(),
                 QStringList{u"Az ÁNYK program automatikus elindítása nem sikerült!\rIndítsa el manuálisan az ÁNYK "
                             "programot és a Szerviz\\Egyedi importálás menün keresztül emelje be az IMP fájlt!"_s});
        return;
    }
    QVERIFY(!f.isVisible());
    QVERIFY(msgs.shown().isEmpty());
    const QString felvett = QDir(anyk).filePath(u"inditas.txt"_s);
    // The script runs as a process of its own and may finish after the window has closed, so its
    // record is waited for, up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(olvas(felvett).endsWith('\n'), 10000);
    const QStringList sorok = QString::fromUtf8(olvas(felvett)).split(u'\n', Qt::SkipEmptyParts);
    const QString arg = szkript == u"abevjava_start.bat"_s ? u"cmd:file.import "_s + cel : cel;
    // The first recorded line is the working folder, which must be that of the start file. The
    // expected path is resolved too, since a temporary folder may be reached through a link.
    QCOMPARE(sorok, (QStringList{QDir(anyk).canonicalPath(), arg}));
}

void TestAbevFeladas::incompleteMapRefused()
{
    // The program's own 2465A map holds only the rows it was given: the export names the
    // codes it lacks and writes nothing.
    k().futtat(u"2024"_s, QDate(2024, 1, 1), QDate(2024, 1, 31));
    ScriptedMessages msgs;
    TAbevFeladasForm f(januar(2024), FeladasAnyk);
    open(f);
    typeText(w(&f, u"EditUgyintezo"_s), u"Kiss Anna"_s);
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.shown().size(), 1);
    const QString t = msgs.shown().first().text;
    // The message is checked in two pieces, because the folder of the map file stands between them
    // and depends on the machine.
    QVERIFY2(t.startsWith(u"A(z) 2465A nyomtatvány mezőazonosítóit tartalmazó fájl ("_s), qPrintable(t));
    QVERIFY2(t.contains(u"MezoAzonMemo2024.txt) nem tartalmazza a bevallásba kerülő következő mezők kódját: "_s),
             qPrintable(t));
    QVERIFY(QDir(m_dir->path()).entryList({u"*.xml"_s}, QDir::Files).isEmpty());
    // The refusal must leave the window usable, so the user can change something and try again.
    QVERIFY(f.isEnabled());
}

void TestAbevFeladas::settingsButton()
{
    k().futtat(u"2024"_s, QDate(2024, 1, 1), QDate(2024, 1, 31));
    ScriptedMessages msgs;
    TAbevFeladasForm f(januar(2024), FeladasAnyk);
    open(f);
    bool opened = false;
    // The handler is set up before the key press: the settings window is modal and blocks the test
    // until something closes it, which the Escape sent here does.
    whenModal<TAbevFeladasBeallForm>([&](TAbevFeladasBeallForm* b) {
        opened = true;
        QTest::keyClick(b, Qt::Key_Escape);
    });
    QTest::keyClick(&f, Qt::Key_B, Qt::AltModifier);
    QVERIFY(opened);
    QVERIFY(f.isVisible());
    // The focus comes back to the button only after pending events have been handled, so it is
    // waited for.
    QTRY_COMPARE(QApplication::focusWidget(), w<QWidget>(&f, u"OKBtn"_s));
}

void TestAbevFeladas::eafaDigestAndTheCloseRule_data()
{
    QTest::addColumn<QString>("bezaras"); // how the user tries to close after looking away

    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("the title bar") << u"címsor"_s;
    QTest::newRow("F10") << u"F10"_s;
}

void TestAbevFeladas::eafaDigestAndTheCloseRule()
{
    QFETCH(QString, bezaras);

    k().futtat(u"2026"_s, QDate(2026, 1, 1), QDate(2026, 1, 31));
    // Emptied first, so the digest found there later can only come from this export.
    QGuiApplication::clipboard()->clear();
    ScriptedMessages msgs;
    TAbevFeladasForm f(januar(2026), FeladasEafa);
    open(f);
    typeText(w(&f, u"EditUgyintezo"_s), u"Kiss Anna"_s);
    QTest::keyClick(&f, Qt::Key_F10);

    const QString cel = m_dir->filePath(u"eafa/MintaKft_AFA_20260101_20260131.001"_s);
    QByteArray xml;
    // The 001 file is a gzip-packed XML. It has to be the one file in the folder, so no unpacked
    // copy may be left beside it.
    QVERIFY(onlineinvoice::gunzip(olvas(cel), &xml));
    QCOMPARE(QDir(m_dir->filePath(u"eafa"_s)).entryList(QDir::Files),
             QStringList{u"MintaKft_AFA_20260101_20260131.001"_s});
    // The digest is taken from the unpacked XML, not from the file on the disk. SHA3-512 gives 64
    // bytes, hence 128 hexadecimal digits.
    const QString hash = onlineinvoice::sha3_512Hex(xml, true);
    QCOMPARE(hash.size(), 128);
    // The form-filler's path field, hidden in this mode until now, is used again to show the
    // digest, with its label reworded.
    QCOMPARE(w(&f, u"EditAnykUtvonal"_s)->text(), hash);
    QVERIFY(w(&f, u"EditAnykUtvonal"_s)->isVisible());
    QCOMPARE(w<QLabel>(&f, u"Label7"_s)->text(), u"ÁFA analitika feltöltéshez szükséges HASH kód:"_s);
    QVERIFY(w<QLabel>(&f, u"Label7"_s)->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), hash);
    // With the export done there is nothing left to cancel, so the button now offers closing; the
    // first line of its text is compared.
    QCOMPARE(w<QToolButton>(&f, u"MegseBtn"_s)->text().section(u'\n', 0, 0), u"Bezárás"_s);
    const QString figyelmeztetes =
        u"Az ablak bezárása előtt jegyezze fel a HASH kódot, mert erre szükséges lesz, amikor az ÁFA analitikát "
        "feltölti az eÁFA rendszerbe, majd a Bezárás gombra zárja be az ablakot!\r( A HASH kód automatikusan "
        "megtalálható a Vágólapon! )"_s;
    // The success, then the window stays with the digest before the user's eyes.
    QCOMPARE(
        msgs.texts(),
        (QStringList{u"A feladás fájl létrehozása sikeresen befejeződött!\r\rAz eÁFA weboldalán ("_s + EafaWebhely()
                         + u") a bejelentkezést követően a Kimutatások és bevallások, XML Analitika feltöltése "
                           "menün keresztül tudja feltölteni a 001 kiterjesztésű fájlt!"_s,
                     figyelmeztetes}));
    QVERIFY(f.isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), w<QWidget>(&f, u"EditAnykUtvonal"_s));
    // Entering the digest field sets this flag, and the window lets itself be closed only when it
    // is set.
    QVERIFY(f.HashMezoBelepve);

    // Written anew: the digest not yet looked at keeps the window open however it is closed.
    const auto ujraIras = [&] {
        msgs.clear();
        w<QWidget>(&f, u"EditUgyintezo"_s)->setFocus();
        QTest::keyClick(&f, Qt::Key_F10);
        QVERIFY(f.isVisible());
        QCOMPARE(msgs.texts().size(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), w<QWidget>(&f, u"EditAnykUtvonal"_s));
        // The export itself moves the focus into the digest field and so sets the flag, which is
        // why it has to be taken back by hand before the focus moves away.
        f.HashMezoBelepve = false;
        w<QWidget>(&f, u"EditUgyintezo"_s)->setFocus();
        msgs.clear();
    };
    ujraIras();
    if (bezaras == u"Esc"_s) {
        QTest::keyClick(&f, Qt::Key_Escape);
    } else if (bezaras == u"címsor"_s) {
        f.close();
    } else {
        // F10 does not close the window but writes the file once more. The digest is new again, so
        // the Escape after it has to be stopped as well.
        ujraIras();
        QTest::keyClick(&f, Qt::Key_Escape);
    }
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{figyelmeztetes});
    // The refused close puts the focus into the digest field, which counts as having looked at it,
    // so the next Escape needs no further steps.
    QTRY_COMPARE(QApplication::focusWidget(), w<QWidget>(&f, u"EditAnykUtvonal"_s));

    // Entered: the next close goes through.
    msgs.clear();
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QVERIFY(msgs.shown().isEmpty());
}

void TestAbevFeladas::returnButton()
{
    // 2026: the menu of the two ways; another year: the form-filler at once; no rows:
    // nothing.
    k().futtat(u"2026"_s, QDate(2026, 1, 1), QDate(2026, 1, 31));
    ScriptedMessages msgs;
    QWidget ablak;
    ablak.show();
    QVERIFY(QTest::qWaitForWindowActive(&ablak));

    QString cim;
    // Waits for the export window, notes its title and closes it. It has to be in place before the
    // menu choice, since the window is modal.
    whenModal<TAbevFeladasForm>([&](TAbevFeladasForm* f) {
        cim = f->windowTitle();
        QTest::keyClick(f, Qt::Key_Escape);
    });
    // For 2026 the call returns with the menu still open, so the test can find it among the
    // children of the parent window and steer it with keys.
    AbevFeladasBevallas(&ablak, QPoint(10, 10), januar(2026), true);
    auto* menu = ablak.findChild<QMenu*>(u"BevallasMenu"_s);
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), u"Adatok feladása ÁNYK programba"_s);
    QCOMPARE(menu->actions().at(1)->text(), u"Adatok feladása eÁFA rendszerbe"_s);
    // No entry is selected at first: one Down selects the first, the second Down the eÁFA one.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(cim, u"Adatok feladása eÁFA rendszerbe"_s);

    // Emptied so that the title from the previous step cannot satisfy the next comparison.
    cim.clear();
    k().futtat(u"2025"_s, QDate(2025, 1, 1), QDate(2025, 1, 31));
    whenModal<TAbevFeladasForm>([&](TAbevFeladasForm* f) {
        cim = f->windowTitle();
        QTest::keyClick(f, Qt::Key_Escape);
    });
    AbevFeladasBevallas(&ablak, QPoint(10, 10), januar(2025), true);
    // Compared at once, because without the menu the call comes back only after the modal window
    // was closed.
    QCOMPARE(cim, u"Adatok feladása ÁNYK programba"_s);

    cim.clear();
    // No window is expected this time. The handler would close one and record its title, and the
    // returned flag stops the waiting afterwards, before the local title it refers to is gone.
    auto stop = whenModal<TAbevFeladasForm>([&](TAbevFeladasForm* f) {
        cim = f->windowTitle();
        f->close();
    });
    AbevFeladasBevallas(&ablak, QPoint(10, 10), januar(2025), false);
    // Gives a window opened by mistake the time to appear before its absence is accepted.
    QTest::qWait(100);
    *stop = true;
    QVERIFY(cim.isEmpty());
    QVERIFY(msgs.shown().isEmpty());
}

// The windows, the focus and the clipboard need a full QApplication, unlike tests without a user
// interface.
QTEST_MAIN(TestAbevFeladas)
#include "tst_abevfeladas.moc"
