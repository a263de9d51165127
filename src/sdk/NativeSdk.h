#pragma once

// The app's native SDK as the game reaches it: the methods of its one entry object, text
// arguments, and the listener adapters it calls back from its own threads. SdkClient is the
// game's doorway to it and chooses the implementation: the desktop development substitute,
// the simulated SDK of a local run, or (on a phone) the Java bridge. No desktop type appears
// here.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace pomora {

class AdListenerImpl;
class NativeBridgeListenerImpl;

class NativeSdk {
public:
    virtual ~NativeSdk() = default;

    virtual void Open(const std::string& type) = 0;
    virtual void Close(const std::string& type) = 0;
    // `listener` is the adapter the SDK calls for this advertisement (it may forward to no
    // controller); the SDK holds it until it has called back.
    virtual void ShowAd(const std::string& paramsJson,
                        std::shared_ptr<AdListenerImpl> listener) = 0;
    // Blocks until the SDK answers; none when it has no value for the key.
    virtual std::optional<std::string> GetParamsSync(const std::string& type) = 0;
    virtual void WeChatAuth(std::shared_ptr<NativeBridgeListenerImpl> listener) = 0;
    virtual void Task(const std::string& name) = 0;
    virtual void Transfer(const std::string& paramsJson,
                          std::shared_ptr<NativeBridgeListenerImpl> listener) = 0;
    virtual void ClearAll() = 0;

    // Calls that have not called back yet (the automation driver waits for none).
    virtual size_t Pending() const { return 0; }
};

}  // namespace pomora
