/*
 * Checks that a transfer gives up on time, once when the server never answers and once when it
 * answers too slowly. Qt Test runs initTestCase first, and both tests then use the one HTTPS
 * server it started, building their requests through options().
 */
#include "httpstestserver.h"
#include "transfer.h"

#include <QTest>

using namespace std::chrono_literals;

class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readTimeout();
    void overallLimit();

private:
    transferprograms::TransferOptions options(const QString& path) const
    {
        transferprograms::TransferOptions o;
        o.url = m_server->url(path).toUtf8();
        o.caFile = m_server->caFile();
        return o;
    }
    std::unique_ptr<HttpsTestServer> m_server;
};

void TestTransfer::initTestCase()
{
    // QStringLiteral accepts only a string literal, so the macro must expand to a quoted one.
    m_server = std::make_unique<HttpsTestServer>(QStringLiteral(TRANSFER_HANDLER));
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
}

void TestTransfer::readTimeout()
{
    // The service takes the request and stays silent.
    transferprograms::TransferOptions o = options(QStringLiteral("/silent"));
    o.post = true;
    o.body = "<a/>\r\n";
    o.readTimeout = 1s;
    const auto r = transferprograms::transfer(o);
    QVERIFY(!r.completed);
    // No status line ever arrived, so the code stays 0.
    QCOMPARE(r.responseCode, 0L);
    QVERIFY2(r.errorText.startsWith(QStringLiteral("időtúllépés")), qPrintable(r.errorText));
}

void TestTransfer::overallLimit()
{
    // Bytes keep trickling in, so only the limit on the whole exchange ends it.
    transferprograms::TransferOptions o = options(QStringLiteral("/trickle"));
    // Set far above the 1s total, so this limit cannot fire first.
    o.readTimeout = 30s;
    o.totalTimeout = 1s;
    const auto r = transferprograms::transfer(o);
    QVERIFY(!r.completed);
    // The status came before the cutoff and is kept although the transfer failed.
    QCOMPARE(r.responseCode, 200L);
    QVERIFY(r.body.size() < 10000);
}

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
