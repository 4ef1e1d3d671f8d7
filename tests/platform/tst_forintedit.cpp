/*
 * Checks an amount box that shows a plain editable number while it has the focus and a rounded,
 * grouped amount with its unit when it does not, with decimalText keeping the exact value in both
 * states. Window places an ordinary line edit before it so that real Tab keys can move the focus
 * in and out. open has to succeed before enter and leave are used, because the keys and focus
 * changes need an active window.
 */
#include "widgets/forintedit.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using platform::ForintEdit;

namespace {

struct Window
{
    QDialog dialog;
    // The dialog owns both boxes. This one is created first, so it comes first in the tab order
    // and has the focus when the window opens.
    QLineEdit* before = new QLineEdit(&dialog);
    ForintEdit* edit = new ForintEdit(&dialog);

    Window()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(before);
        layout->addWidget(edit);
    }

    bool open()
    {
        dialog.show();
        return QTest::qWaitForWindowActive(&dialog) && before->hasFocus();
    }

    // Sends Tab from the box in front, so the focus must be there. Pending events are handled
    // before returning, because callers count on the whole amount being selected and on their
    // typing replacing it.
    void enter()
    {
        QTest::keyClick(before, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    // Moves the focus back to the box in front, which lets enter be called again.
    void leave() { QTest::keyClick(edit, Qt::Key_Backtab); }
};

} // namespace

class TestForintEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedAmounts_data();
    void typedAmounts();
    void displayRoundsButKeepsTheExactAmount_data();
    void displayRoundsButKeepsTheExactAmount();
    void setDecimalTextRefusesJunk();
    void zeroShownEmpty();
    void unitAndTypedLength();
    void valueAndLeavingSignals();
};

// inFocus is the text right after typing, decimalText the exact value with a dot as decimal mark,
// and shown the text once the focus has left.
void TestForintEdit::typedAmounts_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("inFocus");
    QTest::addColumn<QString>("decimalText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole forints") << 0 << u"1234567"_s << u"1234567"_s << u"1234567"_s << u"1 234 567 Ft"_s;
    QTest::newRow("negative") << 0 << u"-1500"_s << u"-1500"_s << u"-1500"_s << u"-1 500 Ft"_s;
    QTest::newRow("small") << 0 << u"7"_s << u"7"_s << u"7"_s << u"7 Ft"_s;
    // Only the refused characters are skipped, not the whole input, so 12a3Fb leaves 123.
    QTest::newRow("letters refused") << 0 << u"12a3Fb"_s << u"123"_s << u"123"_s << u"123 Ft"_s;
    QTest::newRow("blank refused") << 0 << u"1 000"_s << u"1000"_s << u"1000"_s << u"1 000 Ft"_s;
    // With no decimals the comma is dropped like a letter, so 12,5 becomes 125 and is not rounded.
    QTest::newRow("no decimal mark in whole forints") << 0 << u"12,5"_s << u"125"_s << u"125"_s << u"125 Ft"_s;
    QTest::newRow("minus only in front") << 0 << u"5-0"_s << u"50"_s << u"50"_s << u"50 Ft"_s;
    QTest::newRow("one minus") << 0 << u"--5"_s << u"-5"_s << u"-5"_s << u"-5 Ft"_s;
    QTest::newRow("twelve characters at most")
        << 0 << u"1234567890123"_s << u"123456789012"_s << u"123456789012"_s << u"123 456 789 012 Ft"_s;
    // The minus takes one of the twelve places, which leaves eleven digits.
    QTest::newRow("minus counts") << 0 << u"-1234567890123"_s << u"-12345678901"_s << u"-12345678901"_s
                                  << u"-12 345 678 901 Ft"_s;
    // A lone minus may stand while typing, since a number can still follow, but its value is
    // already 0.
    QTest::newRow("minus alone is zero") << 0 << u"-"_s << u"-"_s << u"0"_s << u"0 Ft"_s;
    QTest::newRow("decimal comma") << 2 << u"1234,56"_s << u"1234,56"_s << u"1234.56"_s << u"1 234,56 Ft"_s;
    // The dot stays as typed in the focused text; on leaving it becomes a comma and the decimals
    // are filled up to two.
    QTest::newRow("decimal dot") << 2 << u"1234.5"_s << u"1234.5"_s << u"1234.5"_s << u"1 234,50 Ft"_s;
    QTest::newRow("too many decimals") << 2 << u"1,234"_s << u"1,23"_s << u"1.23"_s << u"1,23 Ft"_s;
    // The second comma is refused but the 3 after it is taken, which gives 1,23.
    QTest::newRow("one mark") << 2 << u"1,2,3"_s << u"1,23"_s << u"1.23"_s << u"1,23 Ft"_s;
    QTest::newRow("mark first") << 4 << u",5"_s << u",5"_s << u"0.5"_s << u"0,5000 Ft"_s;
}

