#pragma once

// What the native SDK calls when a bridge request (WeChat authorisation, a withdrawal) ends,
// on its own threads. Nothing is logged (the texts may hold a token); everything moves to the
// main loop, where the success text reaches the caller as it came and a failure text becomes
// an AppException with the SDK's code and message.

#include <functional>
#include <string>

#include "platform/Lifetime.h"
#include "sdk/INativeBridgeListener.h"
#include "sdk/Result.h"

namespace pomora {

class Dispatcher;

class NativeBridgeListenerImpl final : public INativeBridgeListener {
public:
    using Action = std::function<void(const Result&)>;

    // Each made on the main loop, where the owner of the action or the listener lives.
    explicit NativeBridgeListenerImpl(Dispatcher& dispatcher);
    NativeBridgeListenerImpl(Dispatcher& dispatcher, LifeWatch owner, Action action);
    NativeBridgeListenerImpl(Dispatcher& dispatcher, INativeBridgeListener* listener);

    // Safe on any thread.
    void OnSuccess(const std::string& message) override;
    void OnFailure(const std::string& message) override;

    // The desktop editor's substitute answers at once, on the caller's thread (the main loop).
    void SucceedNow(const std::string& message) const;

    // A failure text as the exception it reports: "code" and "message" of a JSON object, or
    // code -1 with the raw text when it is not one.
    static AppException FailureOf(const std::string& message);

private:
    Dispatcher& _dispatcher;
    INativeBridgeListener* _listener = nullptr;
    LifeWatch _listenerWatch;
    Action _action;
    LifeWatch _actionOwner;
};

}  // namespace pomora
