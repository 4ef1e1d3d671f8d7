#pragma once

#include <QString>

namespace db {
class DbError;
}
struct Session;

namespace core {

// The application-wide handler of errors that no window caught. A lost server connection
// closes both working connections, tells the user, and reconnects them. Returns false
// when the program must end (the reconnection failed).
bool ApplicationEvents1Exception(const QString& message, const db::DbError* dbError, Session& s);

} // namespace core