void TestForintEdit::typedAmounts()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, inFocus);
    QFETCH(QString, decimalText);
    QFETCH(QString, shown);
    Window w;
    w.edit->setDecimals(decimals);
    QVERIFY(w.edit->setDecimalText(u"999"_s));
    // Out of focus the decimals are filled up, so 999 with two decimals reads 999,00 Ft; in focus
    // it is plain 999.
    QCOMPARE(w.edit->text(), decimals == 0 ? u"999 Ft"_s : u"999,"_s + QString(decimals, u'0') + u" Ft"_s);
    QVERIFY(w.open());

    w.enter();
    QCOMPARE(w.edit->text(), u"999"_s);
    QTest::keyClicks(w.edit, typed); // replaces the selected amount
    QCOMPARE(w.edit->text(), inFocus);
    QCOMPARE(w.edit->decimalText(), decimalText);
    w.leave();

    QCOMPARE(w.edit->decimalText(), decimalText);
    QCOMPARE(w.edit->text(), shown);
    // The static formatter must give the same text as the box itself.
    QCOMPARE(ForintEdit::displayText(decimalText, decimals), shown);
}

void TestForintEdit::displayRoundsButKeepsTheExactAmount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("inFocus");
    QTest::newRow("half up") << u"1234.5"_s << u"1 235 Ft"_s << u"1234,5"_s;
    QTest::newRow("below half") << u"1234.4999"_s << u"1 234 Ft"_s << u"1234,4999"_s;
    QTest::newRow("negative half away from zero") << u"-2.5"_s << u"-3 Ft"_s << u"-2,5"_s;
    // -0.4 rounds to zero and must lose its minus, or the box would show -0 Ft.
    QTest::newRow("negative rounding to zero") << u"-0.4"_s << u"0 Ft"_s << u"-0,4"_s;
    QTest::newRow("comma accepted") << u"1000000,25"_s << u"1 000 000 Ft"_s << u"1000000,25"_s;
    QTest::newRow("trailing zeros") << u"12.5000"_s << u"13 Ft"_s << u"12,5"_s;
}

void TestForintEdit::displayRoundsButKeepsTheExactAmount()
{
    QFETCH(QString, amount);
    QFETCH(QString, shown);
    QFETCH(QString, inFocus);
    Window w;
    QVERIFY(w.edit->setDecimalText(amount));
    QCOMPARE(w.edit->text(), shown);
    QVERIFY(w.open());
    w.enter();
    // The focused text brings back the decimals that the rounded display hid, so passing through
    // the box cannot turn 1234.5 into 1235.
    QCOMPARE(w.edit->text(), inFocus);
    QCOMPARE(w.edit->selectedText(), inFocus);
    w.leave();
    QCOMPARE(w.edit->text(), shown);
    QString exact = amount;
    exact.replace(u',', u'.');
    // Brings the input to the form decimalText uses: 12.5000 becomes 12.5. The test for a dot
    // keeps the zeros of whole numbers such as 100.
    while (exact.contains(u'.') && (exact.endsWith(u'0') || exact.endsWith(u'.'))) {
        exact.chop(1);
    }
    QCOMPARE(w.edit->decimalText(), exact);
    // The display was rounded, yet entering and leaving without typing must not count as a change.
    QVERIFY(!w.edit->changedSinceEntry());
}

