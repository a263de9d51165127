/*
 * Turns outside text and files into checked settings, and copies the HTTP part of them for the
 * client. The three readers share one contract: an empty return means success, and the target is
 * written only after the checks have passed, so a rejected value leaves the earlier setting in
 * place.
 */
#include "state/GameSettings.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/CurlHttpClient.h"

namespace pomora {

namespace {

constexpr size_t kPayloadKeyLength = 16;

}  // namespace

CurlHttpSettings HttpSettingsOf(const GameSettings& settings) {
    CurlHttpSettings http;
    http.caFile = settings.caFile;
    http.connectTimeoutMs = settings.httpConnectTimeoutMs;
    http.exchangeTimeoutMs = settings.httpTimeoutMs;
    return http;
}

std::string ApplyOrigin(const std::string& value, std::string& target, const char* what) {
    bool https = value.rfind("https://", 0) == 0;
    bool http = value.rfind("http://", 0) == 0;
    size_t hostStart = https ? 8 : 7;
    if ((!https && !http) || value.size() <= hostStart || value[hostStart] == '/') {
        return std::string(what) + " must be an http:// or https:// address with a host";
    }
    for (unsigned char c : value) {
        if (c <= ' ' || c >= 0x7F) return std::string(what) + " must not hold spaces or controls";
    }
    target = value.back() == '/' ? value : value + "/";
    return {};
}

std::string ReadPayloadKeyFile(const std::string& file, std::string& target, std::string* warning) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read the payload key file " + file;
    // Anything longer than a key and its line end is not a key file; do not read on.
    std::string key(kPayloadKeyLength + 3, '\0');
    // The buffer takes 19 bytes: 16 of key, two for CR LF and one more, so that a longer file
    // still fails the length check. A short file puts the stream into a failed state, but gcount
    // still tells how much arrived.
    in.read(key.data(), static_cast<std::streamsize>(key.size()));
    key.resize(static_cast<size_t>(in.gcount()));
    // LF goes before CR, so that a CR LF ending loses both.
    if (!key.empty() && key.back() == '\n') key.pop_back();
    if (!key.empty() && key.back() == '\r') key.pop_back();
    bool printable = key.size() == kPayloadKeyLength;
    for (unsigned char c : key)
        printable = printable && c >= 0x20 && c <= 0x7E;
    if (!printable) {
        return "the payload key file " + file +
               " must hold exactly 16 printable ASCII characters (one line end may follow)";
    }
    target = key;
    struct stat info {};
    // The key is already applied here; a failing stat merely leaves the warning unset.
    if (warning != nullptr && ::stat(file.c_str(), &info) == 0 &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *warning = "the payload key file " + file + " can be read by other users; chmod 600 it";
    }
    return {};
}

std::string ApplyCaFile(const std::string& value, std::string& target, const char* what) {
    std::error_code ec;
    // With the error code, a failed lookup counts as no file instead of throwing.
    if (!std::filesystem::is_regular_file(value, ec))
        return std::string(what) + ": no file " + value;
    target = std::filesystem::absolute(value).string();
    return {};
}

}  // namespace pomora
