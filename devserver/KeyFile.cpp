/*
 * Reads the payload key with strict checks on length and characters, and creates new key files.
 * Both functions report failure by throwing KeyFileError; loose permissions only produce a
 * warning.
 */
#include "KeyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "Secrets.h"

namespace devserver {

std::string ReadPayloadKey(const std::filesystem::path& file, std::string& warning) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw KeyFileError("cannot read the payload key file " + file.string());
    // A key and its line end at most; anything longer is not a key file.
    std::string key(35, '\0');
    // The longest valid file is 32 characters plus CR and LF, 34 bytes. If a 35th arrives, at
    // least 33 remain after trimming and the length check refuses them.
    in.read(key.data(), static_cast<std::streamsize>(key.size()));
    key.resize(static_cast<size_t>(in.gcount()));
    // LF goes before CR, so a CRLF ending is removed whole. A second line end stays and fails the
    // printable check.
    if (!key.empty() && key.back() == '\n') key.pop_back();
    if (!key.empty() && key.back() == '\r') key.pop_back();
    bool printable = true;
    for (unsigned char c : key)
        printable = printable && c >= 0x20 && c <= 0x7E;
    if (!printable || (key.size() != 16 && key.size() != 24 && key.size() != 32)) {
        throw KeyFileError("the payload key file " + file.string() +
                           " must hold 16, 24 or 32 printable ASCII characters");
    }
    struct stat info {};
    if (stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        warning =
            "the payload key file " + file.string() + " can be read by other users; chmod 600 it";
    }
    return key;
}

void MakePayloadKey(const std::filesystem::path& file) {
    // O_EXCL makes an existing file an error, and the mode applies from creation, so the key is
    // never readable by others in between.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw KeyFileError("cannot create the payload key file " + file.string() + ": " +
                           std::strerror(errno));
    }
    std::string line = RandomAlphanumeric(16) + "\n";
    bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // The call stands before "&& ok" so that it runs even after an earlier failure; close below
    // relies on the same order.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        // A partial file left here would make the next attempt fail on O_EXCL.
        std::filesystem::remove(file);
        throw KeyFileError("cannot write the payload key file " + file.string());
    }
}

}  // namespace devserver
