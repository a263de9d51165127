/*
 * Turns the argument list into a command (help, make a key or run) or into an error text, without
 * touching files or the network. The arguments are read once from left to right: help and
 * --make-key return as soon as they are reached, while the other flags fill an Options value whose
 * required parts are checked after the loop. The first error ends the pass. Printing and exit
 * codes are left to the caller.
 */
#include "Options.h"

#include <charconv>
#include <limits>

namespace devserver {

namespace {

// Accepts a number only if it fills the whole text and lies within low and high, both included.
// "80x" stops at the x and is refused, as are an empty text, a leading space or plus sign, and a
// value too large for the type. An unsigned type also refuses a minus sign.
template <class Number>
std::optional<Number> ParseNumber(const std::string& text, Number low, Number high) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

// The string alternative of the result is an error message. When an option is repeated, the last
// value wins.
std::variant<Command, std::string> ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    bool haveData = false;
    bool haveKey = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Seen only where a flag is expected: in "--data-dir --help" the second word is the folder
        // name. A bad argument further left is reported instead of the help.
        if (flag == "--help" || flag == "-h") return Command{HelpCommand{}};
        // Handled before the value check below because it takes no value; it may therefore be the
        // last argument.
        if (flag == "--faults") {
            options.faults = true;
            continue;
        }
        if (i + 1 >= args.size())
            return flag.starts_with("--") ? flag + " needs a value" : "unknown argument " + flag;
        // Moves the index onto the value, so the loop's own increment then reaches the next flag.
        // The value is taken as it is, even if it starts with "--".
        const std::string& value = args[++i];
        // Sets one port option and returns an error text, empty on success. "off" empties the
        // option, "auto" stores port 0 with the flag true, and "8080" stores 8080 with the flag
        // false. A plain "0" also stores port 0, so only the flag tells it from "auto". A bad
        // value leaves the target unchanged.
        auto port = [&value, &flag](std::optional<PortChoice>& target) -> std::string {
            if (value == "off") {
                target.reset();
                return {};
            }
            if (value == "auto") {
                target = PortChoice{0, true};
                return {};
            }
            auto number = ParseNumber<int>(value, 0, 65535);
            if (!number) return flag + " takes a port from 0 to 65535, auto or off";
            target = PortChoice{*number, false};
            return {};
        };
        std::string error;
        if (flag == "--make-key") {
            // Returns at once: later arguments are not looked at, and the data folder and key file
            // are not required.
            return Command{MakeKeyCommand{value}};
        } else if (flag == "--data-dir") {
            options.dataDir = value;
            haveData = true;
        } else if (flag == "--payload-key-file") {
            options.keyFile = value;
            haveKey = true;
        } else if (flag == "--bind") {
            options.bind = value;
        } else if (flag == "--http-port") {
            error = port(options.httpPort);
        } else if (flag == "--https-port") {
            error = port(options.httpsPort);
        } else if (flag == "--ready-file") {
            options.readyFile = value;
        } else if (flag == "--seed") {
            auto seed = ParseNumber<uint64_t>(value, 0, std::numeric_limits<uint64_t>::max());
            if (!seed) error = "--seed takes a whole number";
            options.seed = seed;
        } else if (flag == "--token-window-s") {
            // The upper limit is ten years of 365 days, 315,360,000 seconds.
            auto seconds = ParseNumber<int64_t>(value, 0, 10LL * 365 * 24 * 3600);
            if (!seconds) error = "--token-window-s takes seconds (0 turns the check off)";
            // After a failed parse the 0 is only a filler, since the error returns below before
            // the options are used. A 0 that was typed is valid and stays.
            options.tokenWindowSeconds = seconds.value_or(0);
        } else if (flag == "--wechat-token-ttl-s") {
            auto seconds = ParseNumber<int64_t>(value, 0, 365LL * 24 * 3600);
            if (!seconds) error = "--wechat-token-ttl-s takes seconds";
            options.wechatTokenTtlSeconds = seconds.value_or(0);
        } else {
            error = "unknown argument " + flag;
        }
        // The branches above only store their message; this one test ends the loop for all of
        // them.
        if (!error.empty()) return error;
    }
    // Checked after the loop so that the options may come in any order.
    if (!haveData) return std::string("--data-dir is required");
    if (!haveKey) return std::string("--payload-key-file is required");
    // An empty option means that its listener is off, and with both empty there would be nothing
    // to connect to.
    if (!options.httpPort && !options.httpsPort) {
        return std::string("--http-port and --https-port cannot both be off");
    }
    return Command{RunCommand{options}};
}

