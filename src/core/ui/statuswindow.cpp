/*
 * Shows a small borderless window in one of two looks, fixed in the constructor and kept for
 * painting. The splash look watches the events of the whole application and hides itself while
 * other windows are open. The progress look is one shared instance, driven from start() through
 * setText(), setRange() and setValue() to finish(). Both start() and setText() process pending
 * events, so timers and slots of the caller may run inside these calls.
 */
#include "statuswindow.h"

#include "common/colors.h"
#include "keptar.h"
#include "ui_statuswindow.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

Qt::WindowFlags flagsOf(StatusWindow::Look look)
{
    const Qt::WindowFlags common = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    return common | (look == StatusWindow::Look::Splash ? Qt::SplashScreen : Qt::Tool);
}

} // namespace

StatusWindow::StatusWindow(Look look, QWidget* parent)
    : QWidget(parent, flagsOf(look))
    , m_ui(std::make_unique<Ui::StatusWindow>())
    , m_look(look)
{
    m_ui->setupUi(this);
    if (look == Look::Splash) {
        setObjectName(QStringLiteral("SplashForm"));
        setFixedSize(337, 290);
        m_ui->statusLayout->setContentsMargins(12, 16, 12, 12);
        m_ui->LogoImg->setFixedHeight(158);
        m_ui->LogoImg->setPixmap(TKepTarForm::instance().pixmap(QStringLiteral("Ikon"), 128));
        // A filter on the application object sees the events of the other widgets too, which is
        // how their Show and Hide reach eventFilter().
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        setObjectName(QStringLiteral("FolyamatbanForm"));
        setFixedSize(376, 97);
        m_ui->statusLayout->setContentsMargins(8, 6, 8, 6);
        m_ui->LogoImg->setFixedHeight(32);
        m_ui->CimLabel->hide();
        QFont f(QStringLiteral("Tahoma"));
        f.setBold(true);
        m_ui->UzenetLabel->setFont(f);
        m_ui->UzenetLabel->setAlignment(Qt::AlignCenter);
    }
    centre();
}

StatusWindow::~StatusWindow() = default;

namespace {

bool startWindow(const QObject* object, const QWidget* splash)
{
    const auto* w = qobject_cast<const QWidget*>(object);
    return w && w != splash && w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

} // namespace

bool StatusWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only a visible splash sets the flag, so one that was hidden before the window opened isn't
    // brought back when that window closes.
    if (event->type() == QEvent::Show && startWindow(watched, this) && isVisible()) {
        m_steppedAside = true;
        hide();
    } else if (event->type() == QEvent::Hide && m_steppedAside && startWindow(watched, this)) {
        // A Hide event arrives after the widget was hidden, so the closing window no longer counts
        // here. If the login closes while a message is still open, the splash goes on waiting for
        // the message.
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool another = std::any_of(windows.begin(), windows.end(), [this](const QWidget* w) {
            return startWindow(w, this) && w->isVisible();
        });
        if (!another) {
            m_steppedAside = false;
            show();
        }
    }
    return QWidget::eventFilter(watched, event);
}

StatusWindow& StatusWindow::progress()
{
    // Made on first use and never deleted, so no widget is destroyed after the application object
    // at exit.
    static StatusWindow* window = new StatusWindow(Look::Progress);
    return *window;
}

void StatusWindow::centre()
{
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // Subtracting the window's own middle gives its top left corner: on a free area of 1920 x
        // 1040 at 0,0 the splash of 337 x 290 goes to 959 - 168 = 791 and 519 - 144 = 375.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void StatusWindow::start()
{
    m_ui->LogoImg->setPixmap(TKepTarForm::instance().pixmap(QStringLiteral("Homokora"), 32));
    m_ui->UzenetLabel->setText(QStringLiteral("Kis türelmét kérem..."));
    centre();
    show();
    raise();
    // Lets the window appear before the caller's long work keeps the event loop from running.
    QApplication::processEvents();
}

void StatusWindow::finish()
{
    m_ui->ProgressBar1->hide();
    hide();
}

void StatusWindow::setText(const QString& text)
{
    m_ui->UzenetLabel->setText(text);
    m_ui->UzenetLabel->repaint();
    QApplication::processEvents();
}

QString StatusWindow::text() const
{
    return m_ui->UzenetLabel->text();
}

void StatusWindow::setRange(int minimum, int maximum)
{
    m_ui->ProgressBar1->setRange(minimum, maximum);
    m_ui->ProgressBar1->show();
}

void StatusWindow::setValue(int value)
{
    m_ui->ProgressBar1->setValue(value);
}

int StatusWindow::value() const
{
    return m_ui->ProgressBar1->value();
}

int StatusWindow::maximum() const
{
    return m_ui->ProgressBar1->maximum();
}

void StatusWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), common::SzinBGR(m_look == Look::Splash ? 16377055 : 15923449));
    p.setPen(QPen(Qt::darkGray, 1));
    // The outline falls one pixel beyond the right and bottom of its rectangle, so without the
    // adjustment these two edges would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
