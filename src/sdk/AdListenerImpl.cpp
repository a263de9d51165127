/*
 * Carries advertisement callbacks from the calling thread to the main loop. Each callback gives
 * HandOff a log prefix and the matching IAdListener method; HandOff logs at once, then queues a
 * closure that makes the call if the listener's watch is still alive. A close first passes a
 * one-way flag shared with CloseNow, and its closure also counts a rewarded video within one save.
 */
#include "sdk/AdListenerImpl.h"

#include "platform/Dispatcher.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "state/CommonData.h"

namespace pomora {

namespace {

// The day's video count rises when a closed advertisement names itself a rewarded video;
// anything else about the text is not this step's business.
void CountRewardedVideo(const std::string& adInfo, Log& log) {
    try {
        Json info = JsonUtils::Parse(adInfo);
        if (info.is_object() && info.contains("ad_type") &&
            info.at("ad_type").get<std::string>() == "REWARDED_VIDEO") {
            CommonData::GetInstance().AddCurrentDayRewardedVideoTimes();
        }
    } catch (const std::exception& e) {
        // Text that does not parse, or an "ad_type" that is not a string, throws and ends here, so
        // the caller still goes on to the listener's OnClose.
        log.Write(std::string("AdListenerImpl_OnClose ad_type: ") + e.what());
    }
}

}  // namespace

AdListenerImpl::AdListenerImpl(Dispatcher& dispatcher, Log& log, IAdListener* listener)
    : _dispatcher(dispatcher), _log(log) {
    SetListener(listener);
}

void AdListenerImpl::SetListener(IAdListener* listener) {
    _listener = listener;
    _listenerWatch = listener != nullptr ? listener->ListenerWatch() : LifeWatch{};
}

void AdListenerImpl::HandOff(const char* prefix, Call call, const std::string& adInfo,
                             bool countVideo) {
    _log.Write(prefix + adInfo);
    IAdListener* listener = _listener;
    LifeWatch watch = _listenerWatch;
    Log& log = _log;
    // The closure copies the listener, its watch and the text and does not capture this, so it can
    // run after the adapter is gone. The log is held by reference and must outlive the queue.
    _dispatcher.Enqueue([=, &log] {
        bool forward = listener != nullptr && watch.Alive();
        if (!countVideo) {
            if (forward) (listener->*call)(adInfo);
            return;
        }
        // A close is counted and paid for in one save.
        CommonData::SaveTogether save(CommonData::GetInstance());
        // Counted before the listener runs and whether or not it still lives.
        CountRewardedVideo(adInfo, log);
        if (forward) (listener->*call)(adInfo);
    });
}

void AdListenerImpl::OnLoadSuccess(const std::string& adInfo) {
    HandOff("AdListenerImpl_OnLoadSuccess:", &IAdListener::OnLoadSuccess, adInfo, false);
}
void AdListenerImpl::OnLoadFailure(const std::string& adInfo) {
    HandOff("AdListenerImpl_OnLoadFailure:", &IAdListener::OnLoadFailure, adInfo, false);
}
void AdListenerImpl::OnException(const std::string& adInfo) {
    HandOff("AdListenerImpl_OnException:", &IAdListener::OnException, adInfo, false);
}
void AdListenerImpl::OnShow(const std::string& adInfo) {
    HandOff("AdListenerImpl_OnShow:", &IAdListener::OnShow, adInfo, false);
}
void AdListenerImpl::OnClose(const std::string& adInfo) {
    // The exchange returns the old value, so of two closes racing on different threads just one
    // sees false and goes on.
    if (_closed.exchange(true)) {
        _log.Write("AdListenerImpl_OnClose again, ignored:" + adInfo);
        return;
    }
    HandOff("AdListenerImpl_OnClose:", &IAdListener::OnClose, adInfo, true);
}
void AdListenerImpl::OnSkip(const std::string& adInfo) {
    HandOff("AdListenerImpl_OnSkip:", &IAdListener::OnSkip, adInfo, false);
}

void AdListenerImpl::CloseNow(const std::string& adInfo) {
    if (_closed.exchange(true)) return;
    if (_listener != nullptr && _listenerWatch.Alive()) _listener->OnClose(adInfo);
}

}  // namespace pomora
