/*
 * Applies the session's colours and grid font size to a finished window. SzinekBeallitasa is the
 * entry point: it finds the decorated widgets by object name or type and hands them to the smaller
 * helpers, which can also be called alone. Colours the session has not set are passed over or
 * replaced by a fallback, so a window works with a partly filled session. The column title
 * colouring stands apart and changes a cell style instead of a widget.
 */
#include "formstyle.h"

#include "browserows.h"
#include "session.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>

LinkLabel::LinkLabel(QWidget* parent)
    : LinkLabel(QString(), parent)
{}

LinkLabel::LinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    // The colour is taken once, at construction, with a fixed blue when the session has none;
    // SzinekBeallitasa sets it again on labels inside a form.
    p.setColor(QPalette::WindowText, session().LinkSzin.isValid() ? session().LinkSzin : QColor(0, 84, 198));
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A press that is dragged off the label and released outside is no click, as with ordinary
    // buttons.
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

// Accepts null, so a findChild result can be passed on untested. Auto fill is needed because a
// child widget does not by default paint its own Window colour.
void fillBackground(QWidget* w, const QColor& c)
{
    if (!w || !c.isValid()) {
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Sets both text roles because labels draw with WindowText and buttons with ButtonText, so one
// call serves either kind.
void setTextColour(QWidget* w, const QColor& c)
{
    if (!w || !c.isValid()) {
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

void GombokSzinezese(QWidget* form)
{
    const Session& s = session();
    for (QToolButton* b : form->findChildren<QToolButton*>()) {
        // A button without the dynamic property yields an invalid variant, which reads as false,
        // so ordinary tool buttons keep their look.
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

// The size is first held between 7 and 14. Size 6 becomes 7: Tahoma 7 cells, Arial 8 titles, 120
// percent rows. Size 9 gives Arial 9 for both and 110 percent; size 20 becomes 14 with 100
// percent.
GridFonts gridFonts(int size)
{
    size = qBound(7, size, 14);
    GridFonts r;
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
    const GridFonts b = gridFonts(session().RacsBetumeret);
    QFont cell(b.cellFamily);
    cell.setPointSize(b.cellSize);
    grid->setFont(cell);
    QFont title(b.titleFamily);
    title.setPointSize(b.titleSize);
    title.setBold(false);
    grid->horizontalHeader()->setFont(title);
    // Measured on the face really in use. A font height of 13 at 120 percent gives 15 in whole
    // numbers, plus 2 makes rows of 17 pixels.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(cell).height() * b.rowHeightPercent / 100 + 2);
}

// The form itself must not be null, but the named parts may be missing: findChild then returns
// null and the helpers skip it.
void SzinekBeallitasa(QWidget* form)
{
    const Session& s = session();
    fillBackground(form, s.AblakSzin);
    fillBackground(form->findChild<QWidget*>(QStringLiteral("Shape1")), s.FejlecSzin);
    setTextColour(form->findChild<QWidget*>(QStringLiteral("AblakFejFelirat")), s.FeliratSzin);
    fillBackground(form->findChild<QWidget*>(QStringLiteral("Shape2")), s.FejlecCsikSzin);
    fillBackground(form->findChild<QWidget*>(QStringLiteral("Shape3")), s.GombPanelSzin);
    GombokSzinezese(form);
    for (LinkLabel* l : form->findChildren<LinkLabel*>()) {
        setTextColour(l, s.LinkSzin);
    }
    if (auto* help = form->findChild<QWidget*>(QStringLiteral("HelpBtn"))) {
        setTextColour(help, s.LinkSzin);
    }
    for (QTableView* g : form->findChildren<QTableView*>()) {
        RacsBetutipus(g);
    }
}

namespace {

// Packs a colour into one number with red lowest: pure red gives 255, pure blue 16711680. This is
// the form of the constants compared below.
int bgr(const QColor& c)
{
    return c.red() + c.green() * 256 + c.blue() * 65536;
}

} // namespace

void bevetelKiadasFejlec(const QString& field, BrowseCellStyle& s)
{
    const Session& ses = session();
    if (field.startsWith(u"BEV")) {
        s.background = ses.BevetelOszlopSzin;
        // The text colour changes just for this exact background; with another income colour the
        // style keeps the text colour it came with.
        if (bgr(ses.BevetelOszlopSzin) == 13696479) {
            s.text = QColor(0, 128, 0);
        }
    } else if (field.startsWith(u"KIA")) {
        s.background = ses.KiadasOszlopSzin;
        if (bgr(ses.KiadasOszlopSzin) == 14671871) {
            s.text = QColor(204, 0, 0);
        }
    }
}
