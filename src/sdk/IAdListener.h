#pragma once

#include <string>

#include "platform/Lifetime.h"

namespace pomora {

// What a controller that shows advertisements hears of them; every call carries the SDK's
// advertisement information (a JSON object text). Calls arrive on the main loop, and only
// while the listener lives: the SDK may answer after a dialog is gone.
class IAdListener {
public:
    virtual ~IAdListener() = default;
    // Taken on the main loop when the listener is handed to the SDK.
    LifeWatch ListenerWatch() const { return _listenerLife.Watch(); }

    virtual void OnLoadSuccess(const std::string& adInfo) = 0;
    virtual void OnLoadFailure(const std::string& adInfo) = 0;
    virtual void OnException(const std::string& adInfo) = 0;
    virtual void OnShow(const std::string& adInfo) = 0;
    // For a rewarded video, the reward is granted here.
    virtual void OnClose(const std::string& adInfo) = 0;
    virtual void OnSkip(const std::string& adInfo) = 0;

private:
    Lifetime _listenerLife;
};

}  // namespace pomora
