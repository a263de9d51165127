#pragma once

// What the native SDK calls for an advertisement, on its own threads. Each callback writes
// its log line there and moves everything else onto the main loop through the dispatcher:
// there it counts a closed rewarded video for the day and forwards the call to the
// controller that asked for the advertisement, if that controller still lives. The count and
// whatever the controller pays for the video are saved in one transaction.
//
// One adapter serves one advertisement, and an advertisement closes once: a close the SDK
// reports again is logged and goes no further (it would count and pay the video twice).

#include <atomic>
#include <string>

#include "platform/Lifetime.h"
#include "sdk/IAdListener.h"

namespace pomora {

class Dispatcher;
class Log;

class AdListenerImpl final : public IAdListener {
public:
    // Made on the main loop, where `listener` (or none) is known to live.
    AdListenerImpl(Dispatcher& dispatcher, Log& log, IAdListener* listener);

    IAdListener* Listener() const { return _listener; }
    void SetListener(IAdListener* listener);

    // Safe on any thread.
    void OnLoadSuccess(const std::string& adInfo) override;
    void OnLoadFailure(const std::string& adInfo) override;
    void OnException(const std::string& adInfo) override;
    void OnShow(const std::string& adInfo) override;
    void OnClose(const std::string& adInfo) override;
    void OnSkip(const std::string& adInfo) override;

    // The desktop editor's substitute answers before ShowAd returns, on the caller's thread
    // (the main loop): straight to the listener, without the hand-off.
    void CloseNow(const std::string& adInfo);

private:
    using Call = void (IAdListener::*)(const std::string&);
    void HandOff(const char* prefix, Call call, const std::string& adInfo, bool countVideo);

    Dispatcher& _dispatcher;
    Log& _log;
    IAdListener* _listener;
    LifeWatch _listenerWatch;
    std::atomic<bool> _closed{false};
};

}  // namespace pomora
