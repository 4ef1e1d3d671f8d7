/*
 * Checks the parts of a list window built from a TypedRowModel, a QTableView and a
 * BrowseController: sorting with tie-breaks, search by typing, cell and header styles, footer
 * cells, row keys, menus, the filter mark and tick lists. Most tests build a Window, whose open()
 * calls the reload hook; the hook fills the model from items() and sorts it by the controller's
 * current field and direction. Later sorts have to rearrange the loaded rows in memory, which the
 * reload counter proves. Tests that depend on focus, mouse clicks or geometry show the window
 * first and wait for it.
 */
#include "browse.h"
#include "browsemenus.h"
#include "excelmentes.h"
#include "filterdialog.h"
#include "session.h"
#include "widgets/dateedit.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// A row as a register would hold it: a kind that, with the ID, tells rows apart.
struct Item
{
    // Goes into the upper 32 bits of the row key, so kind 1 with ID 4 gives 4294967300, while kind
    // 0 with ID 4 gives plain 4.
    int kind = 0;
    int id = 0;
    QString name;
    QDate date;
    // Place within the day: it breaks ties between rows of one date and is held in a hidden
    // column.
    int order = 0;
    Money amount;
};

using ItemModel = TypedRowModel<Item>;

// Builds the model from pairs of a column description and a getter, followed by the row key and
// the plain ID. The order of the columns matters: rowAndHeaderStyles reads the name column as
// index 1. In a title "~" marks a break, shown as a new line in the header and as a space in menus
// and captions. The parent owns the model.
ItemModel* itemModel(QObject* parent)
{
    // The key function needs IDs that are not negative: the sign bits of a negative one would
    // spread over the kind in the upper half.
    auto* m = new ItemModel(
        {
            {{u"ID"_s, u"Iktatószám"_s, 8}, [](const Item& i) { return QVariant(i.id); }},
            {{u"NEV"_s, u"Partner~neve"_s, 20}, [](const Item& i) { return QVariant(i.name); }},
            {{u"DATUM"_s, u"Dátum"_s, 12, true, false, Qt::AlignCenter},
             [](const Item& i) { return QVariant(i.date); }},
            {BrowseColumn::hidden(u"SORREND"_s), [](const Item& i) { return QVariant(i.order); }},
            {BrowseColumn::forint(u"OSSZEG"_s, u"Összesen~bevétel"_s, 15),
             [](const Item& i) { return QVariant::fromValue(i.amount); }},
            {{u"CALC"_s, u"Számolt"_s, 8, true, true}, [](const Item&) { return QVariant(u"x"_s); }},
        },
        [](const Item& i) { return qint64(i.kind) << 32 | i.id; },
        [](const Item& i) { return i.id; },
        parent);
    // After the sort column: the date (unless it is the sort column), the order in the day, the ID.
    m->tieBreaks = [m](int column) {
        // Sorting by amount gives date, order, ID; sorting by date gives order, ID. The sort
        // column itself is left out, as it has already compared equal.
        QList<int> t;
        // An empty list leaves rows with equal IDs, such as the two with ID 4, in the order they
        // were given.
        if (column == m->fieldColumn(u"ID"_s)) {
            return t;
        }
        if (column != m->fieldColumn(u"DATUM"_s)) {
            t << m->fieldColumn(u"DATUM"_s);
        }
        t << m->fieldColumn(u"SORREND"_s) << m->fieldColumn(u"ID"_s);
        return t;
    };
    return m;
}

// Values chosen to collide: three rows share 2024-01-05 with orders 2, 1 and 1, two rows cost 300
// forints, and ID 4 occurs under both kinds. Changing one of them shifts the orders and rows
// expected by several tests.
QList<Item> items()
{
    return {
        {0, 3, u"Őz Bt."_s, QDate(2024, 2, 1), 1, Money::forint(300)},
        {0, 1, u"csak Kft."_s, QDate(2024, 1, 5), 2, Money::forint(1000)},
        {0, 2, u"Cukor"_s, QDate(2024, 1, 5), 1, Money::forint(-50)},
        {0, 4, u"ozon"_s, QDate(2024, 1, 5), 1, Money::forint(300)},
        {1, 4, u"Ödön"_s, QDate(2024, 12, 31), 100000000, Money::forint(7)},
    };
}

