// A tester's script lines run against a real game: whatever the lines ask, the driver answers
// with output or an error line, and the game under it never crashes. The game is kept between
// inputs (made anew every few hundred) with its store in a scratch folder. Lines that would only
// spend time (long advances, many frames, long settles) are left out, so one input stays quick.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <variant>

#include "FuzzGame.h"
#include "FuzzHttp.h"
#include "automation/ScriptRunner.h"

namespace {

using namespace pomora;

// Backend requests get no answer, as without a network.
fuzz::FuzzHttp gHttp;

fuzz::KeptGame gGame([] {
    std::filesystem::path data = fuzz::ScratchFolder() / "data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    HeadlessOptions o = fuzz::BaseOptions(gHttp, RunMode::Device);
    o.dataDir = data;
    o.prefs = {{"_weChatOpenId", std::string("o-fuzz")}};
    return o;
});

bool Quick(const ScriptOp& op) {
    if (op.op == "advance") return op.seconds <= 0.5;
    if (op.op == "frames") return op.n <= 30;
    if (op.op == "settle") return op.timeout <= 0.01;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    pomora::fuzz::GameTargetFlags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    HeadlessHost& host = gGame.Get();
    std::ostringstream out;
    ScriptRunner runner(host, out);
    int lines = 0;
    while (!text.empty() && lines < 8) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lines;
        ScriptRunner::Parsed parsed = ScriptRunner::ParseLine(line);
        if (const auto* op = std::get_if<ScriptOp>(&parsed); op != nullptr && !Quick(*op)) continue;
        (void)runner.RunLine(line);
        if (host.World().GetEngine().QuitRequested()) break;
    }
    host.GetLog().TakeNew();
    (void)host.TakeToasts();
    (void)host.TakeSounds();
    return 0;
}
