/*
 * Turns in-memory lists into an .xlsx workbook, one worksheet per list. Each sheet reads its cells
 * twice: the first pass gathers column widths and sums, the second writes the cells, and the sums
 * then serve as the stored results of the totals formulas. A cell's look starts from its column's
 * style, takes the row's bold and fill, and for money may take a number format of its own. A
 * failure to start the workbook or add a sheet ends the export and is mapped to the caller's
 * result type.
 */
#include "kimutatasexcel.h"

#include "common/amounts.h"
#include "common/money.h"
#include "spreadsheet/xlsxwriter.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace core {

namespace {

using spreadsheet::Align;
using spreadsheet::CellStyle;
using spreadsheet::XlsxWriter;

const QString DatumFormatum = QStringLiteral("yyyy.mm.dd.");
// Widths beyond this help nobody reading a list.
constexpr double MaxSzelesseg = 80.0;

Align igazitas(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter) {
        return Align::Center;
    }
    if (a & Qt::AlignRight) {
        return Align::Right;
    }
    return Align::Left;
}

// Zero is a value, not an empty cell, for numbers and money alike. The string test is needed
// because in Qt 6 isNull() does not look into a held QString.
bool ures(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Takes a ready Money as it is and reads anything else from its text; the type is compared
// exactly, so a value that is merely convertible goes by its text too.
common::Money penz(const QVariant& v)
{
    if (v.canConvert<common::Money>() && v.typeId() == qMetaTypeId<common::Money>()) {
        return v.value<common::Money>();
    }
    return common::Money::fromDecimalText(v.toString());
}

QDate datum(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().date();
    }
    return v.toDate();
}

// Money counts in ten-thousandths, so 12500 units become 1.25 in the sheet.
double szam(common::Money m)
{
    return double(m.units()) / 10000.0;
}

// The width of "#,###0 Ft" of an amount, without formatting it: a year's register has
// a million of them.
int forintSzelesseg(common::Money m)
{
    // Rounds to whole forints first, since that can add a digit: 999.6 becomes 1000, giving 3 for
    // " Ft", 4 digits and 1 separator, 8 in all. For -1234567 it is 4 + 7 + 2 = 13.
    std::int64_t ft = m.rounded(0).units() / 10000;
    int width = ft < 0 ? 4 : 3; // " Ft", and the sign
    ft = ft < 0 ? -ft : ft;
    int digits = 1;
    while (ft >= 10) {
        ft /= 10;
        ++digits;
    }
    return width + digits + (digits - 1) / 3;
}

// The width of the text a reader sees, for the width of its column.
qsizetype latszo(const ExportOszlop& o, const QVariant& v)
{
    switch (o.tipus) {
    case ExportOszlop::Tipus::Penz:
    case ExportOszlop::Tipus::Datum:
        break;
    case ExportOszlop::Tipus::Szam:
    case ExportOszlop::Tipus::Szoveg:
        break;
    }
    // A multi-line cell is as wide as its longest line.
    const QString text = v.toString();
    qsizetype longest = 0;
    qsizetype from = 0;
    // For "ab", a line feed and "cde" the first turn measures 2 and the second, from position 3,
    // measures 3; from is then 7, past the size of 6, and the loop ends.
    while (from <= text.size()) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0) {
            end = text.size();
        }
        longest = std::max(longest, end - from);
        from = end + 1;
    }
    return longest;
}

} // namespace

QString ExcelSzamformatum(const QString& megjelenitesiFormatum)
{
    QString f = megjelenitesiFormatum;
    const qsizetype at = f.indexOf(QStringLiteral("Ft"));
    if (at >= 0) {
        f.replace(at, 2, QStringLiteral("[$Ft]"));
    }
    return f;
}

