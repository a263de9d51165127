#include "sdk/RewardedVideo.h"

#include "platform/Behaviour.h"
#include "platform/Json.h"
#include "sdk/IAdListener.h"
#include "sdk/SdkClient.h"
#include "state/Shell.h"

namespace pomora {

// The listener of one request. It lives while the request is in flight and a little after, so
// that what the SDK reports for it afterwards finds it and is ignored.
class RewardedVideo::Request final : public IAdListener {
public:
    explicit Request(RewardedVideo& video) : _video(video) {}

    void OnLoadSuccess(const std::string& /*adInfo*/) override {}
    void OnShow(const std::string& /*adInfo*/) override {
        if (!_ended) _video.Shown(*this);
    }
    void OnLoadFailure(const std::string& adInfo) override { End(Ending::LoadFailed, adInfo); }
    void OnException(const std::string& adInfo) override { End(Ending::Failed, adInfo); }
    void OnClose(const std::string& adInfo) override { End(Ending::Closed, adInfo); }
    void OnSkip(const std::string& adInfo) override { End(Ending::Skipped, adInfo); }

private:
    void End(Ending ending, const std::string& adInfo) {
        if (_ended) return;
        _ended = true;
        _video.Ended(*this, ending, adInfo);
    }

    RewardedVideo& _video;
    bool _ended = false;
};

RewardedVideo::RewardedVideo(Behaviour& owner, Handlers handlers)
    : _owner(owner), _handlers(std::move(handlers)) {}

RewardedVideo::~RewardedVideo() = default;

bool RewardedVideo::Play() {
    if (_request) return false;
    _request = std::make_unique<Request>(*this);
    Request* asked = _request.get();
    Limit(kAnswerLimit);
    Json params = Json::object();
    params[std::string(SdkClient::AD_TYPE)] = SdkClient::AD_TYPE_REWARDED_VIDEO;
    // The editor's substitute answers before this returns.
    SdkClient::GetInstance().ShowAd(params.dump(), asked);
    return true;
}

void RewardedVideo::Limit(float seconds) {
    CancelLimit();
    _limit = _owner.Invoke(
        [this] {
            _limit = 0;
            Abandon();
        },
        seconds);
}

void RewardedVideo::CancelLimit() {
    if (_limit != 0) _owner.CancelInvoke(_limit);
    _limit = 0;
}

void RewardedVideo::Abandon() {
    if (!_request) return;
    CancelLimit();
    _request.reset();  // its watch ends: later answers reach nobody
}

void RewardedVideo::Shown(const Request& request) {
    if (_request.get() == &request) Limit(kPlayLimit);
}

void RewardedVideo::Ended(const Request& request, Ending ending, const std::string& adInfo) {
    if (_request.get() != &request) return;
    CancelLimit();
    // Kept, not destroyed: this runs inside the request's own callback.
    _finished = std::move(_request);
    std::function<std::optional<std::string>()> toast;
    switch (ending) {
        case Ending::Closed:
            if (_handlers.closed) _handlers.closed(adInfo);
            return;
        case Ending::Skipped:
            return;
        case Ending::LoadFailed:
            toast = _handlers.loadFailureToast;
            break;
        case Ending::Failed:
            toast = _handlers.exceptionToast;
            break;
    }
    if (!toast) return;
    if (std::optional<std::string> text = toast()) Shell::Get().ShowToast(*text);
}

}  // namespace pomora
