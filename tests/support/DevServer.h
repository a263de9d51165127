#pragma once

// The real devserver program on loopback ports, and the client side of the game's payload
// scheme for talking to it: sealed parameters, tokens, and the checks the game applies to an
// answer.

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace pomora::test {

using Json = nlohmann::ordered_json;

inline const std::string kDevKey = "Dev$erver-Key-16";  // 16 printable characters

// Writes `key` to a new file of mode 0600.
void WriteKeyFile(const std::filesystem::path& file, const std::string& key);

class DevServer {
public:
    // Starts the program and waits for its ready line. `outputDir` receives its stdout and
    // stderr.
    DevServer(const std::filesystem::path& dataDir, const std::filesystem::path& keyFile,
              const std::vector<std::string>& extra, const std::filesystem::path& outputDir);

    const Json& Ready() const { return _ready; }
    int HttpPort() const { return _ready["http_port"].get<int>(); }
    int HttpsPort() const { return _ready["https_port"].get<int>(); }

    std::unique_ptr<httplib::ClientImpl> Http() const;
    // Verifies the server against the CA of the ready line, host name included.
    std::unique_ptr<httplib::SSLClient> Https(const std::string& host = "127.0.0.1") const;

    // Sends `signal`, then the exit status (nullopt when it did not stop within 10 s).
    std::optional<int> Stop(int signal = SIGTERM);
    std::string Log() const { return _process->Err(); }

private:
    std::unique_ptr<ChildProcess> _process;
    Json _ready;
};

// The wall clock in Unix milliseconds, as the game's requests carry it.
int64_t NowMs();

// {"param": hex(AES(params))}, indented as the game writes it.
std::string Sealed(const Json& params, const std::string& key = kDevKey);
// The body of `report` or `reward` with "token" the cipher of `timestamp`.
std::string RewardBody(const std::string& userId, int64_t gate, int64_t timestamp,
                       const std::string& key = kDevKey);

// The game's check A: status 200, "code" 0 or "0", "data" that opens under the key; the
// opened plaintext as JSON, or null (with a test failure naming why).
Json CheckA(const httplib::Result& result, const std::string& key = kDevKey);
// The game's check B: status 200, "code" reads as "0"; "data" as it stands, or null.
Json CheckB(const httplib::Result& result);

std::string Post(httplib::ClientImpl& client, const std::string& path, const std::string& body,
                 int* status = nullptr);

}  // namespace pomora::test
