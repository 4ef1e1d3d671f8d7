#!/usr/bin/python3
# Writes the .xls fixtures of the spreadsheet reader and import tests (Debian's python3-xlwt).
# Run from this folder: /usr/bin/python3 make_xls.py  (the outputs are committed beside it).
import datetime
import xlwt


def cell_kinds(path, dates_1904):
    book = xlwt.Workbook(encoding="utf-8")
    book.dates_1904 = dates_1904
    sheet = book.add_sheet("Adatok")
    date_style = xlwt.easyxf(num_format_str="yyyy.mm.dd")
    datetime_style = xlwt.easyxf(num_format_str="yyyy.mm.dd hh:mm")
    sheet.write(0, 0, "Árvíztűrő tükörfúrógép")
    sheet.write(0, 1, 12345)
    sheet.write(0, 2, 1234.5)
    sheet.write(0, 3, datetime.date(2024, 3, 15), date_style)
    sheet.write(0, 4, datetime.datetime(2024, 3, 15, 13, 45), datetime_style)
    sheet.write(0, 5, "első\nmásodik")
    sheet.write(0, 6, "2024. 03. 15.")
    sheet.write(0, 7, -250000)
    # G2 is left empty; the used range ends at H3.
    sheet.write(2, 7, "vége")
    # A second sheet that is never read.
    other = book.add_sheet("Masik")
    other.write(0, 0, "nem ez")
    book.save(path)


def invoices(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Számlák")
    date_style = xlwt.easyxf(num_format_str="yyyy.mm.dd")
    head = ["Bizonylatszám", "Partner", "Fizetési mód", "Kelt", "Teljesítés", "Határidő", "Nettó", "ÁFA"]
    for c, h in enumerate(head):
        sheet.write(0, c, h)
    rows = [
        ("XLS-001", "Xls Vevő Kft.", "Átutalás", datetime.date(2024, 3, 1), datetime.date(2024, 3, 1),
         datetime.date(2024, 3, 9), 10000, 2700),
        ("XLS-002", "Xls Vevő Kft.", "készpénz", datetime.date(2024, 3, 2), datetime.date(2024, 3, 2),
         datetime.date(2024, 3, 2), 20000, 1000),
    ]
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row):
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date_style)
            else:
                sheet.write(r, c, value)
    book.save(path)


cell_kinds("cellakinds.xls", False)
cell_kinds("cellakinds1904.xls", True)
invoices("szamlak.xls")
