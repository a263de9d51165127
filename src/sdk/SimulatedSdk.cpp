/*
 * Plays advertisements and makes backend calls as jobs on one worker thread, strictly in the order
 * they were posted, so a job that sleeps, waits for the overlay or waits for the network holds up
 * those behind it. Pages, events and parameters are answered on the caller's thread instead. One
 * mutex guards the queue, the stop flag, the next ending, the overlay's result, the user id and
 * the random generator. One condition variable wakes the worker both for new jobs and for the
 * overlay's close. Destruction drops the queued jobs and waits for the running one.
 */
#include "sdk/SimulatedSdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "platform/Aes.h"
#include "platform/CurlHttpClient.h"
#include "platform/Dispatcher.h"
#include "platform/Engine.h"
#include "platform/Hex.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "sdk/AdListenerImpl.h"
#include "sdk/AdOverlay.h"
#include "sdk/EditorSdk.h"
#include "sdk/NativeBridgeListenerImpl.h"
#include "sdk/SdkClient.h"
#include "state/GameContext.h"
#include "state/Shell.h"

namespace pomora {

namespace {

// Long enough to be seen in the log's order, short enough not to slow a scripted run.
constexpr auto kLoadTime = std::chrono::milliseconds(30);
constexpr float kInterstitialSeconds = 3.0f;
constexpr const char* kUserIdFile = "simulated-sdk-user-id";

// The SDK lives outside the game and keeps the phone's own time.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The JSON text a bridge listener's OnFailure gets, such as {"code":-3,"message":"..."}: -2 when
// the backend gave no usable answer, -3 when the transfer's parameters were not an object.
std::string Failure(int code, const std::string& message) {
    Json failure = Json::object();
    failure["code"] = code;
    failure["message"] = message;
    return failure.dump();
}

}  // namespace

// The worker uses the dispatcher and the log by reference, so both must outlive this object.
SimulatedSdk::SimulatedSdk(Dispatcher& dispatcher, Log& log, SimulatedSdkSettings settings)
    : _dispatcher(dispatcher),
      _log(log),
      _settings(std::move(settings)),
      _random(std::random_device{}()),
      _thread([this] { Run(); }) {}

// The flag is set under the lock so that a worker about to wait cannot miss it. The join lasts as
// long as the running job: an overlay wait ends at once, but a backend call runs on until it is
// answered or times out.
SimulatedSdk::~SimulatedSdk() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _jobs.clear();
    }
    _wake.notify_all();
    _thread.join();
}

void SimulatedSdk::Post(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_all();
}

void SimulatedSdk::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        // Stopping is checked before the queue, so no further job starts once destruction has
        // begun.
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        if (_stopping) return;
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        // Counted under the same lock as the removal, so Pending cannot see the job as neither
        // queued nor running.
        ++_running;
        // Jobs take _mutex themselves, through Stopping, UserId and Nonce, so holding it here
        // would deadlock.
        lock.unlock();
        job();
        lock.lock();
        --_running;
    }
}

bool SimulatedSdk::Stopping() const {
    std::lock_guard lock(_mutex);
    return _stopping;
}

// One job running and two queued give 3. A video waiting for its overlay to be closed still
// counts.
size_t SimulatedSdk::Pending() const {
    std::lock_guard lock(_mutex);
    return _jobs.size() + _running;
}

void SimulatedSdk::SetNextAd(AdEnd end) {
    std::lock_guard lock(_mutex);
    _nextAd = end;
}

// ----- advertisements

void SimulatedSdk::ShowAd(const std::string& paramsJson, std::shared_ptr<AdListenerImpl> listener) {
    // Text that does not parse, or has no string "ad_type", gives an empty type, which plays like
    // an interstitial.
    Json params = JsonUtils::TryParse(paramsJson);
    std::string adType =
        params.is_object() && params.contains("ad_type") && params.at("ad_type").is_string()
            ? params.at("ad_type").get<std::string>()
            : std::string();
    // Captured by value: the job runs after this call has returned, and its shared pointer keeps
    // the adapter alive until then.
    Post([this, adType, listener] { PlayAd(adType, listener); });
}

