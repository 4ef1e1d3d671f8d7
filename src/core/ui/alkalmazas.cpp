/*
 * Catches exceptions that escape an event handler and passes them to the shared error handler,
 * which decides whether the program keeps running.
 */
#include "alkalmazas.h"

#include "db/db.h"
#include "hibakezeles.h"
#include "session.h"

#include <QTimer>

TAlkalmazas::TAlkalmazas(int& argc, char** argv)
    : QApplication(argc, argv)
{}

bool TAlkalmazas::notify(QObject* receiver, QEvent* event)
{
    bool keepRunning = true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        keepRunning = core::ApplicationEvents1Exception(e.text(), &e, session());
    } catch (const std::exception& e) {
        keepRunning = core::ApplicationEvents1Exception(QString::fromUtf8(e.what()), nullptr, session());
    }
    if (!keepRunning) {
        // Exit is queued, so it runs from the event loop after this event has been left.
        QTimer::singleShot(0, [] { QApplication::exit(1); });
    }
    return false;
}
