#pragma once

#include "db/rowstream.h"
#include "typedrowmodel.h"

#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>

class QTimer;

// Feeds a TypedRowModel from a db::RowStream: the first rows when start() returns, the rest
// in batches from the event loop while the user already works, and what the list shows of
// the whole (its count, its footer) when that is read, never holding up the first rows.
// A new start() cancels the reading before it. A lost connection leaves an empty list,
// goes through the core's recovery (one message), runs failed and calls showTotals with a
// default-made value (zero totals); the next start() (F5) tries again.
//
//     m_stream = new StreamedRows<Sor>(m_rows, readSor, this);
//     m_stream->setTotals<Osszesen>(readOsszesen, [this](const Osszesen& o) { showFooter(o); });
//     m_stream->start(dataModule().mainName(), u"_Szamlanyilv"_s, sql, values);
//     // before a sort, a search, a print or an export:
//     if (!m_stream->complete()) { return; }
//
// A list of connection-local temporary tables reads them on the main connection
// (Options::connection = Shared); its totals then run there between the first rows and the
// rest, and the rest comes in one piece.
class StreamedRowsBase : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int firstRows = 300;
        int batch = 5000;
        // The statement reads the list from its end, each batch shown above the ones before
        // (a register that starts on its last row).
        bool fromEnd = false;
        db::RowStream::Connection connection = db::RowStream::Connection::Own;
    };

    ~StreamedRowsBase() override;

    // Reads the rest and waits for the totals; the progress window shows while rows are
    // still missing. False when the reading broke off (the list is then empty).
    bool complete();
    void cancel();
    // Every row and the totals are in.
    bool done() const;
    bool reading() const { return m_stream && !done(); }
    bool failed() const { return m_failed; }

    // After each batch shown; the last row is in when finished runs (the totals may come later).
    std::function<void()> batchShown;
    std::function<void()> finished;
    // After a failure: the list is empty and the user was told.
    std::function<void()> failedReading;

protected:
    explicit StreamedRowsBase(QObject* parent);

    void startStream(const QString& mainConnection,
                     const QString& readName,
                     const QString& sql,
                     const QVariantList& values,
                     const Options& options);
    void setTotalsWork(db::RowStream::Beside read, std::function<void(std::any&&)> show, std::function<void()> zero);
    virtual void readBatch(db::RowStream& stream, int n, bool fromEnd) = 0;
    virtual void clearRows() = 0;

private:
    void step();
    void takeTotals(bool wait);
    void fail(const db::DbError& e);

    std::unique_ptr<db::RowStream> m_stream;
    QString m_streamKey;
    Options m_options;
    QTimer* m_timer;
    db::RowStream::Beside m_totalsRead;
    std::function<void(std::any&&)> m_totalsShow;
    std::function<void()> m_totalsZero;
    bool m_failed = false;
    bool m_finishedCalled = false;
};

template <class Row>
class StreamedRows : public StreamedRowsBase
{
public:
    using Reader = std::function<Row(const QSqlQuery&)>;

    StreamedRows(TypedRowModel<Row>* model, Reader read, QObject* parent = nullptr)
        : StreamedRowsBase(parent)
        , m_model(model)
        , m_read(std::move(read))
    {}

    // What the list shows of the whole, read beside the rows in their snapshot: read gets
    // the connection to read on (it may run in a worker thread, so it uses nothing else);
    // show runs on the window's thread, once per reading.
    template <class Totals>
    void setTotals(std::function<Totals(const QSqlDatabase&)> read, std::function<void(const Totals&)> show)
    {
        setTotalsWork([read](const QSqlDatabase& d) { return std::any(read(d)); },
                      [show](std::any&& a) { show(std::any_cast<const Totals&>(a)); },
                      [show] { show(Totals{}); });
    }

    // Empties the list and starts reading it; the first rows are shown on return. Throws
    // nothing: a failure goes the way of a lost connection.
    void start(const QString& mainConnection,
               const QString& readName,
               const QString& sql,
               const QVariantList& values,
               const Options& options = {})
    {
        startStream(mainConnection, readName, sql, values, options);
    }

protected:
    void readBatch(db::RowStream& stream, int n, bool fromEnd) override
    {
        QList<Row> rows;
        rows.reserve(n);
        stream.fetch(n, [&](const QSqlQuery& q) { rows.append(m_read(q)); });
        if (fromEnd) {
            std::reverse(rows.begin(), rows.end());
        }
        m_model->addRows(std::move(rows), fromEnd);
    }
    void clearRows() override { m_model->setRows({}); }

private:
    TypedRowModel<Row>* m_model;
    Reader m_read;
};
