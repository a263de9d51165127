#pragma once

// The real HTTP client, on libcurl. The frame loop's client runs every transfer on one multi
// handle, so connections are kept alive and reused. That handle lives on a transfer thread
// of the client's own: 50 new TLS connections cost some 40 ms of handshakes, which would
// otherwise land in one frame. Poll only takes the finished answers over, never waits, and
// runs the callbacks on the main thread. A blocking one-shot exchange serves code that does
// its own networking on its own threads.
//
// Both keep the same rules: TLS peer and host verification always on for https (a private
// CA is trusted by naming its file, never by turning verification off); http and https only;
// redirects are not followed (the status 3xx is the answer); the time limits of the settings,
// no retry; the answer's body is held in memory up to a cap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Http.h"

namespace pomora {

struct CurlHttpSettings {
    // 64 MiB: far above any picture or backend answer, low enough that a broken or hostile
    // peer cannot make the game hold gigabytes.
    static constexpr size_t kDefaultMaxBodyBytes = size_t{64} << 20;

    // PEM file of the certificate authority that https peers must chain to; empty: the
    // system's authorities.
    std::string caFile;
    // A longer answer is dropped and reported as status 0.
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Time limits, as a phone's HTTP stack keeps them: the connection with its TLS handshake,
    // and the whole exchange. A peer that takes longer ends as no answer (status 0).
    int64_t connectTimeoutMs = 10'000;
    int64_t exchangeTimeoutMs = 30'000;
};

class CurlHttpClient final : public HttpClient {
public:
    // Throws std::runtime_error when libcurl cannot start.
    explicit CurlHttpClient(CurlHttpSettings settings = {});
    // Cancels every transfer still running and ends the transfer thread; no callback runs.
    ~CurlHttpClient() override;

protected:
    void Start(ExchangeId id, const HttpRequest& request) override;
    void Abort(ExchangeId id) override;
    void Advance() override;

public:
    void Flush() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _wakePending = false;  // main thread only
};

// One exchange from start to end on the calling thread, which it blocks; safe on any thread.
HttpResponse BlockingHttpExchange(const HttpRequest& request,
                                  const CurlHttpSettings& settings = {});

}  // namespace pomora
