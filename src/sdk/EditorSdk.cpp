#include "sdk/EditorSdk.h"

#include "platform/Log.h"
#include "sdk/AdListenerImpl.h"
#include "sdk/NativeBridgeListenerImpl.h"
#include "sdk/SdkClient.h"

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

std::optional<std::string> EditorSdk::SampleParams(const std::string& type) {
    if (type == SdkClient::GET_APP_PACKAGE_NAME) return std::string(kPackage);
    if (type == SdkClient::GET_VERSION_CODE) return std::string("100");
    if (type == SdkClient::GET_VERSION_NAME) return std::string("1.0.0");
    if (type == SdkClient::GET_PARAMS_FLAG) return std::string("285");
    if (type == SdkClient::GET_PARAMS_MOBILEINFO) return std::string(kMobileInfo);
    if (type == SdkClient::GET_PARAMS_AB) return std::string(kAb);
    return std::nullopt;
}

void EditorSdk::ShowAd(const std::string& /*paramsJson*/,
                       std::shared_ptr<AdListenerImpl> listener) {
    if (listener && listener->Listener() != nullptr) listener->CloseNow(std::string(AD_INFO));
}

std::optional<std::string> EditorSdk::GetParamsSync(const std::string& type) {
    return SampleParams(type);
}

void EditorSdk::WeChatAuth(std::shared_ptr<NativeBridgeListenerImpl> listener) {
    // At once, and a text that is not an authorisation the login can use.
    if (listener) listener->SucceedNow("test_code");
}

void EditorSdk::Task(const std::string& name) {
    // Nothing to report to outside the phone; the line lets a tester see the event.
    _log.Write("SdkClient_Task:" + name);
}

}  // namespace pomora
