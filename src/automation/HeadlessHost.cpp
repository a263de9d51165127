/*
 * Drives the game frame by frame from code: a caller steps time, sends touches, looks up widgets
 * and reads the state back as JSON. The constructor prepares the preference store, and Start
 * builds the world on it; calls that reach into the world need Start first, except FindWidget,
 * which then answers null. Touches are queued and followed at once by a frame that takes them in.
 * Toasts are noted after each frame, and Dump empties that list as it reports it, so a second Dump
 * shows only newer ones.
 */
#include "automation/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/MainScene.h"
#include "app/ToastUtils.h"
#include "board/SyntheticArea.h"
#include "net/Api.h"
#include "platform/Behaviour.h"
#include "platform/CurlHttpClient.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"
#include "sdk/NativeSdk.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/FrontStack.h"

namespace pomora {

namespace {

// Screen pixels as a reader expects them: whole ones as integers (375, not 375.0), the rest
// to a hundredth, which is finer than anything the screen shows.
Json Pixels(float value) {
    // 12.3456 becomes 12.35 here.
    double rounded = std::round(static_cast<double>(value) * 100) / 100;
    // The bound keeps the cast within the integer's range; a NaN or an infinity fails the
    // comparison and is returned as a double.
    if (std::fabs(rounded) < 1e9 && rounded == std::floor(rounded))
        return static_cast<int64_t>(rounded);
    return rounded;
}

}  // namespace

// The later members read _options, not the parameter, which has been moved from by then.
HeadlessHost::HeadlessHost(HeadlessOptions options)
    : _options(std::move(options)),
      _clock(_options.startWallMs, _options.utcOffsetMinutes),
      _resources(_options.assets),
      _random(_options.seed) {
    _log.SetForgetTaken(_options.forgetDumped);
    _audio.SetForgetTaken(_options.forgetDumped);
    // A data directory wins over a backend when both are given.
    if (_options.dataDir) {
        _store = std::make_unique<PreferenceStore>(
            OpenSqlitePreferences((*_options.dataDir / "prefs.sqlite3").string(),
                                  [this](const std::string& line) { _log.Write(line); }));
    } else if (_options.backend) {
        _store = std::make_unique<PreferenceStore>(_options.backend());
    } else {
        _store = std::make_unique<PreferenceStore>();
    }
    // Given preferences replace the whole store rather than merge with it; an empty set leaves
    // what was stored untouched.
    if (!_options.prefs.empty()) {
        _store->DeleteAll();
        for (const auto& [key, value] : _options.prefs) {
            if (const auto* i = std::get_if<int32_t>(&value)) {
                _store->SetInt(key, *i);
            } else {
                _store->SetString(key, std::get<std::string>(value));
            }
        }
        _store->Save();
    }
}

HeadlessHost::~HeadlessHost() {
    // The world holds pointers to the clock, log, store and other members, so it has to go while
    // they still exist.
    _world.reset();
    // What the game left unsaved is lost, as when a phone kills the app.
}

void HeadlessHost::Start() {
    // Works on a copy, so the options stay as given; mode, data directory and call recording
    // override whatever the settings held.
    GameSettings settings = _options.settings;
    settings.mode = _options.mode;
    settings.dataDir = _options.dataDir;
    settings.recordCalls = true;
    HttpClient* http = _options.http;
    // A client from the caller is used but not owned. Otherwise one is built from the adjusted
    // settings and kept for a further Start.
    if (http == nullptr) {
        if (!_http) _http = std::make_unique<CurlHttpClient>(HttpSettingsOf(settings));
        http = _http.get();
    }
    _world = std::make_unique<GameWorld>(
        PlatformParts{{&_clock, &_resources, &_log, &_random, &_audio, http}, _store.get()},
        settings);
    _world->Start();
    // Catches a toast raised during the start itself, before the first frame could replace it.
    WatchToasts();
}

void HeadlessHost::Frame() {
    _world->Tick(_step.Next());
    WatchToasts();
}

void HeadlessHost::Frames(int n) {
    for (int i = 0; i < n; ++i)
        Frame();
}

void HeadlessHost::Advance(double seconds) {
    // Counts in microseconds, so 0.5 seconds adds 500000. Only whole frames run, so the end may
    // pass the target by part of a frame; zero or less runs none.
    int64_t target = _step.Elapsed() + static_cast<int64_t>(std::llround(seconds * 1e6));
    while (_step.Elapsed() < target)
        Frame();
}

bool HeadlessHost::Pending() const {
    Engine& engine = _world->GetEngine();
    // A game that has quit runs no more frames, so nothing it waited for can reach it.
    if (engine.QuitRequested()) return false;
    // The SDK first: a call hands its answer to the dispatcher before it counts as done, so
    // asked in this order nothing can slip between the two looks.
    return SdkClient::GetInstance().Native().Pending() > 0 || !engine.GetDispatcher().Empty() ||
           engine.GetHttp().InFlight() > 0;
}

// True once nothing is pending or the game has quit, false when the time ran out first.
bool HeadlessHost::Settle(double timeoutSeconds) {
    using Steady = std::chrono::steady_clock;
    // The limit is real time, not game time, because the answers waited for come from outside the
    // game's clock.
    auto deadline = Steady::now() + std::chrono::duration<double>(timeoutSeconds);
    Engine& engine = _world->GetEngine();
    while (Pending()) {
        // Frames run only when something is ready to deliver, so a slow answer does not move game
        // time on. The deadline is looked at only when nothing is ready, which means a timeout of
        // 0 still delivers what has already arrived.
        if (!engine.GetDispatcher().Empty() || engine.GetHttp().AnswerReady()) {
            Frame();
            continue;
        }
        if (Steady::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void HeadlessHost::WatchToasts() {
    Node* toast = ToastUtils::Current();
    // A toast that stays up for many frames is noted once. The last one is held weakly, so a new
    // toast that happens to reuse a freed address is not taken for the old one.
    if (toast == nullptr || toast == _lastToast.lock().get()) return;
    _lastToast = toast->Ref();
    Node* first = toast->Child(0);
    // A toast without a text at its first child is noted as an empty string, so the number of
    // toasts still comes out right.
    _toasts.push_back(first != nullptr && first->GetText() != nullptr ? first->GetText()->GetText()
                                                                      : "");
}

std::vector<std::string> HeadlessHost::TakeToasts() {
    std::vector<std::string> out;
    out.swap(_toasts);
    return out;
}

std::vector<std::string> HeadlessHost::TakeSounds() {
    std::vector<std::string> names;
    const auto& clips = MainScene::SoundClips();
    for (const auto& e : _audio.TakeNew()) {
        if (e.stop) continue;
        auto it = std::find(clips.begin(), clips.end(), e.clip);
        if (it != clips.end()) {
            // The name is found by position, so kSoundEffectNames must keep the same order as the
            // clip list.
            names.emplace_back(kSoundEffectNames[it - clips.begin()]);
        } else {
            // A clip outside the list is reported as "BGM" if it loops and by its own name if it
            // does not.
            names.push_back(e.loop ? "BGM" : e.clip);
        }
    }
    return names;
}

Node& HeadlessHost::SceneRoot() {
    return _world->GetEngine().GetScene().Root();
}

// Takes three forms of name: "/A/B" is a path below the scene root, "slot:7" a board slot counted
// from 0, and "Type.field" a bound field of a behaviour. Anything else, or a name that matches
// nothing, gives null.
Node* HeadlessHost::FindWidget(const std::string& name) {
    if (!_world) return nullptr;
    if (name.rfind('/', 0) == 0) {
        Node& root = SceneRoot();
        Node* node = root.Find(std::string_view(name).substr(1));
        // The root is no widget: it has no rectangle to tap.
        return node == &root || (node != nullptr && node->Destroyed()) ? nullptr : node;
    }
    if (name.rfind("slot:", 0) == 0) {
        auto* board = _world->Find<SyntheticArea>();
        std::string digits = name.substr(5);
        // Allowing at most two digits, and nothing but digits, means the conversion below can
        // neither throw nor overflow; "slot:07" is slot 7.
        if (board == nullptr || digits.empty() || digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            return nullptr;
        }
        size_t i = std::stoul(digits);
        return i < board->Slots().size() ? board->Slots()[i] : nullptr;
    }
    size_t dot = name.find('.');
    if (dot == std::string::npos) return nullptr;
    std::string type = name.substr(0, dot);
    std::string field = name.substr(dot + 1);
    // With several behaviours of one type, the first that has the field wins, the same choice Dump
    // makes for its widget list.
    for (Behaviour* b : _world->GetEngine().GetScene().AllBehaviours()) {
        if (b->TypeName() != type) continue;
        for (const auto& binding : b->Bindings()) {
            if (binding.field == field) return binding.node;
        }
    }
    return nullptr;
}

bool HeadlessHost::Visible(const Node& node) const {
    if (node.Destroyed() || !node.ActiveInHierarchy()) return false;
    Vec2 screen = _world->GetEngine().ScreenSize();
    Rect bounds = node.WorldBounds();
    Rect view{0, 0, screen.x, screen.y};
    // A node without an area cannot overlap anything, so its position decides. Being covered by
    // another node is not considered in either case.
    if (bounds.w <= 0 || bounds.h <= 0) return view.Contains(node.Position().xy());
    return bounds.Overlaps(view);
}

Vec2 HeadlessHost::Center(const Node& node) {
    return node.WorldBounds().Center();
}

// Each touch event gets a frame of its own, so the game sees a press before the release that
// follows it.
void HeadlessHost::Press(Vec2 p) {
    _world->GetEngine().GetInput().QueuePress(p);
    Frame();
}

void HeadlessHost::Move(Vec2 p) {
    _world->GetEngine().GetInput().QueueMove(p);
    Frame();
}

void HeadlessHost::Release(Vec2 p) {
    _world->GetEngine().GetInput().QueueRelease(p);
    Frame();
}

void HeadlessHost::Tap(const Node& widget) {
    // The centre is taken once, so the release lands where the press did even if the press moved
    // the widget.
    Vec2 c = Center(widget);
    Press(c);
    Release(c);
}

void HeadlessHost::Drag(Vec2 from, Vec2 to) {
    Press(from);
    // Starts at 1 because the press already covers the starting point: from x 0 to 100 the moves
    // go to 10, 20 and so on up to 100. The whole drag takes 12 frames.
    for (int i = 1; i <= 10; ++i) {
        float t = static_cast<float>(i) / 10.0f;
        Move(from + (to - from) * t);
    }
    Release(to);
}

Json HeadlessHost::Dump() {
    Engine& engine = _world->GetEngine();
    CommonData& data = CommonData::GetInstance();
    Json out = Json::object();
    out["frame"] = engine.FrameCount();
    out["time"] = _clock.Time();
    out["wall_ms"] = _clock.WallMs();
    Json board = Json::array();
    for (const auto& [i, item] : data.GameItems())
        board.push_back(item.Level);
    out["board"] = board;
    out["coins"] = data.PeekCoin();
    const auto& ui = FrontStack::Get().CurrentUI();
    out["current_ui"] = ui ? Json(*ui) : Json(nullptr);
    out["quit"] = engine.QuitRequested();
    Json prefs = Json::object();
    for (const auto& [key, value] : _store->Entries()) {
        if (const auto* i = std::get_if<int32_t>(&value)) {
            prefs[key] = *i;
        } else {
            prefs[key] = std::get<std::string>(value);
        }
    }
    out["prefs"] = prefs;
    // What a process killed now would lose: a tester knows which values the file holds.
    Json unsaved = Json::array();
    // While an erase is pending the stored file still has its old contents, so every current key
    // counts as unsaved, not only the changed ones.
    for (const auto& [key, value] : _store->Entries())
        if (_store->ErasePending() || _store->PendingKeys().count(key) != 0) unsaved.push_back(key);
    // A pending key with no entry is a deletion that has not been written yet.
    for (const auto& key : _store->PendingKeys())
        if (_store->Entries().count(key) == 0) unsaved.push_back(key);
    out["unsaved"] = unsaved;
    out["toasts"] = TakeToasts();
    out["sounds"] = TakeSounds();
    out["log"] = _log.TakeNew();
    out["sdk"] = SdkClient::GetInstance().TakeCalls();
    out["http"] = Api::GetInstance().TakeRequests();
    Json widgets = Json::object();
    for (Behaviour* b : engine.GetScene().AllBehaviours()) {
        for (const auto& binding : b->Bindings()) {
            std::string key = std::string(b->TypeName()) + "." + binding.field;
            // Keys carry no instance number, so a second behaviour of the same type does not
            // overwrite the first.
            if (widgets.contains(key)) continue;
            Json w = Json::object();
            w["visible"] = Visible(*binding.node);
            if (const Text* text = binding.node->GetText()) w["text"] = text->GetText();
            widgets[key] = w;
        }
    }
    out["widgets"] = widgets;
    return out;
}

// The result is one flat array with each parent before its children. The scene root is left out
// and only its children are listed, while any other top node comes first in its own list.
Json HeadlessHost::Hierarchy(const Node& top) const {
    Json nodes = Json::array();
    if (&top == &_world->GetEngine().GetScene().Root()) {
        for (const auto& child : top.Children())
            if (!child->Destroyed()) ListNodes(*child, nodes);
    } else {
        ListNodes(top, nodes);
    }
    return nodes;
}

// A mask's hole on the screen: its centre is kept from the middle of the screen (the canvas's
// coordinates), its size as half extents or a radius.
std::optional<Json> HeadlessHost::HoleOf(const Material& m) {
    if (m.shader != "mask_rect" && m.shader != "mask_circle") return std::nullopt;
    Vec4 c = m.GetVector("_Center");
    Json hole = Json::object();
    hole["shape"] = m.shader == "mask_rect" ? "rect" : "circle";
    Vec2 middle{Engine::kDesignSize.x * 0.5f + c.x, Engine::kDesignSize.y * 0.5f + c.y};
    // A rectangle is given by its corner and full size, a circle by its centre: a middle of 375
    // with a half width of 50 gives x 325 and w 100.
    if (m.shader == "mask_rect") {
        float hx = m.GetFloat("_SliderX"), hy = m.GetFloat("_SliderY");
        hole["x"] = Pixels(middle.x - hx);
        hole["y"] = Pixels(middle.y - hy);
        hole["w"] = Pixels(2 * hx);
        hole["h"] = Pixels(2 * hy);
    } else {
        hole["x"] = Pixels(middle.x);
        hole["y"] = Pixels(middle.y);
        hole["r"] = Pixels(m.GetFloat("_Slider"));
    }
    return hole;
}

void HeadlessHost::ListNodes(const Node& node, Json& out) const {
    Json entry = Json::object();
    entry["path"] = node.Path();
    entry["name"] = node.Name();
    bool active = node.ActiveInHierarchy();
    entry["active"] = active;
    entry["visible"] = active && Visible(node);
    // An inactive node is listed with its path, name and flags alone, without a rectangle or
    // contents.
    if (active) {
        Rect bounds = node.WorldBounds();
        Json rect = Json::object();
        rect["x"] = Pixels(bounds.x);
        rect["y"] = Pixels(bounds.y);
        rect["w"] = Pixels(bounds.w);
        rect["h"] = Pixels(bounds.h);
        entry["rect"] = rect;
        if (const Text* text = node.GetText()) entry["text"] = text->GetText();
        if (const Image* image = node.GetImage();
            image != nullptr && image->GetPicture() != nullptr)
            entry["picture"] = image->GetPicture()->path;
        // Tested apart from the picture, because an image may have a material and no picture.
        if (const Image* image = node.GetImage(); image != nullptr && image->GetMaterial()) {
            if (auto hole = HoleOf(*image->GetMaterial())) entry["hole"] = *hole;
        }
        if (node.GetButton() != nullptr) entry["button"] = true;
    }
    out.push_back(std::move(entry));
    // Nothing below an inactive node can be active in the hierarchy, so its subtree is left out.
    if (!active) return;
    for (const auto& child : node.Children())
        if (!child->Destroyed()) ListNodes(*child, out);
}

}  // namespace pomora