namespace {

double szamErtek(ExportOszlop::Tipus tipus, const QVariant& v)
{
    return tipus == ExportOszlop::Tipus::Penz ? szam(penz(v)) : v.toDouble();
}

// One worksheet: widths from the contents first, as the rows are streamed to the file once
// they are written.
void lapIrasa(XlsxWriter& w, const ExportTabla& tabla)
{
    const int n = int(tabla.oszlopok.size());
    QList<CellStyle> stilus(n);
    QList<QString> feliratok(n);
    QList<double> szelesseg(n, 0.0);
    for (int c = 0; c < n; ++c) {
        const ExportOszlop& o = tabla.oszlopok[c];
        CellStyle& st = stilus[c];
        st.align = igazitas(o.igazitas);
        // A ready workbook format wins over the one derived from the type; number and text columns
        // without one keep the default of CellStyle.
        if (!o.excelFormatum.isEmpty()) {
            st.numberFormat = o.excelFormatum;
        } else if (o.tipus == ExportOszlop::Tipus::Penz) {
            st.numberFormat = ExcelSzamformatum(o.formatum);
        } else if (o.tipus == ExportOszlop::Tipus::Datum) {
            st.numberFormat = DatumFormatum;
        }
        feliratok[c] = tabla.hullamjelSzokozre ? QString(o.felirat).replace(u'~', u' ') : o.felirat;
        szelesseg[c] = double(feliratok[c].size());
    }

    // The sums of the formula columns, for the value readers show before they recalculate.
    QList<common::Money> osszeg(n);
    QList<double> szamOsszeg(n, 0.0);
    // First of two readings of each cell: ertek is called again when the rows are written, so it
    // must give the same value both times, or widths and sums would not match the cells.
    for (int r = 0; r < tabla.sorok; ++r) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = tabla.ertek(r, c);
            if (ures(v)) {
                continue;
            }
            const ExportOszlop::Tipus tipus = tabla.oszlopok[c].tipus;
            if (tipus == ExportOszlop::Tipus::Penz) {
                osszeg[c] += penz(v);
            } else if (tipus == ExportOszlop::Tipus::Szam) {
                szamOsszeg[c] += v.toDouble();
            }
            // Money is measured as whole forints whatever its format, and a date takes the 11
            // characters of "yyyy.mm.dd."; numbers and texts are measured by their own text.
            const int hossz = tipus == ExportOszlop::Tipus::Penz    ? forintSzelesseg(penz(v))
                              : tipus == ExportOszlop::Tipus::Datum ? 11
                                                                    : int(latszo(tabla.oszlopok[c], v));
            szelesseg[c] = std::max(szelesseg[c], double(hossz));
        }
    }
    // What each cell of the totals row holds: a formula over the column, a value, or nothing.
    enum class Osszesen { Ures, Keplet, Ertek };
    // Settled before the widths are set, because a total can be longer than every value above it:
    // 600 and 600 take 6 characters each, their sum of 1200 takes 8.
    QList<Osszesen> osszesen(n, Osszesen::Ures);
    if (tabla.osszesenSor) {
        for (int c = 0; c < n; ++c) {
            const ExportOszlop& o = tabla.oszlopok[c];
            switch (o.osszesen.mod) {
            case ExportOsszeg::Mod::Alap:
                osszesen[c] = o.tipus == ExportOszlop::Tipus::Penz ? Osszesen::Keplet : Osszesen::Ures;
                break;
            case ExportOsszeg::Mod::Szumma:
                osszesen[c] = Osszesen::Keplet;
                break;
            case ExportOsszeg::Mod::Ures:
                break;
            case ExportOsszeg::Mod::Ertek:
                osszesen[c] = ures(o.osszesen.ertek) ? Osszesen::Ures : Osszesen::Ertek;
                break;
            }
            if (o.tipus == ExportOszlop::Tipus::Penz && osszesen[c] == Osszesen::Keplet) {
                szelesseg[c] = std::max(szelesseg[c], double(forintSzelesseg(osszeg[c])));
            } else if (osszesen[c] == Osszesen::Ertek) {
                const QVariant& v = o.osszesen.ertek;
                const int hossz = o.tipus == ExportOszlop::Tipus::Penz ? forintSzelesseg(penz(v)) : int(latszo(o, v));
                szelesseg[c] = std::max(szelesseg[c], double(hossz));
            }
        }
    }

    for (int c = 0; c < n; ++c) {
        // Two characters of margin, then the cap: a longest text of 11 gives 13, one of 95 gives
        // 80 rather than 97.
        w.setColumn(c, std::min(szelesseg[c] + 2.0, MaxSzelesseg), stilus[c]);
    }
    for (int c = 0; c < n; ++c) {
        CellStyle st = stilus[c];
        st.bold = true;
        w.writeText(0, c, feliratok[c], st);
    }
    // Sheet rows count from 0 here and row 0 holds the captions, so record r goes to row r + 1.
    for (int r = 0; r < tabla.sorok; ++r) {
        const ExportSorStilus sor = tabla.sorStilus ? tabla.sorStilus(r) : ExportSorStilus{};
        const bool kitoltve = sor.kitoltes.isValid();
        for (int c = 0; c < n; ++c) {
            CellStyle st = stilus[c];
            st.bold = sor.felkover;
            if (kitoltve) {
                st.filled = true;
                // Drops the alpha byte: 0xFF336699 becomes 0x336699.
                st.fillRgb = quint32(sor.kitoltes.rgb() & 0xFFFFFF);
            }
            const QVariant v = tabla.ertek(r, c);
            if (tabla.cellaFormatum && tabla.oszlopok[c].tipus == ExportOszlop::Tipus::Penz) {
                const QString f = tabla.cellaFormatum(r, c);
                if (!f.isEmpty()) {
                    st.numberFormat = f;
                }
            }
            if (ures(v)) {
                // An empty cell of a filled or bold row carries its look, so the row reads as one.
                if (kitoltve || sor.felkover) {
                    w.writeText(r + 1, c, QString(), st);
                }
                continue;
            }
            switch (tabla.oszlopok[c].tipus) {
            case ExportOszlop::Tipus::Penz:
            case ExportOszlop::Tipus::Szam:
                w.writeNumber(r + 1, c, szamErtek(tabla.oszlopok[c].tipus, v), st);
                break;
            case ExportOszlop::Tipus::Datum:
                w.writeDate(r + 1, c, datum(v), st);
                break;
            case ExportOszlop::Tipus::Szoveg:
                w.writeText(r + 1, c, v.toString(), st);
                break;
            }
        }
    }
    if (!tabla.osszesenSor) {
        return;
    }
    // With 10 records the captions and records fill rows 0 to 10, so the totals go to index 11,
    // the sheet's row 12, and the formula in column C reads "=SUM(C2:C11)".
    const int row = tabla.sorok + 1;
    for (int c = 0; c < n; ++c) {
        const ExportOszlop& o = tabla.oszlopok[c];
        CellStyle st = stilus[c];
        st.bold = true;
        switch (osszesen[c]) {
        case Osszesen::Keplet: {
            // The letters of the column where it stands in the sheet, after any move.
            const QString letter = XlsxWriter::columnLetters(c);
            const QString formula = QStringLiteral("=SUM(") + letter + QStringLiteral("2:") + letter
                                    + QString::number(tabla.sorok + 1) + QStringLiteral(")");
            // The sum from the first pass goes along as the stored result; the money one is added
            // up as Money and turned into a double just once, so no floating-point error builds up
            // from row to row.
            w.writeFormula(row, c, formula, o.tipus == ExportOszlop::Tipus::Penz ? szam(osszeg[c]) : szamOsszeg[c], st);
            break;
        }
        case Osszesen::Ertek: {
            const QVariant& v = o.osszesen.ertek;
            if (o.tipus == ExportOszlop::Tipus::Penz || o.tipus == ExportOszlop::Tipus::Szam) {
                w.writeNumber(row, c, szamErtek(o.tipus, v), st);
            } else if (o.tipus == ExportOszlop::Tipus::Datum) {
                w.writeDate(row, c, datum(v), st);
            } else {
                w.writeText(row, c, v.toString(), st);
            }
            break;
        }
        case Osszesen::Ures:
            w.writeText(row, c, QString(), st);
            break;
        }
    }
}

