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

bool ures(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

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

double szam(common::Money m)
{
    return double(m.units()) / 10000.0;
}

// The width of "#,###0 Ft" of an amount, without formatting it: a year's register has
// a million of them.
int forintSzelesseg(common::Money m)
{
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

ExportEredmeny KimutatasExcelbeMentese(const ExportTabla& tabla, const QString& fajl)
{
    const int n = int(tabla.oszlopok.size());
    QList<CellStyle> stilus(n);
    QList<QString> feliratok(n);
    QList<double> szelesseg(n, 0.0);
    for (int c = 0; c < n; ++c) {
        const ExportOszlop& o = tabla.oszlopok[c];
        CellStyle& s = stilus[c];
        s.align = igazitas(o.igazitas);
        if (o.tipus == ExportOszlop::Tipus::Penz) {
            s.numberFormat = ExcelSzamformatum(o.formatum);
        } else if (o.tipus == ExportOszlop::Tipus::Datum) {
            s.numberFormat = DatumFormatum;
        }
        feliratok[c] = tabla.hullamjelSzokozre ? QString(o.felirat).replace(u'~', u' ') : o.felirat;
        szelesseg[c] = double(feliratok[c].size());
    }

    // Widths first: the rows are streamed to the file once they are written.
    QList<common::Money> osszeg(n);
    QList<double> szamOsszeg(n, 0.0);
    for (int r = 0; r < tabla.sorok; ++r) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = tabla.ertek(r, c);
            if (ures(v)) {
                continue;
            }
            if (tabla.oszlopok[c].tipus == ExportOszlop::Tipus::Penz) {
                osszeg[c] += penz(v);
            } else if (tabla.oszlopok[c].tipus == ExportOszlop::Tipus::Szam) {
                szamOsszeg[c] += v.toDouble();
            }
            const ExportOszlop::Tipus tipus = tabla.oszlopok[c].tipus;
            const int hossz = tipus == ExportOszlop::Tipus::Penz    ? forintSzelesseg(penz(v))
                              : tipus == ExportOszlop::Tipus::Datum ? 11
                                                                    : int(latszo(tabla.oszlopok[c], v));
            szelesseg[c] = std::max(szelesseg[c], double(hossz));
        }
    }
    // What each cell of the totals row holds: a formula over the column, a value, or nothing.
    enum class Osszesen { Ures, Keplet, Ertek };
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
            if (o.tipus != ExportOszlop::Tipus::Penz) {
                continue;
            }
            if (osszesen[c] == Osszesen::Keplet) {
                szelesseg[c] = std::max(szelesseg[c], double(forintSzelesseg(osszeg[c])));
            } else if (osszesen[c] == Osszesen::Ertek) {
                szelesseg[c] = std::max(szelesseg[c], double(forintSzelesseg(penz(o.osszesen.ertek))));
            }
        }
    }

    XlsxWriter w;
    if (const auto begun = w.begin(fajl, QStringLiteral("Munka1")); begun != XlsxWriter::Result::Ok) {
        return begun == XlsxWriter::Result::SaveFailed ? ExportEredmeny::MentesSikertelen
                                                       : ExportEredmeny::KeszitesHiba;
    }
    for (int c = 0; c < n; ++c) {
        w.setColumn(c, std::min(szelesseg[c] + 2.0, MaxSzelesseg), stilus[c]);
    }
    for (int c = 0; c < n; ++c) {
        CellStyle s = stilus[c];
        s.bold = true;
        w.writeText(0, c, feliratok[c], s);
    }
    const quint32 rejtett = quint32(tabla.rejtettSzin.rgb() & 0xFFFFFF);
    for (int r = 0; r < tabla.sorok; ++r) {
        const bool kitoltve = tabla.rejtettSor && tabla.rejtettSor(r);
        const bool felkover = tabla.felkoverSor && tabla.felkoverSor(r);
        for (int c = 0; c < n; ++c) {
            CellStyle s = stilus[c];
            if (kitoltve) {
                s.filled = true;
                s.fillRgb = rejtett;
            }
            s.bold = felkover;
            const QVariant v = tabla.ertek(r, c);
            if (tabla.cellaFormatum && tabla.oszlopok[c].tipus == ExportOszlop::Tipus::Penz) {
                const QString f = tabla.cellaFormatum(r, c);
                if (!f.isEmpty()) {
                    s.numberFormat = f;
                }
            }
            if (ures(v)) {
                if (kitoltve || felkover) {
                    w.writeText(r + 1, c, QString(), s);
                }
                continue;
            }
            switch (tabla.oszlopok[c].tipus) {
            case ExportOszlop::Tipus::Penz:
                w.writeNumber(r + 1, c, szam(penz(v)), s);
                break;
            case ExportOszlop::Tipus::Datum:
                w.writeDate(r + 1, c, datum(v), s);
                break;
            case ExportOszlop::Tipus::Szam:
                w.writeNumber(r + 1, c, v.toDouble(), s);
                break;
            case ExportOszlop::Tipus::Szoveg:
                w.writeText(r + 1, c, v.toString(), s);
                break;
            }
        }
    }
    if (tabla.osszesenSor) {
        const int row = tabla.sorok + 1;
        for (int c = 0; c < n; ++c) {
            const ExportOszlop& o = tabla.oszlopok[c];
            CellStyle s = stilus[c];
            s.bold = true;
            switch (osszesen[c]) {
            case Osszesen::Keplet: {
                // The letters of the column where it stands in the sheet, after any move.
                const QString letter = XlsxWriter::columnLetters(c);
                const QString formula = QStringLiteral("=SUM(") + letter + QStringLiteral("2:") + letter
                                        + QString::number(tabla.sorok + 1) + QStringLiteral(")");
                w.writeFormula(
                    row, c, formula, o.tipus == ExportOszlop::Tipus::Penz ? szam(osszeg[c]) : szamOsszeg[c], s);
                break;
            }
            case Osszesen::Ertek:
                if (o.tipus == ExportOszlop::Tipus::Penz) {
                    w.writeNumber(row, c, szam(penz(o.osszesen.ertek)), s);
                } else if (o.tipus == ExportOszlop::Tipus::Szam) {
                    w.writeNumber(row, c, o.osszesen.ertek.toDouble(), s);
                } else {
                    w.writeText(row, c, o.osszesen.ertek.toString(), s);
                }
                break;
            case Osszesen::Ures:
                w.writeText(row, c, QString(), s);
                break;
            }
        }
    }
    switch (w.finish()) {
    case XlsxWriter::Result::Ok:
        return ExportEredmeny::Rendben;
    case XlsxWriter::Result::SaveFailed:
        return ExportEredmeny::MentesSikertelen;
    case XlsxWriter::Result::BuildFailed:
        break;
    }
    return ExportEredmeny::KeszitesHiba;
}

} // namespace core
