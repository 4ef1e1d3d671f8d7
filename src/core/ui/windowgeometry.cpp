/*
 * Remembers and restores window sizes, dialog positions and grid column layouts, and keeps
 * restored windows within the free screen area. Sizes and columns go through platform::Settings
 * under a section and a name, while positions live in the session. Windows are identified by
 * objectName, so it must be set before loading or saving and stay the same between runs. Column
 * layouts are matched by field name and widths are kept in characters, which makes them
 * independent of model column numbers and the grid's font.
 */
#include "windowgeometry.h"

#include "common/windowmemory.h"
#include "session.h"
#include "settings/settings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace {

// A QPointer turns null when the window is destroyed, so mainWindow() never returns a dangling
// pointer.
QPointer<QWidget> g_mainWindow;

const QString ablakMeret = QStringLiteral("AblakMeret");
const QString gridParameter = QStringLiteral("GridParameter");

QString fieldOf(const QTableView* grid, int logical)
{
    return grid->model()->headerData(logical, Qt::Horizontal, FieldNameRole).toString();
}

QRect freeArea(const QWidget* form)
{
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// What the frame adds to the client area (nothing before the window is first shown).
QSize frameExtra(const QWidget* form)
{
    // frameGeometry includes the title bar and borders, geometry does not; a resize sets only the
    // inner size, so the difference has to be counted separately.
    return (form->frameGeometry().size() - form->geometry().size()).expandedTo(QSize(0, 0));
}

} // namespace

void AblakKepernyonTartas(QWidget* form)
{
    const QRect area = freeArea(form);
    if (area.isEmpty() || form->isMaximized() || form->isFullScreen()) {
        return;
    }
    const QSize extra = frameExtra(form);
    // The minimum size wins over the screen: a window whose minimum is larger than the free area
    // stays larger.
    const QSize fits = (area.size() - extra).expandedTo(form->minimumSize());
    if (form->width() > fits.width() || form->height() > fits.height()) {
        form->resize(form->size().boundedTo(fits));
    }
    // Size is settled first because the position limits depend on it. On an area from 0 to 1919,
    // an 800 wide frame may start at 1120 at most, so x 1500 becomes 1120. For a frame wider than
    // the area, the inner qMax makes both limits the left edge and keeps qBound's range valid.
    const QSize frame = form->size() + extra;
    const QPoint at(qBound(area.left(), form->x(), qMax(area.left(), area.right() + 1 - frame.width())),
                    qBound(area.top(), form->y(), qMax(area.top(), area.bottom() + 1 - frame.height())));
    if (at != form->pos()) {
        form->move(at);
    }
}

void setMainWindow(QWidget* w)
{
    g_mainWindow = w;
}

QWidget* mainWindow()
{
    return g_mainWindow;
}

void AblakMeretBetoltes(QWidget* form)
{
    const QString name = form->objectName();
    const common::AblakMeretErtek v = common::AblakMeretErtelmezes(
        platform::Settings::read(true, ablakMeret, name, common::AblakMeretAlapertek(name)));
    if (v.empty) {
        return;
    }
    // A maximised window takes no stored width or height; only its state is set.
    if (v.maximized) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    // Width and height are each optional, and a missing one leaves that dimension as it is.
    if (v.width) {
        form->resize(*v.width, form->height());
    }
    if (v.height) {
        form->resize(form->width(), *v.height);
    }
    // A size stored on a larger screen.
    const QRect area = freeArea(form);
    if (!area.isEmpty()) {
        form->resize(form->size().boundedTo(area.size() - frameExtra(form)).expandedTo(form->minimumSize()));
    }
}

void AblakMeretMentes(QWidget* form)
{
    const bool max = form->isMaximized();
    const QSize size = form->size();
    platform::Settings::write(
        true, ablakMeret, form->objectName(), common::AblakMeretSzoveg(max, size.width(), size.height()));
    // The size is written to the settings, the position only to the session.
    AblakPozicioRogzites(form);
}

void AblakPozicioRogzites(QWidget* form)
{
    Session& s = session();
    const QPoint p = form->pos();
    // The helper returns the updated positions, which replace the session's old ones.
    s.AblakPoziciok = common::AblakPozicioRogzites(s.AblakPoziciok, form->objectName(), p.x(), p.y());
}

void AblakPozicioVisszaallitas(QWidget* form)
{
    // Without a remembered position the window keeps both its place and its state.
    const auto p = common::AblakPozicio(session().AblakPoziciok, form->objectName());
    if (!p) {
        return;
    }
    form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    form->move(*p);
    // A place remembered for a smaller window, or on a larger screen.
    AblakKepernyonTartas(form);
}

