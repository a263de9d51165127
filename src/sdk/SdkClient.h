#pragma once

// The game's one doorway to the app's native SDK. It builds the listener adapters that bring
// the SDK's callbacks onto the main loop, and hands every call to the SDK the settings choose
// (the development substitute or the simulated SDK). Main loop only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"
#include "platform/Lifetime.h"
#include "sdk/Result.h"
#include "state/GameContext.h"

namespace pomora {

class IAdListener;
class NativeSdk;
class SimulatedSdk;

class SdkClient {
public:
    static constexpr std::string_view OPEN_PRIVACY_POLICY = "open:privacy_policy";
    static constexpr std::string_view OPEN_USER_AGREEMENT = "open:user_agreement";
    static constexpr std::string_view OPEN_FEEDBACK = "open:feedback";
    static constexpr std::string_view OPEN_AD_TEST_TOOL = "open:adtesttool";
    static constexpr std::string_view OPEN_SPLASH = "open:splash";
    static constexpr std::string_view CLOSE_SPLASH = "close:splash";
    static constexpr std::string_view CLOSE_NATIVE = "close:native";
    static constexpr std::string_view AD_TYPE = "ad_type";
    static constexpr std::string_view AD_TYPE_SPLASH = "SPLASH";
    static constexpr std::string_view AD_TYPE_REWARDED_VIDEO = "REWARDED_VIDEO";
    static constexpr std::string_view AD_TYPE_INTERSTITIAL_FULL = "INTERSTITIALFULL";
    static constexpr std::string_view AD_TYPE_NATIVE = "NATIVE";
    static constexpr std::string_view PAGE_NAME = "page_name";
    static constexpr std::string_view WIDTH = "width";
    static constexpr std::string_view HEIGHT = "height";
    static constexpr std::string_view X = "x";
    static constexpr std::string_view Y = "y";
    static constexpr std::string_view GET_VERSION_CODE = "get:version_code";
    static constexpr std::string_view GET_VERSION_NAME = "get:version_name";
    static constexpr std::string_view GET_APP_PACKAGE_NAME = "get:app_package_name";
    static constexpr std::string_view GET_USER_ID = "get:params:user_id";
    static constexpr std::string_view GET_PARAMS_AB = "get:params:ab";
    static constexpr std::string_view GET_PARAMS_MOBILEINFO = "get:params:mobileinfo";
    static constexpr std::string_view GET_PARAMS_FLAG = "get:params:flag";

    using Action = std::function<void(const Result&)>;

    static SdkClient& GetInstance() { return GameContext::Current().Get<SdkClient>(); }
    SdkClient(GameContext::Key, GameContext& context);
    ~SdkClient();

    void Open(std::string_view type);
    void Close(std::string_view type);
    // `listener` (or none) hears of the advertisement while it lives. In the editor a given
    // listener hears OnClose at once, before this returns.
    void ShowAd(const std::string& paramsJson, IAdListener* listener);
    // The SDK's value for a parameter key, or none.
    std::optional<std::string> GetParamsSync(std::string_view type);
    // `action` runs on the main loop with the outcome, while `owner` lives.
    void WeChatAuth(LifeWatch owner, Action action);
    void Task(std::string_view name);
    void Transfer(const std::string& paramsJson, LifeWatch owner, Action action);
    void ClearAll();

    NativeSdk& Native() { return *_native; }
    // Hands every later call to `native` (a test's or a fuzzer's stand-in for the phone's SDK);
    // the one it replaces goes, and what it still owed is not delivered.
    void SetNative(std::unique_ptr<NativeSdk> native);
    // The simulated SDK, when it is the one answering.
    SimulatedSdk* Simulated() const { return _simulated; }

    // Every call made since the previous take, as {"op": ..., "args": [...]} (kept only when the
    // settings ask for it, for the automation driver).
    Json TakeCalls();

private:
    void Record(std::string_view op, std::vector<std::string> args);

    GameContext& _context;
    std::unique_ptr<NativeSdk> _native;
    SimulatedSdk* _simulated = nullptr;
    bool _recording = false;
    Json _calls = Json::array();
};

}  // namespace pomora
