/*
 * Paints one pixmap over the whole widget, ignoring its proportions, and reports double clicks as
 * a signal.
 */
#include "backgroundpicture.h"

#include <QPainter>

BackgroundPicture::BackgroundPicture(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BackgroundPicture::setPicture(const QPixmap& p)
{
    m_picture = p;
    update();
}

void BackgroundPicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull()) {
        // Without a picture nothing is drawn and the normal background shows.
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_picture);
}

void BackgroundPicture::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}
