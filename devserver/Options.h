#pragma once

// The command line of the devserver, and its --help text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

// A listener's port: a fixed number, 0 for any free one, or `kept`: the port this data folder
// remembers when it is free, else any free one, which the folder then remembers. Clients that
// stored an address (the game keeps its avatar's) find the server again after a restart.
struct PortChoice {
    int number = 0;
    bool kept = false;
};

struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path keyFile;
    std::string bind = "127.0.0.1";
    std::optional<PortChoice> httpPort = PortChoice{};  // nullopt: not served
    std::optional<PortChoice> httpsPort = PortChoice{};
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
