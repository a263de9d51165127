#pragma once

// A folder that this process really cannot write, for tests of a read-only data folder. A
// user other than root gets the folder's write rights taken away; root, whom rights do not
// bind, gets it mounted read-only over itself in a mount namespace of its own thread (which
// needs the right to mount). Writable() says whether it worked; Why() says why not.

#include <filesystem>
#include <string>

namespace pomora::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether the folder is read-only now (checked by trying to write in it).
    bool ReadOnly() const;
    // Why it could not be made read-only; empty when it was.
    const std::string& Why() const { return _why; }
    // Gives the folder back its writing, as a disk remounted read-write would.
    void MakeWritable();

private:
    std::filesystem::path _folder;
    bool _mounted = false;
    bool _chmodded = false;
    std::string _why;
};

}  // namespace pomora::test
