// The devserver as a program: its command line, its key file, what it keeps across a
// restart, its stop on a signal, and the parts that exist only when asked for.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/DevServer.h"
#include "support/TempDir.h"

namespace pomora::test {
namespace {

using namespace std::chrono_literals;
using Env = std::map<std::string, std::optional<std::string>>;

// Runs the devserver binary as a process of its own and judges it by exit status, log text, ports
// and the files it leaves in its data folder. Tests that need a live server build a DevServer over
// a TempDir and a key file, talk to it through the client it hands out, and end it with Stop. Runs
// that should end by themselves go through RunDevserver instead. In the restart tests the data
// folder is the only thing passed from one server to the next, so the earlier one is stopped
// before its successor starts on the same folder.
std::string ReadFile(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison in the test and not as an error here.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The status is empty when the run gave none; an empty optional equals no number, so every
// comparison with 0, 1 or 2 then fails.
struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Takes the arguments by value because the program's own path is put in front of them. The run has
// 20 seconds to end, so this fits refusals, `--help` and `--make-key`, not a server that starts
// and keeps serving.
Outcome RunDevserver(std::vector<std::string> args, const TempDir& dir) {
    args.insert(args.begin(), POMORA_DEVSERVER);
    Outcome outcome;
    outcome.status = RunToEnd(args, Env{}, dir.Path(), 20s, &outcome.out, &outcome.err);
    return outcome;
}

TEST(DevserverLifecycle, DataCertificatesAndTokensSurviveARestart) {
    TempDir dir;
    WriteKeyFile(dir / "key", kDevKey);
    // What the first server granted is kept outside its block, because that server must be gone
    // before the second one opens the same data folder.
    int64_t cash = 0;
    std::string ca;
    Json auth;
    {
        DevServer first(dir / "data", dir / "key", {}, dir.Path());
        auto https = first.Https("localhost");
        Json granted = CheckB(
            https->Post("/biz/reward", RewardBody("keeper", 1, NowMs()), "application/json"));
        ASSERT_TRUE(granted.is_object());
        auth = CheckA(https->Post("/sim-sdk/wechat-auth",
                                  Sealed({{"userId", "keeper"}, {"timestamp", NowMs()}}),
                                  "application/json"));
        ca = ReadFile(first.Ready()["ca_file"].get<std::string>());
        https.reset();  // an open connection would hold the stop until it idles out
        EXPECT_EQ(first.Stop(), 0);
        EXPECT_NE(first.Log().find("stopping"), std::string::npos);
        // Split at the point to count in whole cents: "0.37" gives 0 * 100 + 37 = 37. This needs
        // exactly two digits after the point, since "0.5" would count as 5.
        std::string amount = granted["amount"].get<std::string>();
        cash = std::stoll(amount.substr(0, amount.find('.'))) * 100 +
               std::stoll(amount.substr(amount.find('.') + 1));
    }
    for (const char* secret : {"ca-key.pem", "server-key.pem"}) {
        struct stat info {};
        ASSERT_EQ(stat((dir / "data" / secret).c_str(), &info), 0) << secret;
        // The mask drops the file type bits that st_mode also carries, leaving only the
        // permissions: read and write for the owner, nothing for anyone else.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << secret;
    }

    // Same data folder and same key file as the first server, so whatever it knows about "keeper"
    // can only have come from disk.
    DevServer second(dir / "data", dir / "key", {}, dir.Path());
    EXPECT_EQ(ReadFile(second.Ready()["ca_file"].get<std::string>()), ca) << "the CA is kept";
    auto http = second.Http();
    Json income =
        CheckA(http->Post("/biz/SyncIncome", Sealed({{"phoneId", "keeper"}}), "application/json"));
    std::string amount = income["Amount"].get<std::string>();
    EXPECT_EQ(std::stoll(amount.substr(0, amount.find('.'))) * 100 +
                  std::stoll(amount.substr(amount.find('.') + 1)),
              cash);
    // The access token and open id were issued by the first server; the second has to find them in
    // its data to answer with the profile.
    auto profile =
        http->Get(("/wechat/sns/userinfo?access_token=" + auth["access_token"].get<std::string>() +
                   "&openid=" + auth["openid"].get<std::string>()));
    ASSERT_TRUE(profile);
    EXPECT_EQ(Json::parse(profile->body)["openid"], auth["openid"]);
    // The first grant is still remembered: granting gate 1 again pays nothing.
    CheckB(http->Post("/biz/reward", RewardBody("keeper", 1, NowMs()), "application/json"));
    EXPECT_EQ(CheckA(http->Post("/biz/SyncIncome", Sealed({{"phoneId", "keeper"}}),
                                "application/json"))["Amount"],
              amount);
    // The log text for making something anew must be absent on a second start, where everything
    // was there already.
    EXPECT_EQ(second.Log().find("made a new"), std::string::npos);
}

// Writes two lowercase digits for each byte, with a leading zero where needed (byte 10 becomes
// "0a"), so a SHA-256 digest gives 64 characters. The text has to match the server's own digests,
// because the test below puts it straight into the server's table.
std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// A data file of the devserver before tokens had owners: the same token spent by two players,
// as that version allowed.
TEST(DevserverLifecycle, AnOlderDataFileGivesEachSharedTokenToItsFirstPlayer) {
    TempDir dir;
    WriteKeyFile(dir / "key", kDevKey);
    // SQLite creates a database file but not its folder, and no server has run here yet to make
    // it.
    std::filesystem::create_directory(dir / "data");
    int64_t t = NowMs();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "data" / "devserver.sqlite").c_str(), &db), SQLITE_OK);
        std::string digest = Sha256Hex("token:" + std::to_string(t));
        // The row of 'second' goes in first but carries the later time, t + 5 against t. Taking
        // the first row inserted would therefore choose the wrong owner; only used_ms tells that
        // 'first' spent the token earlier.
        std::string sql =
            "CREATE TABLE token_gates(digest TEXT NOT NULL, user_id TEXT NOT NULL, gate INTEGER "
            "NOT NULL, used_ms INTEGER NOT NULL, PRIMARY KEY(digest, user_id, gate));"
            "INSERT INTO token_gates VALUES('" +
            digest + "', 'second', 3, " + std::to_string(t + 5) + "), ('" + digest +
            "', 'first', 3, " + std::to_string(t) + ");PRAGMA user_version=2;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        // Closed before the server starts, so that the server is alone on the file when it brings
        // the old table up to date.
        sqlite3_close(db);
    }
    DevServer server(dir / "data", dir / "key", {}, dir.Path());
    auto http = server.Http();
    struct Case {
        const char* player;
        int64_t gate;
        int status;
    };
    // The player "first" keeps its recorded gate 3 and may go on to the neighbouring 4. The player
    // "second" is refused even on gate 3, for which the old file holds a row of its own, and
    // "third" never had a row.
    for (const Case& c : {Case{"first", 3, 200}, Case{"first", 4, 200}, Case{"second", 3, 401},
                          Case{"third", 3, 401}}) {
        SCOPED_TRACE(std::string(c.player) + " gate " + std::to_string(c.gate));
        int status = 0;
        Post(*http, "/biz/report", RewardBody(c.player, c.gate, t), &status);
        EXPECT_EQ(status, c.status);
    }
    http.reset();
    EXPECT_EQ(server.Stop(), 0) << server.Log();
}

