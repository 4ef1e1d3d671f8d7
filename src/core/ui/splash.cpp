/*
 * Shows a small frameless window with a logo, a title and a message line, centred on the primary
 * screen. setText brings each new message to the screen at once, so a caller can report progress
 * without returning to the event loop.
 */
#include "splash.h"

#include "common/colors.h"
#include "keptar.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , LogoImg(new QLabel(this))
    , CimLabel(new QLabel(QStringLiteral("KALVORINTA Stelvarodnik"), this))
    , UzenetLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(337, 290);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 12);
    LogoImg->setObjectName(QStringLiteral("LogoImg"));
    LogoImg->setAlignment(Qt::AlignCenter);
    LogoImg->setFixedHeight(158);
    LogoImg->setPixmap(TKepTarForm::instance().pixmap(QStringLiteral("Ikon"), 128));
    QFont title(QStringLiteral("Book Antiqua"));
    title.setBold(true);
    title.setPointSize(14);
    CimLabel->setFont(title);
    CimLabel->setAlignment(Qt::AlignCenter);
    UzenetLabel->setObjectName(QStringLiteral("UzenetLabel"));
    UzenetLabel->setAlignment(Qt::AlignCenter);
    UzenetLabel->setWordWrap(true);
    layout->addWidget(LogoImg);
    layout->addWidget(CimLabel);
    layout->addStretch();
    layout->addWidget(UzenetLabel);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // In a 1920 x 1040 area starting at 0, 0 the centres are 959, 519 and 168, 144, so the
        // window goes to 791, 375.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TSplashForm::setText(const QString& text)
{
    UzenetLabel->setText(text);
    // Paints now instead of queueing; processEvents then handles what is pending, so other
    // handlers may run before setText returns.
    UzenetLabel->repaint();
    QApplication::processEvents();
}

QString TSplashForm::text() const
{
    return UzenetLabel->text();
}

void TSplashForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), common::SzinBGR(16377055));
    p.setPen(QPen(Qt::darkGray, 1));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // shrink the right and bottom lines would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
