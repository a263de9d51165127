// Whether the automation driver's memory stays flat over a long script: `pomora --headless
// --script -` in editor mode (a fresh store in a temporary folder, the first-time steps done,
// coins to spare) driven through its pipes for 40,000 play cycles. A cycle reads the previous
// dump and plays one move as a tester's script would: it closes the dialog in front (its close
// or plain receive button, found through `hierarchy`; the recycling dialog's sale), or merges
// two equal fruits, or buys one when a slot is free, or sells the lowest fruit of a full board;
// then 30 frames (half a second) run and a dump is read. The resident
// memory (VmRSS) of the driver is read after cycles 10,000 and 40,000; flat means it grew by at
// most 1 MB between them (the first cycles fill caches and pools that are then reused).
//
//   driver_memory [--cycles 40000]
//
// The program is found beside this benchmark (../src/pomora); POMORA_PROGRAM overrides.
// Prints one "figure NAME VALUE UNIT" line per figure, after a line every 5,000 cycles.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Json = nlohmann::json;

std::filesystem::path Program() {
    if (const char* p = std::getenv("POMORA_PROGRAM"); p != nullptr && *p != '\0') return p;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
           "src/pomora";
}

double RssMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    throw std::runtime_error("cannot read the driver's memory");
}

// The driver as a child, its standard input and output as pipes.
class Driver {
public:
    Driver(const std::filesystem::path& program, const std::filesystem::path& dataDir,
           const std::filesystem::path& prefs) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = {program.string(), "--headless", "--script",   "-",
                                         "--mode",         "editor",     "--data-dir", dataDir,
                                         "--prefs",        prefs,        "--seed",     "7"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (rc != 0) {
            close(in[1]);
            close(out[0]);
            throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
        }
        _to = fdopen(in[1], "w");
        _from = fdopen(out[0], "r");
    }
    ~Driver() {
        if (_to != nullptr) std::fclose(_to);
        if (_from != nullptr) std::fclose(_from);
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    pid_t Pid() const { return _pid; }
    void Send(const Json& op) {
        std::string line = op.dump() + "\n";
        if (std::fwrite(line.data(), 1, line.size(), _to) != line.size())
            throw std::runtime_error("the driver stopped reading");
    }
    // Sends an op that answers with one line and reads that line.
    Json Ask(const Json& op) {
        Send(op);
        std::fflush(_to);
        std::string line;
        for (int c; (c = std::fgetc(_from)) != EOF && c != '\n';)
            line.push_back(static_cast<char>(c));
        if (line.empty()) throw std::runtime_error("the driver ended");
        Json answer = Json::parse(line);
        if (answer.contains("error"))
            throw std::runtime_error("the driver refused a line: " + line);
        return answer;
    }

private:
    pid_t _pid = -1;
    FILE* _to = nullptr;
    FILE* _from = nullptr;
};

// The button that closes a dialog without asking for more: its close button, or the plain
// (no video) receive.
std::optional<std::string> DismissButton(Driver& driver, const std::string& ui) {
    static const std::vector<std::string> preferred = {
        "gmButtonRecycle", "gmButtonClose",    "gmButtonOrdinaryReceive", "gmButtonReceive",
        "gmButtonOk",      "gmButtonContinue", "gmButtonReceiver",        "gmButtonAccept"};
    Json tree = driver.Ask({{"op", "hierarchy"}, {"under", "/Main/Canvas/" + ui}});
    for (const std::string& name : preferred) {
        for (const Json& node : tree["nodes"]) {
            if (node.value("name", "") == name && node.value("visible", false) &&
                node.value("button", false))
                return node["path"].get<std::string>();
        }
    }
    return std::nullopt;
}

// One move from what the last dump showed; what kind of move it was.
const char* Play(Driver& driver, const Json& dump) {
    if (dump["current_ui"].is_string() && dump["current_ui"] != "Home") {
        std::string ui = dump["current_ui"];
        if (auto button = DismissButton(driver, ui)) {
            driver.Send({{"op", "tap"}, {"widget", *button}});
            return "dialog closed";
        }
    }
    const Json& board = dump["board"];
    bool free = false;
    for (size_t i = 0; i < board.size(); ++i) {
        int level = board[i];
        if (level == 0) free = true;
        // Two fruits of the top level open the dividend draw, which asks the backend first
        // (none here), so they stay.
        if (level == 0 || level >= 37) continue;
        for (size_t j = i + 1; j < board.size(); ++j) {
            if (board[j] == level) {
                driver.Send({{"op", "drag"},
                             {"from", "slot:" + std::to_string(j)},
                             {"to", "slot:" + std::to_string(i)}});
                return "merge";
            }
        }
    }
    if (free) {
        driver.Send({{"op", "tap"}, {"widget", "Home.gmButtonBuy"}});
        return "buy";
    }
    // A full board where nothing merges: the lowest fruit goes to the recycling bin (whose
    // dialog the next cycle confirms).
    size_t lowest = 0;
    for (size_t i = 1; i < board.size(); ++i) {
        if (board[i] < board[lowest]) lowest = i;
    }
    driver.Send(
        {{"op", "drag"}, {"from", "slot:" + std::to_string(lowest)}, {"to", "Home.gmRecycel"}});
    return "sale";
}

int Run(int cycles) {
    char pattern[] = "/tmp/pomora-driver-memory-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("driver_memory: mkdtemp");
        return 1;
    }
    std::filesystem::path dir = pattern;
    int status = 0;
    try {
        std::filesystem::path prefs = dir / "prefs.json";
        std::ofstream(prefs) << R"({"_guide_1": 1, "_guide_3": 1, "_COIN": "900000000000000"})";
        std::filesystem::create_directories(dir / "data");
        std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all);
        Driver driver(Program(), dir / "data", prefs);
        driver.Send({{"op", "advance"}, {"seconds", 5}});
        Json dump = driver.Ask({{"op", "dump"}});
        double at10k = 0;
        std::map<std::string, int> moves;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            ++moves[Play(driver, dump)];
            driver.Send({{"op", "frames"}, {"n", 30}});
            dump = driver.Ask({{"op", "dump"}});
            if (dump.value("quit", false)) throw std::runtime_error("the game quit");
            if (cycle % 5000 == 0 || cycle == 10000) {
                double rss = RssMb(driver.Pid());
                if (cycle == 10000) at10k = rss;
                std::printf("cycle %6d: %.1f MB resident, frame %lld\n", cycle, rss,
                            dump["frame"].get<long long>());
                std::fflush(stdout);
            }
        }
        double last = RssMb(driver.Pid());
        std::printf("moves:");
        for (const auto& [kind, n] : moves)
            std::printf(" %d %s", n, kind.c_str());
        std::printf("\n");
        if (cycles >= 10000) {
            std::printf("figure driver_rss_cycle10000_mb %.2f MB\n", at10k);
            std::printf("figure driver_rss_end_mb %.2f MB\n", last);
            std::printf("figure driver_rss_growth_mb %.2f MB\n", last - at10k);
        } else {
            std::printf("figure driver_rss_end_mb %.2f MB\n", last);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "driver_memory: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int cycles = 40000;
    if (argc == 3 && std::string(argv[1]) == "--cycles") {
        cycles = std::atoi(argv[2]);
    } else if (argc != 1) {
        cycles = 0;
    }
    if (cycles <= 0) {
        std::fprintf(stderr, "usage: driver_memory [--cycles 40000]\n");
        return 2;
    }
    // Writing to a driver that ended must fail as an error, not end this program.
    signal(SIGPIPE, SIG_IGN);
    return Run(cycles);
}
