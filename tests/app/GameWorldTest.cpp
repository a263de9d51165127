#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "automation/HeadlessHost.h"
#include "state/GameContext.h"
#include "state/GameTables.h"
#include "support/ScriptedHttp.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

// A broken table stops the start with its own message, and leaves nothing of the run behind:
// the next world starts as if the first had never been tried.
TEST(GameWorld, ABrokenTableStopsTheStartAndTheNextWorldStartsClean) {
    test::TempDir dir;
    // Only the tables: they are read before anything else of the game is made.
    std::filesystem::copy(test::AssetsDir() / "Config", dir / "Config");
    std::ofstream(dir / "Config/GenCoin.json") << "{";
    test::ScriptedHttp http;
    HeadlessOptions broken;
    broken.assets = dir.Path();
    broken.http = &http;
    {
        HeadlessHost host(broken);
        try {
            host.Start();
            ADD_FAILURE() << "the game started over a broken table";
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find("Config/GenCoin"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(GameContext::Exists());
    }
    HeadlessOptions good = broken;
    good.assets = test::AssetsDir();
    HeadlessHost host(good);
    EXPECT_NO_THROW(host.Start());
}

}  // namespace
}  // namespace pomora
