#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QTableView;

// The strip of totals under a grid: one text per column, drawn under the column with its
// alignment, following the grid's column widths, moves, hidden columns and scrolling.
class BrowseFooter : public QWidget
{
    Q_OBJECT
public:
    BrowseFooter(QTableView* grid, QWidget* parent);

    void setText(int column, const QString& text);
    QString text(int column) const { return m_texts.value(column); }
    void clear();
    // Where a column's text is drawn, in the footer's coordinates (empty for a hidden column).
    QRect cellRect(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_grid;
    QHash<int, QString> m_texts;
};
