#include "common/money.h"
#include "common/settings.h"
#include "excelmentes.h"
#include "kimutatasexcel.h"
#include "scriptedmessages.h"
#include "tempsettings.h"
#include "widgets/desktop.h"
#include "xlsxcells.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

using namespace core;
using common::Money;
using testsupport::ReadBook;
using testsupport::readBook;

namespace {

// Root passes every permission check: the read-only cases run as "nobody" over a folder
// (and what it holds) handed to it, and root comes back when the case ends.
class Unprivileged
{
public:
    explicit Unprivileged(const QString& folder)
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            return;
        }
        QStringList paths{folder};
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            paths.append(folder + u'/' + name);
        }
        for (const QString& path : paths) {
            if (::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                return;
            }
        }
        // The real user too, as access() answers for it; root stays the saved one to come back to.
        m_ok = ::setresuid(nobody->pw_uid, nobody->pw_uid, 0) == 0;
        m_switched = m_ok;
    }
    ~Unprivileged()
    {
        if (m_switched) {
            (void)::setresuid(0, 0, 0);
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_switched = false;
};

// Answers the file dialog with a prepared path and records what the desktop was asked
// to open.
class ScriptedDesktop final : public platform::DesktopService
{
public:
    ScriptedDesktop() { m_previous = platform::setDesktopService(this); }
    ~ScriptedDesktop() override { platform::setDesktopService(m_previous); }

    QString answer;
    QString askedStart;
    QString askedCaption;
    QString askedFilter;
    QList<QUrl> opened;
    bool openSucceeds = true;

    QString
    saveFileName(QWidget*, const QString& caption, const QString& start, const QString& filter, const QString&) override
    {
        askedCaption = caption;
        askedStart = start;
        askedFilter = filter;
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return answer; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return answer; }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return openSucceeds;
    }

private:
    platform::DesktopService* m_previous = nullptr;
};