void TestForintEdit::setDecimalTextRefusesJunk()
{
    ForintEdit edit;
    QVERIFY(edit.setDecimalText(u"150"_s));
    // Grouped text such as "1 234" is refused, and so are five decimals, though four are accepted
    // elsewhere. A refusal keeps the earlier value and its display.
    for (const QString& junk : {u"12a"_s, u"1 234"_s, u"1.2.3"_s, u"1.23456"_s, u"--1"_s, u"Ft"_s}) {
        QVERIFY2(!edit.setDecimalText(junk), qPrintable(junk));
        QCOMPARE(edit.decimalText(), u"150"_s);
        QCOMPARE(edit.text(), u"150 Ft"_s);
    }
    // Empty text is not junk: it is accepted and sets the value to zero.
    QVERIFY(edit.setDecimalText(QString()));
    QVERIFY(edit.isZero());
    QCOMPARE(edit.decimalText(), u"0"_s);
    QCOMPARE(edit.text(), u"0 Ft"_s);
}

void TestForintEdit::zeroShownEmpty()
{
    Window w;
    w.edit->setZeroShownEmpty(true);
    QCOMPARE(w.edit->text(), QString());
    QVERIFY(w.open());
    w.enter();
    QCOMPARE(w.edit->text(), QString());
    QTest::keyClicks(w.edit, u"500"_s);
    w.leave();
    QCOMPARE(w.edit->text(), u"500 Ft"_s);
    w.enter();
    // One Backspace empties the box because entering it selected everything; the empty text then
    // counts as 0.
    QTest::keyClick(w.edit, Qt::Key_Backspace); // the selected amount goes
    w.leave();
    QCOMPARE(w.edit->text(), QString());
    QCOMPARE(w.edit->decimalText(), u"0"_s);
}

void TestForintEdit::unitAndTypedLength()
{
    Window w;
    w.edit->setSuffix(u" ezer Ft"_s);
    // Of the eleven digits typed below, only the first nine are taken.
    w.edit->setMaxTyped(9);
    QCOMPARE(w.edit->text(), u"0 ezer Ft"_s);
    QVERIFY(w.open());
    w.enter();
    QTest::keyClicks(w.edit, u"12345678901"_s);
    w.leave();
    QCOMPARE(w.edit->decimalText(), u"123456789"_s);
    QCOMPARE(w.edit->text(), u"123 456 789 ezer Ft"_s);
}

void TestForintEdit::valueAndLeavingSignals()
{
    Window w;
    QVERIFY(w.edit->setDecimalText(u"100"_s));
    QVERIFY(w.open());
    QSignalSpy changed(w.edit, &ForintEdit::valueChanged);
    QSignalSpy left(w.edit, &ForintEdit::leftChanged);

    w.enter();
    w.leave();
    QCOMPARE(left.size(), 0);

    w.enter();
    QTest::keyClicks(w.edit, u"25"_s);
    // The signal comes with each keystroke: 2 replaces the selected 100, then 5 makes it 25.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).toString(), u"25"_s);
    QCOMPARE(w.edit->decimalTextOnEntry(), u"100"_s);
    w.leave();
    QCOMPARE(left.size(), 1);

    // Retyping the same amount is no change.
    w.enter();
    // The value passes through 2 on its way back to 25, so leftChanged has to compare the value on
    // leaving with the one on entry.
    QTest::keyClicks(w.edit, u"25"_s);
    w.leave();
    QCOMPARE(left.size(), 1);
}

QTEST_MAIN(TestForintEdit)
#include "tst_forintedit.moc"
