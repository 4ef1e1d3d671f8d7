/*
 * Runs one blocking HTTP exchange on a fresh libcurl handle and gathers its outcome in a
 * TransferResult. transfer() sets the options and hands one Exchange on its stack to three
 * callbacks: onHeader keeps the status line, onBody passes the body to the sink or collects it,
 * onProgress watches for silence. A callback that stops the transfer leaves a flag in the
 * Exchange, from which transfer() chooses the error text once curl_easy_perform has returned.
 */
#include "transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace transferprograms {
namespace {

struct Exchange
{
    const TransferOptions* options = nullptr;
    TransferResult* result = nullptr;
    CURL* easy = nullptr;
    bool sinkRefused = false;
    bool readTimedOut = false;
    // No byte total equals -1, so the first progress call counts as movement and starts the clock
    // afresh.
    curl_off_t moved = -1;
    std::chrono::steady_clock::time_point lastMoved = std::chrono::steady_clock::now();
};

// The read time-out: not one byte in either direction for that long. (libcurl's own
// low-speed check averages over several seconds and so would wait longer.)
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* exchange = static_cast<Exchange*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != exchange->moved) {
        exchange->moved = downloaded + uploaded;
        exchange->lastMoved = now;
        return 0;
    }
    // A non-zero return makes libcurl abort. With a limit of 15 seconds and the last byte at
    // second 10, the first call from second 25 on ends the exchange.
    if (now - exchange->lastMoved >= exchange->options->readTimeout) {
        exchange->readTimedOut = true;
        return 1;
    }
    return 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (exchange->options->bodySink) {
        // Once a code is stored, later pieces skip the query, and the sink sees the status with
        // its first piece already.
        if (exchange->result->responseCode == 0) {
            // The headers of the final answer are all in by its first body byte.
            long status = 0;
            curl_easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &status);
            exchange->result->responseCode = status;
        }
        if (!exchange->options->bodySink(*exchange->result, data, n)) {
            exchange->sinkRefused = true;
            // A count smaller than the one delivered makes libcurl end the transfer with a write
            // error.
            return 0;
        }
    } else {
        exchange->result->body.append(data, qsizetype(n));
    }
    return n;
}

// Keeps the status line of the final answer: interim 1xx answers are passed over, and a
// proxy's answer to CONNECT never arrives here (suppressed).
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const size_t n = size * count;
    QByteArray line(data, qsizetype(n));
    if (line.startsWith("HTTP/")) {
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        const QList<QByteArray> parts = line.split(' ');
        const int code = parts.size() > 1 ? parts.at(1).toInt() : 0;
        // "HTTP/1.1 100 Continue" gives 100 and is passed over, "HTTP/1.1 200 OK" is kept; a line
        // without a readable number gives 0 and is kept too.
        if (code >= 200 || code == 0) {
            exchange->result->statusLine = line;
        }
    }
    return n;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

TransferResult transfer(const TransferOptions& options)
{
    // The first caller initialises libcurl while any concurrent caller waits for it to finish.
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    TransferResult result;
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) {
        result.errorText = QStringLiteral("a HTTP kliens nem indítható");
        return result;
    }
    CURL* c = easy.get();
    Exchange exchange{&options, &result, c};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, options.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options.httpsOnly ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "");
    // A 3xx answer therefore completes like any other, with its code left for the caller to judge.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // HTTP/2 status lines carry no reason phrase, and the answer file shows the status line.
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));

    // This is the lower bound only; a newer TLS version may still be negotiated.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = options.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        // A certificate folder set by default would otherwise stay trusted beside the given file.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }

    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(options.totalTimeout.count()));

    // Only the configured proxy: neither https_proxy nor no_proxy from the environment.
    const QByteArray proxyHost = options.proxy.host.toUtf8();
    const QByteArray proxyUser = options.proxy.userName.toUtf8();
    const QByteArray proxyPassword = options.proxy.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    if (options.proxy.used()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(c, CURLOPT_PROXYPORT, long(options.proxy.port));
        // Plain http goes through CONNECT as well, so the status and headers kept are the
        // server's, not the proxy's.
        curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            // Without basic authentication switched on, the password never crosses in clear.
            curl_easy_setopt(
                c, CURLOPT_PROXYAUTH, options.proxy.basicAuth ? long(CURLAUTH_BASIC) : long(CURLAUTH_ANYSAFE));
        }
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }

    Headers headers(nullptr, curl_slist_free_all);
    for (const QByteArray& header : options.headers) {
        // release() lets go of the list before it grows: curl_slist_append returns the same head
        // for a list that is not empty, and reset() would otherwise free the nodes still in use.
        headers.reset(curl_slist_append(headers.release(), header.constData()));
    }
    if (options.post) {
        // The service does not expect "100 continue" round trips.
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(options.body.size()));
        // libcurl does not copy this body, so options.body must stay unchanged until
        // curl_easy_perform returns. The explicit size above lets it contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, options.body.constData());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    // Only the pointer is kept here, so the list must outlive the transfer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (!options.userAgent.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.constData());
    }

    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &exchange);

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Set on failure too: an exchange broken off after its headers still reports their status.
    result.responseCode = status;
    // CURLE_OK means the answer arrived whole, not that its status was good: a 404 ends here as
    // well.
    if (code == CURLE_OK) {
        result.completed = true;
        return result;
    }
    // The flags are asked first because libcurl itself would only speak of an aborted callback or
    // a write error.
    if (exchange.readTimedOut) {
        result.errorText =
            QStringLiteral("időtúllépés: %1 másodpercig nem érkezett adat").arg(options.readTimeout.count());
    } else if (exchange.sinkRefused) {
        result.errorText = QStringLiteral("a letöltött adat nem írható ki");
    } else {
        result.errorText = QString::fromLocal8Bit(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    }
    return result;
}

} // namespace transferprograms