// Types text as a keyboard does, also letters beyond Latin-1 ("ő").
void typeText(QWidget* w, const QString& text)
{
    // The key code is 0, so the receiver has nothing but the text to go by. sendEvent delivers at
    // once, which lets the events live on the stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A complete list window for one test. The widgets and the model are children of w and are deleted
// with it. Members are initialised in the order declared, so w has to come first and grid before
// footer.
struct Window
{
    QWidget w;
    QTableView* grid = new QTableView(&w);
    BrowseFooter* footer = new BrowseFooter(grid, &w);
    QLineEdit* search = new QLineEdit(&w);
    QLabel* info = new QLabel(&w);
    QLabel* caption = new QLabel(&w);
    QLabel* mark = new QLabel(&w);
    QLabel* offLink = new QLabel(&w);
    QAction* filterOff = new QAction(&w);
    ItemModel* model = itemModel(&w);
    // Built in the constructor body, once the grid, model, search box and info label it works with
    // exist.
    BrowseController* browse = nullptr;
    // Counts the calls of the reload hook; a sort that went back for new data would raise it above
    // 1.
    int reloads = 0;

    Window()
    {
        auto* l = new QVBoxLayout(&w);
        for (QWidget* x : std::initializer_list<QWidget*>{caption, mark, offLink, grid, footer, search, info}) {
            l->addWidget(x);
        }
        // The labels and the sort field are set before a test calls open(), so the first load
        // already sorts by date and fills the caption.
        browse = new BrowseController(&w, grid, model, search, info, QString());
        browse->setSearchKeys(BrowseController::SearchKeys::Register);
        browse->setSortCaption(caption);
        browse->setFilterMark(mark, offLink, filterOff);
        browse->RendezesMezo = u"DATUM"_s;
        browse->reload = [this] {
            ++reloads;
            model->setRows(items());
            model->sortRows(model->fieldColumn(browse->RendezesMezo),
                            browse->RendezesIrany == u"DESC"_s ? Qt::DescendingOrder : Qt::AscendingOrder);
        };
        w.resize(900, 500);
    }

    // Names in the order shown, read through rowAt(), so a comparison with a list checks the whole
    // sort at once.
    QStringList names() const
    {
        QStringList n;
        for (int r = 0; r < model->rowCount(); ++r) {
            n << model->rowAt(r).name;
        }
        return n;
    }
};

} // namespace

class TestBrowse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sortsInMemoryWithTieBreaks_data();
    void sortsInMemoryWithTieBreaks();
    void searchKeys_data();
    void searchKeys();
    void typingSearchesTheSortedColumn();
    void cellsAndTitles();
    void rowAndHeaderStyles();
    void footerFollowsTheColumns();
    void rowsToldApartByKey();
    void rowsAddedWhileReading();
    void sortCaptionAndMenu();
    void sortMenuLimit();
    void filterMark();
    void periodMenu();
    void checkLists();
};

// The expected orders follow from items(). By date, the three rows of 2024-01-05 come as order 1
// ID 2 (Cukor), order 1 ID 4 (ozon), order 2 ID 1 (csak Kft.), then February and December. By
// amount it is -50, 7, 300, 300, 1000, where the January 300 (ozon) precedes the February one (Őz
// Bt.).
void TestBrowse::sortsInMemoryWithTieBreaks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("names");

    // By date: order in the day, then ID.
    QTest::newRow("date ascending") << u"DATUM"_s << u"ASC"_s
                                    << QStringList{u"Cukor"_s, u"ozon"_s, u"csak Kft."_s, u"Őz Bt."_s, u"Ödön"_s};
    // Every tie-break takes the main direction.
    QTest::newRow("date descending") << u"DATUM"_s << u"DESC"_s
                                     << QStringList{u"Ödön"_s, u"Őz Bt."_s, u"csak Kft."_s, u"ozon"_s, u"Cukor"_s};
    // Hungarian, case-insensitive: "cs" after "c", "ö" after "o", "ő" after "ö".
    QTest::newRow("name") << u"NEV"_s << u"ASC"_s
                          << QStringList{u"Cukor"_s, u"csak Kft."_s, u"ozon"_s, u"Ödön"_s, u"Őz Bt."_s};
    // Equal amounts fall back to the date, then the order in the day.
    QTest::newRow("amount") << u"OSSZEG"_s << u"ASC"_s
                            << QStringList{u"Cukor"_s, u"Ödön"_s, u"ozon"_s, u"Őz Bt."_s, u"csak Kft."_s};
    // The ID alone: equal IDs keep their given order.
    QTest::newRow("id descending") << u"ID"_s << u"DESC"_s
                                   << QStringList{u"ozon"_s, u"Ödön"_s, u"Őz Bt."_s, u"Cukor"_s, u"csak Kft."_s};
}

