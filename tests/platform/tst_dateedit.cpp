/*
 * Checks how the date box reads typed text, when it takes the date over and what it signals.
 * Typing alone changes nothing: the text is read when the box is left or when commit() is called,
 * and text that is refused brings a warning and keeps both the text and the held date. Window
 * supplies a dialog with a second box to move to, and enter() and leave() act as a user does.
 * Scripted messages stand in for the warnings, and signal spies are created after the starting
 * date is set, so that they count only what the user causes.
 */
#include "scriptedmessages.h"
#include "widgets/dateedit.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using platform::DateEdit;

namespace {

// A window with the date box and a second box to move the focus to, as posting entry has.
struct Window
{
    // Declared first because the two boxes take it as their parent. The dialog owns them and
    // deletes them.
    QDialog dialog;
    DateEdit* edit = new DateEdit(&dialog);
    QLineEdit* next = new QLineEdit(&dialog);

    Window()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(next);
    }

    bool open()
    {
        dialog.show();
        if (!QTest::qWaitForWindowActive(&dialog)) {
            return false;
        }
        // Starts with the focus outside the date box, so that a later click really enters it.
        next->setFocus();
        return next->hasFocus();
    }

    // Clicks into the box as a user does (the whole date is selected then) and types.
    void enter(const QString& typed)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        // The whole date is selected only once the pending events have run. Without this, the
        // typed keys would be added to the old date instead of replacing it.
        QCoreApplication::processEvents();
        QTest::keyClicks(edit, typed);
    }

    void leave() { QTest::keyClick(edit, Qt::Key_Tab); }
};

} // namespace

class TestDateEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedDates_data();
    void typedDates();
    void partialDateInEmptyBoxTakesToday();
    void refusedTexts_data();
    void refusedTexts();
    void lettersCannotBeTyped();
    void escAndDeleteEmpty();
    void escInEmptyBoxClosesWindow();
    void leavingSignalsChangedOrEmpty();
    void windowOpeningInTheBoxEntersIt();
    void commitReportsRefusal();
};

void TestDateEdit::typedDates_data()
{
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    // Parts that are not typed come from this date: "0131" gives 2023-01-31 and "15" gives
    // 2023-06-15.
    const QDate held(2023, 6, 10);
    QTest::newRow("full with closing dot") << held << u"2024.01.31."_s << QDate(2024, 1, 31);
    QTest::newRow("single-digit parts") << held << u"2024.1.5"_s << QDate(2024, 1, 5);
    QTest::newRow("Windows blanks") << held << u"2024. 02. 29."_s << QDate(2024, 2, 29);
    QTest::newRow("dashes") << held << u"2024-03-01"_s << QDate(2024, 3, 1);
    QTest::newRow("eight digits") << held << u"20240131"_s << QDate(2024, 1, 31);
    // Six digits are year, month and day with a two-digit year: 24 is read as 2024, and 99 in the
    // next row as 1999.
    QTest::newRow("six digits, this century") << held << u"240131"_s << QDate(2024, 1, 31);
    QTest::newRow("six digits, 1990s") << held << u"991231"_s << QDate(1999, 12, 31);
    QTest::newRow("two-digit year dotted") << held << u"24.2.3"_s << QDate(2024, 2, 3);
    QTest::newRow("month and day digits") << held << u"0131"_s << QDate(2023, 1, 31);
    QTest::newRow("month and day dotted") << held << u"1.31."_s << QDate(2023, 1, 31);
    QTest::newRow("day only") << held << u"15"_s << QDate(2023, 6, 15);
    QTest::newRow("lower bound") << held << u"19800101"_s << QDate(1980, 1, 1);
    QTest::newRow("upper bound") << held << u"2099.12.31"_s << QDate(2099, 12, 31);
}

void TestDateEdit::typedDates()
{
    QFETCH(QDate, held);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    ScriptedMessages msgs;
    Window w;
    w.edit->setDate(held);
    QVERIFY(w.open());
    QSignalSpy changed(w.edit, &DateEdit::dateChanged);

    w.enter(typed);
    QCOMPARE(w.edit->date(), held); // taken only when the box is left
    w.leave();

    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(w.edit->date(), expected);
    // Whatever was typed, the box then shows the full form with its closing dot.
    QCOMPARE(w.edit->text(), expected.toString(u"yyyy.MM.dd."_s));
    QVERIFY(w.next->hasFocus());
    // One signal for the whole change, not one for each key.
    QCOMPARE(changed.size(), 1);
}

