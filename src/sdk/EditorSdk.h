#pragma once

// The desktop development host's substitute for the SDK (run mode `editor`): fixed parameter
// values, a rewarded video that "closes" at once (before ShowAd returns), an authorisation that
// answers "test_code" at once, and nothing for the calls that have no desktop meaning.

#include <string>
#include <string_view>

#include "sdk/NativeSdk.h"

namespace pomora {

class Log;

class EditorSdk final : public NativeSdk {
public:
    // What a rewarded video reports when it closes in the editor.
    static constexpr std::string_view AD_INFO =
        R"({"ecpm": "100", "Unwelcome": "0", "CurrentIncome": "0.11", "TotalIncome": "", "PushCsjEvent": ""})";

    explicit EditorSdk(Log& log) : _log(log) {}

    void Open(const std::string& /*type*/) override {}
    void Close(const std::string& /*type*/) override {}
    void ShowAd(const std::string& paramsJson, std::shared_ptr<AdListenerImpl> listener) override;
    std::optional<std::string> GetParamsSync(const std::string& type) override;
    void WeChatAuth(std::shared_ptr<NativeBridgeListenerImpl> listener) override;
    void Task(const std::string& name) override;
    void Transfer(const std::string& /*paramsJson*/,
                  std::shared_ptr<NativeBridgeListenerImpl> /*listener*/) override {}
    void ClearAll() override {}

    // The development values of the parameter keys, shared with the simulated SDK: every key
    // the game sends to the backend, none for the user id.
    static std::optional<std::string> SampleParams(const std::string& type);

private:
    Log& _log;
};

}  // namespace pomora