// Loads the rows once through open(), then sorts through applySort() and compares names, field and
// direction. The load count has to be 1 both before and after the sort.
void TestBrowse::sortsInMemoryWithTieBreaks()
{
    QFETCH(QString, field);
    QFETCH(QString, direction);
    QFETCH(QStringList, names);

    Window t;
    t.browse->open();
    QCOMPARE(t.reloads, 1);
    t.browse->applySort(field, direction);
    QCOMPARE(t.names(), names);
    QCOMPARE(t.reloads, 1); // sorted without a new query
    QCOMPARE(t.browse->RendezesMezo, field);
    QCOMPARE(t.browse->RendezesIrany, direction);
}

// Each row gives a typed text and whether it may start a search in the Register mode and in the
// WithBlank mode. The blank and the tilde are the two entries where the modes differ; "ä" and a
// text of two characters are refused in both.
void TestBrowse::searchKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inRegister");
    QTest::addColumn<bool>("withBlank");

    QTest::newRow("blank") << u" "_s << false << true;
    QTest::newRow("exclamation mark, code 33") << u"!"_s << true << true;
    QTest::newRow("small letter, upper-cased") << u"k"_s << true << true;
    QTest::newRow("digit") << u"7"_s << true << true;
    QTest::newRow("backtick, code 96") << u"`"_s << true << true;
    QTest::newRow("braces and bar") << u"{"_s << true << true;
    QTest::newRow("bar") << u"|"_s << true << true;
    QTest::newRow("closing brace") << u"}"_s << true << true;
    QTest::newRow("tilde") << u"~"_s << false << true;
    QTest::newRow("small ő") << u"ő"_s << true << true;
    QTest::newRow("capital Ű") << u"Ű"_s << true << true;
    QTest::newRow("other accented letter") << u"ä"_s << false << false;
    QTest::newRow("two characters") << u"ab"_s << false << false;
}

void TestBrowse::searchKeys()
{
    QFETCH(QString, typed);
    QFETCH(bool, inRegister);
    QFETCH(bool, withBlank);

    // The Window constructor has already chosen the Register mode, so the first check needs no
    // setting. The same controller is then switched, which shows that the mode can change after
    // construction.
    Window t;
    QCOMPARE(t.browse->startsSearch(typed), inRegister);
    t.browse->setSearchKeys(BrowseController::SearchKeys::WithBlank);
    QCOMPARE(t.browse->startsSearch(typed), withBlank);
}

