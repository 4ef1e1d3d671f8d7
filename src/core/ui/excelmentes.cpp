/*
 * Exports tables to an xlsx file. ExportTablaRacsbol describes a grid as an ExportTabla whose
 * cells are fetched on demand; the single-table ExcelbeMentes wraps its table in a list, and the
 * list version checks the right, asks for a file name, has the workbook written and opens it if
 * wanted. The folder of the chosen file goes into the settings, where XlsUtvonal finds it for the
 * next export.
 */
#include "excelmentes.h"

#include "common/money.h"
#include "common/settings.h"
#include "messages/messages.h"
#include "rights.h"
#include "widgets/desktop.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace core {

namespace {

const QString Szakasz = QStringLiteral("Beállítások");
const QString XlsPath = QStringLiteral("XLS path");

// A model can offer a separate export value under ExportErtekRole; where it gives none, the edit
// value is used.
QVariant ertekModellbol(const QAbstractItemModel* model, int row, int column)
{
    const QModelIndex index = model->index(row, column);
    const QVariant typed = model->data(index, ExportErtekRole);
    return typed.isValid() ? typed : model->data(index, Qt::EditRole);
}

// Ties the wait cursor to a scope, so it is restored even when the export throws.
class Homokora
{
public:
    Homokora() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Homokora() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// The stored folder counts only while it exists; after it was deleted or its drive removed, the
// documents folder is used instead.
QString XlsUtvonal()
{
    const QString stored = common::RegBeallitasOlvas(true, Szakasz, XlsPath, QString());
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        return stored;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The result keeps the model pointer and reads cells later, while the row count is fixed now. The
// model must therefore outlive the table and keep its rows until the export is done.
ExportTabla ExportTablaRacsbol(const QAbstractItemModel* model, const QHeaderView* header)
{
    ExportTabla t;
    QList<int> logical;
    // Walks the columns as the user sees them. With three columns, the last dragged to the front
    // and column 0 hidden, logical becomes {2, 1}, so export column 0 reads model column 2.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int l = header->logicalIndex(visual);
        if (l >= 0 && !header->isSectionHidden(l)) {
            logical.append(l);
        }
    }
    const int rows = model->rowCount();
    for (const int l : logical) {
        ExportOszlop o;
        o.felirat = model->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant kind = model->headerData(l, Qt::Horizontal, ExportTipusRole);
        if (kind.isValid()) {
            o.tipus = ExportOszlop::Tipus(kind.toInt());
        }
        // The first row's alignment stands for the whole column; without rows there is no cell to
        // ask.
        const QVariant align = rows > 0 ? model->data(model->index(0, l), Qt::TextAlignmentRole) : QVariant();
        if (align.isValid()) {
            o.igazitas = Qt::Alignment(align.toInt());
        } else if (o.tipus == ExportOszlop::Tipus::Penz || o.tipus == ExportOszlop::Tipus::Szam) {
            // Money and number columns go to the right when the model names no alignment; other
            // types keep the default of ExportOszlop.
            o.igazitas = Qt::AlignRight;
        }
        t.oszlopok.append(o);
    }
    t.sorok = rows;
    t.ertek = [model, logical](int sor, int oszlop) { return ertekModellbol(model, sor, logical[oszlop]); };
    return t;
}

bool ExcelbeMentes(
    QWidget* parent, const ExportTabla& tabla, const QString& alapFajlnev, const QString& jog, ExcelMegnyitas megnyitas)
{
    // The explicit QList selects the list overload; passing tabla itself would call this function
    // again.
    return ExcelbeMentes(parent, QList<ExportTabla>{tabla}, alapFajlnev, jog, megnyitas);
}

bool ExcelbeMentes(QWidget* parent,
                   const QList<ExportTabla>& lapok,
                   const QString& alapFajlnev,
                   const QString& jog,
                   ExcelMegnyitas megnyitas)
{
    // Only the first sheet decides whether there is anything to export; empty sheets after it do
    // not stop the run.
    if (lapok.isEmpty() || lapok.first().sorok <= 0) {
        return false;
    }
    // An empty jog means that no right is required.
    if (!jog.isEmpty() && !Jogosultsag(jog)) {
        return false;
    }
    const QString start = QDir(XlsUtvonal()).filePath(alapFajlnev + QStringLiteral(".xlsx"));
    QString fajl = platform::desktop().saveFileName(parent,
                                                    QStringLiteral("Fájlnév megadása"),
                                                    start,
                                                    QStringLiteral("Excel fájlok (*.xlsx)"),
                                                    QStringLiteral("xlsx"));
    if (fajl.isEmpty()) {
        return false;
    }
    // A name typed without an extension gets one: "lista" becomes "lista.xlsx", while "lista.xls"
    // stays as typed.
    if (QFileInfo(fajl).suffix().isEmpty()) {
        fajl += QStringLiteral(".xlsx");
    }
    // Lets pending repaints through, such as the area the file dialog covered, before the write
    // blocks the thread.
    QApplication::processEvents();
    common::RegBeallitasIr(true, Szakasz, XlsPath, QFileInfo(fajl).absolutePath() + u'/');

    ExportEredmeny eredmeny;
    {
        // The block ends the wait cursor before a warning or question appears.
        const Homokora homokora;
        eredmeny = KimutatasExcelbeMentese(lapok, fajl);
    }
    switch (eredmeny) {
    case ExportEredmeny::MentesSikertelen:
        platform::messages().warning(ExcelMentesSikertelen);
        return false;
    case ExportEredmeny::KeszitesHiba:
        platform::messages().warning(ExcelKeszitesHiba);
        return false;
    case ExportEredmeny::Rendben:
        break;
    }
    // Azonnal opens the file unasked and Kerdes asks first. Declining still returns true, because
    // the file has been written.
    if (megnyitas == ExcelMegnyitas::Azonnal
        || (megnyitas == ExcelMegnyitas::Kerdes
            && platform::messages().yesNo(QStringLiteral("Kérdés"),
                                          QStringLiteral("Szeretné most megnyitni az XLS táblázatot?")))) {
        if (!platform::desktop().openUrl(QUrl::fromLocalFile(fajl))) {
            // The file stays written; the application's error handler reports the refusal.
            throw std::runtime_error(QStringLiteral("A fájl megnyitása nem sikerült: %1").arg(fajl).toStdString());
        }
    }
    return true;
}

} // namespace core
