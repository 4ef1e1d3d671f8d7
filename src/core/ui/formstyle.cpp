#include "formstyle.h"

#include "session.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

LinkLabel::LinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, session().LinkSzin.isValid() ? session().LinkSzin : QColor(0, 84, 198));
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(e);
}

void LinkLabel::enterEvent(QEnterEvent* e)
{
    // The hourglass stays while something runs.
    const QCursor* override = QApplication::overrideCursor();
    setCursor(override && override->shape() == Qt::WaitCursor ? Qt::WaitCursor : Qt::PointingHandCursor);
    QLabel::enterEvent(e);
}

WindowHeader ablakFejlec(QWidget* form, QBoxLayout* layout, const QString& caption)
{
    WindowHeader h;
    h.band = new QFrame(form);
    h.band->setObjectName(QStringLiteral("Shape1"));
    h.band->setAutoFillBackground(true);
    h.band->setMinimumHeight(44);
    auto* bandLayout = new QHBoxLayout(h.band);
    bandLayout->setContentsMargins(12, 6, 12, 6);
    h.caption = new QLabel(caption, h.band);
    h.caption->setObjectName(QStringLiteral("AblakFejFelirat"));
    QFont f = h.caption->font();
    f.setPointSize(f.pointSize() + 5);
    f.setBold(true);
    h.caption->setFont(f);
    bandLayout->addWidget(h.caption);
    bandLayout->addStretch(1);
    h.stripe = new QFrame(form);
    h.stripe->setObjectName(QStringLiteral("Shape2"));
    h.stripe->setAutoFillBackground(true);
    h.stripe->setFixedHeight(7);
    layout->addWidget(h.band);
    layout->addWidget(h.stripe);
    return h;
}

RegisterBody nyilvantartasTorzs(QWidget* form, QBoxLayout* layout, const QString& gridName)
{
    RegisterBody r;
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    r.grid = new QTableView(form);
    r.grid->setObjectName(gridName);
    body->addWidget(r.grid, 1);
    auto* searchRow = new QHBoxLayout;
    r.kereso = new QLineEdit(form);
    r.kereso->setObjectName(QStringLiteral("KeresoMezo"));
    r.info = new QLabel(form);
    r.info->setObjectName(QStringLiteral("KeresesInfoLabel"));
    searchRow->addWidget(r.kereso);
    searchRow->addWidget(r.info, 1);
    body->addLayout(searchRow);
    layout->addLayout(body, 1);
    return r;
}

QFrame* gombPanel(QWidget* form, QBoxLayout* layout)
{
    auto* panel = new QFrame(form);
    panel->setObjectName(QStringLiteral("Shape3"));
    panel->setAutoFillBackground(true);
    layout->addWidget(panel);
    return panel;
}

QToolButton* panelGomb(QWidget* parent, const QString& caption, const QString& keyHint)
{
    auto* b = new QToolButton(parent);
    b->setText(keyHint.isEmpty() ? caption : caption + u'\n' + keyHint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(96, 44);
    b->setProperty("shapeButton", true);
    return b;
}

namespace {

void fill(QWidget* w, const QColor& c)
{
    if (!w || !c.isValid()) {
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void textColor(QWidget* w, const QColor& c)
{
    if (!w || !c.isValid()) {
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

} // namespace

void GombokSzinezese(QWidget* form)
{
    const Session& s = session();
    for (QToolButton* b : form->findChildren<QToolButton*>()) {
        if (!b->property("shapeButton").toBool()) {
            continue;
        }
        const bool bottomBar = b->property("bottomBar").toBool();
        const QColor c = bottomBar ? s.GombPanelSzin : s.GombSzin;
        if (!c.isValid()) {
            continue;
        }
        b->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid %2; border-radius: 4px; "
                                        "padding: 2px 6px; }"
                                        "QToolButton:hover { border-color: %3; }"
                                        "QToolButton:disabled { color: #9a9a9a; }")
                             .arg(c.name(),
                                  c.darker(130).name(),
                                  s.FejlecCsikSzin.isValid() ? s.FejlecCsikSzin.name() : c.darker(160).name()));
    }
}

RacsBetuk racsBetuk(int size)
{
    size = qBound(7, size, 14);
    RacsBetuk r;
    r.titleFamily = QStringLiteral("Arial");
    r.cellSize = size;
    if (size > 8) {
        r.cellFamily = r.titleFamily;
        r.titleSize = size;
    } else {
        r.cellFamily = QStringLiteral("Tahoma");
        r.titleSize = size + 1;
    }
    r.rowHeightPercent = size <= 8 ? 120 : (size == 9 ? 110 : 100);
    return r;
}

void RacsBetutipus(QTableView* grid)
{
    const RacsBetuk b = racsBetuk(session().RacsBetumeret);
    QFont cell(b.cellFamily);
    cell.setPointSize(b.cellSize);
    grid->setFont(cell);
    QFont title(b.titleFamily);
    title.setPointSize(b.titleSize);
    title.setBold(false);
    grid->horizontalHeader()->setFont(title);
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(cell).height() * b.rowHeightPercent / 100 + 2);
}

void SzinekBeallitasa(QWidget* form)
{
    const Session& s = session();
    fill(form, s.AblakSzin);
    fill(form->findChild<QWidget*>(QStringLiteral("Shape1")), s.FejlecSzin);
    textColor(form->findChild<QWidget*>(QStringLiteral("AblakFejFelirat")), s.FeliratSzin);
    fill(form->findChild<QWidget*>(QStringLiteral("Shape2")), s.FejlecCsikSzin);
    fill(form->findChild<QWidget*>(QStringLiteral("Shape3")), s.GombPanelSzin);
    GombokSzinezese(form);
    for (LinkLabel* l : form->findChildren<LinkLabel*>()) {
        textColor(l, s.LinkSzin);
    }
    if (auto* help = form->findChild<QWidget*>(QStringLiteral("HelpBtn"))) {
        textColor(help, s.LinkSzin);
    }
    for (QTableView* g : form->findChildren<QTableView*>()) {
        RacsBetutipus(g);
    }
}