// Follows one search from the grid into the search box and back. The current cell's column decides
// what is searched, and the model gets sorted by it, so the row found is the first match in that
// order.
void TestBrowse::typingSearchesTheSortedColumn()
{
    Window t;
    t.w.show();
    // hasFocus() is true only in the active window, so being merely visible would not do for the
    // focus checks below.
    QVERIFY(QTest::qWaitForWindowActive(&t.w));
    t.browse->open();
    // The list was opened sorted by date; the current cell is put in the name column to show that
    // the search follows the cell and not the old sort.
    const int nameColumn = t.model->fieldColumn(u"NEV"_s);
    t.grid->setFocus();
    t.grid->setCurrentIndex(t.model->index(0, nameColumn));

    // The typed column becomes the sort column, ascending, without a new query.
    QTest::keyClick(t.grid, Qt::Key_O);
    // In name order the rows are Cukor, csak Kft., ozon, Ödön, Őz Bt., so "o" stops at ozon.
    QVERIFY(t.search->hasFocus());
    QCOMPARE(t.info->text(), u"(Keresés Partner neve szerint.)"_s);
    QCOMPARE(t.browse->RendezesMezo, u"NEV"_s);
    QCOMPARE(t.reloads, 1);
    QCOMPARE(t.model->rowAt(t.browse->currentRow()).name, u"ozon"_s);
    // This key goes to the search box, which has the focus by now. The match has to stay on ozon
    // and not move to Őz Bt., whose first letter is a different one.
    QTest::keyClicks(t.search, u"z"_s);
    QCOMPARE(t.model->rowAt(t.browse->currentRow()).name, u"ozon"_s);
    // An accented capital typed in small letters.
    t.search->clear();
    // The match has to pass over ozon and Ödön, as "ő" differs from both "o" and "ö", while the
    // case of the letter does not count.
    typeText(t.search, u"ő"_s);
    QCOMPARE(t.model->rowAt(t.browse->currentRow()).name, u"Őz Bt."_s);
    // Without clearing, the new letters would be added to the "ő" already in the box.
    t.search->clear();
    QTest::keyClicks(t.search, u"CS"_s);
    QCOMPARE(t.model->rowAt(t.browse->currentRow()).name, u"csak Kft."_s);
    // Escape leaves the search: the grid gets the focus back and the info label returns to its
    // general hint.
    QTest::keyClick(t.search, Qt::Key_Escape);
    QVERIFY(t.grid->hasFocus());
    QCOMPARE(t.info->text(), BrowseController::searchHint);

    // A blank starts no search in a register.
    QTest::keyClick(t.grid, Qt::Key_Space);
    QVERIFY(t.grid->hasFocus());

    // A money column is searched by its shown text.
    t.grid->setCurrentIndex(t.model->index(0, t.model->fieldColumn(u"OSSZEG"_s)));
    // Of the five amounts, 1000 is the only one whose shown text starts with "1", so the result
    // does not depend on the sort order.
    QTest::keyClick(t.grid, Qt::Key_1);
    QCOMPARE(t.model->rowAt(t.browse->currentRow()).name, u"csak Kft."_s);
    // Ends the search with Return, before the current cell is moved to another column.
    QTest::keyClick(t.search, Qt::Key_Return);

    // A calculated column refuses the search.
    t.grid->setCurrentIndex(t.model->index(0, t.model->fieldColumn(u"CALC"_s)));
    QTest::keyClick(t.grid, Qt::Key_A);
    // The key still leads to the search box, but the box is read-only and the info label names the
    // column that cannot be searched.
    QVERIFY(t.search->isReadOnly());
    QCOMPARE(t.info->text(), u"(FIGYELEM! A(z) Számolt oszlopban a keresés funkció nem használható!)"_s);
}

