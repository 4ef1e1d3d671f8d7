#include "browse.h"

#include "db/db.h"
#include "session.h"
#include "windowgeometry.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>

const QString BrowseController::searchHint =
    QStringLiteral("(A kereséshez kezdjen el gépelni a táblázat kívánt oszlopában!)");

BrowseModel::BrowseModel(QList<BrowseColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
    m_idColumn = fieldColumn(QStringLiteral("ID"));
}

int BrowseModel::fieldColumn(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void BrowseModel::load(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db::exec(db, sql, values);
    const QSqlRecord rec = q.record();
    QList<int> positions;
    for (const BrowseColumn& c : m_columns) {
        positions.append(rec.indexOf(c.field.toLower()));
    }
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(positions.size());
        for (int p : positions) {
            row.append(p >= 0 ? q.value(p) : QVariant());
        }
        rows.append(row);
    }
    setRows(std::move(rows));
}

void BrowseModel::setRows(QList<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BrowseModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_idColumn < 0) {
        return 0;
    }
    return m_rows[row].value(m_idColumn).toInt();
}

int BrowseModel::rowOfId(int id) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (idAt(r) == id) {
            return r;
        }
    }
    return -1;
}

QVariant BrowseModel::value(int row, const QString& field) const
{
    const int c = fieldColumn(field);
    if (row < 0 || row >= m_rows.size() || c < 0) {
        return {};
    }
    return m_rows[row].value(c);
}

void BrowseModel::setMarkedId(int id)
{
    if (id == m_markedId) {
        return;
    }
    const int before = rowOfId(m_markedId);
    m_markedId = id;
    const int after = rowOfId(id);
    for (int r : {before, after}) {
        if (r >= 0) {
            emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
        }
    }
}

int BrowseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BrowseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString BrowseModel::displayText(const QVariant& v)
{
    if (v.isNull()) {
        return QString();
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy.MM.dd. HH:mm"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd."));
    default:
        return v.toString();
    }
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(m_rows[index.row()].value(index.column()));
    case Qt::EditRole:
        return m_rows[index.row()].value(index.column());
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const QColor mark = session().AktualisSorSzin;
        if (m_markedId == 0 || !mark.isValid() || mark == QColor(Qt::white) || idAt(index.row()) != m_markedId) {
            return {};
        }
        return role == Qt::BackgroundRole ? QVariant(mark) : QVariant(QColor(Qt::black));
    }
    default:
        return {};
    }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return m_columns[section].title;
    }
    if (role == FieldNameRole) {
        return m_columns[section].field;
    }
    return {};
}

BrowseController::BrowseController(
    QWidget* window, QTableView* grid, BrowseModel* model, QLineEdit* search, QLabel* info, const QString& layoutKey)
    : QObject(window)
    , m_window(window)
    , m_grid(grid)
    , m_model(model)
    , m_search(search)
    , m_info(info)
    , m_layoutKey(layoutKey)
{
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setAlternatingRowColors(false);
    QHeaderView* h = m_grid->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSectionsMovable(true);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setSortIndicatorShown(true);
    m_search->setMaxLength(50);
    m_info->setText(searchHint);

    m_grid->installEventFilter(this);
    m_search->installEventFilter(this);

    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        const int id = currentId();
        if (sortBy(column)) {
            open(id);
        }
    });
    auto saveLayout = [this] {
        if (!m_restoring && !m_layoutKey.isEmpty()) {
            RacsOszlopokMentese(m_grid, m_layoutKey);
        }
    };
    connect(h, &QHeaderView::sectionMoved, this, saveLayout);
    connect(h, &QHeaderView::sectionResized, this, saveLayout);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &BrowseController::modify);
    connect(m_search, &QLineEdit::textEdited, this, &BrowseController::search);
}

void BrowseController::modify()
{
    if (m_modify && m_modify->isEnabled()) {
        m_modify->trigger();
    }
}