// Three postings and the two yearly rows of a posting register.
ExportTabla postingRegister()
{
    ExportTabla t;
    t.oszlopok = {
        {QStringLiteral("ID"), ExportOszlop::Tipus::Szam, {}, Qt::AlignRight},
        {QStringLiteral("Dátum"), ExportOszlop::Tipus::Datum, {}, Qt::AlignHCenter},
        {QStringLiteral("Partner"), ExportOszlop::Tipus::Szoveg, {}, Qt::AlignLeft},
        {QStringLiteral("ÖSSZESEN~BEVÉTEL"), ExportOszlop::Tipus::Penz, QStringLiteral("#,###0 Ft"), Qt::AlignRight},
        {QStringLiteral("ÖSSZESEN~KIADÁS"), ExportOszlop::Tipus::Penz, QStringLiteral("#,###0 Ft"), Qt::AlignRight},
    };
    struct Row
    {
        QVariant id;
        QDate date;
        QString partner;
        Money in, out;
    };
    static const QList<Row> rows = {
        {QVariant(), QDate(2024, 1, 1), QStringLiteral("Nyitó"), Money::forint(1000), Money()},
        {5, QDate(2024, 3, 15), QStringLiteral("Kovács és Társa Kft."), Money::fromUnits(12345678), Money()},
        {7, QDate(2024, 3, 16), QString(), Money(), Money::forint(250)},
        {9, QDate(2024, 12, 31), QStringLiteral("Árvíztűrő Bt."), Money::forint(-40), Money::forint(10)},
    };
    t.sorok = int(rows.size());
    t.ertek = [](int r, int c) -> QVariant {
        const Row& row = rows[r];
        switch (c) {
        case 0:
            return row.id;
        case 1:
            return row.date;
        case 2:
            return row.partner;
        case 3:
            return QVariant::fromValue(row.in);
        default:
            return QVariant::fromValue(row.out);
        }
    };
    t.osszesenSor = true;
    t.hullamjelSzokozre = true;
    return t;
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir.emplace(); }
    void cleanup() { m_dir.reset(); }

    void writesCaptionsRowsFormatsAndTotals()
    {
        const QString file = m_dir->filePath(QStringLiteral("lista.xlsx"));
        QCOMPARE(KimutatasExcelbeMentese(postingRegister(), file), ExportEredmeny::Rendben);
        const ReadBook b = readBook(file);
        QCOMPARE(b.sheets, QStringList{QStringLiteral("Munka1")});

        QCOMPARE(b.cells["D1"].value, QStringLiteral("ÖSSZESEN BEVÉTEL"));
        for (const char* c : {"A1", "B1", "C1", "D1", "E1"}) {
            QVERIFY2(b.cells[c].bold, c);
        }
        // The opening row has no ID; the rest are numbers.
        QVERIFY(!b.cells.contains("A2"));
        QCOMPARE(b.cells["A3"].value, QStringLiteral("5"));
        QVERIFY(b.cells["A3"].type.isEmpty());
        QCOMPARE(b.cells["A3"].align, QStringLiteral("right"));
        // Dates are serials with the date format, centred as in the grid.
        QCOMPARE(b.cells["B3"].value, QStringLiteral("45366"));
        QCOMPARE(b.cells["B3"].numberFormat, QStringLiteral("yyyy.mm.dd."));
        QCOMPARE(b.cells["B3"].align, QStringLiteral("center"));
        QCOMPARE(b.cells["C5"].value, QStringLiteral("Árvíztűrő Bt."));
        QVERIFY(!b.cells.contains("C4"));
        // Money exactly, with the forint format repeated on each cell.
        QCOMPARE(b.cells["D3"].value, QStringLiteral("1234.5678"));
        QCOMPARE(b.cells["D3"].numberFormat, QStringLiteral("#,###0 [$Ft]"));
        QCOMPARE(b.cells["D5"].value, QStringLiteral("-40"));
        QVERIFY(!b.cells["D3"].bold);
        // Totals: a formula per money column with its value, bold.
        QCOMPARE(b.cells["D6"].formula, QStringLiteral("SUM(D2:D5)"));
        QCOMPARE(b.cells["D6"].value.toDouble(), 1000 + 1234.5678 - 40);
        QCOMPARE(b.cells["E6"].formula, QStringLiteral("SUM(E2:E5)"));
        QCOMPARE(b.cells["E6"].value, QStringLiteral("260"));
        QVERIFY(b.cells["E6"].bold);
        QCOMPARE(b.cells["E6"].numberFormat, QStringLiteral("#,###0 [$Ft]"));
        QVERIFY(!b.cells["A6"].formula.size());
        // Widths follow the longest content: the partner column is wider than the ID's.
        QVERIFY(b.widths[2] > b.widths[0]);
        QVERIFY(b.widths[2] >= double(QStringLiteral("Kovács és Társa Kft.").size()));
    }

    void totalsRowTakesEachColumnsMode()
    {
        // A list's own totals as values, a formula under a number column, an empty money cell.
        ExportTabla t = postingRegister();
        t.oszlopok[0].osszesen.mod = ExportOsszeg::Mod::Szumma;
        t.oszlopok[2].osszesen = {ExportOsszeg::Mod::Ertek, QStringLiteral("Összesen:")};
        t.oszlopok[3].osszesen = {ExportOsszeg::Mod::Ertek, QVariant::fromValue(Money::forint(123456789))};
        t.oszlopok[4].osszesen.mod = ExportOsszeg::Mod::Ures;
        const QString file = m_dir->filePath(QStringLiteral("osszesen.xlsx"));
        QCOMPARE(KimutatasExcelbeMentese(t, file), ExportEredmeny::Rendben);
        const ReadBook b = readBook(file);
        QCOMPARE(b.cells["A6"].formula, QStringLiteral("SUM(A2:A5)"));
        QCOMPARE(b.cells["A6"].value, QStringLiteral("21"));
        QCOMPARE(b.cells["C6"].value, QStringLiteral("Összesen:"));
        QVERIFY(b.cells["D6"].formula.isEmpty());
        QCOMPARE(b.cells["D6"].value, QStringLiteral("123456789"));
        QCOMPARE(b.cells["D6"].numberFormat, QStringLiteral("#,###0 [$Ft]"));
        QVERIFY(b.cells["D6"].bold);
        QVERIFY(b.cells["E6"].formula.isEmpty());
        QVERIFY(b.cells["E6"].value.isEmpty());
        // The column is as wide as the value it holds.
        QVERIFY(b.widths[3] >= double(QStringLiteral("123 456 789 Ft").size()));
    }

    void hiddenRowsAreFilledAndTildesKeptWhenNotAsked()
    {
        ExportTabla t;
        t.oszlopok = {{QStringLiteral("Jogcím~neve")}, {QStringLiteral("Rejtett")}};
        t.sorok = 2;
        t.ertek = [](int r, int c) -> QVariant {
            if (c == 0) {
                return r == 0 ? QStringLiteral("Árbevétel") : QStringLiteral("Régi jogcím");
            }
            return r == 1 ? QStringLiteral("Igen") : QString();
        };
        t.sorStilus = [](int r) {
            return r == 1 ? ExportSorStilus{false, QColor(0xFF, 0x80, 0x80)} : ExportSorStilus{};
        };
        const QString file = m_dir->filePath(QStringLiteral("jogcimek.xlsx"));
        QCOMPARE(KimutatasExcelbeMentese(t, file), ExportEredmeny::Rendben);
        const ReadBook b = readBook(file);
        QCOMPARE(b.cells["A1"].value, QStringLiteral("Jogcím~neve"));
        QVERIFY(b.cells["A2"].fill.isEmpty());
        QVERIFY(!b.cells.contains("B2"));
        QCOMPARE(b.cells["A3"].fill.right(6), QStringLiteral("FF8080"));
        QCOMPARE(b.cells["B3"].fill.right(6), QStringLiteral("FF8080"));
        QCOMPARE(b.cells["B3"].value, QStringLiteral("Igen"));
        // No totals row.
        QVERIFY(!b.cells.contains("A4"));
    }

    void gridGivesVisibleColumnsInTheirShownOrder()
    {
        // 30 columns, so the letters run past Z; one is hidden and one moved to the front.
        QStandardItemModel model(2, 30);
        for (int c = 0; c < 30; ++c) {
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("O%1").arg(c));
            for (int r = 0; r < 2; ++r) {
                model.setData(model.index(r, c),
                              c == 3 ? QVariant::fromValue(Money::forint(100 * (r + 1)))
                                     : QVariant(QStringLiteral("%1/%2").arg(r).arg(c)));
            }
        }
        // The model says which column holds money; a column of numbers that it does not
        // name is text, whatever its first value looks like.
        model.setHeaderData(3, Qt::Horizontal, int(ExportOszlop::Tipus::Penz), ExportTipusRole);
        model.setData(model.index(0, 4), 12);
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->setSectionHidden(1, true);
        view.horizontalHeader()->moveSection(view.horizontalHeader()->visualIndex(3), 0);
        ExportTabla t = ExportTablaRacsbol(&model, view.horizontalHeader());
        QCOMPARE(t.oszlopok.size(), 29);
        QCOMPARE(t.oszlopok[0].felirat, QStringLiteral("O3"));
        QCOMPARE(t.oszlopok[0].tipus, ExportOszlop::Tipus::Penz);
        QCOMPARE(t.oszlopok[1].felirat, QStringLiteral("O0"));
        QCOMPARE(t.oszlopok[2].felirat, QStringLiteral("O2"));
        QCOMPARE(t.oszlopok[3].felirat, QStringLiteral("O4"));
        QCOMPARE(t.oszlopok[3].tipus, ExportOszlop::Tipus::Szoveg);
        t.osszesenSor = true;
        const QString file = m_dir->filePath(QStringLiteral("racs.xlsx"));
        QCOMPARE(KimutatasExcelbeMentese(t, file), ExportEredmeny::Rendben);
        const ReadBook b = readBook(file);
        QCOMPARE(b.cells["A1"].value, QStringLiteral("O3"));
        QCOMPARE(b.cells["A4"].formula, QStringLiteral("SUM(A2:A3)"));
        QCOMPARE(b.cells["A4"].value, QStringLiteral("300"));
        QCOMPARE(b.cells["Z1"].value, QStringLiteral("O26"));
        QCOMPARE(b.cells["AC1"].value, QStringLiteral("O29"));
        QCOMPARE(b.cells["AC3"].value, QStringLiteral("1/29"));
        QVERIFY(!b.cells.contains("AD1"));
    }

    // A report's export: bold group rows, a filled row, a totals row of a formula with its
    // value, a value the list gives and an empty cell, a number format taken whole, and a
    // second worksheet in the same workbook.
    void rowStylesTotalsModesAndSeveralSheets()
    {
        ExportTabla t;
        t.lapNev = QStringLiteral("Bevételek");
        t.oszlopok = {
            {QStringLiteral("Hónap")},
            {QStringLiteral("Bevétel"), ExportOszlop::Tipus::Penz, QStringLiteral("#,###0 Ft"), Qt::AlignRight},
            {QStringLiteral("Ezer Ft"), ExportOszlop::Tipus::Szam, {}, Qt::AlignRight},
            {QStringLiteral("Egyenleg"), ExportOszlop::Tipus::Penz, QStringLiteral("#,###0 Ft"), Qt::AlignRight},
        };
        t.osszesenSor = true; // the money column's formula by default
        t.oszlopok[2].excelFormatum = QStringLiteral("#,##0 [$ ezer]");
        t.oszlopok[3].osszesen = {ExportOsszeg::Mod::Ertek, QVariant::fromValue(Money::forint(-150))};
        t.sorok = 3;
        t.ertek = [](int r, int c) -> QVariant {
            static const QStringList months{QStringLiteral("Január"), QStringLiteral("Február"), QString()};
            switch (c) {
            case 0:
                return months[r];
            case 1:
                return QVariant::fromValue(Money::forint(1000 * (r + 1)));
            case 2:
                return 12.5 * (r + 1);
            default:
                return QVariant::fromValue(Money::forint(-50 * r));
            }
        };
        t.sorStilus = [](int r) {
            return r == 0   ? ExportSorStilus{true, QColor()}
                   : r == 2 ? ExportSorStilus{false, QColor(0xC0, 0xFF, 0xC0)}
                            : ExportSorStilus{};
        };
        ExportTabla second;
        second.lapNev = QStringLiteral("Kiadások");
        second.oszlopok = {{QStringLiteral("Tétel")}};
        second.sorok = 1;
        second.ertek = [](int, int) -> QVariant { return QStringLiteral("Bérleti díj"); };

        const QString file = m_dir->filePath(QStringLiteral("kimutatas.xlsx"));
        QCOMPARE(KimutatasExcelbeMentese({t, second}, file), ExportEredmeny::Rendben);
        const ReadBook b = readBook(file);
        QCOMPARE(b.sheets, (QStringList{QStringLiteral("Bevételek"), QStringLiteral("Kiadások")}));
        // The bold row, every written cell of it; the others not.
        for (const char* c : {"A2", "B2", "C2", "D2"}) {
            QVERIFY2(b.cells[c].bold, c);
        }
        QVERIFY(!b.cells["B3"].bold);
        // The filled row, its empty cell too.
        QVERIFY(b.cells.contains("A4"));
        QCOMPARE(b.cells["A4"].fill.right(6), QStringLiteral("C0FFC0"));
        QCOMPARE(b.cells["D4"].fill.right(6), QStringLiteral("C0FFC0"));
        QVERIFY(b.cells["B3"].fill.isEmpty());
        // The format as given, unchanged.
        QCOMPARE(b.cells["C3"].numberFormat, QStringLiteral("#,##0 [$ ezer]"));
        QCOMPARE(b.cells["C3"].value, QStringLiteral("25"));
        // Totals: the formula with its value, the list's value, nothing where not asked.
        QCOMPARE(b.cells["B5"].formula, QStringLiteral("SUM(B2:B4)"));
        QCOMPARE(b.cells["B5"].value, QStringLiteral("6000"));
        QVERIFY(b.cells["B5"].bold);
        QVERIFY(b.cells["D5"].formula.isEmpty());
        QCOMPARE(b.cells["D5"].value, QStringLiteral("-150"));
        QVERIFY(b.cells["D5"].bold);
        QVERIFY(b.cells["C5"].value.isEmpty());
        QVERIFY(b.cells["C5"].formula.isEmpty());
        const ReadBook b2 = readBook(file, 2);
        QCOMPARE(b2.cells["A2"].value, QStringLiteral("Bérleti díj"));
        QVERIFY(!b2.cells.contains("A3")); // no totals asked there

        // Asked not to, the command writes without the open question.
        TempSettings settings;
        ScriptedMessages messages;
        ScriptedDesktop desktop;
        desktop.answer = m_dir->filePath(QStringLiteral("csendes.xlsx"));
        QVERIFY(ExcelbeMentes(nullptr, {t, second}, QStringLiteral("Kimutatás"), QString(), ExcelMegnyitas::Nem));
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(readBook(desktop.answer).sheets.size(), 2);
        // A folder nobody may write in, root included (a read-only file system): the save
        // warning, and no question.
        desktop.answer = QStringLiteral("/proc/kimutatas.xlsx");
        QVERIFY(!ExcelbeMentes(nullptr, {t, second}, QStringLiteral("Kimutatás"), QString()));
        QCOMPARE(messages.texts(), QStringList{ExcelMentesSikertelen});
    }

    void failedWritesKeepTheEarlierFile()
    {
        const QString file = m_dir->filePath(QStringLiteral("regi.xlsx"));
        const auto writeEarlier = [&] {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("earlier");
        };
        const auto earlierKept = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && f.readAll() == QByteArray("earlier");
        };
        const auto leftovers = [&] {
            return QDir(m_dir->path()).entryList(QStringList{QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        };
        writeEarlier();
        // A build failure (a row after the streamed ones cannot go back) keeps the earlier file.
        ExportTabla broken = postingRegister();
        broken.ertek = [](int r, int) -> QVariant { return r == 2 ? QVariant(QString(40000, u'x')) : QVariant(1); };
        broken.oszlopok = {{QStringLiteral("A")}};
        QCOMPARE(KimutatasExcelbeMentese(broken, file), ExportEredmeny::KeszitesHiba);
        QVERIFY(earlierKept());
        QCOMPARE(leftovers(), QStringList());
        // The target is a folder, or its folder does not exist.
        QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("mappa.xlsx"))));
        QCOMPARE(KimutatasExcelbeMentese(postingRegister(), m_dir->filePath(QStringLiteral("mappa.xlsx"))),
                 ExportEredmeny::MentesSikertelen);
        QCOMPARE(KimutatasExcelbeMentese(postingRegister(), m_dir->filePath(QStringLiteral("nincs/x.xlsx"))),
                 ExportEredmeny::MentesSikertelen);
        QCOMPARE(leftovers(), QStringList());

        // A target another program holds locked, by a record lock or a whole-file lock.
        {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(fd >= 0);
            struct flock lock
            {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);
            QCOMPARE(KimutatasExcelbeMentese(postingRegister(), file), ExportEredmeny::MentesSikertelen);
            ::close(fd);
            QVERIFY(earlierKept());
            QCOMPARE(leftovers(), QStringList());
        }
        {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::flock(fd, LOCK_SH), 0);
            TempSettings settings;
            ScriptedMessages messages;
            ScriptedDesktop desktop;
            desktop.answer = file;
            QVERIFY(!ExcelbeMentes(nullptr, postingRegister(), QStringLiteral("Lista"), QString()));
            QCOMPARE(messages.texts(), QStringList{ExcelMentesSikertelen});
            ::close(fd);
            QVERIFY(earlierKept());
            QCOMPARE(leftovers(), QStringList());
        }
        // Unlocked, it is replaced.
        QCOMPARE(KimutatasExcelbeMentese(postingRegister(), file), ExportEredmeny::Rendben);
        writeEarlier();

        const Unprivileged user(m_dir->path());
        if (!user.ok()) {
            QSKIP("no unprivileged user to test the permissions with");
        }
        // A read-only target and a folder without write permission.
        QFile::setPermissions(file, QFile::ReadOwner);
        QCOMPARE(KimutatasExcelbeMentese(postingRegister(), file), ExportEredmeny::MentesSikertelen);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(earlierKept());
        const QString locked = m_dir->filePath(QStringLiteral("zart"));
        QVERIFY(QDir().mkdir(locked));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(KimutatasExcelbeMentese(postingRegister(), locked + QStringLiteral("/x.xlsx")),
                 ExportEredmeny::MentesSikertelen);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void commandAsksForTheFileRemembersTheFolderAndOffersToOpen()
    {
        TempSettings settings;
        ScriptedMessages messages;
        ScriptedDesktop desktop;
        const ExportTabla t = postingRegister();

        // Cancelled: nothing written, nothing asked.
        QVERIFY(!ExcelbeMentes(nullptr, t, QStringLiteral("Könyvelt tételek listája"), QString()));
        QCOMPARE(desktop.askedCaption, QStringLiteral("Fájlnév megadása"));
        QCOMPARE(desktop.askedFilter, QStringLiteral("Excel fájlok (*.xlsx)"));
        QVERIFY(desktop.askedStart.endsWith(QStringLiteral("/Könyvelt tételek listája.xlsx")));
        QVERIFY(messages.shown().isEmpty());

        // A name without an extension gets ".xlsx"; the folder is kept for the next export.
        desktop.answer = m_dir->filePath(QStringLiteral("konyvelesek"));
        messages.answerNo();
        QVERIFY(ExcelbeMentes(nullptr, t, QStringLiteral("Könyvelt tételek listája"), QString()));
        QVERIFY(QFile::exists(desktop.answer + QStringLiteral(".xlsx")));
        QCOMPARE(common::RegBeallitasOlvas(true, QStringLiteral("Beállítások"), QStringLiteral("XLS path"), QString()),
                 m_dir->path() + u'/');
        QVERIFY(desktop.opened.isEmpty());

        // Yes opens the written file.
        desktop.answer = m_dir->filePath(QStringLiteral("nyit.xlsx"));
        messages.answerYes();
        QVERIFY(ExcelbeMentes(nullptr, t, QStringLiteral("Lista"), QString()));
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(desktop.answer)});
        QVERIFY(desktop.askedStart.startsWith(m_dir->path() + u'/'));

        // A failed save warns and asks nothing.
        messages.clear();
        desktop.answer = m_dir->filePath(QStringLiteral("nincs/lista.xlsx"));
        QVERIFY(!ExcelbeMentes(nullptr, t, QStringLiteral("Lista"), QString()));
        QCOMPARE(messages.texts(), QStringList{ExcelMentesSikertelen});

        // No rows: nothing happens at all.
        ExportTabla empty = t;
        empty.sorok = 0;
        desktop.askedCaption.clear();
        QVERIFY(!ExcelbeMentes(nullptr, empty, QStringLiteral("Lista"), QString()));
        QVERIFY(desktop.askedCaption.isEmpty());
    }

    // A list of thousands with its headings in bold, and an output asked for as a
    // spreadsheet, which opens without a question.
    void boldRowsCellFormatsAndOpeningAtOnce()
    {
        TempSettings settings;
        ScriptedMessages messages;
        ScriptedDesktop desktop;
        ExportTabla t = postingRegister();
        t.osszesenSor = false;
        t.sorStilus = [](int r) { return ExportSorStilus{r == 1, {}}; };
        t.cellaFormatum = [](int r, int) { return r == 1 ? QStringLiteral("#,###0 [$ ezer Ft]") : QString(); };
        desktop.answer = m_dir->filePath(QStringLiteral("ezer.xlsx"));
        QVERIFY(ExcelbeMentes(nullptr, t, QStringLiteral("Lista"), QString(), ExcelMegnyitas::Azonnal));
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(desktop.answer)});
        const ReadBook b = readBook(desktop.answer);
        // Every cell of the bold row is written bold, the empty ones too.
        for (const char* c : {"A3", "B3", "C3", "D3", "E3"}) {
            QVERIFY2(b.cells.contains(c) && b.cells[c].bold, c);
        }
        QVERIFY(!b.cells["D4"].bold);
        QCOMPARE(b.cells["D3"].numberFormat, QStringLiteral("#,###0 [$ ezer Ft]"));
        QCOMPARE(b.cells["D4"].numberFormat, QStringLiteral("#,###0 [$Ft]"));
        // The date column keeps its own format in the bold row.
        QCOMPARE(b.cells["B3"].numberFormat, QStringLiteral("yyyy.mm.dd."));
        QVERIFY(!b.cells.contains("A6"));
    }

    void refusedOpenReachesTheErrorHandler()
    {
        TempSettings settings;
        ScriptedMessages messages;
        ScriptedDesktop desktop;
        desktop.openSucceeds = false;
        desktop.answer = m_dir->filePath(QStringLiteral("x.xlsx"));
        messages.answerYes();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ExcelbeMentes(nullptr, postingRegister(), QStringLiteral("Lista"), QString()));
        QVERIFY(QFile::exists(desktop.answer));
    }

private:
    std::optional<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
