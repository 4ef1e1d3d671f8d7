#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types as a user does. QTest's keyClicks knows ASCII keys only, so the accented letters
// arrive as key events that carry their text.
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}
