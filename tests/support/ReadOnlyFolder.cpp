/*
 * Takes away a folder's writing on construction, checks the result with a probe file, and undoes
 * on MakeWritable or destruction just what the two flags say was done.
 */
#include "support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pomora::test {

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder) : _folder(std::move(folder)) {
    if (::geteuid() != 0) {
        if (::chmod(_folder.c_str(), 0555) == 0) {
            _chmodded = true;
        } else {
            _why = std::string("chmod: ") + std::strerror(errno);
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        _why = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount(_folder.c_str(), _folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        _why = std::string("bind mount: ") + std::strerror(errno);
    } else {
        // Set before the remount, so that the bind mount is undone even if the remount fails.
        _mounted = true;
        // A new bind mount ignores MS_RDONLY, so read-only takes this second call.
        if (::mount(nullptr, _folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0)
            _why = std::string("read-only remount: ") + std::strerror(errno);
    }
    if (_why.empty() && !ReadOnly()) _why = "the folder can still be written";
}

ReadOnlyFolder::~ReadOnlyFolder() {
    MakeWritable();
}

bool ReadOnlyFolder::ReadOnly() const {
    std::string probe = (_folder / "probe-XXXXXX").string();
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

void ReadOnlyFolder::MakeWritable() {
    // Detaching works even while files in the folder are open; clearing the flags makes a later
    // call, such as the destructor's, do nothing.
    if (_mounted) ::umount2(_folder.c_str(), MNT_DETACH);
    if (_chmodded) ::chmod(_folder.c_str(), 0700);
    _mounted = _chmodded = false;
}

}  // namespace pomora::test
