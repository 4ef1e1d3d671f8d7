#pragma once

#include "proxysettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

namespace transferprograms {

struct TransferResult
{
    bool completed = false; // the answer arrived whole, whatever its status
    QString errorText;      // why not
    long responseCode = 0;  // the final status, 0 when none arrived
    QByteArray statusLine;  // "HTTP/1.1 200 OK" without the line break
    QByteArray body;

    bool success() const { return completed && responseCode >= 200 && responseCode <= 299; }
};

// One HTTP exchange over libcurl. TLS is always at least 1.2 with the peer's chain and
// host name verified; redirects are never followed; no proxy is taken from the
// environment, only the one given here.
struct TransferOptions
{
    QByteArray url;
    bool post = false;
    QByteArray body;           // the POST body, sent as it stands
    QList<QByteArray> headers; // "Name: value" lines
    QByteArray userAgent;
    bool httpsOnly = true; // false: plain http is allowed too
    std::chrono::seconds connectTimeout{15};
    // The exchange fails when not one byte moved for this long (a read time-out).
    std::chrono::seconds readTimeout{15};
    // The whole exchange, however slowly the bytes trickle in.
    std::chrono::seconds totalTimeout{120};
    ProxySettings proxy;
    // The certificate authorities to trust, as a PEM file; empty: the system's trusted roots.
    QString caFile;
    // Where the answer body goes, piece by piece as it arrives; `answer` already holds the
    // final status (responseCode, statusLine). Returns false to stop the transfer. When
    // empty, the body is kept in TransferResult::body.
    std::function<bool(const TransferResult& answer, const char* data, size_t size)> bodySink;
};

TransferResult transfer(const TransferOptions& options);

} // namespace transferprograms