ExportEredmeny eredmeny(XlsxWriter::Result r)
{
    switch (r) {
    case XlsxWriter::Result::Ok:
        return ExportEredmeny::Rendben;
    case XlsxWriter::Result::SaveFailed:
        return ExportEredmeny::MentesSikertelen;
    case XlsxWriter::Result::BuildFailed:
        break;
    }
    return ExportEredmeny::KeszitesHiba;
}

} // namespace

ExportEredmeny KimutatasExcelbeMentese(const ExportTabla& tabla, const QString& fajl)
{
    return KimutatasExcelbeMentese(QList<ExportTabla>{tabla}, fajl);
}

// The cells of a list are written right after its addSheet(), as lapIrasa names no sheet and
// relies on the one added last. With no lists, begin() is followed directly by finish().
ExportEredmeny KimutatasExcelbeMentese(const QList<ExportTabla>& lapok, const QString& fajl)
{
    XlsxWriter w;
    if (const auto begun = w.begin(fajl); begun != XlsxWriter::Result::Ok) {
        return eredmeny(begun);
    }
    for (const ExportTabla& lap : lapok) {
        if (const auto added = w.addSheet(lap.lapNev); added != XlsxWriter::Result::Ok) {
            return eredmeny(added);
        }
        lapIrasa(w, lap);
    }
    return eredmeny(w.finish());
}

} // namespace core
