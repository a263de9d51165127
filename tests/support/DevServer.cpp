/*
 * Starts the devserver as a child process and gives tests the clients, request bodies and answer
 * checks to talk to it. The constructor waits for the ready file and keeps its JSON, from which
 * the HTTPS client takes its CA file. Sealed and RewardBody encrypt what goes out with the payload
 * key; CheckA decrypts what comes back, while CheckB reads answers whose data is plain.
 */
#include "support/DevServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "net/AESUtils.h"

namespace pomora::test {

void WriteKeyFile(const std::filesystem::path& file, const std::string& key) {
    // Mode 0600 keeps a newly created key file readable by its owner alone; it does not change the
    // mode of a file already there.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write the key file");
    std::string line = key + "\n";
    // A partial write counts as a failure, and the descriptor is closed before the exception is
    // thrown.
    bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    if (!ok) throw std::runtime_error("cannot write the key file");
}

DevServer::DevServer(const std::filesystem::path& dataDir, const std::filesystem::path& keyFile,
                     const std::vector<std::string>& extra,
                     const std::filesystem::path& outputDir) {
    // The time in the name keeps the ready file of an earlier start in the same directory from
    // being taken for this one's.
    std::filesystem::path ready = outputDir / ("ready-" + std::to_string(NowMs()) + ".json");
    std::vector<std::string> argv = {POMORA_DEVSERVER,     "--data-dir",     dataDir.string(),
                                     "--payload-key-file", keyFile.string(), "--ready-file",
                                     ready.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    _process = std::make_unique<ChildProcess>(
        argv, std::map<std::string, std::optional<std::string>>{}, outputDir);
    // Generating the certificates is the slow part of a first start (well under a second).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(ready)) {
        // A wait of zero only asks whether the server has ended, so a failed start is reported at
        // once with its error output instead of after 20 seconds.
        if (_process->Wait(std::chrono::milliseconds(0))) {
            throw std::runtime_error("devserver ended before it was ready: " + _process->Err());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("devserver not ready in time: " + _process->Err());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(ready);
    std::stringstream text;
    text << in.rdbuf();
    // Parsed as soon as the file exists, so the server has to make it appear with its content
    // complete.
    _ready = Json::parse(text.str());
}

std::unique_ptr<httplib::ClientImpl> DevServer::Http() const {
    auto client = std::make_unique<httplib::ClientImpl>("127.0.0.1", HttpPort());
    client->set_read_timeout(10, 0);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    return client;
}

// The certificate is verified for the given host, so the host must be a name it covers as well as
// one that resolves to the server.
std::unique_ptr<httplib::SSLClient> DevServer::Https(const std::string& host) const {
    auto client = std::make_unique<httplib::SSLClient>(host, HttpsPort());
    client->set_ca_cert_path(_ready["ca_file"].get<std::string>());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(10, 0);
    // Nagle's algorithm on the client side costs 40 ms an exchange.
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    return client;
}

// Returns nullopt when the server is still running 10 seconds after the signal; the process object
// still ends it on destruction.
std::optional<int> DevServer::Stop(int signal) {
    _process->Signal(signal);
    return _process->Wait(std::chrono::seconds(10));
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The parameters are serialised and encrypted first, and the resulting text becomes the single
// member param of the outer object.
std::string Sealed(const Json& params, const std::string& key) {
    return Json{{"param", AESUtils::Encrypt(params.dump(2), key)}}.dump(2);
}

// The token is the encrypted decimal text of the same timestamp that travels in plain, so the two
// have to agree. The gate number also serves as the question id.
std::string RewardBody(const std::string& userId, int64_t gate, int64_t timestamp,
                       const std::string& key) {
    Json body = {{"ab", " | [com.kv.pomora]"},
                 {"mobileInfo", R"({"os":"android"})"},
                 {"flag", "285"},
                 {"timestamp", timestamp},
                 {"token", AESUtils::Encrypt(std::to_string(timestamp), key)},
                 {"phoneId", userId},
                 {"ts", timestamp + 1},
                 {"gateNumber", gate},
                 {"questionId", gate},
                 {"openTag", 0}};
    return body.dump(2);
}

// Each failed check records a test failure and returns a null Json, so the caller's test goes on
// instead of stopping with an exception.
Json CheckA(const httplib::Result& result, const std::string& key) {
    if (!result) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
        return nullptr;
    }
    if (result->status != 200) {
        ADD_FAILURE() << "status " << result->status << ": " << result->body;
        return nullptr;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the check below.
    Json body = Json::parse(result->body, nullptr, false);
    // The code may be the number 0 or the string "0"; both count as success.
    bool codeZero =
        body.is_object() && body.contains("code") && (body["code"] == 0 || body["code"] == "0");
    if (!codeZero || !body.contains("data") || !body["data"].is_string()) {
        ADD_FAILURE() << "not a success: " << result->body;
        return nullptr;
    }
    Json plain =
        Json::parse(AESUtils::Decrypt(body["data"].get<std::string>(), key), nullptr, false);
    if (plain.is_discarded()) ADD_FAILURE() << "the plaintext is not JSON";
    return plain;
}

Json CheckB(const httplib::Result& result) {
    if (!result || result->status != 200) {
        ADD_FAILURE() << "no 200 answer";
        return nullptr;
    }
    Json body = Json::parse(result->body, nullptr, false);
    if (!body.is_object() || !body.contains("code") || (body["code"] != "0" && body["code"] != 0)) {
        ADD_FAILURE() << "not a success: " << result->body;
        return nullptr;
    }
    // Missing data is no failure here and comes back as null.
    return body.value("data", Json());
}

std::string Post(httplib::ClientImpl& client, const std::string& path, const std::string& body,
                 int* status) {
    auto result = client.Post(path, body, "application/json");
    // A status of 0 means that no HTTP answer arrived, which an empty body alone would not show.
    if (status != nullptr) *status = result ? result->status : 0;
    return result ? result->body : std::string();
}

}  // namespace pomora::test
