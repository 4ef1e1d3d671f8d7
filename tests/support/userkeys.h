#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Keys as a user's keyboard sends them: to the open drop-down list while there is one
// (it takes the keys then), else to the widget with the focus. QTest's keyClick knows
// ASCII keys only, so other letters arrive as key events that carry their text.
inline QWidget* userKeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    return QApplication::focusWidget();
}

inline void userTypes(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = userKeyTarget();
        if (!target) {
            QTest::qFail("no widget takes the keys", __FILE__, __LINE__);
            return;
        }
        if (c.unicode() < 128) {
            QTest::keyClick(target, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

inline void userPresses(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* target = userKeyTarget()) {
        QTest::keyClick(target, key, modifiers);
    } else {
        QTest::qFail("no widget takes the keys", __FILE__, __LINE__);
    }
}
