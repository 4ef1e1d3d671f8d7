/*
 * Checks that a date, an amount and a lookup box work together in one dialog when driven by the
 * keyboard. Form builds the dialog and gives the lookup box a small partner model; each test shows
 * the dialog, waits until it is active and then sends keys. One test follows Tab from box to box,
 * the other triggers a save by shortcut while the date box still holds text it has not accepted.
 */
#include "scriptedmessages.h"
#include "ui_entryform.h"

#include <QAction>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using platform::LookupEdit;

// The three boxes promoted in a form, as the entry windows use them, filled by typing
// from the first box to the last.
class TestEntryForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedFromFirstBoxToLast();
    void refusedDateKeepsTheSaveFromRunning();
};

namespace {

struct Form
{
    QDialog dialog;
    Ui::EntryForm ui;
    QStandardItemModel partners;

    Form()
    {
        ui.setupUi(&dialog);
        for (const auto& [id, name] : {std::pair{21, u"Nagy Anna"_s}, std::pair{22, u"Kovács Béla"_s}}) {
            partners.appendRow({new QStandardItem(QString::number(id)), new QStandardItem(name)});
        }
        // Column 1, the name, is searched and shown, while the number in column 0 comes back as
        // currentId: 21 for Nagy Anna.
        ui.partnerEdit->setLookupModel(&partners, 1);
        ui.partnerEdit->setSearchMode(LookupEdit::searchModeFromSetting(u"AUTO+POPUP"_s));
    }
};

} // namespace

void TestEntryForm::typedFromFirstBoxToLast()
{
    ScriptedMessages msgs;
    Form f;
    // This date supplies the year that the typed 0131 lacks, which makes it 2024.01.31.
    f.ui.datumEdit->setDate(QDate(2024, 5, 6));
    QCOMPARE(f.ui.kontrollBruttoEdit->text(), QString()); // zeroShownEmpty from the form
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QVERIFY(f.ui.datumEdit->hasFocus());
    QCoreApplication::processEvents();

    QTest::keyClicks(f.ui.datumEdit, u"0131"_s);
    QTest::keyClick(f.ui.datumEdit, Qt::Key_Tab);
    QVERIFY(f.ui.kontrollBruttoEdit->hasFocus());
    QTest::keyClicks(f.ui.kontrollBruttoEdit, u"12500"_s);
    QTest::keyClick(f.ui.kontrollBruttoEdit, Qt::Key_Tab);
    QVERIFY(f.ui.partnerEdit->hasFocus());
    QTest::keyClicks(f.ui.partnerEdit, u"na"_s);
    QVERIFY(f.ui.partnerEdit->isPopupVisible());
    // Of the two partners only Nagy Anna matches "na", so Return in the list picks her.
    QTest::keyClick(f.ui.partnerEdit->popupView(), Qt::Key_Return);

    QCOMPARE(f.ui.datumEdit->date(), QDate(2024, 1, 31));
    QCOMPARE(f.ui.datumEdit->text(), u"2024.01.31."_s);
    QCOMPARE(f.ui.kontrollBruttoEdit->decimalText(), u"12500"_s);
    QCOMPARE(f.ui.kontrollBruttoEdit->text(), u"12 500 Ft"_s);
    QCOMPARE(f.ui.partnerEdit->text(), u"Nagy Anna"_s);
    QCOMPARE(f.ui.partnerEdit->currentId(), 21);
    QCOMPARE(msgs.texts(), QStringList());
}

void TestEntryForm::refusedDateKeepsTheSaveFromRunning()
{
    // A save asks the date box to take its text before it moves the focus and reads it.
    ScriptedMessages msgs;
    Form f;
    int saved = 0;
    QAction mentes(u"Mentés"_s);
    mentes.setShortcut(Qt::Key_F10);
    f.dialog.addAction(&mentes);
    QObject::connect(&mentes, &QAction::triggered, &f.dialog, [&] {
        // A shortcut does not move the focus, so the box would not otherwise be made to take its
        // text. On false the save stops before the focus moves or anything is counted.
        if (!f.ui.datumEdit->commit()) {
            return;
        }
        f.ui.mentesButton->setFocus();
        ++saved;
    });
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QCoreApplication::processEvents();
    // February 2024 has 29 days, so the 30th is refused with one message and the text stays for
    // correction.
    QTest::keyClicks(f.ui.datumEdit, u"20240230"_s);
    QTest::keyClick(f.ui.datumEdit, Qt::Key_F10);

    QCOMPARE(saved, 0);
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(f.ui.datumEdit->hasFocus());
    QCOMPARE(f.ui.datumEdit->text(), u"20240230"_s);

    // Nothing is cleared first: the new digits replace the refused text, so it has to be selected
    // after the refusal.
    QTest::keyClicks(f.ui.datumEdit, u"20240229"_s);
    QTest::keyClick(f.ui.datumEdit, Qt::Key_F10);
    QCOMPARE(saved, 1);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(f.ui.datumEdit->date(), QDate(2024, 2, 29));
}

QTEST_MAIN(TestEntryForm)
#include "tst_entryform.moc"
