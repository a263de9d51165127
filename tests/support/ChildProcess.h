#pragma once

// Another program started by a test or a benchmark (nothing here needs GoogleTest): its
// arguments, its environment (the test's, with some variables changed), standard output and
// error kept in files, ended for sure when the object goes (SIGTERM, then SIGKILL after 3 s).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pomora::test {

class ChildProcess {
public:
    // A variable mapped to nullopt is removed. `fd3` (when not -1) becomes the child's
    // descriptor 3. Throws std::runtime_error when the program cannot be started.
    ChildProcess(std::vector<std::string> argv,
                 const std::map<std::string, std::optional<std::string>>& env,
                 const std::filesystem::path& outputDir, int fd3 = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return _pid; }
    void Signal(int signal) const;
    // The exit status (128 + signal for a signal), or nullopt when it is still running after
    // `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    std::string Out() const;
    std::string Err() const;

private:
    pid_t _pid = -1;
    std::optional<int> _status;
    std::filesystem::path _out;
    std::filesystem::path _err;
};

// Whether a program is on PATH.
bool OnPath(const std::string& program);

// Runs a program to its end (killing it after `timeout`); the exit status, or nullopt on a
// timeout.
std::optional<int> RunToEnd(std::vector<std::string> argv,
                            const std::map<std::string, std::optional<std::string>>& env,
                            const std::filesystem::path& outputDir,
                            std::chrono::milliseconds timeout, std::string* out = nullptr,
                            std::string* err = nullptr);

// Starts Xvfb with one screen of `screen` ("1024x768") on a free display, its output in `dir`.
// Returns the display's number, or empty when it did not start.
std::string StartXvfb(std::unique_ptr<ChildProcess>& xvfb, const std::filesystem::path& dir,
                      const std::string& screen);

}  // namespace pomora::test
