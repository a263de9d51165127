// Which renderer the window gets: the GL probe's answers as the game reads them (stand-in
// programs that answer, fail, crash or hang), and the real program on a virtual display, whose
// only GL is Mesa's software one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "desktop/RendererChoice.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

using namespace std::chrono_literals;
using Env = std::map<std::string, std::optional<std::string>>;

TEST(RendererChoice, GlDrawnOnTheCpuIsToldFromAGraphicsCard) {
    const std::pair<const char*, bool> names[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"SWR (LLVM 12.0.0, 256 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
    };
    for (const auto& [name, software] : names)
        EXPECT_EQ(IsSoftwareGl(name), software) << name;
}

TEST(RendererChoice, TheProbeCountsOnlyANameFromAChildThatExitedWell) {
    test::TempDir dir;
    struct Case {
        const char* label;
        const char* script;  // the stand-in probe's body
        GlProbe::Outcome outcome;
        const char* name;
    };
    const Case cases[] = {
        {"answers", "echo 'llvmpipe (LLVM 15.0.6, 256 bits)'", GlProbe::Outcome::Answered,
         "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {"answers after noise on its error output", "echo warning >&2; echo 'AMD Radeon'",
         GlProbe::Outcome::Answered, "AMD Radeon"},
        {"no GL", "exit 1", GlProbe::Outcome::Failed, ""},
        {"says nothing", "exit 0", GlProbe::Outcome::Failed, ""},
        {"crashes after a name", "echo 'AMD Radeon'; kill -SEGV $$", GlProbe::Outcome::Failed, ""},
        {"hangs", "exec sleep 30", GlProbe::Outcome::TimedOut, ""},
        {"hangs after a name", "echo 'AMD Radeon'; exec sleep 30", GlProbe::Outcome::TimedOut, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::path program = dir / "probe.sh";
        std::filesystem::remove(program);
        std::ofstream(program) << "#!/bin/sh\n"
                               << "[ \"$1\" = \"" << kGlProbeFlag << "\" ] || exit 9\n"
                               << c.script << "\n";
        chmod(program.c_str(), 0700);
        // Waited for, and asked once a frame by a window that draws meanwhile.
        for (bool waited : {true, false}) {
            SCOPED_TRACE(waited ? "waited for" : "polled");
            auto started = std::chrono::steady_clock::now();
            GlProbe probe(program.string());
            std::optional<GlProbe::Answer> answer;
            if (waited) answer = probe.Wait(500ms);
            while (!answer && std::chrono::steady_clock::now() - started < 5s) {
                answer = probe.Poll(500ms);
                if (!answer) std::this_thread::sleep_for(5ms);
            }
            ASSERT_TRUE(answer) << "no answer";
            EXPECT_EQ(answer->outcome, c.outcome);
            EXPECT_EQ(answer->glRenderer, c.name);
            EXPECT_LT(std::chrono::steady_clock::now() - started, 5s)
                << "a hanging probe was waited for";
        }
    }
    GlProbe missing((dir / "nowhere").string());
    EXPECT_EQ(missing.Wait(500ms).outcome, GlProbe::Outcome::Failed);
}

// The program drawing a few frames with each choice reports the renderer it drew with, and
// says nothing else of it: on this display the GL is Mesa's software one, so `auto` draws in
// software; with no display at all there is no GL to ask.
TEST(RendererChoice, TheProgramDrawsWithTheRendererItChoseAndSaysNothingOfIt) {
    if (!test::OnPath("Xvfb")) GTEST_SKIP() << "needs Xvfb (Debian: apt-get install xvfb)";
    test::TempDir dir;
    std::unique_ptr<test::ChildProcess> xvfb;
    std::string display = test::StartXvfb(xvfb, dir.Path(), "1024x768");
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << xvfb->Err();
    const std::string program = (test::BinaryDir() / "src/pomora").string();
    Env x11 = {{"DISPLAY", ":" + display},
               {"SDL_VIDEODRIVER", std::nullopt},
               {"SDL_RENDER_DRIVER", std::nullopt},
               {"SDL_AUDIODRIVER", "dummy"},
               {"POMORA_RENDERER", std::nullopt},
               {"LP_NUM_THREADS", "2"},
               // SDL's X11 video leaves libdbus's bytes behind at exit, as a bare window does.
               {"ASAN_OPTIONS", "detect_leaks=0"}};

    std::string out;
    ASSERT_EQ(test::RunToEnd({program, std::string(kGlProbeFlag)}, x11, dir.Path(), 30s, &out), 0);
    EXPECT_NE(out.find("llvmpipe"), std::string::npos) << out;

    struct Case {
        std::vector<std::string> flags;
        Env env;
        const char* drawnWith;
    };
    Env dummy = x11;
    dummy["SDL_VIDEODRIVER"] = "dummy";
    Env fromVariable = x11;
    fromVariable["POMORA_RENDERER"] = "gl";
    const Case cases[] = {
        {{}, x11, "software"},
        {{"--renderer", "auto"}, dummy, "software"},
        {{"--renderer", "gl"}, x11, "opengl"},
        {{}, fromVariable, "opengl"},
        {{"--renderer", "software"}, x11, "software"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {program,
                                         "--mode",
                                         "editor",
                                         "--data-dir",
                                         (dir / "data").string(),
                                         "--mute",
                                         "--no-vsync",
                                         "--quit-after-frames",
                                         "3"};
        argv.insert(argv.end(), c.flags.begin(), c.flags.end());
        std::string label = (c.flags.empty() ? std::string("default") : c.flags[1]) +
                            (c.env.at("SDL_VIDEODRIVER") ? " without a display" : "");
        SCOPED_TRACE(label);
        std::string err;
        ASSERT_EQ(test::RunToEnd(argv, c.env, dir.Path(), 60s, nullptr, &err), 0) << err;
        EXPECT_NE(err.find(std::string("(") + c.drawnWith + " renderer)"), std::string::npos)
            << err;
        // The start-up line is all it says: no word on the renderer, the probe or the GL.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }

    // A start on the same display goes by the answer the last probe left in the data folder
    // and asks no probe: told that the GL is a graphics card's, it draws with GL.
    std::vector<std::string> argv = {program,
                                     "--mode",
                                     "editor",
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--mute",
                                     "--quit-after-frames",
                                     "3"};
    ASSERT_EQ(test::RunToEnd(argv, x11, dir.Path(), 60s), 0);
    std::filesystem::path memo = dir / "data" / "gl-renderer";
    std::string key, outcome, name;
    {
        std::ifstream in(memo);
        std::getline(in, key);
        std::getline(in, outcome);
        std::getline(in, name);
    }
    EXPECT_EQ(outcome, "answered");
    EXPECT_NE(name.find("llvmpipe"), std::string::npos) << name;
    std::ofstream(memo, std::ios::trunc) << key << "\nanswered\nAMD Radeon\n";
    std::string err;
    ASSERT_EQ(test::RunToEnd(argv, x11, dir.Path(), 60s, nullptr, &err), 0) << err;
    EXPECT_NE(err.find("(opengl renderer)"), std::string::npos) << err;
}

TEST(RendererChoice, AnAnswerIsKeptUnderWhatDecidedItAndATimeOutIsNot) {
    test::TempDir dir;
    using Outcome = GlProbe::Outcome;
    struct Case {
        const char* label;
        GlProbe::Answer answer;
        bool kept;
    };
    const Case cases[] = {
        {"a GL named", {Outcome::Answered, "Mesa Intel(R) UHD Graphics"}, true},
        {"no GL", {Outcome::Failed, ""}, true},
        {"no answer in time", {Outcome::TimedOut, ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(dir / "gl-renderer");
        RememberGlAnswer(dir.Path(), "key-1", c.answer);
        auto recalled = RecallGlAnswer(dir.Path(), "key-1");
        ASSERT_EQ(recalled.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(recalled->outcome, c.answer.outcome);
            EXPECT_EQ(recalled->glRenderer, c.answer.glRenderer);
        }
        EXPECT_FALSE(RecallGlAnswer(dir.Path(), "key-2")) << "asked under another key";
    }
    std::ofstream(dir / "gl-renderer", std::ios::trunc) << "key-1\nmaybe\n";
    EXPECT_FALSE(RecallGlAnswer(dir.Path(), "key-1")) << "a damaged file";

    // What decides the answer: the display among the environment, and the program itself.
    std::string key = GlMemoKey();
    EXPECT_EQ(GlMemoKey(), key);
    const char* display = std::getenv("DISPLAY");
    std::string saved = display != nullptr ? display : "";
    setenv("DISPLAY", ":4242", 1);
    EXPECT_NE(GlMemoKey(), key);
    if (display != nullptr) {
        setenv("DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    EXPECT_EQ(GlMemoKey(), key);
    EXPECT_NE(GlMemoKey(dir / "nowhere"), key);
}

}  // namespace
}  // namespace pomora
