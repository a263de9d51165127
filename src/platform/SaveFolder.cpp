#include "platform/SaveFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pomora {

void PrepareSaveFolder(const std::filesystem::path& folder) {
    std::filesystem::path absolute = std::filesystem::absolute(folder);
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = absolute; !p.empty() && !std::filesystem::exists(p);
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create " + it->string() + ": " + std::strerror(errno));
    }
    if (!std::filesystem::is_directory(absolute))
        throw std::runtime_error(absolute.string() + " is not a folder");
    // A folder that was there before is made the player's alone as a new one is; one that
    // others share by design (sticky, like /tmp) or that is not the player's is left alone.
    struct stat info {};
    if (::stat(absolute.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
        (info.st_mode & S_ISVTX) == 0 && (info.st_mode & 077) != 0) {
        if (::chmod(absolute.c_str(), info.st_mode & 07700) != 0)
            throw std::runtime_error("cannot make " + absolute.string() +
                                     " the player's alone: " + std::strerror(errno));
    }
}

namespace {

struct HeldLock {
    int fd = -1;
    int users = 0;
};

// The locks this process holds, by lock file.
std::mutex gHeldMutex;
std::map<std::string, HeldLock> gHeld;

}  // namespace

SaveLock::SaveLock(const std::filesystem::path& file)
    : _path(std::filesystem::absolute(file).lexically_normal().string() + ".lock") {
    std::lock_guard lock(gHeldMutex);
    HeldLock& held = gHeld[_path];
    if (held.users++ > 0) return;
    held.fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int error = errno;
    // flock, not a POSIX record lock: it belongs to this open file, so closing some other
    // descriptor of the same file never drops it, and the kernel drops it when we die.
    if (held.fd >= 0 && ::flock(held.fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(held.fd);
        held.fd = -1;
    }
    if (held.fd < 0) {
        gHeld.erase(_path);
        if (error == EWOULDBLOCK)
            throw SaveInUseError("the save " + file.string() + " is in use by another game");
        throw std::runtime_error("cannot lock " + _path + ": " + std::strerror(error));
    }
}

SaveLock::~SaveLock() {
    std::lock_guard lock(gHeldMutex);
    auto it = gHeld.find(_path);
    if (it == gHeld.end() || --it->second.users > 0) return;
    ::close(it->second.fd);
    gHeld.erase(it);
}

// Where a damaged save goes: beside it, named by the moment, never over an earlier one.
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::filesystem::path aside = file.string() + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(aside); ++n)
        aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    return aside;
}

// Why this game cannot write in `folder` (or, while it does not exist, in the nearest folder
// above it that does), or nothing when it can.
std::optional<std::string> UnwritableFolder(std::filesystem::path folder) {
    std::error_code ec;
    while (!std::filesystem::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    std::string probe = (folder / ".pomora-write-XXXXXX").string();
    int fd = ::mkstemp(probe.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return std::nullopt;
    }
    int error = errno;
    if (error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT)
        return std::string(std::strerror(error));
    return std::nullopt;
}

}  // namespace pomora
