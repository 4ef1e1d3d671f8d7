#include "typing.h"
#include "widgets/lookupedit.h"

#include <QDialog>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using platform::LookupEdit;
using Mode = platform::LookupEdit::SearchMode;

namespace {

// keyClicks types ASCII only; Hungarian letters go as key events with their text.
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The partner list as posting entry loads it: id, name, address.
void fill(QStandardItemModel& model)
{
    model.clear();
    const QList<std::tuple<int, QString, QString>> rows = {
        {11, u"Kovács Béla"_s, u"Budapest"_s},
        {12, u"Kovács és Társa Kft."_s, u"Győr"_s},
        {13, u"Nagy Anna"_s, u"Pécs"_s},
        {14, u"nagyker Bt."_s, u"Eger"_s},
        {15, u"Kovács Béla"_s, u"Szeged"_s}, // a namesake elsewhere
    };
    for (const auto& [id, name, address] : rows) {
        model.appendRow({new QStandardItem(QString::number(id)), new QStandardItem(name), new QStandardItem(address)});
    }
}

// Enter navigation as the windows do it: Enter in the watched box moves to the next one.
class EnterMovesOn : public QObject
{
public:
    explicit EnterMovesOn(QWidget* next)
        : m_next(next)
    {}
    int enters = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            ++enters;
            m_next->setFocus(Qt::TabFocusReason);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_next;
};

struct Window
{
    QDialog dialog;
    QLineEdit* before = new QLineEdit(&dialog);
    LookupEdit* edit = new LookupEdit(&dialog);
    QLineEdit* after = new QLineEdit(&dialog);
    QStandardItemModel model;

    explicit Window(Mode mode)
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        fill(model);
        edit->setLookupModel(&model, 1, 0);
        edit->setSearchMode(mode);
        edit->setMaxLength(50);
    }

    bool open()
    {
        dialog.show();
        if (!QTest::qWaitForWindowActive(&dialog)) {
            return false;
        }
        edit->setFocus();
        return edit->hasFocus();
    }

    // The row the open list stands on.
    int listRow() const { return edit->popupView()->currentIndex().row(); }
};

} // namespace

class TestLookupEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchModeFromSetting_data();
    void searchModeFromSetting();
    void offOnlyLocates();
    void autoCompletesInTheBox();
    void autoPopupOpensOnFirstKeyIntoEmptyBox();
    void listKeepsTheChosenNamesake();
    void reloadedListKeepsTheText();
    void listShowsNameAndAddress();
    void typingIntoTheOpenListKeepsTheCompletion();
    void emptyListNeverOpens();
    void enterClosingTheListMovesOn_data();
    void enterClosingTheListMovesOn();
};

void TestLookupEdit::searchModeFromSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Mode>("mode");
    QTest::newRow("off") << u"OFF"_s << Mode::Off;
    QTest::newRow("auto") << u"AUTO"_s << Mode::Auto;
    QTest::newRow("auto+popup") << u"AUTO+POPUP"_s << Mode::AutoPopup;
    QTest::newRow("empty") << QString() << Mode::Off;
    QTest::newRow("small letters") << u"auto"_s << Mode::Off;
    QTest::newRow("other") << u"POPUP"_s << Mode::Off;
}

void TestLookupEdit::searchModeFromSetting()
{
    QFETCH(QString, value);
    QFETCH(Mode, mode);
    QCOMPARE(LookupEdit::searchModeFromSetting(value), mode);
}

void TestLookupEdit::offOnlyLocates()
{
    Window w(Mode::Off);
    QVERIFY(w.open());
    QSignalSpy picked(w.edit, &LookupEdit::picked);

    type(w.edit, u"kov"_s);
    QCOMPARE(w.edit->text(), u"kov"_s);
    QVERIFY(!w.edit->isPopupVisible());
    QCOMPARE(w.edit->currentId(), 0);

    QTest::keyClick(w.edit, Qt::Key_F4);
    QVERIFY(w.edit->isPopupVisible());
    QCOMPARE(w.listRow(), 0);
    // Typed on while the list is open: the text stays as typed, the list follows it.
    type(w.edit->popupView(), u"ács é"_s);
    QCOMPARE(w.edit->text(), u"kovács é"_s);
    QCOMPARE(w.listRow(), 1);
    QTest::keyClick(w.edit->popupView(), Qt::Key_Return);
    QVERIFY(!w.edit->isPopupVisible());
    QCOMPARE(w.edit->text(), u"Kovács és Társa Kft."_s);
    QCOMPARE(w.edit->currentId(), 12);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked[0][0].toInt(), 12);

    // A name typed in full is found; a name in no row gives 0.
    w.edit->clear();
    type(w.edit, u"Nagy Anna"_s);
    QCOMPARE(w.edit->currentId(), 13);
    type(w.edit, u"x"_s);
    QCOMPARE(w.edit->currentId(), 0);
}