// Reports one advertisement's callbacks in order. A load failure comes instead of OnLoadSuccess,
// an exception after it but before OnShow, and a skip or close after OnShow.
void SimulatedSdk::PlayAd(const std::string& adType,
                          const std::shared_ptr<AdListenerImpl>& listener) {
    bool rewarded = adType == SdkClient::AD_TYPE_REWARDED_VIDEO;
    AdEnd end = AdEnd::Close;
    std::string income;
    {
        std::lock_guard lock(_mutex);
        // What the driver asked is for the next video the player waits for, not for an
        // interstitial that happens to come first.
        if (rewarded) {
            // Read and reset under one lock, so a SetNextAd from another thread is either used now
            // or kept for the next video.
            end = _nextAd;
            _nextAd = AdEnd::Close;
        }
        // Drawn under the lock because UserId can use the same generator from the main loop.
        income = std::to_string(std::uniform_int_distribution<int>(1, 60)(_random));
    }
    // Cents as a decimal text, the way the phone's SDK reports a video's income.
    if (income.size() < 2) income = "0" + income;
    // A draw of 7 becomes "07" and then "0.07"; 60 becomes "0.60". The range is therefore 0.01 to
    // 0.60.
    income = "0." + income;
    Json info = Json::object();
    info["ad_type"] = adType;
    info["ecpm"] = "100";
    std::this_thread::sleep_for(kLoadTime);
    // The SDK may have begun to go during the sleep; the listener then hears nothing.
    if (Stopping()) return;
    if (adType == SdkClient::AD_TYPE_NATIVE) {
        // A native advertisement stands in its dialog's place until the dialog closes it.
        listener->OnLoadSuccess(info.dump());
        listener->OnShow(info.dump());
        return;
    }
    if (end == AdEnd::Fail) {
        info["message"] = "no advertisement to show";
        listener->OnLoadFailure(info.dump());
        return;
    }
    listener->OnLoadSuccess(info.dump());
    if (end == AdEnd::Exception) {
        info["message"] = "the player stopped";
        listener->OnException(info.dump());
        return;
    }
    listener->OnShow(info.dump());
    if (end == AdEnd::Never) return;
    // Only a normal close waits for the player. The other endings asked for by SetNextAd follow at
    // once, even in the window.
    if (_settings.showOverlay && end == AdEnd::Close) {
        std::optional<bool> watched =
            WaitForOverlay(rewarded ? _settings.videoSeconds : kInterstitialSeconds, rewarded);
        if (!watched) return;
        // Closed too early: it takes the skip path below, so no income is paid or reported.
        if (!*watched) end = AdEnd::Skip;
    }
    if (end == AdEnd::Skip) {
        listener->OnSkip(info.dump());
        return;
    }
    // Only the close carries "CurrentIncome"; the earlier callbacks were sent without it.
    // CloseTwice pays the income once, though it reports the close twice.
    if (rewarded) {
        info["CurrentIncome"] = income;
        ReportIncome(income);
    }
    listener->OnClose(info.dump());
    if (end == AdEnd::CloseTwice) listener->OnClose(info.dump());
}

// Has the main loop show the overlay and blocks until it is closed. It must run on the SDK's
// thread: on the main loop it would wait for work that the blocked loop could not do.
std::optional<bool> SimulatedSdk::WaitForOverlay(float seconds, bool rewarded) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return std::nullopt;
        // Cleared before the overlay is queued; otherwise the previous video's result would end
        // this wait at once.
        _overlayWatched.reset();
    }
    // Both the showing and the overlay's close may come after the SDK is gone.
    LifeWatch watch = _watch;
    // The overlay's callback needs its own copy of the watch, since the player may close the
    // overlay long after this task has run.
    _dispatcher.Enqueue(watch, [this, watch, seconds, rewarded] {
        Node* parent = GameContext::Current().GetShell().OverlayParent();
        if (parent == nullptr) {
            OverlayClosed(true);  // nothing to show it on: it plays unseen
            return;
        }
        Scene& scene = parent->GetScene();
        Node& overlay = scene.Instantiate(scene.LoadTemplate("Prefab/AdOverlay"), *parent);
        overlay.SetName("AdOverlay");
        overlay.SetActive(true);
        overlay.GetBehaviour<AdOverlay>()->Begin(seconds, rewarded, [this, watch](bool watched) {
            if (watch.Alive()) OverlayClosed(watched);
        });
    });
    _log.Write("SimulatedSdk_ShowOverlay:" + std::string(rewarded ? "rewarded" : "interstitial"));
    std::unique_lock lock(_mutex);
    // The condition is tested before sleeping, so a close that came first is not missed. Post also
    // notifies _wake, and such a wake just goes back to waiting.
    _wake.wait(lock, [this] { return _stopping || _overlayWatched.has_value(); });
    if (_stopping) return std::nullopt;
    return _overlayWatched;
}

