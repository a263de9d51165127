#pragma once

// The game without a window: a virtual clock, a recording audio device, a store (a SQLite
// file in a data folder, or memory), and a game world, driven frame by frame. The automation
// driver and the headless game fixture of the tests both stand on it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameWorld.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/FixedStep.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"

namespace pomora {

class Node;
struct Material;

struct HeadlessOptions {
    std::filesystem::path assets;
    // Where the store file lives; none keeps the store in memory.
    std::optional<std::filesystem::path> dataDir;
    // Or a store over this backend (tests that watch what reaches the disk).
    std::function<std::unique_ptr<PreferenceBackend>()> backend;
    RunMode mode = RunMode::Device;
    uint64_t seed = 1;
    int64_t startWallMs = 0;
    int32_t utcOffsetMinutes = 0;
    // Values written into an emptied store before the game starts: integers and strings.
    std::map<std::string, PreferenceValue> prefs;
    GameSettings settings;  // mode is taken from `mode`
    // The HTTP client, which must outlive the host; none: the real one, trusting
    // settings.caFile.
    HttpClient* http = nullptr;
    // Keep of the log and the sounds only what the next dump shows, not the whole history
    // (the driver, whose scripts may run for hours; tests read the history).
    bool forgetDumped = false;
};

class HeadlessHost {
public:
    explicit HeadlessHost(HeadlessOptions options);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Builds the world and starts the game; throws ConfigError or SceneError.
    void Start();
    // Frames of 1/60 s.
    void Frames(int n);
    void Advance(double seconds);
    // Waits in real time until no HTTP exchange, SDK call or hand-off to the main loop is
    // pending, running one frame whenever an answer has arrived so that its callbacks run.
    // False when `timeoutSeconds` pass first.
    bool Settle(double timeoutSeconds);
    // Whether anything outside the frame loop still owes the game an answer.
    bool Pending() const;

    // Widgets by "Controller.gmField" (the field a controller bound), "slot:i" (the slot
    // widget of board slot i) or a node's path from the scene's top ("/Main/Canvas/Home", as
    // Node::Path gives it). nullptr when unknown.
    Node* FindWidget(const std::string& name);
    // The invisible root above the scene's top nodes.
    Node& SceneRoot();
    // Whether a node is active in the hierarchy and stands on the screen.
    bool Visible(const Node& node) const;
    static Vec2 Center(const Node& node);

    // Pointer events, each followed by one frame.
    void Press(Vec2 p);
    void Move(Vec2 p);
    void Release(Vec2 p);
    void Tap(const Node& widget);
    // Press on `from`, 10 frames of moves, release on `to`.
    void Drag(Vec2 from, Vec2 to);

    // The state a tester reads; "since the previous dump" parts are taken.
    Json Dump();
    // The nodes from `top` down, depth first, one object each (docs/automation.md); a node
    // inactive in the hierarchy is listed without what lies below it. The scene root stands
    // for the whole scene and is itself not listed.
    Json Hierarchy(const Node& top) const;

    GameWorld& World() { return *_world; }
    VirtualClock& GetClock() { return _clock; }
    PreferenceStore& Store() { return *_store; }
    Log& GetLog() { return _log; }
    RecordingAudio& Audio() { return _audio; }
    // Toast texts shown since the previous call.
    std::vector<std::string> TakeToasts();
    // Sound names ("CLICK", "BGM") played since the previous call.
    std::vector<std::string> TakeSounds();

private:
    void Frame();
    void WatchToasts();
    void ListNodes(const Node& node, Json& out) const;
    static std::optional<Json> HoleOf(const Material& m);

    HeadlessOptions _options;
    VirtualClock _clock;
    Resources _resources;
    Log _log;
    Random _random;
    RecordingAudio _audio;
    std::unique_ptr<PreferenceStore> _store;
    std::unique_ptr<HttpClient> _http;  // before the world, which sends through it
    std::unique_ptr<GameWorld> _world;
    FixedStep _step;
    std::weak_ptr<Node> _lastToast;
    std::vector<std::string> _toasts;
};

}  // namespace pomora
