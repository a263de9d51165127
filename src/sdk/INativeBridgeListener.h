#pragma once

#include <string>

#include "platform/Lifetime.h"

namespace pomora {

// What a controller hears of a bridge request (WeChat authorisation, a withdrawal): the SDK's
// text on success or failure. Calls arrive on the main loop, and only while the listener
// lives.
class INativeBridgeListener {
public:
    virtual ~INativeBridgeListener() = default;
    LifeWatch ListenerWatch() const { return _listenerLife.Watch(); }

    virtual void OnSuccess(const std::string& message) = 0;
    virtual void OnFailure(const std::string& message) = 0;

private:
    Lifetime _listenerLife;
};

}  // namespace pomora
