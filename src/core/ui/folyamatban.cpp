/*
 * Shows one small frameless window with a picture, a message and an optional progress bar while
 * the caller works on the same thread. Because that work keeps the event loop from running,
 * showing the window and changing its text both process events themselves. The progress bar starts
 * hidden, and a caller that needs it shows it through the public pointer after Megjelenit.
 */
#include "folyamatban.h"

#include "common/colors.h"
#include "keptar.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TFolyamatbanForm::TFolyamatbanForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , ProgressBar1(new QProgressBar(this))
    , m_kep(new QLabel(this))
    , UzenetLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("FolyamatbanForm"));
    setFixedSize(376, 97);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    m_kep->setAlignment(Qt::AlignCenter);
    m_kep->setFixedHeight(32);
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    UzenetLabel->setObjectName(QStringLiteral("UzenetLabel"));
    UzenetLabel->setFont(f);
    UzenetLabel->setAlignment(Qt::AlignCenter);
    UzenetLabel->setWordWrap(true);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    layout->addWidget(m_kep);
    layout->addWidget(UzenetLabel);
    layout->addWidget(ProgressBar1);
}

TFolyamatbanForm& TFolyamatbanForm::instance()
{
    // Created at the first call, which needs a running QApplication. Held by pointer, so no
    // destructor runs at static teardown, when the application object is already gone.
    static TFolyamatbanForm* form = new TFolyamatbanForm;
    return *form;
}

void TFolyamatbanForm::Megjelenit()
{
    m_kep->setPixmap(TKepTarForm::instance().pixmap(QStringLiteral("Homokora"), 32));
    UzenetLabel->setText(QStringLiteral("Kis türelmét kérem..."));
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // On an available area of 1920 x 1040 at the origin the centres are (959, 519) and (187,
        // 48), so the window goes to (772, 471).
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    QApplication::processEvents();
}

void TFolyamatbanForm::Bezar()
{
    ProgressBar1->hide();
    hide();
}

void TFolyamatbanForm::setText(const QString& text)
{
    UzenetLabel->setText(text);
    // Paints at once; a plain update would wait for the event loop.
    UzenetLabel->repaint();
    QApplication::processEvents();
}

QString TFolyamatbanForm::text() const
{
    return UzenetLabel->text();
}

void TFolyamatbanForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), common::SzinBGR(15923449));
    p.setPen(QPen(Qt::darkGray, 1));
    // The one-pixel outline reaches one pixel past the rectangle's width and height, so shrinking
    // by 1 keeps the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
