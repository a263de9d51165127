#pragma once

// The command line of the devserver, and its --help text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path keyFile;
    std::string bind = "127.0.0.1";
    std::optional<int> httpPort = 0;  // nullopt: not served; 0: any free port
    std::optional<int> httpsPort = 0;
    std::optional<std::filesystem::path> readyFile;
    bool faults = false;
    std::optional<uint64_t> seed;
    int64_t tokenWindowSeconds = 600;
    int64_t wechatTokenTtlSeconds = 7200;
};

struct RunCommand {
    Options options;
};
struct HelpCommand {};
struct MakeKeyCommand {
    std::filesystem::path file;
};
using Command = std::variant<RunCommand, HelpCommand, MakeKeyCommand>;

// The command, or a message saying what is wrong with the arguments.
std::variant<Command, std::string> ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace devserver