void TestLookupEdit::autoCompletesInTheBox()
{
    Window w(Mode::Auto);
    QVERIFY(w.open());

    type(w.edit, u"nag"_s);
    QCOMPARE(w.edit->text(), u"Nagy Anna"_s);
    QCOMPARE(w.edit->selectedText(), u"y Anna"_s);
    QCOMPARE(w.edit->currentId(), 13);
    QVERIFY(!w.edit->isPopupVisible());

    // The next key replaces the completion and completes again.
    type(w.edit, u"yk"_s);
    QCOMPARE(w.edit->text(), u"nagyker Bt."_s);
    QCOMPARE(w.edit->selectedText(), u"er Bt."_s);
    QCOMPARE(w.edit->currentId(), 14);

    // Backspace takes the completion away and completes nothing.
    QTest::keyClick(w.edit, Qt::Key_Backspace);
    QCOMPARE(w.edit->text(), u"nagyk"_s);
    QCOMPARE(w.edit->currentId(), 0);

    // Typing in the middle completes nothing either.
    w.edit->setCursorPosition(0);
    type(w.edit, u"A"_s);
    QCOMPARE(w.edit->text(), u"Anagyk"_s);

    // A name in no row stays as typed.
    w.edit->clear();
    type(w.edit, u"Szabó"_s);
    QCOMPARE(w.edit->text(), u"Szabó"_s);
    QCOMPARE(w.edit->currentId(), 0);
    QVERIFY(!w.edit->isPopupVisible());
}

void TestLookupEdit::autoPopupOpensOnFirstKeyIntoEmptyBox()
{
    Window w(Mode::AutoPopup);
    QVERIFY(w.open());

    // Esc into the empty box opens nothing.
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QVERIFY(!w.edit->isPopupVisible());

    type(w.edit, u"K"_s);
    QVERIFY(w.edit->isPopupVisible());
    QCOMPARE(w.edit->text(), u"Kovács Béla"_s);
    QCOMPARE(w.listRow(), 0);
    QTest::keyClick(w.edit->popupView(), Qt::Key_Down);
    QCOMPARE(w.listRow(), 1);
    QTest::keyClick(w.edit->popupView(), Qt::Key_Return);
    QVERIFY(!w.edit->isPopupVisible());
    QCOMPARE(w.edit->text(), u"Kovács és Társa Kft."_s);
    QCOMPARE(w.edit->currentId(), 12);

    // Typing into a box that holds a name does not open the list.
    type(w.edit, u" Zrt"_s);
    QVERIFY(!w.edit->isPopupVisible());
    QCOMPARE(w.edit->currentId(), 0);

    // Esc closes an open list and keeps the completed text.
    w.edit->clear();
    type(w.edit, u"n"_s);
    QVERIFY(w.edit->isPopupVisible());
    QTest::keyClick(w.edit->popupView(), Qt::Key_Escape);
    QVERIFY(!w.edit->isPopupVisible());
    QCOMPARE(w.edit->text(), u"Nagy Anna"_s);
    QCOMPARE(w.edit->currentId(), 13);
}

