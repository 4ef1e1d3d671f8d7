/*
 * Draws one line of texts under a table view, each placed from the grid header's live geometry.
 * Header and scroll bar signals, setText and clear just schedule a repaint; paintEvent then asks
 * cellRect for each stored text's place, so no position is cached. Texts are keyed by logical
 * column, which keeps them with their column when it is moved.
 */
#include "browsefooter.h"

#include "browserows.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

BrowseFooter::BrowseFooter(QTableView* grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHeaderView* h = grid->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(h, &QHeaderView::sectionCountChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void BrowseFooter::setText(int column, const QString& text)
{
    m_texts.insert(column, text);
    update();
}

void BrowseFooter::clear()
{
    m_texts.clear();
    update();
}

QSize BrowseFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

QRect BrowseFooter::cellRect(int column) const
{
    const QHeaderView* h = m_grid->horizontalHeader();
    if (column < 0 || column >= h->count() || h->isSectionHidden(column)) {
        return {};
    }
    // Column positions are in the grid's viewport; the footer sits under the grid.
    const QPoint origin = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0)));
    // A section 100 pixels wide at viewport position 80 gives x = origin + 82 and width 96. A
    // section of 4 pixels or less gives an empty rectangle, which paintEvent skips.
    return {origin.x() + h->sectionViewportPosition(column) + 2, 0, h->sectionSize(column) - 4, height()};
}

void BrowseFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const auto* rows = qobject_cast<const BrowseRows*>(m_grid->model());
    const QHeaderView* h = m_grid->horizontalHeader();
    const QFontMetrics metrics(f);
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        QRect cell = cellRect(it.key());
        if (cell.isEmpty()) {
            continue;
        }
        const int c = it.key();
        Qt::Alignment align =
            rows && c < rows->columns().size() ? rows->columns()[c].alignment : Qt::Alignment(Qt::AlignLeft);
        // A caption wider than its column ("Időszak bevétel, kiadás, összesen:") reaches
        // left over the empty cells before it and ends at its column's right edge.
        if (metrics.horizontalAdvance(it.value()) > cell.width()) {
            // The walk goes by visual index, so it meets the neighbours as they stand on screen
            // after moves.
            for (int visual = h->visualIndex(c) - 1; visual >= 0; --visual) {
                const int left = h->logicalIndex(visual);
                // A hidden column's cellRect has left 0, so using it would stretch the caption to
                // the footer's edge.
                if (h->isSectionHidden(left)) {
                    continue;
                }
                if (!m_texts.value(left).isEmpty()) {
                    break;
                }
                // Moving the left edge keeps the right one: going from 82 to 2 widens a 96 pixel
                // cell to 176.
                cell.setLeft(cellRect(left).left());
                if (metrics.horizontalAdvance(it.value()) <= cell.width()) {
                    break;
                }
            }
            align = Qt::AlignRight;
        }
        p.drawText(cell, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), it.value());
    }
}