void AblakPozicioIgazitas(QWidget* form)
{
    // The window manager places a maximised window on its own monitor.
    if (!form->isMaximized()) {
        AblakPozicioVisszaallitas(form);
    }
}

void AblakKozepre(QWidget* form, QWidget* other)
{
    // The main window is never centred over itself; it falls through to the screen.
    if (!other && g_mainWindow && g_mainWindow->isVisible() && g_mainWindow != form) {
        other = g_mainWindow;
    }
    QRect over;
    if (other) {
        over = other->frameGeometry();
    } else if (QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    } else {
        return;
    }
    // move() places the frame's corner, so the frame's size is used. Over a window at left 100 and
    // 1000 wide, a 400 wide form lands at 100 + 500 - 200 = 400.
    const QSize size = form->frameGeometry().size();
    form->move(qRound(over.left() + over.width() / 2.0 - size.width() / 2.0),
               qRound(over.top() + over.height() / 2.0 - size.height() / 2.0));
}

// A width in characters counts in the wider of the font's average letter and its digit, so
// that a column of numbers (tax numbers, filing numbers) shows them whole.
static int characterUnit(const QTableView* grid)
{
    const QFontMetrics fm(grid->font());
    return qMax(1, qMax(fm.averageCharWidth(), fm.horizontalAdvance(u'0')));
}

int widthInCharacters(const QTableView* grid, int pixels)
{
    const int cw = characterUnit(grid);
    // The 8 pixels are the same allowance widthInPixels adds. With a unit of 7, 78 pixels give 10
    // characters and 10 give 78 back, but 80 pixels also give 10: a stored width snaps to whole
    // characters.
    return qMax(1, qRound(double(pixels - 8) / cw));
}

int widthInPixels(const QTableView* grid, int characters)
{
    return characters * characterUnit(grid) + 8;
}

int defaultColumnWidth(const QTableView* grid, int logical, int characters)
{
    return qMax(widthInPixels(grid, characters), grid->horizontalHeader()->sectionSizeHint(logical));
}

void RacsOszlopokFigyelese(QTableView* grid, const QString& key, std::function<bool()> storing)
{
    QHeaderView* h = grid->horizontalHeader();
    // storing is asked at each change, so the caller can suspend saving while it rearranges
    // columns itself. The grid as context ends the connection with it.
    QObject::connect(h, &QHeaderView::sectionMoved, grid, [grid, key, storing] {
        if (storing()) {
            RacsOszlopokMentese(grid, key);
        }
    });
    QObject::connect(h, &QHeaderView::sectionResized, grid, [grid, key, storing](int, int oldSize, int newSize) {
        if (oldSize > 0 && newSize > 0 && storing()) {
            RacsOszlopokMentese(grid, key);
        }
    });
}

void RacsOszlopokMentese(QTableView* grid, const QString& key)
{
    const QHeaderView* h = grid->horizontalHeader();
    QList<common::RacsOszlop> columns;
    // Walks the columns as shown from left to right, so the order of the entries is the column
    // order. Hidden columns are left out, and loading then neither moves nor resizes them.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical)) {
            continue;
        }
        columns.append({fieldOf(grid, logical), widthInCharacters(grid, h->sectionSize(logical))});
    }
    platform::Settings::write(true, gridParameter, key, common::RacsOszlopokSzoveg(columns));
}

void RacsOszlopokBetoltese(QTableView* grid, const QString& key, QString* storedText)
{
    const QString stored = platform::Settings::read(true, gridParameter, key, QString());
    if (storedText) {
        *storedText = stored;
    }
    QHeaderView* h = grid->horizontalHeader();
    // Keeps the handlers of RacsOszlopokFigyelese from saving a half-restored layout over the
    // stored one.
    const QSignalBlocker block(h);
    const QList<common::RacsOszlop> entries = common::RacsOszlopokErtelmezes(stored);
    for (int n = 0; n < entries.size(); ++n) {
        int logical = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (fieldOf(grid, c).compare(entries[n].field, Qt::CaseInsensitive) == 0) {
                logical = c;
                break;
            }
        }
        // A stored field the model no longer has is skipped.
        if (logical < 0) {
            continue;
        }
        // n is the entry's place in the stored list, capped at the last section when the list is
        // longer than the grid.
        h->moveSection(h->visualIndex(logical), qMin(n, h->count() - 1));
        // An entry without a width restores only the column's place.
        if (entries[n].width) {
            h->resizeSection(logical, widthInPixels(grid, *entries[n].width));
        }
    }
}
