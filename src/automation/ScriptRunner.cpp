#include "automation/ScriptRunner.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <set>

#include "automation/HeadlessHost.h"
#include "platform/Json.h"
#include "platform/Node.h"

namespace pomora {

namespace {

// One op's members besides "op".
const std::map<std::string, std::set<std::string>, std::less<>> kOps = {
    {"advance", {"seconds"}}, {"frames", {"n"}},          {"tap", {"widget"}},
    {"press", {"x", "y"}},    {"move", {"x", "y"}},       {"release", {"x", "y"}},
    {"drag", {"from", "to"}}, {"set_wall_ms", {"value"}}, {"dump", {}},
    {"screenshot", {"file"}},
};

// The longest stretch of virtual time one op may ask for: a year.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

}  // namespace

void ScriptRunner::Print(const std::string& line) {
    _out << line << '\n';
    _out.flush();
}

bool ScriptRunner::Fail(const std::string& message) {
    Json error = Json::object();
    error["error"] = message;
    error["line"] = _lineNumber;
    Print(error.dump(-1, ' ', false, Json::error_handler_t::replace));
    return false;
}

bool ScriptRunner::RunLine(std::string_view line) {
    ++_lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
    Json op;
    try {
        op = Json::parse(line);
    } catch (const Json::exception& e) {
        return Fail(std::string("malformed line: ") + e.what());
    }
    if (!op.is_object() || !op.contains("op") || !op["op"].is_string())
        return Fail("a line needs {\"op\": ...}");
    const std::string name = op["op"].get<std::string>();
    auto spec = kOps.find(name);
    if (spec == kOps.end()) return Fail("unknown op: " + name);
    for (const auto& item : op.items()) {
        if (item.key() != "op" && spec->second.count(item.key()) == 0) {
            return Fail("op " + name + " has an unknown member: " + item.key());
        }
    }
    for (const auto& member : spec->second) {
        if (!op.contains(member)) return Fail("op " + name + " needs \"" + member + "\"");
    }
    auto number = [&](const char* key, double& out) {
        if (!op[key].is_number()) return false;
        out = op[key].get<double>();
        return std::isfinite(out);
    };
    // Where a drag begins or ends: a slot's fruit or widget, or any named widget.
    auto point = [&](const std::string& target, bool from, Vec2& out) {
        Node* node = _host.FindWidget(target);
        if (node == nullptr) return false;
        // A drag picks a slot's fruit up by its picture.
        if (from && target.rfind("slot:", 0) == 0 && node->Child(1) != nullptr)
            node = node->Child(1);
        out = HeadlessHost::Center(*node);
        return true;
    };

    if (name == "advance") {
        double s = 0;
        if (!number("seconds", s) || s < 0 || s > kMaxSeconds)
            return Fail("advance needs 0 <= seconds <= a year");
        _host.Advance(s);
    } else if (name == "frames") {
        if (!op["n"].is_number_integer() || op["n"].get<int64_t>() < 0 ||
            op["n"].get<int64_t>() > 10'000'000) {
            return Fail("frames needs a whole n >= 0");
        }
        _host.Frames(op["n"].get<int>());
    } else if (name == "tap") {
        if (!op["widget"].is_string()) return Fail("tap needs a widget name");
        Node* widget = _host.FindWidget(op["widget"].get<std::string>());
        if (widget == nullptr) return Fail("unknown widget: " + op["widget"].get<std::string>());
        _host.Tap(*widget);
    } else if (name == "press" || name == "move" || name == "release") {
        double x = 0, y = 0;
        if (!number("x", x) || !number("y", y)) return Fail(name + " needs numbers x and y");
        Vec2 p{static_cast<float>(x), static_cast<float>(y)};
        if (name == "press") _host.Press(p);
        if (name == "move") _host.Move(p);
        if (name == "release") _host.Release(p);
    } else if (name == "drag") {
        if (!op["from"].is_string() || !op["to"].is_string()) return Fail("drag needs from and to");
        Vec2 from, to;
        if (!point(op["from"].get<std::string>(), true, from))
            return Fail("unknown widget: " + op["from"].get<std::string>());
        if (!point(op["to"].get<std::string>(), false, to))
            return Fail("unknown widget: " + op["to"].get<std::string>());
        _host.Drag(from, to);
    } else if (name == "set_wall_ms") {
        if (!op["value"].is_number_integer()) return Fail("set_wall_ms needs a whole value");
        _host.GetClock().SetWallMs(op["value"].get<int64_t>());
    } else if (name == "dump") {
        Print(_host.Dump().dump(-1, ' ', false, Json::error_handler_t::replace));
    } else if (name == "screenshot") {
        if (!op["file"].is_string()) return Fail("screenshot needs a file");
        if (!_screenshot) return Fail("screenshot needs the renderer, which this build lacks");
        if (auto error = _screenshot(op["file"].get<std::string>()))
            return Fail("screenshot failed: " + *error);
    }
    return true;
}

int ScriptRunner::Run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (!RunLine(line)) return 2;
    }
    return 0;
}

}  // namespace pomora
