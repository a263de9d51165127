// Kills the real headless game with SIGKILL at random moments while a small player buys,
// merges, recycles and takes rewards (videos through the simulated SDK) against the real
// devserver, and checks the save after every kill:
//
//   - the file opens and reads whole, and nothing was moved aside as damaged;
//   - the board holds 12 levels the tables know (0 = empty) and the coins are not negative;
//   - nothing a completed save covered is missing: every value the last dump before the kill
//     showed as saved (its prefs less its "unsaved") is in the file, as shown when the game
//     sat waiting for its next line, and otherwise still there, counters not below it;
//   - no value the file held at the previous kill went, and no counter went back;
//   - the next run starts on the same file and shows its board.
//
//   crash_kill [--kills N] [--seed S] [--keep DIR] [--verbose]
//
// The seed is printed first: the same seed plays the same choices and delays again (the
// moments land alike, not to the instruction). Exit status 0 when every check held, 1 when one
// failed (the data folder is then kept), 2 for bad arguments.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/DevServer.h"
#include "support/SaveFile.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora::test {
namespace {

using Clock = std::chrono::steady_clock;
using Store = std::map<std::string, PreferenceValue, std::less<>>;

constexpr int kSlots = 12;
// A start or a step under the sanitizers on a busy 2-core machine takes a few seconds; one
// that takes a minute hangs.
constexpr auto kAnswerLimit = std::chrono::seconds(60);

// Values the game only ever raises: a save that loses a step shows as one going back.
bool IsCounter(const std::string& key) {
    static const char* const kCounters[] = {
        "_buy_times",  "_SynthesisTimes",        "_current_level",
        "rewardTimes", "_SYNTHETIC_ITEM_UNLOCK", "_BUY_LEVEL_TIMES_",
        "_guide_"};
    for (const char* counter : kCounters)
        if (key.rfind(counter, 0) == 0) return true;
    return false;
}

std::string Show(const PreferenceValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    return Json(std::get<std::string>(value)).dump();
}

PreferenceValue FromJson(const Json& value) {
    if (value.is_number_integer()) return value.get<int32_t>();
    return value.get<std::string>();
}

// The game, its script fed line by line through a pipe and its answers read as they come.
class Game {
public:
    Game(const std::vector<std::string>& argv, const std::filesystem::path& errFile) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe: " + std::string(strerror(errno)));
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        _pid = fork();
        if (_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            if (err >= 0) dup2(err, 2);
            execv(args[0], args.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        if (err >= 0) ::close(err);
        _in = in[1];
        _out = out[0];
        if (_pid < 0) throw std::runtime_error("fork: " + std::string(strerror(errno)));
    }
    ~Game() {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            Reap();
        }
        if (_in >= 0) ::close(_in);
        ::close(_out);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // False when the game no longer reads (it ended).
    bool Send(const std::string& lines) {
        size_t done = 0;
        while (done < lines.size()) {
            ssize_t n = ::write(_in, lines.data() + done, lines.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void CloseInput() {
        ::close(_in);
        _in = -1;
    }
    // The next whole line of output, or nullopt when none came before `until` or the output
    // ended (then Ended() is true).
    std::optional<std::string> Line(Clock::time_point until) {
        for (;;) {
            if (size_t end = _buffer.find('\n'); end != std::string::npos) {
                std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                return line;
            }
            if (_ended) return std::nullopt;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{_out, POLLIN, 0};
            int ready = poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
            if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
            if (ready <= 0) continue;
            char chunk[1 << 16];
            ssize_t n = ::read(_out, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                _ended = true;
                continue;
            }
            _buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    bool Ended() const { return _ended && _buffer.find('\n') == std::string::npos; }

    void Kill() {
        kill(_pid, SIGKILL);
        Reap();
    }
    // The exit status (128 + signal), waiting for it.
    int Reap() {
        if (!_status) {
            int status = 0;
            while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
            }
            _status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        }
        return *_status;
    }
    // Whether it ended by itself, without waiting.
    bool Exited() {
        if (_status) return true;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) != _pid) return false;
        _status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return true;
    }

private:
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    std::string _buffer;
    bool _ended = false;
    std::optional<int> _status;
};

std::string Line(const Json& op) {
    return op.dump() + "\n";
}

// The player: picks the next few lines from the last dump, each batch ending in a dump.
class Player {
public:
    explicit Player(std::mt19937_64& random) : _random(random) {}
    void NewRun() { _started = _home = false; }

    // The lines of the next step and a word for what it does.
    std::pair<std::string, std::string> Next(const Json& dump) {
        std::string lines;
        std::string what;
        if (!_started) {
            // The home screen comes up and the board makes its slots, the balances arrive.
            _started = true;
            return {
                Line({{"op", "advance"}, {"seconds", 1.5}}) + Settled() + Line({{"op", "dump"}}),
                "start"};
        }
        const Json& ui = dump["current_ui"];
        std::vector<int> board = dump["board"].get<std::vector<int>>();
        if (!ui.is_null()) {
            // A dialog or a page in front: press one of its buttons, a receive as often as not.
            std::vector<std::string> buttons = Buttons(dump, ui.get<std::string>() + ".");
            if (buttons.empty()) {
                lines += Line({{"op", "advance"}, {"seconds", 1}});
                what = "wait on " + ui.get<std::string>();
            } else {
                lines += Ad();
                std::string button = buttons[Pick(buttons.size())];
                lines += Line({{"op", "tap"}, {"widget", button}});
                lines += Settled();
                what = "tap " + button;
            }
        } else if (Shows(dump, "Loading.gmTextProgress") || !_home) {
            // Still loading; once the home screen is up, the board makes its slots a frame later.
            _home = !Shows(dump, "Loading.gmTextProgress");
            lines += Line({{"op", "advance"}, {"seconds", 1}});
            what = "load";
        } else {
            int choice = static_cast<int>(Pick(100));
            std::vector<std::pair<int, int>> pairs;
            std::vector<int> fruits;
            for (int i = 0; i < kSlots; ++i) {
                if (board[static_cast<size_t>(i)] <= 0) continue;
                fruits.push_back(i);
                for (int j = i + 1; j < kSlots; ++j)
                    if (board[static_cast<size_t>(j)] == board[static_cast<size_t>(i)] &&
                        board[static_cast<size_t>(i)] < 38)
                        pairs.emplace_back(i, j);
            }
            std::vector<std::string> offers = Offers(dump);
            if (choice < 30 && !pairs.empty()) {
                auto [from, to] = pairs[Pick(pairs.size())];
                lines += Line({{"op", "drag"},
                               {"from", "slot:" + std::to_string(from)},
                               {"to", "slot:" + std::to_string(to)}});
                lines += Settled();
                what = "merge";
            } else if (choice < 40 && fruits.size() > 3) {
                int slot = fruits[Pick(fruits.size())];
                lines += Line({{"op", "drag"},
                               {"from", "slot:" + std::to_string(slot)},
                               {"to", "Home.gmRecycel"}});
                lines += Line({{"op", "tap"}, {"widget", "DialogRecycle.gmButtonRecycle"}});
                what = "recycle";
            } else if (choice < 60 && !offers.empty()) {
                std::string offer = offers[Pick(offers.size())];
                lines += Ad();
                lines += Line({{"op", "tap"}, {"widget", offer}});
                lines += Settled();
                what = "take " + offer;
            } else if (choice < 85 && Shows(dump, "Home.gmButtonBuy")) {
                // (A full board or short coins show the free-coin offer there instead.)
                lines += Line({{"op", "tap"}, {"widget", "Home.gmButtonBuy"}});
                lines += Settled();
                what = "buy";
            } else if (choice < 88) {
                // The phone slept: the wall clock jumps, the frame clock does not.
                int64_t later = dump["wall_ms"].get<int64_t>() +
                                static_cast<int64_t>(60'000 + Pick(12 * 3'600'000));
                lines += Line({{"op", "set_wall_ms"}, {"value", later}});
                lines += Line({{"op", "advance"}, {"seconds", 1}});
                lines += Settled();
                what = "later";
            } else {
                lines += Line(
                    {{"op", "advance"}, {"seconds", 0.5 + static_cast<double>(Pick(40)) / 10}});
                lines += Settled();
                what = "wait";
            }
        }
        lines += Line({{"op", "dump"}});
        return {lines, what};
    }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(_random); }

    // How the next rewarded video ends: mostly watched, sometimes not.
    std::string Ad() {
        static const char* const kEnds[] = {"close",       "close", "close", "close",
                                            "close_twice", "skip",  "fail",  "exception"};
        return Line({{"op", "sdk"}, {"next_ad", kEnds[Pick(std::size(kEnds))]}});
    }
    // Lets a video or a backend answer come in and its callbacks run.
    static std::string Settled() {
        return Line({{"op", "advance"}, {"seconds", 0.5}}) +
               Line({{"op", "settle"}, {"timeout_s", 30}}) +
               Line({{"op", "advance"}, {"seconds", 0.5}}) +
               Line({{"op", "settle"}, {"timeout_s", 30}});
    }
    static bool Shows(const Json& dump, const char* widget) {
        return dump["widgets"].value(widget, Json::object()).value("visible", false);
    }
    static bool Leaves(const std::string& name) {
        // The log-out erases the player; the developer panels are not the player's.
        for (const char* away : {"Logout", "LogOut", "DevHelper.", "Test.", "Avatar"})
            if (name.find(away) != std::string::npos) return true;
        return false;
    }
    static std::vector<std::string> Buttons(const Json& dump, const std::string& prefix) {
        std::vector<std::string> buttons;
        for (const auto& [name, widget] : dump["widgets"].items()) {
            if (name.rfind(prefix, 0) != 0 || name.find(".gmButton") == std::string::npos) continue;
            if (widget.value("visible", false) && !Leaves(name)) buttons.push_back(name);
        }
        return buttons;
    }
    // What the home screen offers besides buying: envelopes, visitors, the free coins, the
    // wheel, the check-in, the fruit pages.
    static std::vector<std::string> Offers(const Json& dump) {
        std::vector<std::string> offers;
        for (const char* owner : {"Home.", "RedEnvelopeBubbles.", "TreasureChest.", "Rabbit.",
                                  "Turtle.", "AutomaticSynthesisCountdown.", "FreeCoin."})
            for (const std::string& button : Buttons(dump, owner))
                if (button != "Home.gmButtonBuy") offers.push_back(button);
        return offers;
    }

    std::mt19937_64& _random;
    bool _started = false;
    bool _home = false;  // the home screen has been seen up
};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The checks after a kill.
class Checker {
public:
    explicit Checker(std::set<int> levels) : _levels(std::move(levels)) {}

    // Reads the file whole: SQLite's own check, then every row.
    static Store Read(const std::filesystem::path& file) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::string verdict = rc == SQLITE_OK ? "" : sqlite3_errstr(rc);
        if (rc == SQLITE_OK) {
            sqlite3_stmt* check = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                sqlite3_step(check) == SQLITE_ROW)
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            else
                verdict = sqlite3_errmsg(db);
            sqlite3_finalize(check);
            // An empty file is a store the game never got to write: it has no table yet.
            sqlite3_stmt* table = nullptr;
            if (verdict == "ok" &&
                (sqlite3_prepare_v2(db, "SELECT count(*) FROM preferences", -1, &table, nullptr) !=
                     SQLITE_OK ||
                 sqlite3_step(table) != SQLITE_ROW) &&
                std::filesystem::file_size(file) > 0)
                verdict = std::string("no table: ") + sqlite3_errmsg(db);
            sqlite3_finalize(table);
        }
        sqlite3_close(db);
        if (verdict != "ok") throw Failure("the store does not read: " + verdict);
        return ReadSaveFile(file);
    }

    void Forget() { _previous.clear(); }

    // The same bounds on what the running game shows.
    void CheckDump(const Json& dump) const {
        const Json& board = dump["board"];
        if (!board.is_array() || board.size() != kSlots)
            throw Failure("the dump's board is not 12 slots: " + board.dump());
        for (const auto& level : board)
            if (!level.is_number_integer() || _levels.count(level.get<int>()) == 0)
                throw Failure("the game shows a board of " + board.dump());
        if (!dump["coins"].is_number_integer() || dump["coins"].get<int64_t>() < 0)
            throw Failure("the game shows " + dump["coins"].dump() + " coins");
    }

    void Check(const Store& store, const std::optional<Json>& lastDump, bool idle) {
        for (int i = 0; i < kSlots; ++i) {
            auto it = store.find("game_item_level" + std::to_string(i));
            if (it == store.end()) continue;
            const auto* level = std::get_if<int32_t>(&it->second);
            if (level == nullptr || _levels.count(*level) == 0)
                throw Failure("slot " + std::to_string(i) + " holds " + Show(it->second) +
                              ", not a level of the tables");
        }
        if (auto coin = store.find("_COIN"); coin != store.end()) {
            const auto* text = std::get_if<std::string>(&coin->second);
            int64_t coins = -1;
            if (text == nullptr || text->empty() ||
                std::from_chars(text->data(), text->data() + text->size(), coins).ptr !=
                    text->data() + text->size() ||
                coins < 0)
                throw Failure("the coins read " + Show(coin->second));
        }
        if (lastDump) {
            std::set<std::string> unsaved;
            for (const auto& key : (*lastDump)["unsaved"])
                unsaved.insert(key.get<std::string>());
            for (const auto& [key, shown] : (*lastDump)["prefs"].items()) {
                if (unsaved.count(key) != 0) continue;
                PreferenceValue value = FromJson(shown);
                auto it = store.find(key);
                if (it == store.end())
                    throw Failure("\"" + key + "\" was saved as " + Show(value) + " and is gone");
                if (idle && it->second != value)
                    throw Failure("\"" + key + "\" was saved as " + Show(value) +
                                  " by a game that did nothing more, and reads " +
                                  Show(it->second));
                Rises(key, value, it->second, "the last dump");
            }
        }
        for (const auto& [key, value] : _previous) {
            auto it = store.find(key);
            if (it == store.end())
                throw Failure("\"" + key + "\" held " + Show(value) +
                              " at the last kill and is gone");
            Rises(key, value, it->second, "the last kill");
        }
        _previous = store;
    }

private:
    static void Rises(const std::string& key, const PreferenceValue& before,
                      const PreferenceValue& now, const char* since) {
        if (!IsCounter(key)) return;
        const auto* a = std::get_if<int32_t>(&before);
        const auto* b = std::get_if<int32_t>(&now);
        if (a != nullptr && b != nullptr && *b < *a)
            throw Failure("\"" + key + "\" went back from " + std::to_string(*a) + " at " + since +
                          " to " + std::to_string(*b));
    }

    std::set<int> _levels;
    Store _previous;
};

std::set<int> TableLevels() {
    std::ifstream in(AssetsDir() / "Config/GenCoin.json");
    Json table = Json::parse(in);
    std::set<int> levels = {0};
    for (const auto& [level, row] : table.items())
        levels.insert(std::stoi(level));
    return levels;
}

std::string Tail(const std::filesystem::path& file, size_t bytes = 2000) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

struct Options {
    int kills = 20;
    uint64_t seed = 0;
    std::optional<std::filesystem::path> keep;
    bool verbose = false;  // every step
};

int Run(const Options& options) {
    std::mt19937_64 random(options.seed);
    TempDir scratch;
    std::filesystem::path root = options.keep.value_or(scratch.Path());
    std::filesystem::path data = root / "data";
    std::filesystem::create_directories(root / "server");
    std::filesystem::path key = root / "key";
    if (!std::filesystem::exists(key)) WriteKeyFile(key, kDevKey);
    DevServer server(root / "server", key,
                     {"--token-window-s", "0", "--seed", std::to_string(options.seed % 1000)},
                     root);
    const Json& ready = server.Ready();
    std::filesystem::path store = data / "prefs.sqlite3";
    std::string game = (BinaryDir() / "src/pomora").string();
    // The player comes back later, mostly within hours, now and then days on (the offline
    // reward, a new day's counters), and now and then to a clock set back.
    int64_t wallMs = NowMs();
    auto nextStart = [&] {
        int64_t hour = 3'600'000;
        int kind = std::uniform_int_distribution<int>(0, 9)(random);
        auto span = [&](int64_t from, int64_t to) {
            return std::uniform_int_distribution<int64_t>(from, to)(random);
        };
        return kind == 0   ? wallMs - span(0, 2 * hour)
               : kind == 1 ? wallMs + span(24 * hour, 72 * hour)
                           : wallMs + span(0, 3 * hour);
    };
    auto argv = [&](bool fresh) {
        std::vector<std::string> args = {game,
                                         "--headless",
                                         "--script",
                                         "-",
                                         "--data-dir",
                                         data.string(),
                                         "--assets",
                                         AssetsDir().string(),
                                         "--seed",
                                         std::to_string(random() % 1000000),
                                         "--start-wall-ms",
                                         std::to_string(nextStart()),
                                         "--utc-offset",
                                         "+08:00",
                                         "--sdk",
                                         "simulated",
                                         "--backend",
                                         ready["https_url"].get<std::string>(),
                                         "--wechat-origin",
                                         ready["wechat_origin"].get<std::string>(),
                                         "--ca-file",
                                         ready["ca_file"].get<std::string>(),
                                         "--payload-key-file",
                                         key.string()};
        if (fresh) {
            // Logged in with the tutorial done, until a run has saved that.
            std::filesystem::path prefs = root / "start.json";
            std::ofstream(prefs) << R"({"_weChatOpenId":"o-crash-kill","_guide_1":1,"_guide_3":1})";
            args.insert(args.end(), {"--prefs", prefs.string()});
        }
        return args;
    };

    Player player(random);
    Checker checker(TableLevels());
    // The kill lands anywhere in a run that plays at most this long; a run starts in well under
    // a second in the debug build, so most kills land in play, some in the start.
    std::uniform_int_distribution<int> delayMs(50, 2500);
    int idleKills = 0, startKills = 0, steps = 0;
    std::map<std::string, int> tally;  // what the player did, for the summary
    std::filesystem::path errFile = root / "game.err";
    std::vector<std::string> sent;  // the lines of the run, for a failure's report

    auto failed = [&](int kill, const std::string& why) {
        std::cerr << "crash_kill: FAILED at kill " << kill << " (seed " << options.seed
                  << "): " << why << "\n  the run's last lines:\n";
        std::ofstream(root / "run.jsonl") << [&] {
            std::string all;
            for (const auto& line : sent)
                all += line + "\n";
            return all;
        }();
        size_t from = sent.size() > 12 ? sent.size() - 12 : 0;
        for (size_t i = from; i < sent.size(); ++i)
            std::cerr << "    " << sent[i] << "\n";
        std::cerr << "  the game's stderr ends:\n"
                  << Tail(errFile) << "\n  kept in " << root << "\n";
        if (!options.keep) {
            // The scratch folder goes when this returns: move it where a look can find it.
            std::filesystem::path kept =
                std::filesystem::temp_directory_path() / ("crash-kill-" + std::to_string(getpid()));
            std::filesystem::rename(root, kept);
            std::filesystem::create_directory(root);
            std::cerr << "  (moved to " << kept << ")\n";
        }
        return 1;
    };

    for (int kill = 1; kill <= options.kills + 1; ++kill) {
        bool last = kill > options.kills;  // one more start after the last kill, run to its end
        std::optional<Store> before;
        if (std::filesystem::exists(store)) before = Checker::Read(store);
        bool fresh = !before || before->count("_guide_1") == 0;
        if (fresh) checker.Forget();  // the start empties the store for its own values
        Game run(argv(fresh), errFile);
        player.NewRun();
        sent.clear();
        auto started = Clock::now();
        auto killAt = started + std::chrono::milliseconds(delayMs(random));
        // A quarter of the kills wait for the game to finish its step and sit idle: then
        // the file must hold exactly what the dump showed as saved.
        bool waitIdle = std::uniform_int_distribution<int>(0, 3)(random) == 0;
        std::optional<Json> lastDump;
        bool pendingAnswer = false;
        std::string step = "start";
        auto send = [&](const std::string& lines, const std::string& what) {
            step = what;
            std::istringstream split(lines);
            for (std::string line; std::getline(split, line);)
                sent.push_back(line);
            pendingAnswer = true;
            return run.Send(lines);
        };
        send(Line({{"op", "dump"}}), "start");
        bool firstDump = true;
        try {
            for (;;) {
                // Waiting on an answer that must come (the last start, a step before an idle
                // kill) is bounded by the limit; otherwise the kill comes at its moment.
                bool mustAnswer = last || waitIdle;
                std::optional<std::string> text =
                    run.Line(mustAnswer ? Clock::now() + kAnswerLimit : killAt);
                if (!text) {
                    if (run.Ended()) {
                        int status = run.Reap();
                        throw Failure("the game ended by itself with status " +
                                      std::to_string(status) + " during " + step);
                    }
                    if (mustAnswer)
                        throw Failure("no answer within " + std::to_string(kAnswerLimit.count()) +
                                      " s during " + step);
                    break;
                }
                Json answer = Json::parse(*text, nullptr, false);
                if (answer.is_discarded() || !answer.is_object())
                    throw Failure("the game printed a line that is no JSON object: " + *text);
                if (answer.contains("error"))
                    throw Failure("the game refused a line during " + step + ": " + *text);
                if (!answer.contains("board")) continue;  // not a dump
                pendingAnswer = false;
                if (firstDump) {
                    firstDump = false;
                    // The game shows the board the file holds.
                    if (before) {
                        for (int i = 0; i < kSlots; ++i) {
                            auto it = before->find("game_item_level" + std::to_string(i));
                            int stored = it == before->end() ? 0 : std::get<int32_t>(it->second);
                            if (answer["board"][static_cast<size_t>(i)] != stored)
                                throw Failure("the game started with slot " + std::to_string(i) +
                                              " at " +
                                              answer["board"][static_cast<size_t>(i)].dump() +
                                              ", the store holds " + std::to_string(stored));
                        }
                    }
                }
                checker.CheckDump(answer);
                wallMs = std::max(wallMs, answer["wall_ms"].get<int64_t>());
                lastDump = answer;
                if (answer["quit"] == true) {
                    std::cout << "  the game quit during " << step << "; killed there\n";
                    break;
                }
                if (last) {
                    // The last run only starts: it ends at the end of its script.
                    run.CloseInput();
                    int status = run.Reap();
                    if (status != 0)
                        throw Failure("the last start ended with status " + std::to_string(status));
                    break;
                }
                if (Clock::now() >= killAt && waitIdle) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random) % 20));
                    break;
                }
                for (const auto& call : answer["sdk"])
                    if (call["op"] == "showAd") ++tally["videos shown"];
                for (const auto& request : answer["http"])
                    if (request["url"].get<std::string>().find("biz/reward") != std::string::npos)
                        ++tally["grants asked"];
                auto [lines, what] = player.Next(answer);
                ++steps;
                ++tally[what.substr(0, what.find(' '))];
                if (options.verbose) std::cout << "  " << what << "\n";
                if (!send(lines, what)) continue;  // it ended: the next read says how
            }
        } catch (const Failure& failure) {
            return failed(kill, failure.what());
        } catch (const std::exception& error) {
            return failed(kill, std::string("the harness broke: ") + error.what());
        }
        if (last) {
            // A game that ends at its script's end keeps what it had saved, as a killed one.
            try {
                checker.Check(Checker::Read(store), lastDump, false);
            } catch (const Failure& failure) {
                return failed(kill, failure.what());
            }
            break;
        }
        if (run.Exited() && !lastDump)
            return failed(kill, "the game ended by itself before its first dump");
        int ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        run.Kill();
        // What it printed before it died still counts: the last whole dump is the last word.
        while (auto text = run.Line(Clock::now() + std::chrono::seconds(5))) {
            Json answer = Json::parse(*text, nullptr, false);
            if (!answer.is_object() || answer.contains("error"))
                return failed(kill, "the game refused a line during " + step + ": " + *text);
            if (answer.contains("board")) {
                lastDump = answer;
                pendingAnswer = false;
            }
        }
        bool idle = lastDump && !pendingAnswer;
        idleKills += idle;
        startKills += !lastDump;
        std::cout << "kill " << kill << ": after " << ms << " ms, "
                  << (idle        ? "idle after "
                      : !lastDump ? "in the start, before "
                                  : "during ")
                  << step << std::endl;
        try {
            for (const auto& entry : std::filesystem::directory_iterator(data))
                if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                    throw Failure("the game moved its store aside: " + entry.path().string());
            if (std::filesystem::exists(store)) checker.Check(Checker::Read(store), lastDump, idle);
        } catch (const Failure& failure) {
            return failed(kill, failure.what());
        }
    }
    std::cout << "crash_kill: " << options.kills << " kills (" << idleKills << " idle, "
              << startKills << " in the start), " << steps
              << " steps played; every store read whole and kept what was saved\n ";
    for (const auto& [what, count] : tally)
        std::cout << " " << what << " " << count;
    std::cout << "\n";
    return 0;
}

}  // namespace
}  // namespace pomora::test

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    pomora::test::Options options;
    options.seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](auto& out) {
            if (value == nullptr) return false;
            std::string text = value;
            ++i;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
            return ec == std::errc() && end == text.data() + text.size();
        };
        bool ok = false;
        if (flag == "--kills") {
            ok = number(options.kills) && options.kills >= 1;
        } else if (flag == "--seed") {
            ok = number(options.seed);
        } else if (flag == "--verbose") {
            ok = options.verbose = true;
        } else if (flag == "--keep" && value != nullptr) {
            options.keep = std::filesystem::absolute(value);
            ++i;
            ok = true;
        }
        if (!ok) {
            std::cerr << "usage: crash_kill [--kills N] [--seed S] [--keep DIR] [--verbose]\n";
            return 2;
        }
    }
    std::cout << "crash_kill: seed " << options.seed << ", " << options.kills
              << " kills (replay with --seed " << options.seed << ")" << std::endl;
    try {
        return pomora::test::Run(options);
    } catch (const std::exception& error) {
        std::cerr << "crash_kill: " << error.what() << "\n";
        return 1;
    }
}
