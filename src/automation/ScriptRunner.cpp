/*
 * Plays a script on a headless host, one JSON line at a time. A line passes two stages: ParseLine
 * checks its members and ranges without a game, then Execute finds the widgets it names and calls
 * the host. A failure in either prints one error line with the line's number and ends the run with
 * status 2. Output is flushed line by line, so a program at the other end of a pipe can wait for
 * an answer before it sends the next op. A new op needs an entry in the member table, its checks
 * in ParseLine and a branch in Execute.
 */
#include "automation/ScriptRunner.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <set>

#include "automation/HeadlessHost.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Node.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"

namespace pomora {

namespace {

// The members each op needs besides "op".
const std::map<std::string, std::set<std::string>, std::less<>> kOps = {
    {"advance", {"seconds"}}, {"frames", {"n"}},          {"tap", {"widget"}},
    {"press", {"x", "y"}},    {"move", {"x", "y"}},       {"release", {"x", "y"}},
    {"drag", {"from", "to"}}, {"set_wall_ms", {"value"}}, {"dump", {}},
    {"hierarchy", {}},        {"screenshot", {"file"}},   {"settle", {"timeout_s"}},
    {"sdk", {"next_ad"}},
};
// And those it may have.
const std::map<std::string, std::set<std::string>, std::less<>> kOptional = {
    {"hierarchy", {"under"}},
};

// ParseLine admits only these keys, which is why Execute can look one up with at() and not meet a
// throw. The error text in ParseLine lists them by hand and has to follow any change here.
const std::map<std::string, SimulatedSdk::AdEnd, std::less<>> kAdEnds = {
    {"close", SimulatedSdk::AdEnd::Close},
    {"fail", SimulatedSdk::AdEnd::Fail},
    {"exception", SimulatedSdk::AdEnd::Exception},
    {"skip", SimulatedSdk::AdEnd::Skip},
    {"close_twice", SimulatedSdk::AdEnd::CloseTwice},
    {"never", SimulatedSdk::AdEnd::Never},
};

// The longest stretch of virtual time one op may ask for: a year.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

}  // namespace

void ScriptRunner::Print(const std::string& line) {
    _out << line << '\n';
    _out.flush();
}

// Returns false so that a caller can report and stop in one statement, `return Fail(...)`.
bool ScriptRunner::Fail(const std::string& message) {
    Json error = Json::object();
    error["error"] = message;
    error["line"] = _lineNumber;
    // A message can quote script text that is not valid UTF-8; the replace handler writes U+FFFD
    // for it, where the default one would throw.
    Print(error.dump(-1, ' ', false, Json::error_handler_t::replace));
    return false;
}

ScriptRunner::Parsed ScriptRunner::ParseLine(std::string_view line) {
    // The carriage return is in the set so that an empty line in a file with CRLF endings still
    // counts as blank.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return std::monostate{};
    Json json;
    try {
        json = JsonUtils::Parse(line);
    } catch (const JsonParseError& e) {
        return std::string("malformed line: ") + e.what();
    }
    if (!json.is_object() || !json.contains("op") || !json["op"].is_string()) {
        return std::string("a line needs {\"op\": ...}");
    }
    ScriptOp op;
    op.op = json["op"].get<std::string>();
    auto members = kOps.find(op.op);
    if (members == kOps.end()) return "unknown op: " + op.op;
    auto optional = kOptional.find(op.op);
    // An unknown member is an error and not ignored, so a misspelt name stops the script: "frames"
    // with "n" and "count" fails on "count".
    for (const auto& item : json.items()) {
        if (item.key() != "op" && members->second.count(item.key()) == 0 &&
            (optional == kOptional.end() || optional->second.count(item.key()) == 0)) {
            return "op " + op.op + " has an unknown member: " + item.key();
        }
    }
    // Past this loop every required member exists. The lookups below rely on that, because [] on a
    // non-const object would insert a null for a missing key.
    for (const auto& member : members->second) {
        if (!json.contains(member)) return "op " + op.op + " needs \"" + member + "\"";
    }
    // Whole numbers and fractions both pass. A value of the wrong type returns before `out` is
    // written.
    auto number = [&](const char* key, double& out) {
        if (!json[key].is_number()) return false;
        out = json[key].get<double>();
        return std::isfinite(out);
    };
    auto text = [&](const char* key, std::string& out) {
        if (!json[key].is_string()) return false;
        out = json[key].get<std::string>();
        return true;
    };
    const std::string& name = op.op;
    if (name == "advance") {
        // Both ends are allowed: 0 passes, and so does 365 * 24 * 3600 = 31536000.
        if (!number("seconds", op.seconds) || op.seconds < 0 || op.seconds > kMaxSeconds) {
            return std::string("advance needs 0 <= seconds <= a year");
        }
    } else if (name == "frames") {
        // A number beyond the int64 range reads as a negative one here and fails the lower bound.
        // The upper bound is about 46 hours of game at 60 frames a second, and it also keeps the
        // later cast to int exact.
        if (!json["n"].is_number_integer() || json["n"].get<int64_t>() < 0 ||
            json["n"].get<int64_t>() > 10'000'000) {
            return std::string("frames needs a whole n from 0 to 10000000");
        }
        op.n = json["n"].get<int64_t>();
    } else if (name == "tap") {
        if (!text("widget", op.widget)) return std::string("tap needs a widget name");
    } else if (name == "press" || name == "move" || name == "release") {
        double x = 0, y = 0;
        // Checked as doubles, before the narrowing to float; at 1e6 a float still tells sixteenths
        // apart. Negative coordinates pass, so a script may point outside the screen.
        if (!number("x", x) || !number("y", y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) {
            return name + " needs numbers x and y";
        }
        op.point = {static_cast<float>(x), static_cast<float>(y)};
    } else if (name == "drag") {
        if (!text("from", op.from) || !text("to", op.to))
            return std::string("drag needs from and to");
    } else if (name == "set_wall_ms") {
        // An unsigned number above the int64 range reads as a negative one: refuse it first.
        if (!json["value"].is_number_integer() ||
            (json["value"].is_number_unsigned() &&
             json["value"].get<uint64_t>() > static_cast<uint64_t>(VirtualClock::MaxWallMs)) ||
            !VirtualClock::HoldsWallMs(json["value"].get<int64_t>())) {
            return std::string(
                "set_wall_ms needs a whole value of Unix milliseconds within the years 1 to 9999");
        }
        op.value = json["value"].get<int64_t>();
    } else if (name == "screenshot") {
        if (!text("file", op.file)) return std::string("screenshot needs a file");
    } else if (name == "settle") {
        if (!number("timeout_s", op.timeout) || op.timeout < 0 || op.timeout > 3600)
            return std::string("settle needs 0 <= timeout_s <= 3600");
    } else if (name == "sdk") {
        if (!text("next_ad", op.nextAd) || kAdEnds.count(op.nextAd) == 0)
            return std::string(
                "sdk needs next_ad: close, fail, exception, skip, close_twice or never");
    } else if (name == "hierarchy") {
        // An empty `under` is refused because Execute reads an empty string as "no member given"
        // and lists the whole scene.
        if (json.contains("under") && (!text("under", op.under) || op.under.empty()))
            return std::string("hierarchy needs under as a widget name or a node path");
    }
    return op;
}

bool ScriptRunner::RunLine(std::string_view line) {
    // Counted before parsing and for blank lines too, so the number in an error matches the
    // script's own line, starting from 1.
    ++_lineNumber;
    Parsed parsed = ParseLine(line);
    if (const auto* error = std::get_if<std::string>(&parsed)) return Fail(*error);
    if (const auto* op = std::get_if<ScriptOp>(&parsed)) return Execute(*op);
    // A blank line is neither an error nor an op and counts as done.
    return true;
}

// Expects an op that ParseLine accepted and does not check its ranges again. What can still fail
// here depends on the running game or the build, such as a widget that cannot be found.
bool ScriptRunner::Execute(const ScriptOp& op) {
    // Where a drag begins or ends: a slot's fruit or widget, or any named widget.
    auto point = [&](const std::string& target, bool from, Vec2& out) {
        Node* node = _host.FindWidget(target);
        if (node == nullptr) return false;
        // A drag picks a slot's fruit up by its picture.
        if (from && target.rfind("slot:", 0) == 0 && node->Child(1) != nullptr)
            node = node->Child(1);
        // "slot:3" as a start therefore gives the center of the slot's child 1 when it has one,
        // and as an end the center of the slot widget itself.
        out = HeadlessHost::Center(*node);
        return true;
    };
    const std::string& name = op.op;
    if (name == "advance") {
        _host.Advance(op.seconds);
    } else if (name == "frames") {
        _host.Frames(static_cast<int>(op.n));
    } else if (name == "tap") {
        Node* widget = _host.FindWidget(op.widget);
        if (widget == nullptr) return Fail("unknown widget: " + op.widget);
        _host.Tap(*widget);
    } else if (name == "press") {
        _host.Press(op.point);
    } else if (name == "move") {
        _host.Move(op.point);
    } else if (name == "release") {
        _host.Release(op.point);
    } else if (name == "drag") {
        Vec2 from, to;
        // Both ends are found before the first pointer event, so an unknown target cannot leave a
        // fruit picked up and never dropped.
        if (!point(op.from, true, from)) return Fail("unknown widget: " + op.from);
        if (!point(op.to, false, to)) return Fail("unknown widget: " + op.to);
        _host.Drag(from, to);
    } else if (name == "set_wall_ms") {
        _host.GetClock().SetWallMs(op.value);
    } else if (name == "dump") {
        Print(_host.Dump().dump(-1, ' ', false, Json::error_handler_t::replace));
    } else if (name == "hierarchy") {
        // The root is always there, so null can only mean that the named widget was not found.
        const Node* top = op.under.empty() ? &_host.SceneRoot() : _host.FindWidget(op.under);
        if (top == nullptr) return Fail("unknown widget: " + op.under);
        Json answer = Json::object();
        answer["nodes"] = _host.Hierarchy(*top);
        Print(answer.dump(-1, ' ', false, Json::error_handler_t::replace));
    } else if (name == "screenshot") {
        if (!_screenshot) return Fail("screenshot needs the renderer, which this build lacks");
        if (auto error = _screenshot(op.file)) return Fail("screenshot failed: " + *error);
    } else if (name == "settle") {
        if (!_host.Settle(op.timeout))
            return Fail("settle: still waiting after " + std::to_string(op.timeout) + " s");
    } else if (name == "sdk") {
        SimulatedSdk* sdk = SdkClient::GetInstance().Simulated();
        if (sdk == nullptr) return Fail("sdk: the game does not run the simulated SDK");
        sdk->SetNextAd(kAdEnds.at(op.nextAd));
    }
    return true;
}

int ScriptRunner::Run(std::istream& in) {
    std::string line;
    // A line is run before the next one is read, which is what lets a live pipe steer the game. A
    // last line without a line break is run as well.
    while (std::getline(in, line)) {
        if (!RunLine(line)) return 2;
    }
    // A read that failed (a folder, a device error) is no end of the script.
    if (in.bad()) {
        // The line that could not be read is counted, so the error points just past the last line
        // that ran.
        ++_lineNumber;
        Fail("cannot read the script on");
        return 2;
    }
    return 0;
}

}  // namespace pomora