void SimulatedSdk::OverlayClosed(bool watched) {
    {
        std::lock_guard lock(_mutex);
        _overlayWatched = watched;
    }
    _wake.notify_all();
}

// ----- pages, parameters and events

void SimulatedSdk::Open(const std::string& type) {
    _log.Write("SimulatedSdk_Open:" + type);
}

void SimulatedSdk::Close(const std::string& type) {
    _log.Write("SimulatedSdk_Close:" + type);
}

std::optional<std::string> SimulatedSdk::GetParamsSync(const std::string& type) {
    if (type == SdkClient::GET_USER_ID) return UserId();
    return EditorSdk::SampleParams(type);
}

// Looks in memory, then in the file, then makes a new id. The lock is held throughout, so the main
// loop and the SDK's thread cannot make two different ids. Callers must not hold _mutex.
std::string SimulatedSdk::UserId() {
    std::lock_guard lock(_mutex);
    if (_userId) return *_userId;
    std::optional<std::filesystem::path> file;
    if (_settings.dataDir) file = *_settings.dataDir / kUserIdFile;
    if (file) {
        std::ifstream in(*file);
        std::string stored;
        // Only 32 hexadecimal digits are accepted. A missing, cut or damaged file falls through to
        // a new id, which overwrites it.
        if (in >> stored && FromHex(stored) && stored.size() == 32) _userId = stored;
    }
    if (!_userId) {
        // 16 bytes give the 32 digits that the check above accepts on the next run.
        Bytes id(16);
        for (uint8_t& b : id)
            b = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(_random));
        _userId = ToHex(id);
        if (file) {
            // Mode 0600 lets only the user's own account read a newly created file. If it cannot
            // be opened, the id simply lasts in memory.
            int fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ssize_t written = ::write(fd, _userId->data(), _userId->size());
                ::close(fd);
                if (written != static_cast<ssize_t>(_userId->size()))
                    _log.Write("SimulatedSdk: cannot keep the user id");
            }
        }
    }
    return *_userId;
}

void SimulatedSdk::Task(const std::string& name) {
    _log.Write("SdkClient_Task:" + name);
}

// Drops both copies, so the next UserId makes a new id. The error_code form keeps a failed removal
// from throwing.
void SimulatedSdk::ClearAll() {
    std::lock_guard lock(_mutex);
    _userId.reset();
    if (_settings.dataDir) {
        std::error_code ignored;
        std::filesystem::remove(*_settings.dataDir / kUserIdFile, ignored);
    }
}

// ----- the SDK's own calls to the local backend

// The backend takes each request text once; two equal calls in one millisecond differ here.
std::string SimulatedSdk::Nonce() {
    std::lock_guard lock(_mutex);
    return std::to_string(std::uniform_int_distribution<uint64_t>()(_random));
}

