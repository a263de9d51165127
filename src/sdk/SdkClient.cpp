/*
 * Passes the game's SDK calls to the one NativeSdk held in _native, noting each in a list first
 * when recording is on. The constructor picks that SDK from the settings, and SetNative may swap
 * it later. Calls that are answered by callback get a fresh adapter here, built around the
 * engine's dispatcher and the caller's listener, or its owner and action.
 */
#include "sdk/SdkClient.h"

#include <stdexcept>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "sdk/AdListenerImpl.h"
#include "sdk/EditorSdk.h"
#include "sdk/NativeBridgeListenerImpl.h"
#include "sdk/SimulatedSdk.h"
#include "state/GameSettings.h"

namespace pomora {

// The recording choice is read once, here; changing the setting afterwards does not start or stop
// the list.
SdkClient::SdkClient(GameContext::Key /*key*/, GameContext& context)
    : _context(context), _recording(context.Settings().recordCalls) {
    const GameSettings& settings = context.Settings();
    Engine& engine = context.GetEngine();
    if (settings.Sdk() == SdkKind::Simulated) {
        SimulatedSdkSettings sim;
        // Joined without a separator, so backendUrl has to end in "/" itself.
        sim.serviceUrl = settings.backendUrl + "sim-sdk/";
        sim.payloadKey = settings.payloadKey;
        sim.caFile = settings.caFile;
        sim.connectTimeoutMs = settings.httpConnectTimeoutMs;
        sim.timeoutMs = settings.httpTimeoutMs;
        sim.dataDir = settings.dataDir;
        sim.showOverlay = settings.adOverlay;
        auto simulated =
            std::make_unique<SimulatedSdk>(engine.GetDispatcher(), engine.GetLog(), sim);
        // Taken before the move empties `simulated`; the object stays at the same address, owned
        // by _native from then on.
        _simulated = simulated.get();
        _native = std::move(simulated);
    } else {
        _native = std::make_unique<EditorSdk>(engine.GetLog());
    }
}

SdkClient::~SdkClient() = default;

// Null is refused before anything changes, because the other methods use _native without checking
// it. Replacing a SimulatedSdk waits here for its thread to finish the job it is running.
void SdkClient::SetNative(std::unique_ptr<NativeSdk> native) {
    if (!native) throw std::invalid_argument("SdkClient: no SDK to answer");
    _native = std::move(native);
    _simulated = nullptr;
}

void SdkClient::Record(std::string_view op, std::vector<std::string> args) {
    if (!_recording) return;
    Json call = Json::object();
    call["op"] = op;
    call["args"] = std::move(args);
    _calls.push_back(std::move(call));
}

Json SdkClient::TakeCalls() {
    Json calls = std::move(_calls);
    // Back to an empty array, so a take with no calls in between still answers an array.
    _calls = Json::array();
    return calls;
}

void SdkClient::Open(std::string_view type) {
    Record("open", {std::string(type)});
    _native->Open(std::string(type));
}

void SdkClient::Close(std::string_view type) {
    Record("close", {std::string(type)});
    _native->Close(std::string(type));
}

void SdkClient::ShowAd(const std::string& paramsJson, IAdListener* listener) {
    // Recorded before it is forwarded: an SDK may answer before ShowAd returns, and calls made
    // from that answer must come later in the list.
    Record("showAd", {paramsJson});
    Engine& engine = _context.GetEngine();
    _native->ShowAd(paramsJson, std::make_shared<AdListenerImpl>(engine.GetDispatcher(),
                                                                 engine.GetLog(), listener));
}

std::optional<std::string> SdkClient::GetParamsSync(std::string_view type) {
    Record("getParamsSync", {std::string(type)});
    return _native->GetParamsSync(std::string(type));
}

void SdkClient::WeChatAuth(LifeWatch owner, Action action) {
    Record("wechatAuth", {});
    _native->WeChatAuth(std::make_shared<NativeBridgeListenerImpl>(
        _context.GetEngine().GetDispatcher(), std::move(owner), std::move(action)));
}

void SdkClient::Task(std::string_view name) {
    Record("task", {std::string(name)});
    _native->Task(std::string(name));
}

void SdkClient::Transfer(const std::string& paramsJson, LifeWatch owner, Action action) {
    Record("transfer", {paramsJson});
    _native->Transfer(
        paramsJson, std::make_shared<NativeBridgeListenerImpl>(
                        _context.GetEngine().GetDispatcher(), std::move(owner), std::move(action)));
}

void SdkClient::ClearAll() {
    Record("clearAll", {});
    _native->ClearAll();
}

}  // namespace pomora