TEST(DevserverLifecycle, WhatIsNotAskedForIsNotThere) {
    TempDir dir;
    WriteKeyFile(dir / "key", kDevKey);
    DevServer server(dir / "data", dir / "key",
                     {"--https-port", "off", "--wechat-token-ttl-s", "0"}, dir.Path());
    // A const Json cannot add a member on lookup, so these keys have to be present in the ready
    // data with null as their value, not left out.
    const Json& ready = server.Ready();
    EXPECT_TRUE(ready["https_port"].is_null() && ready["https_url"].is_null() &&
                ready["ca_file"].is_null());
    EXPECT_EQ(ready["wechat_origin"],
              "http://127.0.0.1:" + std::to_string(server.HttpPort()) + "/wechat/");
    EXPECT_EQ(ready["faults"], false);
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "ca.pem")) << "no HTTPS, no certificates";

    auto http = server.Http();
    int status = 0;
    // Without `--faults` the path does not exist at all, hence 404 and not a refusal of the
    // request.
    Post(*http, "/__faults", Json{{"path", "*"}, {"fault", "garbage"}}.dump(), &status);
    EXPECT_EQ(status, 404);

    // A token that lives for no time at all is refused at once.
    Json auth = CheckA(http->Post("/sim-sdk/wechat-auth",
                                  Sealed({{"userId", "brief"}, {"timestamp", NowMs()}}),
                                  "application/json"));
    auto profile =
        http->Get(("/wechat/sns/userinfo?access_token=" + auth["access_token"].get<std::string>() +
                   "&openid=" + auth["openid"].get<std::string>()));
    ASSERT_TRUE(profile);
    // The refusal is carried in the body as an errcode, so the body is what has to be read here.
    EXPECT_EQ(Json::parse(profile->body)["errcode"], 40001);

    http.reset();
    EXPECT_EQ(server.Stop(SIGINT), 0) << "SIGINT stops it as cleanly as SIGTERM";
}