void TestDateEdit::partialDateInEmptyBoxTakesToday()
{
    ScriptedMessages msgs;
    Window w;
    QVERIFY(w.open());
    w.enter(u"0131"_s);
    w.leave();
    // The box holds no date, so the missing year comes from today.
    QCOMPARE(w.edit->date(), QDate(QDate::currentDate().year(), 1, 31));
}

void TestDateEdit::refusedTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The end of the message, starting with the closing quote; each row puts the opening part and
    // its own typed text in front.
    const QString notADate = u"”) nem dátum!\rKérem, a dátumot év.hó.nap sorrendben adja meg, például: 2024.01.31."_s;
    const QString range = u"A dátumnak 1980.01.01. és 2099.12.31. közé kell esnie!"_s;
    QTest::newRow("no such day") << u"2023.02.29"_s << u"A beírt szöveg („2023.02.29"_s + notADate;
    QTest::newRow("month 13") << u"20241301"_s << u"A beírt szöveg („20241301"_s + notADate;
    // Digits without dots are read by their number, and five fit none of the forms.
    QTest::newRow("five digits") << u"12345"_s << u"A beírt szöveg („12345"_s + notADate;
    QTest::newRow("three-digit year") << u"202.01.31"_s << u"A beírt szöveg („202.01.31"_s + notADate;
    QTest::newRow("empty part") << u"2024..31"_s << u"A beírt szöveg („2024..31"_s + notADate;
    // The first part has to be the year; the order is not guessed from the values.
    QTest::newRow("day first") << u"31.01.2024"_s << u"A beírt szöveg („31.01.2024"_s + notADate;
    QTest::newRow("before 1980") << u"1979.12.31."_s << range;
    // 79 is read as 1979, just below the lower bound; as 2079 it would have been accepted.
    QTest::newRow("two-digit 1970s") << u"791231"_s << range;
    QTest::newRow("after 2099") << u"21000101"_s << range;
}

void TestDateEdit::refusedTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ScriptedMessages msgs;
    Window w;
    w.edit->setDate(QDate(2024, 5, 6));
    QVERIFY(w.open());
    QSignalSpy changed(w.edit, &DateEdit::dateChanged);
    QSignalSpy left(w.edit, &DateEdit::leftChangedOrEmpty);

    w.enter(typed);
    w.leave();

    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].kind, platform::MessageService::Kind::Warning);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelmeztetés"_s);
    QCOMPARE(msgs.shown()[0].text, message);
    // Nothing typed is lost and the held date stays; the user is back in the box.
    QCOMPARE(w.edit->text(), typed);
    QCOMPARE(w.edit->date(), QDate(2024, 5, 6));
    // A refused text counts neither as a change nor as leaving the box, so no exit rule of the
    // window runs on it.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(left.size(), 0);
    // The focus comes back only after further events have run, so the check has to wait for it.
    QTRY_VERIFY(w.edit->hasFocus());
    // The refused text is selected, so the correction typed next replaces it as a whole.
    QCOMPARE(w.edit->selectedText(), typed);

    // Corrected, the box lets the user go.
    QTest::keyClicks(w.edit, u"2024.05.07"_s);
    w.leave();
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(w.edit->date(), QDate(2024, 5, 7));
    QVERIFY(w.next->hasFocus());
}

void TestDateEdit::lettersCannotBeTyped()
{
    ScriptedMessages msgs;
    Window w;
    QVERIFY(w.open());
    w.enter(u"2024a.01x.3Z1"_s);
    // Letters are dropped while digits and dots go in. The closing dot is missing because the box
    // has not been left yet.
    QCOMPARE(w.edit->text(), u"2024.01.31"_s);
    w.leave();
    QCOMPARE(w.edit->date(), QDate(2024, 1, 31));
    QCOMPARE(msgs.texts(), QStringList());
}

