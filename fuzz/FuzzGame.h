#pragma once

// What the fuzz targets that play the game share: a scratch folder for the run, and a headless
// game that is kept from input to input and made anew every so often. A fresh game per input
// would spend nearly all the time loading the scene; a game kept for ever would drift into
// states no reproduction could reach. Every `kUses` inputs, and whenever the game has quit, a
// new one starts over an emptied store.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/HeadlessHost.h"
#include "board/SyntheticArea.h"
#include "platform/Engine.h"
#include "platform/Node.h"

namespace pomora::fuzz {

// A folder of its own for this process, removed when the run ends.
inline const std::filesystem::path& ScratchFolder() {
    // Never destroyed: the clean-up at exit still needs the name.
    static const std::filesystem::path* folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pomora-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return made;
    }();
    return *folder;
}

// For a target that keeps a game (or a context) from input to input: what it keeps grows a
// little with most inputs, and libFuzzer then scans the whole heap for leaks after nearly every
// one; and the game's tens of thousands of coverage features make libFuzzer's entropic schedule
// cost more than the game itself. Without both a run is some ten times faster; leaks are still
// looked for when the run ends. Call it from LLVMFuzzerInitialize; flags given on the command
// line win.
inline void GameTargetFlags(int* argc, char*** argv) {
    static char leaks[] = "-detect_leaks=0";
    static char entropic[] = "-entropic=0";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, {leaks, entropic});
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
}

// 2024-03-08 12:00 at UTC+8, as the tests play.
inline constexpr int64_t kMarch8Noon = 1'709'870'400'000;

inline HeadlessOptions BaseOptions(HttpClient& http, RunMode mode) {
    HeadlessOptions o;
    o.assets = POMORA_ASSETS_DIR;
    o.http = &http;
    o.mode = mode;
    o.startWallMs = kMarch8Noon;
    o.utcOffsetMinutes = 8 * 60;
    o.forgetDumped = true;
    // Editor answers from the SDK stand-in: no thread, no backend of its own.
    o.settings.sdk = SdkKind::Editor;
    return o;
}

// Starts a game and runs it until the home screen's board has made its slots (or, for a
// player still to log in, a few frames). Throws what Start throws.
inline std::unique_ptr<HeadlessHost> Launch(HeadlessOptions options) {
    auto host = std::make_unique<HeadlessHost>(std::move(options));
    host->Start();
    for (int i = 0; i < 240; ++i) {
        auto* board = host->World().Find<SyntheticArea>();
        if (board != nullptr && !board->Slots().empty()) break;
        host->Frames(1);
    }
    return host;
}

// The buttons a player could tap now: active, on the screen, depth first from the top.
inline void VisibleButtons(HeadlessHost& host, Node& node, std::vector<Node*>& out) {
    if (!node.ActiveInHierarchy() || node.Destroyed()) return;
    if (node.GetButton() != nullptr && host.Visible(node)) out.push_back(&node);
    for (const NodePtr& child : node.Children())
        VisibleButtons(host, *child, out);
}

// Taps the `choice`-th of them (modulo how many there are); false when there is none.
inline bool TapButton(HeadlessHost& host, size_t choice) {
    std::vector<Node*> buttons;
    for (const NodePtr& top : host.SceneRoot().Children())
        VisibleButtons(host, *top, buttons);
    if (buttons.empty()) return false;
    host.Tap(*buttons[choice % buttons.size()]);
    return true;
}

class KeptGame {
public:
    static constexpr int kUses = 2000;

    explicit KeptGame(std::function<HeadlessOptions()> options) : _options(std::move(options)) {}

    HeadlessHost& Get() {
        if (!_registered) Register(this);
        if (!_host || ++_uses > kUses || _host->World().GetEngine().QuitRequested()) {
            _host.reset();
            _host = Launch(_options());
            _uses = 0;
        }
        return *_host;
    }

private:
    // The game goes before the statics of the program do (the store's locks are one).
    static void Register(KeptGame* game) {
        static auto* games = new std::vector<KeptGame*>();
        game->_registered = true;
        games->push_back(game);
        if (games->size() == 1)
            std::atexit([] {
                for (KeptGame* g : *games)
                    g->_host.reset();
            });
    }

    std::function<HeadlessOptions()> _options;
    bool _registered = false;
    std::unique_ptr<HeadlessHost> _host;
    int _uses = 0;
};

}  // namespace pomora::fuzz