// Clients that begin a request and send no more hold a thread each until their read times out
// (10 s); more of them than the old fixed pool had threads must not make the game's wait.
TEST(DevserverLifecycle, SlowClientsHoldUpNoOneElse) {
    TempDir dir;
    WriteKeyFile(dir / "key", kDevKey);
    DevServer server(dir / "data", dir / "key", {"--https-port", "off"}, dir.Path());
    std::vector<int> silent;
    for (int i = 0; i < 100; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(server.HttpPort()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The blank line that would end the headers is missing, so the server goes on waiting for
        // more.
        const char head[] = "POST /aa HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // One is taken off the array's size so that the string's closing zero byte is not sent.
        ASSERT_EQ(write(fd, head, sizeof head - 1), static_cast<ssize_t>(sizeof head - 1));
        silent.push_back(fd);
        // Paced, so that the server's short accept queue never overflows into retries.
        std::this_thread::sleep_for(2ms);
    }
    std::this_thread::sleep_for(200ms);  // taken in and waiting on their reads
    auto http = server.Http();
    // Three seconds is well below the ten for which a slow client holds its thread, so a request
    // that had to queue behind them would time out here instead of succeeding late.
    http->set_read_timeout(3, 0);
    auto answer = http->Post("/aa", "{}", "application/json");
    ASSERT_TRUE(answer) << "waited behind the slow clients";
    EXPECT_EQ(answer->status, 200);
    // Closing the sockets ends the server's waiting reads, so that the stop below does not have to
    // sit them out.
    for (int fd : silent)
        close(fd);
    http.reset();
    EXPECT_EQ(server.Stop(), 0);
}

TEST(DevserverLifecycle, RefusesAKeyFileThatHoldsNoKey) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string content;
    };
    // The tab case is 16 characters long, so it is the character and not the length that gets it
    // refused. The 15 and 17 character cases stand on either side of the right length.
    const Case cases[] = {
        {"15 characters", "0123456789abcde"},         {"17 characters", "0123456789abcdefg"},
        {"a control character", "0123456789abcd\tf"}, {"empty", ""},
        {"two line ends", "0123456789abcdef\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, closed and flushed at the end of this statement, so the
        // devserver finds the whole content. Truncating removes the key of the previous case.
        std::ofstream(dir / "bad-key", std::ios::trunc) << c.content;
        Outcome run = RunDevserver({"--data-dir", (dir / "data").string(), "--payload-key-file",
                                    (dir / "bad-key").string()},
                                   dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("payload key file"), std::string::npos) << run.err;
        // An empty string is found at the start of any text, so the check would fail for the empty
        // key whatever the log says.
        if (!c.content.empty()) {
            EXPECT_EQ(run.err.find(c.content), std::string::npos) << "the log shows no key";
        }
    }
    Outcome missing = RunDevserver(
        {"--data-dir", (dir / "data").string(), "--payload-key-file", (dir / "nowhere").string()},
        dir);
    EXPECT_EQ(missing.status, 1);
}