void TestLookupEdit::listKeepsTheChosenNamesake()
{
    Window w(Mode::Off);
    QVERIFY(w.open());
    QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(w.edit->isPopupVisible());
    QTest::keyClick(w.edit->popupView(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.listRow(), 4);
    QTest::keyClick(w.edit->popupView(), Qt::Key_Return);
    QCOMPARE(w.edit->text(), u"Kovács Béla"_s);
    QCOMPARE(w.edit->currentId(), 15); // not the first of that name

    // Opened again, the list stands on the chosen row.
    QTest::keyClick(w.edit, Qt::Key_F4);
    QCOMPARE(w.listRow(), 4);
    QTest::keyClick(w.edit->popupView(), Qt::Key_Escape);

    w.edit->setCurrentId(15);
    QCOMPARE(w.edit->currentId(), 15);
    w.edit->setCurrentId(11);
    QCOMPARE(w.edit->text(), u"Kovács Béla"_s);
    QCOMPARE(w.edit->currentId(), 11);
    w.edit->setCurrentId(99);
    QVERIFY(w.edit->text().isEmpty());
    QCOMPARE(w.edit->currentId(), 0);
}

void TestLookupEdit::reloadedListKeepsTheText()
{
    Window w(Mode::Auto);
    QVERIFY(w.open());
    w.edit->setCurrentId(15);
    fill(w.model); // the list reloaded after a new partner was saved
    QCOMPARE(w.edit->text(), u"Kovács Béla"_s);
    QCOMPARE(w.edit->currentId(), 11); // only the name is left to go by
    QTest::keyClick(w.edit, Qt::Key_F4);
    QCOMPARE(w.listRow(), 0);
    QVERIFY(w.edit->popupView()->isColumnHidden(0));
    QVERIFY(!w.edit->popupView()->isColumnHidden(2));
}

void TestLookupEdit::listShowsNameAndAddress()
{
    Window w(Mode::Off);
    w.edit->setFixedWidth(150);
    w.edit->setPopupMinimumWidth(400);
    QVERIFY(w.open());
    QTest::keyClick(w.edit, Qt::Key_F4);
    QTreeView* view = w.edit->popupView();
    QCOMPARE(view->width(), 400);
    QVERIFY(view->isVisible());
    QVERIFY(view->isColumnHidden(0));
    QVERIFY(!view->isColumnHidden(1));
    QVERIFY(!view->isColumnHidden(2));
    QCOMPARE(view->model()->rowCount(), 5);
    QCOMPARE(view->model()->index(1, 2).data().toString(), u"Győr"_s);
}

void TestLookupEdit::typingIntoTheOpenListKeepsTheCompletion()
{
    Window w(Mode::AutoPopup);
    QSignalSpy left(w.edit, &LookupEdit::left);
    QVERIFY(w.open());

    // The first key opens the list, which takes the next keys: the box keeps its completion
    // selected, so each key replaces it, and the box was not left.
    userTypes(u"Kov"_s);
    QVERIFY(w.edit->isPopupVisible());
    QCOMPARE(w.edit->text(), u"Kovács Béla"_s);
    QCOMPARE(w.edit->selectedText(), u"ács Béla"_s);
    QCOMPARE(left.size(), 0);
    userTypes(u"ács é"_s);
    QCOMPARE(w.edit->text(), u"Kovács és Társa Kft."_s);
    QCOMPARE(w.edit->selectedText(), u"s Társa Kft."_s);
    QCOMPARE(w.listRow(), 1);
    QCOMPARE(left.size(), 0);

    userPresses(Qt::Key_Tab);
    QVERIFY(!w.edit->isPopupVisible());
    QVERIFY(w.after->hasFocus());
    QCOMPARE(w.edit->text(), u"Kovács és Társa Kft."_s);
    QCOMPARE(w.edit->currentId(), 12);
    QCOMPARE(left.size(), 1);
}

void TestLookupEdit::emptyListNeverOpens()
{
    Window w(Mode::AutoPopup);
    w.model.clear();
    QVERIFY(w.open());
    userTypes(u"Új esemény"_s);
    QVERIFY(!w.edit->isPopupVisible());
    QCOMPARE(w.edit->text(), u"Új esemény"_s);
    userPresses(Qt::Key_F4);
    QVERIFY(!w.edit->isPopupVisible());

    // A list emptied while it is open closes at the next key.
    fill(w.model);
    w.edit->clear();
    userTypes(u"N"_s);
    QVERIFY(w.edit->isPopupVisible());
    w.model.clear();
    userTypes(u"x"_s);
    QVERIFY(!w.edit->isPopupVisible());
}

void TestLookupEdit::enterClosingTheListMovesOn_data()
{
    QTest::addColumn<bool>("enterNavigation");
    QTest::newRow("Enter navigation") << true;
    QTest::newRow("without") << false;
}

void TestLookupEdit::enterClosingTheListMovesOn()
{
    QFETCH(bool, enterNavigation);
    Window w(Mode::AutoPopup);
    EnterMovesOn navigation(w.after);
    w.edit->installEventFilter(&navigation);
    w.edit->setEnterPassesOn(enterNavigation);
    QSignalSpy picked(w.edit, &LookupEdit::picked);
    QVERIFY(w.open());

    userTypes(u"n"_s);
    QVERIFY(w.edit->isPopupVisible());
    userPresses(Qt::Key_Down);
    userPresses(Qt::Key_Return);
    QVERIFY(!w.edit->isPopupVisible());
    QCOMPARE(w.edit->text(), u"nagyker Bt."_s);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked[0][0].toInt(), 14);
    // One Enter took the row and, with Enter navigation, moved on: the next text lands in
    // the next box.
    QCOMPARE(navigation.enters, enterNavigation ? 1 : 0);
    userTypes(u"Eger"_s);
    QCOMPARE(w.after->text(), enterNavigation ? u"Eger"_s : QString());
    QCOMPARE(w.edit->text(), enterNavigation ? u"nagyker Bt."_s : u"nagyker Bt.Eger"_s);
}

QTEST_MAIN(TestLookupEdit)
#include "tst_lookupedit.moc"
