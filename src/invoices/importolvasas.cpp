/*
 * Turns spreadsheet cells into text, dates and amounts, and checks an import's file before the
 * import starts. The readers branch on the kind of the cell, and an unusable date or amount comes
 * back as nullopt, so the caller decides what happens to the row. The trimmed text reader builds
 * on the raw one.
 */
#include "importolvasas.h"

#include "common/text.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using spreadsheet::Cell;

namespace invoices {

QString CellaCim(int column, int row)
{
    return spreadsheet::columnLetters(column) + QString::number(row);
}

QString CellaNyersSzoveg(const Cell& cell)
{
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return {};
    case Cell::Kind::Text:
        return cell.text;
    case Cell::Kind::Date:
        return cell.dateTime.date().toString(u"yyyy.MM.dd."_s);
    case Cell::Kind::Number:
        break;
    }
    const double v = cell.number;
    // A whole double below 1e15 converts to qint64 without loss; fractions and larger values take
    // the 15-digit form below.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        return QString::number(qint64(v));
    }
    return QString::number(v, 'g', 15);
}

QString CellaSzoveg(const Cell& cell)
{
    return common::SortoresNelkul(CellaNyersSzoveg(cell)).trimmed();
}

std::optional<QDate> CellaDatum(const Cell& cell, spreadsheet::DateOrigin origin)
{
    QDate date;
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return std::nullopt;
    case Cell::Kind::Date:
        date = cell.dateTime.date();
        break;
    case Cell::Kind::Number:
        date = spreadsheet::serialToDateTime(cell.number, origin).date();
        break;
    case Cell::Kind::Text:
        date = spreadsheet::textToDate(common::SortoresNelkul(cell.text).trimmed()).value_or(QDate());
        break;
    }
    // Unparsable text arrives here as an invalid QDate, so one test serves every kind; both bounds
    // are accepted.
    if (!date.isValid() || date < QDate(1980, 1, 1) || date > QDate(2099, 12, 31)) {
        return std::nullopt;
    }
    return date;
}

std::optional<Money> CellaOsszeg(const Cell& cell)
{
    switch (cell.kind) {
    case Cell::Kind::Number: {
        // Beyond a hundred billion forints is no invoice amount; the bound keeps the
        // conversion exact.
        if (!std::isfinite(cell.number) || std::fabs(cell.number) >= 1e15) {
            return std::nullopt;
        }
        // Halves go away from zero: 1234.5 gives 1235 and -1234.5 gives -1235.
        return Money::forint(std::llround(cell.number));
    }
    case Cell::Kind::Text: {
        bool ok = false;
        const Money m = Money::fromDecimalText(common::SortoresNelkul(cell.text).trimmed(), &ok);
        // Blank text is refused whatever the parser reports, so it cannot become an amount of
        // zero.
        if (!ok || cell.text.trimmed().isEmpty()) {
            return std::nullopt;
        }
        return m.rounded(0);
    }
    case Cell::Kind::Empty:
    case Cell::Kind::Date:
        break;
    }
    return std::nullopt;
}

int SorSzam(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // toInt also fails on overflow, so "0", "-3", "abc" and an overlong number all give 1.
    return ok && n > 0 ? n : 1;
}

QString ImportFajlEllenorzes(const QString& path)
{
    if (path.trimmed().isEmpty()) {
        return u"Kérem, adja meg, hogy mely Excel fájl adatait szeretné beemelni!"_s;
    }
    if (!QFileInfo(path).isFile()) {
        return u"A megadott fájl nem található!"_s;
    }
    // Opened only to learn the failure code; the workbook is not handed to the caller.
    const auto opened = spreadsheet::openWorkbook(path, {1, 1});
    return spreadsheet::openFailureText(opened.failure, path);
}

} // namespace invoices