QString BrowseController::orderBy(const QString& fallback) const
{
    const int c = m_model->fieldColumn(RendezesMezo);
    const QString field = c >= 0 && !m_model->columns()[c].calculated ? m_model->columns()[c].field : fallback;
    return field + (RendezesIrany == QLatin1String("DESC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

bool BrowseController::sortBy(int column)
{
    if (column < 0 || column >= m_model->columns().size() || m_model->columns()[column].calculated) {
        return false;
    }
    const QString field = m_model->columns()[column].field;
    if (field.compare(RendezesMezo, Qt::CaseInsensitive) == 0) {
        RendezesIrany = RendezesIrany == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    } else {
        RendezesMezo = field;
        RendezesIrany = QStringLiteral("ASC");
    }
    return true;
}

void BrowseController::updateSortIndicator()
{
    const int c = m_model->fieldColumn(RendezesMezo);
    QHeaderView* h = m_grid->horizontalHeader();
    const QSignalBlocker block(h);
    h->setSortIndicator(c, RendezesIrany == QLatin1String("DESC") ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void BrowseController::open(int positionId)
{
    const int focusedColumn = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    if (reload) {
        reload();
    }
    const auto& cols = m_model->columns();
    m_restoring = true;
    for (int c = 0; c < cols.size(); ++c) {
        m_grid->setColumnHidden(c, !cols[c].visible);
        m_grid->horizontalHeader()->resizeSection(c, widthInPixels(m_grid, cols[c].widthChars));
    }
    if (!m_layoutKey.isEmpty()) {
        RacsOszlopokBetoltese(m_grid, m_layoutKey);
    }
    m_restoring = false;
    updateSortIndicator();
    if (positionId != 0 && m_model->rowOfId(positionId) >= 0) {
        setCurrentId(positionId);
    } else if (m_model->rowCount() > 0) {
        int firstVisible = 0;
        while (firstVisible < cols.size() && !cols[firstVisible].visible) {
            ++firstVisible;
        }
        m_grid->setCurrentIndex(m_model->index(0, firstVisible));
    }
    if (focusedColumn >= 0 && m_grid->currentIndex().isValid()) {
        m_grid->setCurrentIndex(m_model->index(m_grid->currentIndex().row(), focusedColumn));
    }
    m_model->setMarkedId(currentId());
    if (m_watchedSelection != m_grid->selectionModel()) {
        m_watchedSelection = m_grid->selectionModel();
        connect(m_watchedSelection.data(), &QItemSelectionModel::currentRowChanged, this, [this] {
            m_model->setMarkedId(currentId());
        });
    }
}

void BrowseController::refresh()
{
    open(currentId());
}

int BrowseController::currentRow() const
{
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

int BrowseController::currentId() const
{
    return m_model->idAt(currentRow());
}

void BrowseController::setCurrentId(int id)
{
    const int row = m_model->rowOfId(id);
    if (row < 0) {
        return;
    }
    int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    if (column < 0 || m_grid->isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() && m_grid->isColumnHidden(column)) {
            ++column;
        }
    }
    m_grid->setCurrentIndex(m_model->index(row, column));
    m_grid->scrollTo(m_grid->currentIndex());
}

bool BrowseController::isPrintable(const QString& text) const
{
    if (text.size() != 1) {
        return false;
    }
    const QChar c = text.at(0).toUpper();
    if (c.unicode() >= 0x20 && c.unicode() <= 0x7E) {
        return true;
    }
    return QStringLiteral("ÁÉÍÓÖŐÚÜŰ").contains(c);
}

void BrowseController::startSearch(const QString& firstText)
{
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    m_searchColumn = column;
    m_search->setFocus();
    if (column < 0) {
        return;
    }
    const BrowseColumn& col = m_model->columns()[column];
    if (col.calculated) {
        m_info->setText(QStringLiteral("(FIGYELEM! A(z) ") + col.title
                        + QStringLiteral(" oszlopban a keresés funkció nem használható!)"));
        m_search->setReadOnly(true);
        m_search->clear();
        return;
    }
    m_search->setReadOnly(false);
    m_info->setText(QStringLiteral("(Keresés ") + col.title + QStringLiteral(" szerint.)"));
    if (col.field.compare(RendezesMezo, Qt::CaseInsensitive) != 0 || RendezesIrany != QLatin1String("ASC")) {
        RendezesMezo = col.field;
        RendezesIrany = QStringLiteral("ASC");
        open(currentId());
        m_grid->setCurrentIndex(m_model->index(qMax(0, currentRow()), column));
    }
    m_search->setText(firstText);
    search(firstText);
}

void BrowseController::search(const QString& text)
{
    if (m_searchColumn < 0 || m_search->isReadOnly() || text.isEmpty()) {
        return;
    }
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->data(m_model->index(r, m_searchColumn), Qt::DisplayRole)
                .toString()
                .startsWith(text, Qt::CaseInsensitive)) {
            m_grid->setCurrentIndex(m_model->index(r, m_searchColumn));
            m_grid->scrollTo(m_grid->currentIndex());
            return;
        }
    }
}

void BrowseController::leaveSearch()
{
    m_search->clear();
    m_search->setReadOnly(false);
    m_info->setText(searchHint);
    m_searchColumn = -1;
}

bool BrowseController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::FocusOut) {
        leaveSearch();
        return false;
    }
    if (watched == m_search && event->type() == QEvent::ShortcutOverride) {
        // Enter and Esc belong to the search box, not to the window's actions.
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (watched == m_search) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            // While the search box has the focus, Esc does not close the window.
            m_grid->setFocus();
            return true;
        }
        return false;
    }
    if (watched != m_grid) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier) {
            modify();
            return true;
        }
        return false;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods == Qt::NoModifier && m_model->rowCount() > 0) {
            const int row = key->key() == Qt::Key_Home ? 0 : m_model->rowCount() - 1;
            const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
            m_grid->setCurrentIndex(m_model->index(row, column));
            return true;
        }
        return false;
    default:
        break;
    }
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 && isPrintable(key->text())) {
        startSearch(key->text());
        return true;
    }
    return false;
}
