#pragma once

#include "platform/Http.h"

namespace pomora {

// The client of an engine that was given none: no network at all. Every request is answered
// with status 0 on the next poll, as a phone without a connection would answer it.
class OfflineHttpClient final : public HttpClient {
protected:
    void Start(ExchangeId id, const HttpRequest& request) override;
    void Abort(ExchangeId /*id*/) override {}
};

}  // namespace pomora