// Sends {"param": hex of the encrypted parameters} and expects {"data": hex of the encrypted
// answer}. It blocks for the whole exchange, so it belongs on the SDK's thread. `why` is set only
// when the result is none.
std::optional<std::string> SimulatedSdk::Call(const std::string& path,
                                              const std::string& paramsJson, std::string& why) {
    Json wrapper = Json::object();
    try {
        Bytes plain(paramsJson.begin(), paramsJson.end());
        wrapper["param"] = ToHex(Aes::EncryptEcb(_settings.payloadKey, plain));
    } catch (const std::exception& e) {
        why = std::string("payload key: ") + e.what();
        return std::nullopt;
    }
    HttpRequest request{HttpMethod::Post,
                        _settings.serviceUrl + path,
                        {{"Content-Type", "application/json"}},
                        wrapper.dump()};
    CurlHttpSettings http;
    http.caFile = _settings.caFile;
    http.connectTimeoutMs = _settings.connectTimeoutMs;
    http.exchangeTimeoutMs = _settings.timeoutMs;
    HttpResponse response = BlockingHttpExchange(request, http);
    if (response.status != 200) {
        // Status 0 stands for an exchange that brought no HTTP answer at all.
        why = response.status == 0 ? "no answer" : "status " + std::to_string(response.status);
        return std::nullopt;
    }
    Json answer = JsonUtils::TryParse(response.body);
    if (!answer.is_object() || !answer.contains("data") || !answer.at("data").is_string()) {
        why = "an answer without data";
        return std::nullopt;
    }
    std::optional<Bytes> sealed = FromHex(answer.at("data").get<std::string>());
    if (!sealed) {
        why = "data that is not hexadecimal";
        return std::nullopt;
    }
    try {
        Bytes plain = Aes::DecryptEcb(_settings.payloadKey, *sealed);
        return std::string(plain.begin(), plain.end());
    } catch (const std::exception& e) {
        why = std::string("data that does not open: ") + e.what();
        return std::nullopt;
    }
}

void SimulatedSdk::PostCall(std::string name, std::string path, Json params, std::string failure,
                            std::shared_ptr<NativeBridgeListenerImpl> listener) {
    // The lambda is mutable because it adds fields to its own copy of `params`.
    Post([this, name, path, params, failure, listener]() mutable {
        // Stamped when the job runs, not when it is queued, so a wait behind a playing video does
        // not make the request old.
        params["timestamp"] = NowMs();
        params["nonce"] = Nonce();
        std::string why;
        std::optional<std::string> answer = Call(path, params.dump(), why);
        // The exchange may have taken seconds; if the SDK is going by now, neither outcome is
        // reported.
        if (Stopping()) return;
        if (!answer) {
            _log.Write(name + ": " + why);
            // The game gets the caller's fixed message; the detailed reason goes only to the log.
            listener->OnFailure(Failure(-2, failure));
            return;
        }
        listener->OnSuccess(*answer);
    });
}

// Uses Call directly, not PostCall: it already runs on the SDK's thread, and a queued job would
// run only after the close was reported.
void SimulatedSdk::ReportIncome(const std::string& income) {
    Json params = Json::object();
    params["userId"] = UserId();
    params["CurrentIncome"] = income;
    params["timestamp"] = NowMs();
    params["nonce"] = Nonce();
    std::string why;
    if (!Call("video-income", params.dump(), why)) _log.Write("SimulatedSdk_VideoIncome: " + why);
}

void SimulatedSdk::WeChatAuth(std::shared_ptr<NativeBridgeListenerImpl> listener) {
    Json params = Json::object();
    // Read on the caller's thread before queuing, so a ClearAll made afterwards does not change
    // the id this request carries.
    params["userId"] = UserId();
    PostCall("SimulatedSdk_WeChatAuth", "wechat-auth", std::move(params), "微信授权失败",
             std::move(listener));
}

void SimulatedSdk::Transfer(const std::string& paramsJson,
                            std::shared_ptr<NativeBridgeListenerImpl> listener) {
    Json params = JsonUtils::TryParse(paramsJson);
    if (!params.is_object()) {
        // Refused from the SDK's thread, as every answer comes.
        Post([listener] { listener->OnFailure(Failure(-3, "提现参数错误")); });
        return;
    }
    // The caller's fields go out as given, apart from "timestamp" and "nonce", which PostCall sets
    // over any already there.
    PostCall("SimulatedSdk_Transfer", "transfer", std::move(params), "网络请求失败",
             std::move(listener));
}

}  // namespace pomora
