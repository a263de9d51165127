#pragma once

// The game's one doorway to the app's native SDK. Outside the phone it answers as the
// desktop development host does: fixed parameter values, a rewarded video that "closes" at
// once in the editor, and nothing for the calls that have no desktop meaning.

#include <optional>
#include <string>
#include <string_view>

#include "state/GameContext.h"

namespace pomora {

class IAdListener;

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

    // The answer of a rewarded video in the editor.
    static constexpr std::string_view EDITOR_AD_INFO =
        R"({"ecpm": "100", "Unwelcome": "0", "CurrentIncome": "0.11", "TotalIncome": "", "PushCsjEvent": ""})";

    static SdkClient& GetInstance() { return GameContext::Current().Get<SdkClient>(); }
    SdkClient(GameContext::Key, GameContext& context);

    void Open(std::string_view type);
    void Close(std::string_view type);
    // In the editor a given listener hears OnClose at once, before this returns.
    void ShowAd(const std::string& paramsJson, IAdListener* listener);
    // The SDK's value for a parameter key, or none.
    std::optional<std::string> GetParamsSync(std::string_view type);
    void Task(std::string_view name);
    void ClearAll();

private:
    GameContext& _context;
};

}  // namespace pomora
