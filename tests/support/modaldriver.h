#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next modal window of type T once it is shown (the test's code runs inside
// that window's own event loop). Gives up after a bound so a missing window fails the test
// rather than hanging it; setting the returned flag stops the watch.
template <typename T>
std::shared_ptr<bool> whenModal(std::function<void(T*)> action,
                                int attempts = 400,
                                std::shared_ptr<bool> stop = std::make_shared<bool>(false))
{
    QTimer::singleShot(10, [action, attempts, stop] {
        if (*stop) {
            return;
        }
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Keys reach a window's shortcuts only while it is the active one. On a busy
            // machine a window shown earlier can take the activation back a moment later,
            // so the window must still be the active one after a short settle.
            bool active = false;
            for (int i = 0; i < 20 && !active; ++i) {
                w->activateWindow();
                active = QTest::qWaitForWindowActive(w);
                QTest::qWait(20);
                active = active && QApplication::activeWindow() == w;
            }
            if (!active) {
                QTest::qFail("the modal window never became active", __FILE__, __LINE__);
            }
            action(w);
            // A failed check inside the action must not leave the window waiting forever.
            if (QTest::currentTestFailed() && w->isVisible()) {
                w->close();
            }
            return;
        }
        if (attempts > 0) {
            whenModal<T>(action, attempts - 1, stop);
        }
    });
    return stop;
}