// A loopback port held the way another server of this user holds it: cpp-httplib sets
// SO_REUSEPORT by default, with which a second socket of the same user could bind it too.
class HeldPort {
public:
    // With port 0 the kernel picks a free one, and getsockname then tells which. If bind or listen
    // fails, the constructor returns early and Port() stays 0, so callers check it before they
    // rely on the port being held.
    explicit HeldPort(int port = 0) : _sock(socket(AF_INET, SOCK_STREAM, 0)) {
        int yes = 1;
        // Lets the bind succeed while closed connections of an earlier server still linger on the
        // port, as in the `auto` test.
        setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(_sock, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(_sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(_sock, 1) != 0)
            return;
        socklen_t length = sizeof address;
        getsockname(_sock, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    ~HeldPort() { close(_sock); }
    // A copy would close the same descriptor a second time.
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    int Port() const { return _port; }  // 0 when it could not be held

private:
    int _sock;
    int _port = 0;
};

TEST(DevserverLifecycle, ATakenPortStopsTheStart) {
    TempDir dir;
    WriteKeyFile(dir / "key", kDevKey);
    HeldPort held;
    ASSERT_NE(held.Port(), 0);
    Outcome run = RunDevserver(
        {"--data-dir", (dir / "data").string(), "--payload-key-file", (dir / "key").string(),
         "--http-port", std::to_string(held.Port()), "--https-port", "off"},
        dir);
    // A start that fails ends with 1, while a wrong command line ends with 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot listen"), std::string::npos) << run.err;
}

// `auto`: a local run's clients keep addresses (the game its avatar's), so the port stays with
// the data folder while it is free, and moves (and is remembered anew) only when it is taken.
TEST(DevserverLifecycle, AnAutoPortStaysWithTheDataFolderUnlessItIsTaken) {
    TempDir dir;
    WriteKeyFile(dir / "key", kDevKey);
    // Every start gets the same folder and the same flags, so a difference in the port comes only
    // from what the folder remembers and what is free. The pointer lets each block below end its
    // server before the next one starts.
    auto start = [&dir] {
        return std::make_unique<DevServer>(
            dir / "data", dir / "key",
            std::vector<std::string>{"--http-port", "off", "--https-port", "auto"}, dir.Path());
    };
    int first = 0;
    {
        auto server = start();
        first = server->HttpsPort();
        // An answered request leaves a connection's end in TIME_WAIT on that port.
        auto https = server->Https();
        ASSERT_TRUE(https->Get("/avatar/0123456789abcdef.png"));
        https.reset();
        ASSERT_EQ(server->Stop(), 0);
    }
    // The remembered port is kept as plain decimal text with one line end.
    EXPECT_EQ(ReadFile(dir / "data" / "https.port"), std::to_string(first) + "\n");
    {
        auto server = start();
        EXPECT_EQ(server->HttpsPort(), first) << "a free port is taken again";
        ASSERT_EQ(server->Stop(), 0);
    }
    int moved = 0;
    {
        HeldPort held(first);
        // Without this the server could keep its port simply because the test had failed to take
        // it.
        ASSERT_EQ(held.Port(), first);
        auto server = start();
        moved = server->HttpsPort();
        EXPECT_NE(moved, first) << "a port another server holds is not shared";
        EXPECT_NE(server->Log().find("port " + std::to_string(first) + " is taken"),
                  std::string::npos)
            << server->Log();
        auto https = server->Https();
        auto avatar = https->Get("/avatar/0123456789abcdef.png");
        ASSERT_TRUE(avatar);
        EXPECT_EQ(avatar->status, 200);
        https.reset();
        ASSERT_EQ(server->Stop(), 0);
    }
    // The held port was released at the end of the block, so both ports are free now. Getting
    // `moved` and not `first` shows that the new port replaced the old one in the folder.
    auto server = start();
    EXPECT_EQ(server->HttpsPort(), moved) << "the folder remembers the port it moved to";
}

TEST(DevserverLifecycle, TheCommandLineIsCheckedAndDocumented) {
    TempDir dir;
    Outcome help = RunDevserver({"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--data-dir", "--payload-key-file", "--bind", "--http-port",
                             "--https-port", "--ready-file", "--faults", "--seed",
                             "--token-window-s", "--wechat-token-ttl-s", "--make-key"}) {
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    }

    std::string data = (dir / "data").string();
    std::string key = (dir / "key").string();
    // One mistake in each: no data folder, no key file, a port above 65535, a word that only
    // begins like `auto`, nothing left to listen on, an unknown flag, and a flag without its
    // value. The key file is never written, yet the status is 2 and not the 1 of an unreadable
    // key, so the command line is judged first.
    const std::vector<std::vector<std::string>> wrong = {
        {"--payload-key-file", key},
        {"--data-dir", data},
        {"--data-dir", data, "--payload-key-file", key, "--http-port", "70000"},
        {"--data-dir", data, "--payload-key-file", key, "--https-port", "automatic"},
        {"--data-dir", data, "--payload-key-file", key, "--http-port", "off", "--https-port",
         "off"},
        {"--data-dir", data, "--payload-key-file", key, "--colour", "red"},
        {"--data-dir", data, "--payload-key-file"},
    };
    for (const auto& args : wrong) {
        Outcome run = RunDevserver(args, dir);
        EXPECT_EQ(run.status, 2) << args.back();
    }
}

TEST(DevserverLifecycle, MakeKeyWritesAPrivateKeyAndNeverReplacesOne) {
    TempDir dir;
    Outcome made = RunDevserver({"--make-key", (dir / "key").string()}, dir);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string key = ReadFile(dir / "key");
    // The whole file has to match: 16 letters or digits and one line end, with nothing before or
    // after.
    EXPECT_TRUE(std::regex_match(key, std::regex("[A-Za-z0-9]{16}\n")));
    struct stat info {};
    ASSERT_EQ(stat((dir / "key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The second run names a file that exists, so it has to fail and leave the content as it was.
    EXPECT_EQ(RunDevserver({"--make-key", (dir / "key").string()}, dir).status, 1);
    EXPECT_EQ(ReadFile(dir / "key"), key);
}

}  // namespace
}  // namespace pomora::test
