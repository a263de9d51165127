/*
 * Answers a request from within Start, with status 0 and an error text.
 */
#include "platform/OfflineHttpClient.h"

namespace pomora {

void OfflineHttpClient::Start(ExchangeId id, const HttpRequest& /*request*/) {
    Complete(id, HttpResponse{0, {}, "offline: this engine has no HTTP client"});
}

}  // namespace pomora
