/*
 * Runs a devserver out of a temporary folder, hands its addresses and key to a game's settings,
 * and posts faults to it over HTTPS.
 */
#include "support/LocalBackend.h"

#include <gtest/gtest.h>

namespace pomora::test {

LocalBackend::LocalBackend(std::vector<std::string> extra) {
    // The server starts as soon as it is constructed and is handed both paths, so the key file and
    // data folder are made first.
    WriteKeyFile(dir / "key", kDevKey);
    std::filesystem::create_directory(dir / "server");
    std::vector<std::string> args = {"--faults", "--token-window-s", "0", "--seed", "7"};
    args.insert(args.end(), extra.begin(), extra.end());
    server = std::make_unique<DevServer>(dir / "server", dir / "key", args, dir.Path());
}

void LocalBackend::Apply(GameSettings& settings) const {
    settings.backendUrl = server->Ready()["https_url"].get<std::string>();
    settings.weChatOrigin = server->Ready()["wechat_origin"].get<std::string>();
    settings.caFile = CaFile();
    settings.payloadKey = kDevKey;
}

void LocalBackend::Fault(const std::string& path, Json fault, int count) const {
    fault["path"] = path;
    fault["count"] = count;
    // A failed assertion leaves only this method; the calling test runs on.
    auto answer = server->Https()->Post("/__faults", fault.dump(), "application/json");
    ASSERT_TRUE(answer && answer->status == 200) << "the devserver took no fault";
}

}  // namespace pomora::test