// Compares what the model gives per role: formatted text for display, the typed Money for editing
// and export, and the alignment taken from the column description.
void TestBrowse::cellsAndTitles()
{
    Window t;
    t.browse->open();
    const int amount = t.model->fieldColumn(u"OSSZEG"_s);
    const int date = t.model->fieldColumn(u"DATUM"_s);
    // IDs 1 and 2 occur once in items(), so looking them up by ID alone is unambiguous here; ID 4
    // would not be.
    const int row = t.model->rowOfId(1);
    QCOMPARE(t.model->headerData(t.model->fieldColumn(u"NEV"_s), Qt::Horizontal, Qt::DisplayRole).toString(),
             u"Partner\nneve"_s);
    QCOMPARE(t.model->index(row, amount).data().toString(), u"1 000 Ft"_s);
    QCOMPARE(t.model->index(t.model->rowOfId(2), amount).data().toString(), u"-50 Ft"_s);
    QCOMPARE(t.model->index(row, date).data().toString(), u"2024.01.05."_s);
    QCOMPARE(t.model->index(row, amount).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(t.model->index(row, date).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(t.model->index(row, amount).data(Qt::EditRole).value<Money>(), Money::forint(1000));
    // The hidden column remains in the model, where the tie-breaks use it, and is hidden in the
    // grid alone.
    QVERIFY(t.grid->isColumnHidden(t.model->fieldColumn(u"SORREND"_s)));
    // The export's types come from the column formats, never from a value: the dates of a
    // column without the date format are written as its texts.
    const auto exportType = [&t](int column) {
        // The header role carries the type as a number, which is turned back into the enum so that
        // a failed check compares types.
        return core::ExportOszlop::Tipus(t.model->headerData(column, Qt::Horizontal, core::ExportTipusRole).toInt());
    };
    QCOMPARE(exportType(amount), core::ExportOszlop::Tipus::Penz);
    QCOMPARE(exportType(date), core::ExportOszlop::Tipus::Szoveg);
    QCOMPARE(t.model->index(row, amount).data(core::ExportErtekRole).value<Money>(), Money::forint(1000));
}

// Checks how the mark of the current row and the two style hooks work together. The model prepares
// the style, including the mark, and the hook then adjusts it, so a hook can read the background
// already chosen.
void TestBrowse::rowAndHeaderStyles()
{
    // This colour belongs to the session that later tests also use, so the last line of the test
    // resets it.
    session().AktualisSorSzin = QColor(255, 255, 200);
    Window t;
    t.model->cellStyle = [&t](int row, int column, BrowseCellStyle& s) {
        const Item& i = t.model->rowAt(row);
        if (i.kind == 1) {
            s.bold = true;
            if (column == t.model->fieldColumn(u"ID"_s)) {
                // On the marked row the background is already set to 255, 255, 200, so the ID
                // takes that colour; on other rows there is none and white serves instead.
                s.text = s.background.isValid() ? s.background : QColor(Qt::white); // the number is not seen
            }
        }
        if (i.amount < Money()) {
            s.text = QColor(Qt::red);
        }
    };
    t.model->headerStyle = [&t](int column, BrowseCellStyle& s) {
        // Matches OSSZEG alone among the columns of itemModel(), so the other titles keep an unset
        // style.
        if (t.model->columns()[column].field.startsWith(u"OSSZ"_s)) {
            s.background = QColor(208, 255, 208);
            s.text = QColor(Qt::darkGreen);
        }
    };
    // Opens by the full key, since plain 4 would lead to the row of kind 0.
    t.browse->open(qint64(1) << 32 | 4);
    const int yearly = t.browse->currentRow();
    QCOMPARE(t.model->rowAt(yearly).kind, 1);
    const int id = t.model->fieldColumn(u"ID"_s);
    // The marked row: black on the current-row colour; the hook still hides the ID.
    QCOMPARE(t.model->index(yearly, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 200));
    QCOMPARE(t.model->index(yearly, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QCOMPARE(t.model->index(yearly, id).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 200));
    QVERIFY(t.model->index(yearly, 1).data(Qt::FontRole).value<QFont>().bold());
    const int negative = t.model->rowOfId(2);
    // A row without mark or bold returns an invalid QVariant for these roles, which leaves the
    // view to its defaults.
    QVERIFY(!t.model->index(negative, 1).data(Qt::BackgroundRole).isValid());
    QCOMPARE(t.model->index(negative, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!t.model->index(negative, 1).data(Qt::FontRole).isValid());
    // Moving the cursor moves the mark.
    t.browse->setCurrentId(2);
    QCOMPARE(t.model->index(negative, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 200));
    QVERIFY(!t.model->index(yearly, 1).data(Qt::BackgroundRole).isValid());
    // A white current-row colour marks nothing.
    session().AktualisSorSzin = QColor(Qt::white);
    // No call lies between the new colour and this read, so the model has to take the colour from
    // the session whenever it is asked, not keep its own.
    QVERIFY(!t.model->index(negative, 1).data(Qt::BackgroundRole).isValid());

    const int amount = t.model->fieldColumn(u"OSSZEG"_s);
    QCOMPARE(t.model->headerData(amount, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(208, 255, 208));
    QVERIFY(!t.model->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
    session().AktualisSorSzin = QColor();
}

// Moves, resizes, scrolls and hides columns, and checks after each change that the footer cell
// still lies under its column.
void TestBrowse::footerFollowsTheColumns()
{
    Window t;
    t.w.show();
    // Section positions and the footer's place depend on the layout, which is applied when the
    // window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&t.w));
    t.browse->open();
    const int amount = t.model->fieldColumn(u"OSSZEG"_s);
    const int name = t.model->fieldColumn(u"NEV"_s);
    t.footer->setText(amount, u"1 257 Ft"_s);
    QCOMPARE(t.footer->text(amount), u"1 257 Ft"_s);
    QHeaderView* h = t.grid->horizontalHeader();
    // Both left edges are mapped to window coordinates, as the footer and the grid's viewport have
    // different origins. The cell is inset by 2 pixels on both sides: a section at 100 that is 80
    // wide needs a cell at 102 that is 76 wide.
    auto underColumn = [&](int column) {
        const QRect cell = t.footer->cellRect(column);
        const QPoint left = t.grid->viewport()->mapTo(&t.w, QPoint(h->sectionViewportPosition(column), 0));
        return cell.isValid() && t.footer->mapTo(&t.w, cell.topLeft()).x() == left.x() + 2
               && cell.width() == h->sectionSize(column) - 4;
    };
    QVERIFY(underColumn(amount));
    // The name column stands left of the amount, so widening it by 60 pushes the amount to the
    // right without changing its own width.
    h->resizeSection(name, h->sectionSize(name) + 60);
    QVERIFY(underColumn(amount));
    // Moves the amount to the first visual place. Its logical index stays the same, so the same
    // number still finds the footer text and cell.
    h->moveSection(h->visualIndex(amount), 0);
    QVERIFY(underColumn(amount));
    QCOMPARE(t.footer->mapTo(&t.w, t.footer->cellRect(amount).topLeft()).x(),
             t.grid->viewport()->mapTo(&t.w, QPoint(0, 0)).x() + 2);
    // Makes the columns far wider than the 900 pixel window. The scroll bar's range has to be
    // updated by the events before the value is set, or 300 would be cut to the old maximum.
    h->resizeSection(name, 2000);
    QCoreApplication::processEvents();
    t.grid->horizontalScrollBar()->setValue(300);
    QVERIFY(underColumn(amount));
    // As the first column, the amount now starts about 300 pixels left of the viewport, so its
    // cell has to lie partly outside and must not be clamped to the edge.
    QVERIFY(t.footer->mapTo(&t.w, t.footer->cellRect(amount).topLeft()).x() < t.grid->x());
    t.grid->setColumnHidden(amount, true);
    QVERIFY(t.footer->cellRect(amount).isEmpty());
}

// Checks that open() takes a key, not an ID, and falls back to the start row when it is given no
// key or one not in the list.
void TestBrowse::rowsToldApartByKey()
{
    Window t;
    t.browse->setStartRow(BrowseController::StartRow::Last);
    t.browse->open();
    // Without a position asked for, the start row.
    QCOMPARE(t.browse->currentRow(), t.model->rowCount() - 1);
    // A posting and a yearly row with one ID are different rows.
    t.browse->open(4);
    // Key 4 means kind 0 with ID 4, so it must find ozon and not Ödön.
    QCOMPARE(t.model->rowAt(t.browse->currentRow()).name, u"ozon"_s);
    t.browse->open(qint64(1) << 32 | 4);
    QCOMPARE(t.model->rowAt(t.browse->currentRow()).name, u"Ödön"_s);
    // currentId() returns the plain ID, 4, although the row was opened with the key 4294967300.
    QCOMPARE(t.browse->currentId(), 4);
    // A key that is gone: the start row.
    t.browse->setCurrentId(1);
    // The cursor was first moved to ID 1, which is not the last row, so ending on the last row
    // shows the fallback at work and not a position left over.
    t.browse->open(99);
    QCOMPARE(t.browse->currentRow(), t.model->rowCount() - 1);
}

// Uses the model without a view or controller; owner deletes it when the test ends.
void TestBrowse::rowsAddedWhileReading()
{
    QObject owner;
    ItemModel* m = itemModel(&owner);
    const QList<Item> all = items();
    // A list read from its end shows its last rows first, each batch above the one before.
    m->addRows({all[3], all[4]}, true);
    // With true, the batch goes above the rows already shown but keeps its inner order: csak Kft.,
    // Cukor, then ozon, Ödön.
    m->addRows({all[1], all[2]}, true);
    m->addRows({all[0]}, true);
    QStringList shown;
    for (int r = 0; r < m->rowCount(); ++r) {
        shown << m->rowAt(r).name;
    }
    QCOMPARE(shown, (QStringList{u"Őz Bt."_s, u"csak Kft."_s, u"Cukor"_s, u"ozon"_s, u"Ödön"_s}));
    // The key leads to the shown position, 4, although this row arrived second.
    QCOMPARE(m->rowOfKey(qint64(1) << 32 | 4), 4);
    QCOMPARE(m->rowsInOrder().first().name, u"Őz Bt."_s);
    // rows() starts with ozon, the first row added, while rowsInOrder() starts with the top row
    // shown. Code that needs the order on screen has to take the latter.
    QCOMPARE(m->rows().first().name, u"ozon"_s);
}

void TestBrowse::sortCaptionAndMenu()
{
    Window t;
    t.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w));
    t.browse->open();
    QCOMPARE(t.caption->text(), u"Dátum szerint növekvő"_s);
    // Created after open(), so nothing emitted during loading is counted; the menu choice below
    // has to give exactly one signal.
    QSignalSpy changed(t.browse, &BrowseController::sortChanged);

    // A click on the caption opens the menu of every sortable column in both directions.
    QTest::mouseClick(t.caption, Qt::LeftButton);
    QMenu* menu = t.browse->sortMenu();
    QStringList captions;
    QString checked;
    for (QAction* a : menu->actions()) {
        captions << a->text();
        if (a->isChecked()) {
            checked = a->text();
        }
    }
    // Four columns in two directions give eight entries. The hidden SORREND and the calculated
    // CALC are missing.
    QCOMPARE(captions,
             (QStringList{u"Iktatószám (növekvő)"_s,
                          u"Iktatószám (csökkenő)"_s,
                          u"Partner neve (növekvő)"_s,
                          u"Partner neve (csökkenő)"_s,
                          u"Dátum (növekvő)"_s,
                          u"Dátum (csökkenő)"_s,
                          u"Összesen bevétel (növekvő)"_s,
                          u"Összesen bevétel (csökkenő)"_s}));
    QCOMPARE(checked, u"Dátum (növekvő)"_s);
    // The status tip carries the field name. Entry 3 is the second column, descending: two entries
    // per column, ascending first.
    QCOMPARE(menu->actions().at(3)->statusTip(), u"NEV"_s);
    menu->actions().at(3)->trigger();
    // Triggering an action from code does not close an open menu, so it is hidden before the title
    // clicks.
    menu->hide();
    QCOMPARE(t.browse->RendezesMezo, u"NEV"_s);
    QCOMPARE(t.browse->RendezesIrany, u"DESC"_s);
    QCOMPARE(t.caption->text(), u"Partner neve szerint csökkenő"_s);
    QCOMPARE(t.names().first(), u"Őz Bt."_s);
    QCOMPARE(changed.count(), 1);

    // A title click sorts ascending, a second one reverses.
    const int amount = t.model->fieldColumn(u"OSSZEG"_s);
    // Emitting the header's signal stands for a click on the title and needs no mouse position.
    emit t.grid->horizontalHeader()->sectionClicked(amount);
    QCOMPARE(t.caption->text(), u"Összesen bevétel szerint növekvő"_s);
    emit t.grid->horizontalHeader()->sectionClicked(amount);
    QCOMPARE(t.caption->text(), u"Összesen bevétel szerint csökkenő"_s);
    QCOMPARE(t.names().first(), u"csak Kft."_s);
    // A calculated column does not sort.
    emit t.grid->horizontalHeader()->sectionClicked(t.model->fieldColumn(u"CALC"_s));
    QCOMPARE(t.browse->RendezesMezo, u"OSSZEG"_s);
    // The menu choice and both title clicks sorted the rows already loaded.
    QCOMPARE(t.reloads, 1);
}

// Checks the upper limit of 255 entries. The 200 visible columns would need 400: F0 to F126 fill
// 254 places and the ascending entry of F127 takes the last.
void TestBrowse::sortMenuLimit()
{
    QList<BrowseColumn> columns;
    for (int i = 0; i < 200; ++i) {
        columns.append({u"F%1"_s.arg(i), u"Mező~%1"_s.arg(i), 5});
    }
    columns.insert(1, BrowseColumn::hidden(u"REJTETT"_s));
    QMenu menu;
    // An entry from an earlier filling; it has to be gone afterwards, as entry 0 must sort by F0.
    menu.addAction(u"régi"_s);
    QString picked;
    common::RendezesMenuFeltoltes(
        &menu, columns, u"F1"_s, u"DESC"_s, [&](const QString& f, const QString& d) { picked = f + u' ' + d; });
    QCOMPARE(menu.actions().size(), 255);
    QCOMPARE(menu.actions().last()->text(), u"Mező 127 (növekvő)"_s);
    QCOMPARE(menu.actions().at(2)->text(), u"Mező 1 (növekvő)"_s);
    // The hidden column takes no place, so entries 2 and 3 belong to F1, and the tick is on the
    // descending one as asked.
    QVERIFY(menu.actions().at(3)->isChecked());
    menu.actions().at(0)->trigger();
    QCOMPARE(picked, u"F0 ASC"_s);
}

// Follows the mark from hidden to shown and back. A click on the off link has to trigger the
// filterOff action given to setFilterMark().
void TestBrowse::filterMark()
{
    Window t;
    t.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w));
    QVERIFY(!t.mark->isVisible());
    QVERIFY(!t.offLink->isVisible());
    t.browse->showFilterMark(true, {u"a könyvelés dátuma 2024.01.01. - 2024.12.31."_s});
    QVERIFY(t.mark->isVisible());
    QCOMPARE(t.mark->text(), u"( Szűrt lista! )"_s);
    // The conditions go into the tooltip below a heading, separated by a carriage return, while
    // the label keeps a fixed text.
    QCOMPARE(t.mark->toolTip(), u"Szűrőfeltételek:\ra könyvelés dátuma 2024.01.01. - 2024.12.31."_s);
    QVERIFY(t.offLink->isVisible());
    QCOMPARE(t.offLink->text(), u"Szűrés kikapcsolása"_s);
    QSignalSpy off(t.filterOff, &QAction::triggered);
    QTest::mouseClick(t.offLink, Qt::LeftButton);
    QCOMPARE(off.count(), 1);
    t.browse->showFilterMark(false, {});
    QVERIFY(!t.mark->isVisible());
    QVERIFY(!t.offLink->isVisible());
}

void TestBrowse::periodMenu()
{
    QWidget w;
    // The date boxes are stack objects with w as parent. Declared after w, they are destroyed
    // before it, so w does not try to delete them.
    platform::DateEdit from(&w);
    platform::DateEdit to(&w);
    // The day of today is passed in as 2023-06-15, so the results do not depend on the clock.
    QMenu* menu = common::idoszakMenu(
        &w, [&](const QString& name) { common::IdoszakBeallitas(&from, &to, name, QDate(2023, 6, 15)); });
    QStringList captions;
    for (QAction* a : menu->actions()) {
        captions << a->text();
    }
    QCOMPARE(captions,
             (QStringList{u"Január"_s,
                          u"Február"_s,
                          u"Március"_s,
                          u"Április"_s,
                          u"Május"_s,
                          u"Június"_s,
                          u"Július"_s,
                          u"Augusztus"_s,
                          u"Szeptember"_s,
                          u"Október"_s,
                          u"November"_s,
                          u"December"_s,
                          u"1. negyedév"_s,
                          u"2. negyedév"_s,
                          u"3. negyedév"_s,
                          u"4. negyedév"_s,
                          u"1. félév"_s,
                          u"2. félév"_s,
                          u"Teljes év"_s}));
    // Empty boxes: the year of today.
    menu->findChild<QAction*>(u"DatumPopup_HO02"_s)->trigger();
    // With both boxes empty the year comes from the given day, and February 2023 ends on the 28th.
    QCOMPARE(from.date(), QDate(2023, 2, 1));
    QCOMPARE(to.date(), QDate(2023, 2, 28));
    // Otherwise the year of the first date.
    from.setDate(QDate(2024, 11, 3));
    menu->findChild<QAction*>(u"DatumPopup_HO02"_s)->trigger();
    // The first box now held a date in 2024, a leap year, so the same entry ends on the 29th. The
    // second box still held a 2023 date, which does not count.
    QCOMPARE(to.date(), QDate(2024, 2, 29));
    menu->findChild<QAction*>(u"DatumPopup_N3"_s)->trigger();
    QCOMPARE(from.date(), QDate(2024, 7, 1));
    QCOMPARE(to.date(), QDate(2024, 9, 30));
    menu->findChild<QAction*>(u"DatumPopup_EV"_s)->trigger();
    QCOMPARE(from.date(), QDate(2024, 1, 1));
    QCOMPARE(to.date(), QDate(2024, 12, 31));
}

// Follows ticks between the entries and the list widget. Filling copies them to the list, reading
// copies them back, and the inverting and tick-all helpers change the list alone.
void TestBrowse::checkLists()
{
    common::TSzuresCsopArray groups = {{u"1"_s, u"Pénztár"_s, false}, {u"2"_s, u"Bank"_s, true}};
    QListWidget list;
    common::CsoportListaBeallit(groups, &list);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(0)->text(), u"Pénztár"_s);
    QCOMPARE(list.item(1)->checkState(), Qt::Checked);
    common::KijelolesFordit(&list);
    QCOMPARE(list.item(0)->checkState(), Qt::Checked);
    QCOMPARE(list.item(1)->checkState(), Qt::Unchecked);
    // Ticks reach the entries only when read back.
    QVERIFY(!groups[0].Kijelolt);
    common::CsoportListaOlvas(groups, &list);
    QVERIFY(groups[0].Kijelolt);
    QVERIFY(!groups[1].Kijelolt);
    common::MindenKijelol(&list);
    // Refilling from the entries discards the ticks just set, as they were not read back: entry 1
    // is still unticked.
    common::CsoportListaBeallit(groups, &list);
    QCOMPARE(list.item(1)->checkState(), Qt::Unchecked);
}

QTEST_MAIN(TestBrowse)
#include "tst_browse.moc"
