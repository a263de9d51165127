#include "sdk/SdkClient.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "sdk/IAdListener.h"
#include "state/GameSettings.h"

namespace pomora {

namespace {

constexpr std::string_view kPackage = "com.kv.pomora";

// A sample phone, so that requests built outside the phone look like a phone's.
constexpr std::string_view kMobileInfo =
    R"({"is_root":false,"mac":"02:00:00:00:00:00","is_emulator":false,"channel":"desktop","carrier":"none",)"
    R"("net":1,"android_ver":"12","android_sdk":31,"brand":"pomora","model":"DevPhone","version_code":100,)"
    R"("version_name":"1.0.0","package_name":"com.kv.pomora","os":"android","android_id":"5c3e9a1b7d2f4e60",)"
    R"("permission":"000","oaid":"","timer":"1700000000000","phoneid":"9f1c2b3a4d5e6f708192a3b4c5d6e7f8",)"
    R"("udid":"","tdid":"","report":"0:0:0:0:-1:-1","sdk_version":"2"})";

constexpr std::string_view kAb = " | [pkg=com.kv.pomora],[vc=100] | [sv=2],[r=285] | [ab=a]";

}  // namespace

SdkClient::SdkClient(GameContext::Key /*key*/, GameContext& context) : _context(context) {}

void SdkClient::Open(std::string_view /*type*/) {}

void SdkClient::Close(std::string_view /*type*/) {}

void SdkClient::ShowAd(const std::string& /*paramsJson*/, IAdListener* listener) {
    if (listener != nullptr && _context.Settings().IsEditor()) {
        listener->OnClose(std::string(EDITOR_AD_INFO));
    }
}

std::optional<std::string> SdkClient::GetParamsSync(std::string_view type) {
    if (type == GET_APP_PACKAGE_NAME) return std::string(kPackage);
    if (type == GET_VERSION_CODE) return std::string("100");
    if (type == GET_VERSION_NAME) return std::string("1.0.0");
    if (type == GET_PARAMS_FLAG) return std::string("285");
    if (type == GET_PARAMS_MOBILEINFO) return std::string(kMobileInfo);
    if (type == GET_PARAMS_AB) return std::string(kAb);
    return std::nullopt;
}

void SdkClient::Task(std::string_view name) {
    // Nothing to report to outside the phone; the line lets a tester see the event.
    _context.GetEngine().GetLog().Write("SdkClient_Task:" + std::string(name));
}

void SdkClient::ClearAll() {}

}  // namespace pomora