void TestDateEdit::escAndDeleteEmpty()
{
    ScriptedMessages msgs;
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Delete}) {
        Window w;
        w.edit->setDate(QDate(2024, 5, 6));
        QVERIFY(w.open());
        QSignalSpy changed(w.edit, &DateEdit::dateChanged);
        QTest::mouseClick(w.edit, Qt::LeftButton);
        QTest::keyClick(w.edit, Qt::Key_End); // nothing selected: the key still empties the box
        QTest::keyClick(w.edit, key);
        QVERIFY(w.edit->text().isEmpty());
        QVERIFY(w.edit->date().isNull());
        QVERIFY(w.edit->isEmpty());
        // Emptying takes effect at once, without leaving the box.
        QCOMPARE(changed.size(), 1);
        // Esc in a filled box is used up by the box and must not close the window as well.
        QVERIFY(w.dialog.isVisible());
        w.leave();
        QVERIFY(w.edit->date().isNull());
    }
    QCOMPARE(msgs.texts(), QStringList());
}

void TestDateEdit::escInEmptyBoxClosesWindow()
{
    Window w;
    QVERIFY(w.open());
    QTest::mouseClick(w.edit, Qt::LeftButton);
    QTest::keyClick(w.edit, Qt::Key_Escape);
    // With nothing left to empty, Esc goes on to the dialog, which closes as rejected.
    QVERIFY(!w.dialog.isVisible());
    QCOMPARE(w.dialog.result(), int(QDialog::Rejected));
}

void TestDateEdit::leavingSignalsChangedOrEmpty()
{
    ScriptedMessages msgs;
    Window w;
    w.edit->setDate(QDate(2024, 5, 6));
    QVERIFY(w.open());
    QSignalSpy left(w.edit, &DateEdit::leftChangedOrEmpty);

    w.enter(u"2024.05.06"_s); // retyped the same date: unchanged
    w.leave();
    QCOMPARE(left.size(), 0);

    // Month and day only: the year comes from the held 2024-05-06, so leaving gives 2024-05-07.
    w.enter(u"0507"_s);
    // Stays the date held on entering while the user types, so an exit rule can compare old and
    // new.
    QCOMPARE(w.edit->dateOnEntry(), QDate(2024, 5, 6));
    w.leave();
    QCOMPARE(left.size(), 1);
    QVERIFY(w.edit->changedSinceEntry());

    // The window's exit rule fills an empty box; left empty again, the rule runs again.
    connect(w.edit, &DateEdit::leftChangedOrEmpty, w.edit, [&w] {
        // The rule also runs after a change to another date, and that date must not be
        // overwritten.
        if (w.edit->isEmpty()) {
            w.edit->setDate(QDate(2024, 12, 24));
        }
    });
    QTest::mouseClick(w.edit, Qt::LeftButton);
    QTest::keyClick(w.edit, Qt::Key_Delete);
    w.leave();
    // Setting the date from within the rule does not send the signal again, so only this one
    // leaving is added.
    QCOMPARE(left.size(), 2);
    QCOMPARE(w.edit->date(), QDate(2024, 12, 24));
    QCOMPARE(w.edit->text(), u"2024.12.24."_s);
    QCOMPARE(msgs.texts(), QStringList());
}

void TestDateEdit::windowOpeningInTheBoxEntersIt()
{
    // Posting entry opens with the focus in the date: leaving it untouched runs no exit rule.
    ScriptedMessages msgs;
    Window w;
    w.edit->setDate(QDate(2024, 5, 6));
    // open() is not used here because it would move the focus to the other box.
    w.dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.dialog));
    QVERIFY(w.edit->hasFocus());
    QSignalSpy left(w.edit, &DateEdit::leftChangedOrEmpty);
    // Getting the focus as the window opens counts as entering, just as a click does.
    QCOMPARE(w.edit->dateOnEntry(), QDate(2024, 5, 6));
    QCoreApplication::processEvents();
    QCOMPARE(w.edit->selectedText(), u"2024.05.06."_s);
    w.leave();
    QCOMPARE(left.size(), 0);
}

void TestDateEdit::commitReportsRefusal()
{
    ScriptedMessages msgs;
    Window w;
    QVERIFY(w.open());
    w.enter(u"2024.02.30"_s);
    QVERIFY(!w.edit->commit()); // what a save does before it reads the date
    QCOMPARE(msgs.shown().size(), 1);
    // The box started out empty, and a refused text does not change that.
    QVERIFY(w.edit->date().isNull());
    // Typed without clicking again: the refused text has to be selected by now, or the digits
    // would be added to it.
    QTest::keyClicks(w.edit, u"20240229"_s);
    QVERIFY(w.edit->commit());
    QCOMPARE(w.edit->date(), QDate(2024, 2, 29));
    // Still the one warning from the first attempt; the accepted date brings none.
    QCOMPARE(msgs.shown().size(), 1);
}

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
