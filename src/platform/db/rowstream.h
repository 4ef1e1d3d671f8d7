#pragma once

#include "db.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace db {

// Reads the rows of a list a piece at a time: the first rows at once, the rest while the
// user already works with them, and beside them what the list shows of the whole (its
// count and totals).
//
// Own connection (the default): a copy of the main connection under a name of its own, in
// a read-only repeatable-read transaction. When more rows follow the first ones, what is
// read beside them runs meanwhile on one more connection in a worker thread, in the same
// snapshot, so the first rows never wait for the totals and the count, the totals and the
// rows agree; a list that came whole with its first rows reads them on its own connection.
//
// Shared connection: the main connection itself, for lists of connection-local temporary
// tables. Nothing else may run on a connection while one of its results streams, so there
// the totals are read after the first rows and the rest of the rows in one piece.
//
//     db::RowStream s(mainName, mainName + u"_Lista"_s);
//     s.start(sql, values, 300, [](const QSqlDatabase& d) { return std::any(readTotals(d)); });
//     s.fetch(300, [&](const QSqlQuery& q) { rows << readRow(q); }); // the first rows
//     ... later, from the event loop: s.fetch(5000, ...) until s.done(); s.besideResult(false)
//
// A lost connection or a refused statement throws DbError; the stream is then cancelled.
class RowStream
{
public:
    enum class Connection { Own, Shared };
    // Gets the connection to read on; must use nothing else (it may run in another thread).
    using Beside = std::function<std::any(const QSqlDatabase&)>;
    using RowReader = std::function<void(const QSqlQuery&)>;

    RowStream(const QString& mainConnection, const QString& name, Connection connection = Connection::Own);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    Connection connectionKind() const { return m_kind; }

    // Cancels a reading still running and starts this one: sql is the rows' statement with
    // its ORDER BY; the first firstRows rows come from it with a LIMIT, so that the server
    // picks a plan that starts at once (an index in the list's order) instead of sorting the
    // whole list first; the rest follows with an OFFSET in the same snapshot.
    void start(const QString& sql, const QVariantList& values, int firstRows = 300, Beside beside = {});

    // Reads up to n further rows in the statement's order, each given to read; returns how
    // many. On a shared connection the rest after the first rows comes in one call, however
    // large n is. The connection closes after the last row.
    int fetch(int n, const RowReader& read);
    bool done() const;

    // What beside read, once it is there; with wait, waits for it. Empty while it is still
    // running or when nothing was read beside. Throws DbError when it failed.
    std::optional<std::any> besideResult(bool wait);
    bool besidePending() const;
    // Called on the thread that started the stream when the beside result can be taken.
    std::function<void()> besideReady;

    // Stops reading: the rows not read and a beside result not yet taken are dropped, and
    // a beside statement still running on the server is cancelled there.
    void cancel();

private:
    struct BesideState;
    static void runBeside(std::shared_ptr<BesideState> state, Beside work);
    enum class Stage { Idle, First, Between, Rest, Done };
    void openOwn();
    void run(const QString& sql);
    void closeOwn();
    void finishFirst();
    void startRest();
    void startBeside(const QString& snapshot);
    void runBesideHere();
    void fail(const QSqlError& e, const QString& statement);

    QString m_main;
    QString m_name;
    Connection m_kind;
    Stage m_stage = Stage::Idle;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_sql;
    QVariantList m_values;
    int m_first = 300;
    int m_read = 0;
    int m_ownPid = 0;
    Beside m_besideWork;
    std::shared_ptr<BesideState> m_beside;
    int m_generation = 0;
};

} // namespace db
