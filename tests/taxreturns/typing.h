#pragma once

#include <QTest>
#include <QWidget>

// Types the text key by key; letters outside ASCII ("é", "ő") go as the text of their key,
// as a keyboard layout sends them.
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
