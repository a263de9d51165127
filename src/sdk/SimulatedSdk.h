#pragma once

// A stand-in for the phone's native SDK in a local run (run mode `device` on the desktop). Like
// the real SDK it answers on a thread of its own, through the listener adapters:
//
// - A rewarded video loads, shows and closes with an information text carrying "ad_type" and
//   "CurrentIncome". In the window it plays as a full-screen overlay with a countdown and a
//   close button (closing before the end skips); without one (headless) it ends at once, the
//   way the driver asked for the next rewarded video (close, fail to load, throw, skip).
// - A watched rewarded video's "CurrentIncome" is paid into the player's ingots by the local
//   backend, as an advertising network's server would, before the close is reported: the
//   game's next balance sync shows it.
// - "wechatAuth" asks the local backend's WeChat stand-in for an access token and open id;
//   "transfer" asks it to pay a withdrawal out and answers its "Code" and "Msg".
// - "getParamsSync" answers the development values and a user id that stays the same for one
//   data folder.
//
// It talks to the local backend with the payload key, in the encrypted-parameter form, so only
// a holder of the key can move money.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/Json.h"
#include "platform/Lifetime.h"
#include "sdk/NativeSdk.h"

namespace pomora {

class Dispatcher;
class Log;

struct SimulatedSdkSettings {
    // The local backend's origin for the SDK's own calls, ending in "/" (".../sim-sdk/").
    std::string serviceUrl;
    std::string payloadKey;
    std::string caFile;
    // The time limits of its calls (the game's settings).
    int64_t connectTimeoutMs = 10'000;
    int64_t timeoutMs = 30'000;
    // Where the device keeps its user id; none: a new id for every run.
    std::optional<std::filesystem::path> dataDir;
    // Whether videos play in the window (an overlay the player closes).
    bool showOverlay = false;
    // How long a video runs before it can be closed without skipping.
    float videoSeconds = 5.0f;
};

class SimulatedSdk final : public NativeSdk {
public:
    // How a rewarded video ends; CloseTwice and Never play an SDK that misbehaves: it reports
    // the close twice, or shows the video and never reports anything more.
    enum class AdEnd { Close, Fail, Exception, Skip, CloseTwice, Never };

    // Made on the main loop.
    SimulatedSdk(Dispatcher& dispatcher, Log& log, SimulatedSdkSettings settings);
    // Ends the SDK's thread; callbacks not made by then are not made, and what it left on the
    // main loop (an overlay still to show, or shown and not yet closed) no longer reaches it.
    ~SimulatedSdk() override;

    void Open(const std::string& type) override;
    void Close(const std::string& type) override;
    void ShowAd(const std::string& paramsJson, std::shared_ptr<AdListenerImpl> listener) override;
    std::optional<std::string> GetParamsSync(const std::string& type) override;
    void WeChatAuth(std::shared_ptr<NativeBridgeListenerImpl> listener) override;
    void Task(const std::string& name) override;
    void Transfer(const std::string& paramsJson,
                  std::shared_ptr<NativeBridgeListenerImpl> listener) override;
    void ClearAll() override;
    size_t Pending() const override;

    // How the next rewarded video ends (then back to Close). Any thread.
    void SetNextAd(AdEnd end);
    // The window's overlay: the player closed the video, after its end (`watched`) or before.
    // Main loop.
    void OverlayClosed(bool watched);

private:
    void Post(std::function<void()> job);
    void Run();
    void PlayAd(const std::string& adType, const std::shared_ptr<AdListenerImpl>& listener);
    // Posts a request of the SDK's own to the local backend and opens its sealed answer;
    // none when there was no usable answer (the reason in `why`).
    std::optional<std::string> Call(const std::string& path, const std::string& paramsJson,
                                    std::string& why);
    // Has the local backend pay a watched video's income into the ingots; on the SDK's thread,
    // before the close is reported. A failure is logged, and the close still comes.
    void ReportIncome(const std::string& income);
    // Posts such a request to the SDK's thread: `params` gets the "timestamp" and "nonce" the
    // backend asks for there, and the listener hears the opened answer, or a failure with
    // `failure` when there was none (the reason goes to the log after `name`).
    void PostCall(std::string name, std::string path, Json params, std::string failure,
                  std::shared_ptr<NativeBridgeListenerImpl> listener);
    // Whether the player watched the overlay to its end; none when the SDK is going.
    std::optional<bool> WaitForOverlay(float seconds, bool rewarded);
    bool Stopping() const;
    std::string UserId();
    std::string Nonce();

    Dispatcher& _dispatcher;
    Log& _log;
    SimulatedSdkSettings _settings;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    size_t _running = 0;
    bool _stopping = false;
    AdEnd _nextAd = AdEnd::Close;
    std::optional<bool> _overlayWatched;
    std::optional<std::string> _userId;
    std::mt19937 _random;
    // What the main loop is handed checks this first: the SDK may go before it runs.
    Lifetime _life;
    // Taken on the main loop when the SDK is made; the SDK's thread copies it.
    const LifeWatch _watch = _life.Watch();
    std::thread _thread;  // last: it starts once everything above is ready
};

}  // namespace pomora
