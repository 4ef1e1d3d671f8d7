/*
 * Opens a workbook with one sheet, takes cells through row() or set(), and writes the file when it
 * is closed. An import can read the file only after close() has returned true. No cell may be
 * written after that, because libxlsxwriter frees the sheet and formats together with the
 * workbook.
 */
#pragma once

// .xlsx sheets for the import tests, written cell by cell with libxlsxwriter.

#include <QDate>
#include <QString>
#include <QTest>
#include <QVariant>

#include <xlsxwriter.h>

#include <initializer_list>

class ImportSheet
{
public:
    explicit ImportSheet(const QString& path)
    {
        m_book = workbook_new(path.toUtf8().constData());
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy.mm.dd");
    }
    ~ImportSheet()
    {
        if (m_book) {
            workbook_close(m_book);
        }
    }
    bool close()
    {
        const bool ok = workbook_close(m_book) == LXW_NO_ERROR;
        // Keeps the destructor from closing the freed workbook a second time.
        m_book = nullptr;
        return ok;
    }

    // One row, 1-based; a QDate becomes a date cell, numbers number cells, an invalid
    // QVariant an empty cell, anything else text.
    void row(int row, std::initializer_list<QVariant> cells)
    {
        int column = 0;
        // The column advances for an invalid value too: {QVariant(), 5} in row 2 leaves A2 empty
        // and puts 5 in B2.
        for (const QVariant& v : cells) {
            set(row, column++, v);
        }
    }
    void set(int row, int column, const QVariant& v)
    {
        const lxw_row_t r = lxw_row_t(row - 1);
        const lxw_col_t c = lxw_col_t(column);
        if (!v.isValid()) {
            return;
        }
        switch (v.typeId()) {
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(m_sheet, r, c, &dt, m_date);
            break;
        }
        // Other number types, such as unsigned ones, fall to the default branch and become text.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            worksheet_write_number(m_sheet, r, c, v.toDouble(), nullptr);
            break;
        default:
            worksheet_write_string(m_sheet, r, c, v.toString().toUtf8().constData(), nullptr);
            break;
        }
    }

private:
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_date = nullptr;
};
