#pragma once

// A stand-in for the phone's SDK whose every text comes from the fuzzer: the advertisement
// callbacks with their information texts, the bridge's success and failure texts (WeChat
// authorisation, withdrawals) and the parameters it is asked for. It calls the listener
// adapters as the real SDK does; they hand everything to the main loop. When the fuzzer's
// texts run out it answers the development values and leaves advertisements unanswered.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "sdk/AdListenerImpl.h"
#include "sdk/EditorSdk.h"
#include "sdk/NativeBridgeListenerImpl.h"
#include "sdk/NativeSdk.h"

namespace pomora::fuzz {

struct SdkText {
    uint8_t kind = 0;  // which callback, or whether there is a value
    std::string text;
};

class FuzzSdk final : public NativeSdk {
public:
    std::deque<SdkText> texts;

    void Open(const std::string& /*type*/) override {}
    void Close(const std::string& /*type*/) override {}
    void Task(const std::string& /*name*/) override {}
    void ClearAll() override {}

    void ShowAd(const std::string& /*paramsJson*/,
                std::shared_ptr<AdListenerImpl> listener) override {
        // Up to four callbacks, in whatever order the fuzzer says, as a misbehaving SDK might.
        for (int i = 0; i < 4 && !texts.empty(); ++i) {
            SdkText t = Take();
            switch (t.kind % 7) {
                case 0:
                    listener->OnLoadSuccess(t.text);
                    break;
                case 1:
                    listener->OnShow(t.text);
                    break;
                case 2:
                    listener->OnClose(t.text);
                    break;
                case 3:
                    listener->OnSkip(t.text);
                    break;
                case 4:
                    listener->OnLoadFailure(t.text);
                    break;
                case 5:
                    listener->OnException(t.text);
                    break;
                default:
                    return;  // nothing more, ever
            }
        }
    }
    std::optional<std::string> GetParamsSync(const std::string& type) override {
        if (texts.empty()) return EditorSdk::SampleParams(type);
        SdkText t = Take();
        if (t.kind % 4 == 0) return std::nullopt;
        return t.text;
    }
    void WeChatAuth(std::shared_ptr<NativeBridgeListenerImpl> listener) override {
        Answer(*listener);
    }
    void Transfer(const std::string& /*paramsJson*/,
                  std::shared_ptr<NativeBridgeListenerImpl> listener) override {
        Answer(*listener);
    }

private:
    SdkText Take() {
        SdkText t = std::move(texts.front());
        texts.pop_front();
        return t;
    }
    void Answer(NativeBridgeListenerImpl& listener) {
        if (texts.empty()) return;
        SdkText t = Take();
        if (t.kind % 2 == 0) {
            listener.OnSuccess(t.text);
        } else {
            listener.OnFailure(t.text);
        }
    }
};

}  // namespace pomora::fuzz
