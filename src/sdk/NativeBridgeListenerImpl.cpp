/*
 * Delivers the end of a bridge request to a listener, an action or neither, depending on the
 * constructor used. OnSuccess and OnFailure queue the delivery through the dispatcher, while
 * SucceedNow makes it before returning. Listener and action have separate life watches, each
 * checked just before its call. A failure reaches the listener as raw text, but the action as an
 * AppException inside a Result.
 */
#include "sdk/NativeBridgeListenerImpl.h"

#include <limits>

#include "platform/Dispatcher.h"
#include "platform/Json.h"

namespace pomora {

NativeBridgeListenerImpl::NativeBridgeListenerImpl(Dispatcher& dispatcher)
    : _dispatcher(dispatcher) {}

NativeBridgeListenerImpl::NativeBridgeListenerImpl(Dispatcher& dispatcher, LifeWatch owner,
                                                   Action action)
    : _dispatcher(dispatcher), _action(std::move(action)), _actionOwner(std::move(owner)) {}

NativeBridgeListenerImpl::NativeBridgeListenerImpl(Dispatcher& dispatcher,
                                                   INativeBridgeListener* listener)
    : _dispatcher(dispatcher),
      _listener(listener),
      _listenerWatch(listener != nullptr ? listener->ListenerWatch() : LifeWatch{}) {}

// The SDK may drop the adapter as soon as it has called it: what the main loop needs is
// copied into the action.
void NativeBridgeListenerImpl::OnSuccess(const std::string& message) {
    _dispatcher.Enqueue([listener = _listener, listenerWatch = _listenerWatch, action = _action,
                         owner = _actionOwner, message] {
        if (listener != nullptr && listenerWatch.Alive()) listener->OnSuccess(message);
        if (action && owner.Alive()) action(Result(message));
    });
}

void NativeBridgeListenerImpl::OnFailure(const std::string& message) {
    _dispatcher.Enqueue([listener = _listener, listenerWatch = _listenerWatch, action = _action,
                         owner = _actionOwner, message] {
        if (listener != nullptr && listenerWatch.Alive()) listener->OnFailure(message);
        if (action && owner.Alive()) action(Result(FailureOf(message)));
    });
}

void NativeBridgeListenerImpl::SucceedNow(const std::string& message) const {
    if (_listener != nullptr && _listenerWatch.Alive()) _listener->OnSuccess(message);
    if (_action && _actionOwner.Alive()) _action(Result(message));
}

AppException NativeBridgeListenerImpl::FailureOf(const std::string& message) {
    Json failure = JsonUtils::TryParse(message);
    // A code written as a string or a fraction, such as "7" or 7.5, does not count and leads to
    // the -1 fallback.
    if (failure.is_object() && failure.contains("code") && failure.at("code").is_number_integer()) {
        // Read as 64 bits so that the range is tested before narrowing: 3000000000 does not fit
        // int32_t, so the result is -1 with the whole text as its message.
        int64_t code = failure.at("code").get<int64_t>();
        if (code >= std::numeric_limits<int32_t>::min() &&
            code <= std::numeric_limits<int32_t>::max()) {
            // A missing or non-string message still keeps the code: {"code":7} gives code 7 with
            // an empty message.
            const Json* text = failure.contains("message") ? &failure.at("message") : nullptr;
            return AppException(static_cast<int32_t>(code), text != nullptr && text->is_string()
                                                                ? text->get<std::string>()
                                                                : std::string());
        }
    }
    return AppException(-1, message);
}

}  // namespace pomora
