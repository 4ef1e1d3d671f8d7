#pragma once

#include "kimutatasexcel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// How a column shows its values, and what the export writes of them (a money, a date, a
// number or a text column). Auto shows them as they come (dates as "yyyy.MM.dd.") and is
// written as text. Quantity: a number with six decimals, "#,###0.000000".
enum class BrowseFormat { Auto, Text, Integer, Date, Forint, Quantity };

// One field of a register's row set.
struct BrowseColumn
{
    QString field; // column of the query (compared without regard to letter case)
    QString title; // a "~" breaks the title into two lines
    int widthChars = 10;
    bool visible = true;
    bool calculated = false; // neither sorted nor searched
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    BrowseFormat format = BrowseFormat::Auto; // Forint: "#,###0 Ft", right-aligned by the register
    // A calculated column that sorts by a stored field (a month's name by its number): its
    // title click and its sort-menu items sort by that field.
    QString sortAs = QString();
    bool searchable = true; // false: it sorts, but the search box says it cannot search it

    // A field the window reads but the grid does not show (the key, the row version).
    static BrowseColumn hidden(const QString& field) { return {field, field, 6, false}; }
    // A money column shown as "#,###0 Ft", right-aligned.
    static BrowseColumn forint(const QString& field, const QString& title, int widthChars)
    {
        return {field, title, widthChars, true, false, Qt::AlignRight | Qt::AlignVCenter, BrowseFormat::Forint};
    }
    // The title on one line ("~" as a blank), as captions and menus show it.
    QString plainTitle() const { return QString(title).replace(u'~', u' '); }
};

// The colours and weight of one cell. An invalid colour keeps the grid's own.
struct BrowseCellStyle
{
    QColor text;
    QColor background;
    bool bold = false;
};

// The row interface that BrowseController drives: the rows of a register in their shown
// order, each told apart by a key that survives rebuilds and sorts (the ID for most
// registers). BrowseModel implements it over a query; TypedRowModel over rows of a C++ type.
//
// Styling: the row last worked on ("marked") is painted black on the session's
// AktualisSorSzin (unless that is white); then cellStyle may change any cell (e.g. grey text
// on RejtettSorSzin for hidden rows, bold default rows, state colours), and headerStyle any
// title cell. Titles show "~" as a line break.
class BrowseRows : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BrowseRows(QList<BrowseColumn> columns, QObject* parent = nullptr);

    const QList<BrowseColumn>& columns() const { return m_columns; }
    int fieldColumn(const QString& field) const;

    // The key of a shown row; 0 for none.
    virtual qint64 keyAt(int row) const = 0;
    // The shown row of a key, -1 when it is not in the list.
    virtual int rowOfKey(qint64 key) const;
    // The row's "ID" field, 0 when it has none.
    virtual int idAt(int row) const = 0;
    int rowOfId(int id) const;

    // Sorts the rows in memory by the column (with the model's tie-breaks). False when the
    // rows cannot sort themselves: the controller then reopens its query in the new order.
    virtual bool sortRows(int column, Qt::SortOrder order);
    // The first shown row whose text in the column starts with text, letter case ignored;
    // -1 when none.
    virtual int findPrefix(int column, const QString& text) const;

    void setMarkedKey(qint64 key);
    qint64 markedKey() const { return m_markedKey; }

    std::function<void(int row, int column, BrowseCellStyle& style)> cellStyle;
    std::function<void(int column, BrowseCellStyle& style)> headerStyle;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The shown text of a value in a column's format ("#,###0 Ft", "yyyy.MM.dd.").
    static QString displayText(const QVariant& v, BrowseFormat format = BrowseFormat::Auto);
    // What the export writes for a column of the format, and a value of it (Money, QDate, ...).
    static core::ExportOszlop::Tipus exportType(BrowseFormat format);
    static QVariant exportValue(const QVariant& v, BrowseFormat format);

protected:
    // The roles every model answers alike: alignment, colours and font of a cell.
    QVariant styleData(const QModelIndex& index, int role) const;

private:
    QList<BrowseColumn> m_columns;
    qint64 m_markedKey = 0;
};
