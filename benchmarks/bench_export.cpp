// Times the list-to-spreadsheet export of a year's posting register: 100 000 rows of the
// register's columns (ID, dates, texts and the fourteen money columns) with the totals row,
// written to an .xlsx in a temporary folder. The rows come from memory, so the figure is
// the export alone; the register's own fetch is measured with the register.
#include "common/money.h"
#include "kimutatasexcel.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

using common::Money;
using core::ExportOszlop;
using core::ExportTabla;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    constexpr int Rows = 100000;
    ExportTabla t;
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
    t.ertek = [&](int r, int c) -> QVariant {
        switch (c) {
        case 0:
            return r + 1;
        case 1:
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
            return (r + c) % 3 == 0 ? QVariant() : QVariant::fromValue(Money::fromUnits(qint64(r) * 12345 + c));
        }
    };
    t.osszesenSor = true;
    t.hullamjelSzokozre = true;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xlsx"));
    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto result = core::KimutatasExcelbeMentese(t, file);
        const qint64 ms = timer.elapsed();
        if (result != core::ExportEredmeny::Rendben) {
            out << "export failed\n";
            return 1;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        out << "run " << run << ": " << Rows << " rows x " << t.oszlopok.size() << " columns in " << ms << " ms, "
            << QFileInfo(file).size() / 1024 << " KiB, peak RSS " << usage.ru_maxrss / 1024 << " MiB\n";
        out.flush();
    }
    return 0;
}
