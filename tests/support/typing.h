#pragma once

#include <QApplication>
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

// The widget a user's keys reach: the open drop-down list while there is one (it takes the
// keys then), else the widget with the focus.
inline QWidget* userKeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    return QApplication::focusWidget();
}

// Types as a user's keyboard sends the keys, each to where it lands at that moment.
inline void userTypes(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = userKeyTarget();
        if (!target) {
            QTest::qFail("no widget takes the keys", __FILE__, __LINE__);
            return;
        }
        typeText(target, QString(c));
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
