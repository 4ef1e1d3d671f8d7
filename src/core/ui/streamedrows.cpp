/*
 * Drives the reading as a chain of step() calls: startStream() makes the first one directly, and
 * each unfinished step starts a zero-interval timer for the next, which gives the event loop a
 * turn between batches. complete() takes the chain over and calls step() in a loop with the timer
 * stopped. Database errors end in fail(), whose m_failed flag makes step(), takeTotals() and
 * complete() return early until the next startStream() clears it.
 */
#include "streamedrows.h"

#include "hibakezeles.h"
#include "session.h"
#include "statuswindow.h"

#include <QTimer>

StreamedRowsBase::StreamedRowsBase(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &StreamedRowsBase::step);
}

StreamedRowsBase::~StreamedRowsBase() = default;

void StreamedRowsBase::setTotalsWork(db::RowStream::Beside read,
                                     std::function<void(std::any&&)> show,
                                     std::function<void()> zero)
{
    m_totalsRead = std::move(read);
    m_totalsShow = std::move(show);
    m_totalsZero = std::move(zero);
}

void StreamedRowsBase::startStream(const QString& mainConnection,
                                   const QString& readName,
                                   const QString& sql,
                                   const QVariantList& values,
                                   const Options& options)
{
    cancel();
    // The stream is kept as long as the connection, the read name and the connection mode stay the
    // same. The line break keeps the parts apart, so "a" with "bc" and "ab" with "c" give
    // different keys.
    const QString key = mainConnection + u'\n' + readName + u'\n' + QString::number(int(options.connection));
    if (!m_stream || m_streamKey != key) {
        // A name of its own even when two windows read the same list.
        static int instances = 0;
        m_stream = std::make_unique<db::RowStream>(
            mainConnection, mainConnection + readName + u'_' + QString::number(++instances), options.connection);
        m_streamKey = key;
        m_stream->besideReady = [this] { takeTotals(false); };
    }
    m_options = options;
    m_failed = false;
    m_finishedCalled = false;
    clearRows();
    try {
        m_stream->start(sql, values, options.firstRows, m_totalsRead);
        step();
    } catch (const db::DbError& e) {
        fail(e);
    }
}

void StreamedRowsBase::step()
{
    if (!m_stream || m_failed) {
        return;
    }
    // Between two batches: the totals when they are there (the queued notice may wait
    // behind the batches).
    takeTotals(false);
    // takeTotals() may have ended in fail(), which emptied the list; reading on would put rows
    // back into it.
    if (m_failed) {
        return;
    }
    try {
        if (!m_stream->done()) {
            // The first call ends with the first rows; the rest comes in batches.
            readBatch(*m_stream, m_options.batch, m_options.fromEnd);
            if (batchShown) {
                batchShown();
            }
        }
    } catch (const db::DbError& e) {
        fail(e);
        return;
    }
    takeTotals(false); // a list that came whole with its first rows has them already
    if (m_failed) {
        return;
    }
    if (!m_stream->done()) {
        m_timer->start();
        return;
    }
    // finished runs once per reading; startStream() clears the flag.
    if (!m_finishedCalled) {
        m_finishedCalled = true;
        if (finished) {
            finished();
        }
    }
}

void StreamedRowsBase::takeTotals(bool wait)
{
    if (!m_stream || m_failed || !m_stream->besidePending()) {
        return;
    }
    std::optional<std::any> totals;
    try {
        totals = m_stream->besideResult(wait);
    } catch (const db::DbError& e) {
        fail(e);
        return;
    }
    // An empty result means that the totals aren't there yet, and a later call takes them.
    if (totals && m_totalsShow) {
        m_totalsShow(std::move(*totals));
    }
}

bool StreamedRowsBase::complete()
{
    // A list that was never started has nothing missing and counts as complete; a failed one
    // doesn't.
    if (!m_stream || m_failed) {
        return !m_failed;
    }
    if (!m_stream->done()) {
        // Stopped before the progress window opens, because opening it processes events and a
        // waiting step would run there.
        m_timer->stop();
        StatusWindow::Shown progress;
        while (m_stream && !m_failed && !m_stream->done()) {
            step();
            // step() starts the timer again after each unfinished batch, so it is stopped every
            // time to leave this loop in charge.
            m_timer->stop();
        }
    }
    takeTotals(true);
    return !m_failed;
}

bool StreamedRowsBase::done() const
{
    return !m_stream || (m_stream->done() && !m_stream->besidePending());
}

void StreamedRowsBase::cancel()
{
    m_timer->stop();
    if (m_stream) {
        m_stream->cancel();
    }
}

// The flag is set first, so a step or a totals notice that arrives while the error is being
// handled returns at once. The rows and the totals are cleared before the user is told.
void StreamedRowsBase::fail(const db::DbError& e)
{
    // A half-read list is neither totalled, sorted, printed nor exported.
    m_failed = true;
    cancel();
    clearRows();
    if (m_totalsZero) {
        m_totalsZero();
    }
    core::ApplicationEvents1Exception(e.text(), &e, session());
    if (failedReading) {
        failedReading();
    }
}