// The defaults and limits in this text are typed by hand and not derived from the constants, so a
// change there needs one here: the 64 kept bodies, the 4 MiB size, the 2000 ms delay and the
// status 500 all repeat values of the fault code. The text is a raw string, so line breaks and
// spaces are printed as they stand, and a closing parenthesis directly followed by a double quote
// would end it early.
std::string HelpText() {
    return R"(devserver: a loopback backend for pomora

Usage:
  devserver --data-dir DIR --payload-key-file FILE [options]
  devserver --make-key FILE
  devserver --help

Serves, over HTTP and HTTPS, every path of the game's backend (biz/SyncIncome,
ballBiz/GetWithdrawLog, biz/getSgSignLog, biz/getSigninReward/,
ballBiz/RewardExplainShuiguo, biz/report, biz/reward, LoginV2/RegisterV3/, aa),
WeChat's sns/userinfo under /wechat/, avatar pictures under /avatar/, and the
simulated SDK's sim-sdk/wechat-auth, sim-sdk/transfer and sim-sdk/video-income.
Data lives in SQLite in the data folder and survives restarts.

Options:
  --data-dir DIR            where the data, the CA and the server certificate live
                            (created 0700; certificates made on first start)
  --payload-key-file FILE   the payload key: 16, 24 or 32 printable characters and
                            at most one line end; never give the key itself
  --bind HOST               address to listen on (default 127.0.0.1)
  --http-port N|auto|off    HTTP port; 0 picks a free one (default 0); auto reuses
                            the port this data folder remembers (http.port) when it
                            is free, else picks a free one and remembers that
  --https-port N|auto|off   HTTPS port, the same way (remembered in https.port)
  --ready-file FILE         also write the ready line to FILE (atomically)
  --faults                  offer POST/GET/DELETE /__faults to damage answers (tests)
  --seed N                  seed the draw of reward amounts (repeatable runs)
  --token-window-s N        how far "timestamp" may be from this clock, in seconds
                            (default 600; 0 turns the check off, for virtual clocks)
  --wechat-token-ttl-s N    lifetime of a WeChat access token (default 7200)
  --make-key FILE           write a fresh random 16-character key to a new FILE
                            (mode 0600) and exit; never overwrites
  --help                    this text

Once listening it prints one JSON line on stdout:
  {"pid":..,"http_port":..,"https_port":..,"http_url":"http://127.0.0.1:P/",
   "https_url":"https://127.0.0.1:Q/","wechat_origin":"https://127.0.0.1:Q/wechat/",
   "sim_sdk_url":"https://127.0.0.1:Q/sim-sdk/","ca_file":"/abs/ca.pem","faults":false}
(a port that is off is null, and so are its URLs). Each request is logged as one
line on stderr: time, scheme, method, path, status, user, duration; never a key, a
token or a query. SIGINT or SIGTERM stops it cleanly (exit 0).

Faults (--faults): POST /__faults {"path": "biz/SyncIncome" or "*", "fault": F,
"count": N} damages the next N answers of that path. F is one of
  status (HTTP "status", default 500)   code_fail (code 1)   no_data (code 0, no data)
  code_text (code "0")   truncated (half the body)   garbage (not JSON)
  wrong_key (data sealed under another key)   bad_padding (data's last block bad)
  huge ("size" bytes, default 4 MiB)   close (connection closed mid-answer)
  slow (answer after "delay_ms", default 2000)
status and code_fail stand in for the handler (nothing happens); the others damage
the real answer after the work was done. GET /__faults lists, DELETE clears.
GET /__received?path=biz/report gives the last 64 bodies that path received;
DELETE /__received forgets them.

Exit status: 0 after a clean stop, 1 when it cannot start, 2 for bad arguments.
)";
}

}  // namespace devserver
