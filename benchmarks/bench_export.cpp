// Times the list-to-spreadsheet export of a year's posting register: 100 000 rows of the
// register's columns (ID, dates, texts and the fourteen money columns) with the totals row,
// written to an .xlsx in a temporary folder. The rows come from memory, so the figure is
// the export alone; the register's own fetch is measured with the register. Beside it, in
// the same run, the bare counterpart: libxlsxwriter alone writing the same cells (values
// made beforehand) with the same formats and the totals row.
#include "common/money.h"
#include "kimutatasexcel.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

using common::Money;
using core::ExportOszlop;
using core::ExportTabla;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    constexpr int Rows = 100000;
    ExportTabla t;
    // The order here is tied to the switch in t.ertek: columns 0 to 5 are answered by its cases,
    // and the money columns appended below, 6 to 19, by its default. A column inserted here shifts
    // the case numbers.
    t.oszlopok = {
        {QStringLiteral("ID"), ExportOszlop::Tipus::Szam, {}, Qt::AlignRight},
        {QStringLiteral("Dátum"), ExportOszlop::Tipus::Datum, {}, Qt::AlignHCenter},
        {QStringLiteral("Iktatószám"), ExportOszlop::Tipus::Szam, {}, Qt::AlignRight},
        {QStringLiteral("Bizonylatszám"), ExportOszlop::Tipus::Szoveg, {}, Qt::AlignLeft},
        {QStringLiteral("Partner"), ExportOszlop::Tipus::Szoveg, {}, Qt::AlignLeft},
        {QStringLiteral("Megnevezés"), ExportOszlop::Tipus::Szoveg, {}, Qt::AlignLeft},
    };
    for (int c = 0; c < 14; ++c) {
        t.oszlopok.append({QStringLiteral("OSZLOP~%1").arg(c + 1),
                           ExportOszlop::Tipus::Penz,
                           QStringLiteral("#,###0 Ft"),
                           Qt::AlignRight});
    }
    const QDate start(2024, 1, 1);
    t.sorok = Rows;
    // Cells are computed on request, from the row and column alone, so both writers get the same
    // values. The lambda holds start by reference, which therefore has to live as long as t is
    // used.
    t.ertek = [&](int r, int c) -> QVariant {
        switch (c) {
        case 0:
            return r + 1;
        case 1:
            // Integer division spreads the rows evenly over the 366 days of 2024: row 0 is 1
            // January, row 50000 is day 183 or 2 July, and row 99999 is day 365, 31 December.
            return start.addDays(r * 366 / Rows);
        case 2:
            return qint64(202400000 + r);
        case 3:
            return QStringLiteral("BIZ-%1").arg(r);
        case 4:
            return QStringLiteral("Partner %1 Kft.").arg(r % 2000);
        case 5:
            return QStringLiteral("Esemény %1").arg(r % 300);
        default:
            // A third of the money cells are empty, in a diagonal pattern. A unit is a
            // ten-thousandth, as the division further down shows: row 1, column 6 gives 12345 + 6
            // = 12351 units, that is 1.2351.
            return (r + c) % 3 == 0 ? QVariant() : QVariant::fromValue(Money::fromUnits(qint64(r) * 12345 + c));
        }
    };
    t.osszesenSor = true;
    t.hullamjelSzokozre = true;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xlsx"));

    // The bare counterpart's cells, made before the clock starts: UTF-8 texts, numbers,
    // dates and the empty money cells.
    struct Cell
    {
        // Tells which of the fields below holds the value. Empty is the default, so a cell that
        // the filling loop skips needs no further marking.
        enum { Empty, Number, Date, Text } kind = Empty;
        double number = 0;
        lxw_datetime date{};
        QByteArray text;
    };
    const int columns = int(t.oszlopok.size());
    // One flat block in row order: row r, column c is at r * columns + c, so with 20 columns row
    // 2, column 3 is element 43. The size_t casts do the arithmetic in the vector's own index
    // type.
    std::vector<Cell> cells(size_t(Rows) * columns);
    std::vector<QByteArray> captions;
    for (const auto& o : t.oszlopok) {
        // Does by hand what hullamjelSzokozre asks of the export, so that both files carry the
        // same captions: "OSZLOP~1" becomes "OSZLOP 1".
        captions.push_back(QString(o.felirat).replace(u'~', u' ').toUtf8());
    }
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Cell& cell = cells[size_t(r) * columns + c];
            const QVariant v = t.ertek(r, c);
            if (!v.isValid() || v.isNull()) {
                continue;
            }
            // The column's type decides the conversion, not the type inside the QVariant: the ID
            // is an int and the register number a qint64, and both end up as a double.
            switch (t.oszlopok[c].tipus) {
            case ExportOszlop::Tipus::Penz:
                cell.kind = Cell::Number;
                cell.number = double(v.value<Money>().units()) / 10000.0;
                break;
            case ExportOszlop::Tipus::Szam:
                cell.kind = Cell::Number;
                cell.number = v.toDouble();
                break;
            case ExportOszlop::Tipus::Datum: {
                const QDate d = v.toDate();
                cell.kind = Cell::Date;
                cell.date = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0.0};
                break;
            }
            case ExportOszlop::Tipus::Szoveg:
                cell.kind = Cell::Text;
                cell.text = v.toString().toUtf8();
                break;
            }
        }
    }
    const QByteArray bareFile = QFile::encodeName(dir.filePath(QStringLiteral("bare.xlsx")));
    // Writes the complete workbook afresh on each call, formats included, so that set-up is part
    // of the measured time. Returns false if the file could not be finished.
    auto bare = [&] {
        lxw_workbook_options options{};
        // In this mode libxlsxwriter keeps only the current row in memory and flushes it when a
        // later one begins. Cells must therefore be written in ascending row order: captions,
        // data, then totals.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(bareFile.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Munka1");
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "#,###0 [$Ft]");
        format_set_align(money, LXW_ALIGN_RIGHT);
        lxw_format* number = workbook_add_format(book);
        format_set_align(number, LXW_ALIGN_RIGHT);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "yyyy.mm.dd.");
        format_set_align(date, LXW_ALIGN_CENTER);
        lxw_format* total = workbook_add_format(book);
        format_set_num_format(total, "#,###0 [$Ft]");
        format_set_align(total, LXW_ALIGN_RIGHT);
        format_set_bold(total);
        for (int c = 0; c < columns; ++c) {
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
            worksheet_write_string(sheet, 0, lxw_col_t(c), captions[size_t(c)].constData(), nullptr);
        }
        std::vector<double> sums(size_t(columns), 0.0);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const Cell& cell = cells[size_t(r) * columns + c];
                // Sheet row 0 holds the captions, so data row r goes to r + 1 and the totals end
                // up in Rows + 1.
                const auto row = lxw_row_t(r + 1);
                const auto col = lxw_col_t(c);
                switch (cell.kind) {
                case Cell::Empty:
                    break;
                case Cell::Number:
                    worksheet_write_number(sheet,
                                           row,
                                           col,
                                           cell.number,
                                           t.oszlopok[c].tipus == ExportOszlop::Tipus::Penz ? money : number);
                    // ID and register number columns are summed too, but the totals row below uses
                    // the money columns' sums only.
                    sums[size_t(c)] += cell.number;
                    break;
                case Cell::Date:
                    // The library takes a non-const pointer, hence the cast on the shared,
                    // read-only cell.
                    worksheet_write_datetime(sheet, row, col, const_cast<lxw_datetime*>(&cell.date), date);
                    break;
                case Cell::Text:
                    worksheet_write_string(sheet, row, col, cell.text.constData(), nullptr);
                    break;
                }
            }
        }
        for (int c = 0; c < columns; ++c) {
            if (t.oszlopok[c].tipus == ExportOszlop::Tipus::Penz) {
                // Builds the column's letters: index 6 gives G, index 26 would give AA. One
                // leading A is enough up to index 51 (AZ). Formula rows count from 1 with the
                // captions in row 1, so column 6 gets =SUM(G2:G100001).
                const QByteArray letters = QByteArray(1, char('A' + c % 26)).prepend(c >= 26 ? "A" : "");
                const QByteArray formula = "=SUM(" + letters + "2:" + letters + QByteArray::number(Rows + 1) + ")";
                // libxlsxwriter does not evaluate formulas. The sum gathered in the loop is stored
                // as the formula's result, for programs that show the file without recalculating
                // it.
                worksheet_write_formula_num(
                    sheet, lxw_row_t(Rows + 1), lxw_col_t(c), formula.constData(), total, sums[size_t(c)]);
            }
        }
        // Closing writes the file and frees the workbook with its sheet and formats, so none of
        // those pointers may be used after it.
        return workbook_close(book) == LXW_NO_ERROR;
    };

    std::vector<qint64> ours, bares;
    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto result = core::KimutatasExcelbeMentese(t, file);
        const qint64 ms = timer.elapsed();
        if (result != core::ExportEredmeny::Rendben) {
            out << "export failed\n";
            return 1;
        }
        // Read before this run's bare writer starts. The figure is the peak of the whole process,
        // though: it includes the prepared cells and, from the second run on, the earlier bare
        // runs. Linux gives it in KiB, hence the division by 1024 when printing.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        QElapsedTimer bareTimer;
        bareTimer.start();
        if (!bare()) {
            out << "bare libxlsxwriter failed\n";
            return 1;
        }
        const qint64 bareMs = bareTimer.elapsed();
        ours.push_back(ms);
        bares.push_back(bareMs);
        out << "run " << run << ": " << Rows << " rows x " << t.oszlopok.size() << " columns in " << ms << " ms, "
            << QFileInfo(file).size() / 1024 << " KiB; bare libxlsxwriter, the same cells, " << bareMs << " ms, "
            << QFileInfo(QFile::decodeName(bareFile)).size() / 1024 << " KiB; x"
            << QString::number(double(ms) / std::max<qint64>(1, bareMs), 'f', 2) << "; peak RSS "
            << usage.ru_maxrss / 1024 << " MiB\n";
        out.flush();
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bares.begin(), bares.end());
    // Index 1 is the middle of the three sorted runs. The ratio divides the two medians and is not
    // the median of the ratios printed per run; the max avoids dividing by a time of 0 ms.
    out << "median: export " << ours[1] << " ms, bare libxlsxwriter " << bares[1] << " ms, x"
        << QString::number(double(ours[1]) / std::max<qint64>(1, bares[1]), 'f', 2) << "\n";
    return 0;
}
