/*
 * Starts programs with posix_spawn, collects their output in files and makes sure they are reaped.
 * The constructor merges the environment, redirects the descriptors and spawns; Wait polls for the
 * end and remembers the status, which Signal and the destructor consult before touching the
 * process id. RunToEnd and StartXvfb are built on that class, the latter reading the display
 * number through a pipe on descriptor 3.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pomora::test {

namespace {

// A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Exit code 3 stays 3, while an end by SIGTERM (15) becomes 143, as shells report it.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           const std::map<std::string, std::optional<std::string>>& env,
                           const std::filesystem::path& outputDir, int fd3) {
    // The serial number keeps the output files apart when one test process starts the same program
    // more than once, as in Xvfb.0.out and Xvfb.1.out.
    static std::atomic<int> serial{0};
    std::string name =
        std::filesystem::path(argv.at(0)).filename().string() + "." + std::to_string(serial++);
    _out = outputDir / (name + ".out");
    _err = outputDir / (name + ".err");

    // Going through a map leaves one entry per name, so a changed variable replaces the inherited
    // one instead of standing beside it.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        // Split at the first equals sign, since a value may contain more of them.
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : env) {
        if (value) {
            vars[key] = *value;
        } else {
            vars.erase(key);
        }
    }
    std::vector<std::string> envStrings;
    envStrings.reserve(vars.size());
    for (const auto& [key, value] : vars) {
        std::string entry = key;
        entry += '=';
        entry += value;
        envStrings.push_back(std::move(entry));
    }
    // Pointers are taken only after the list of strings is complete. A short string can keep its
    // characters inside the object, so growing the vector afterwards would leave them dangling.
    std::vector<char*> envp;
    envp.reserve(envStrings.size() + 1);
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, _out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, _err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The duplicate made by dup2 does not inherit close-on-exec, so descriptor 3 survives into the
    // program even when the caller's own descriptor is closed there.
    if (fd3 != -1) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    // The call returns the error number itself instead of setting errno, hence strerror(rc).
    int rc = posix_spawnp(&_pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
    // With a status known the process has been reaped and its id may belong to another one, so no
    // signal may be sent.
    if (_status || _pid <= 0) return;
    // A polite end first, so that an X server removes its lock file and socket.
    kill(_pid, SIGTERM);
    if (Wait(std::chrono::seconds(3))) return;
    kill(_pid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be ignored, so this blocking wait reaps the child and leaves no zombie.
    waitpid(_pid, &status, 0);
}

void ChildProcess::Signal(int signal) const {
    if (!_status) kill(_pid, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    // A child can be reaped only once; later calls have to answer from the stored status.
    if (_status) return _status;
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // The process is checked before the deadline, so a timeout of zero is a plain poll.
        pid_t done = waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            _status = DecodeStatus(status);
            return _status;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ChildProcess::Out() const {
    return ReadAll(_out);
}

std::string ChildProcess::Err() const {
    return ReadAll(_err);
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH element, which a shell would read as the current directory, is skipped.
        if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

std::optional<int> RunToEnd(std::vector<std::string> argv,
                            const std::map<std::string, std::optional<std::string>>& env,
                            const std::filesystem::path& outputDir,
                            std::chrono::milliseconds timeout, std::string* out, std::string* err) {
    ChildProcess child(std::move(argv), env, outputDir);
    // After a timeout the output read below is what has been written so far; the child is ended
    // when it leaves scope.
    std::optional<int> status = child.Wait(timeout);
    if (out != nullptr) *out = child.Out();
    if (err != nullptr) *err = child.Err();
    return status;
}

std::string StartXvfb(std::unique_ptr<ChildProcess>& xvfb, const std::filesystem::path& dir,
                      const std::string& screen) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    // Kept away from descriptor 3, which the child's copy of the write end becomes.
    int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    xvfb = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen + "x24",
                                 "-nolisten", "tcp"},
        std::map<std::string, std::optional<std::string>>{}, dir, writeEnd);
    // The parent must drop its write end, or read would never report end of file if Xvfb quits
    // early.
    close(writeEnd);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        // The short poll lets the loop look at its deadline again even when nothing arrives.
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[32];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The newline marks a complete number: "99" followed by a newline returns 99, while digits
    // without one count as a failed start.
    if (number.find('\n') == std::string::npos) return {};
    number.resize(number.find('\n'));
    return number;
}

}  // namespace pomora::test
