#pragma once

// Plain diagnostic lines, no levels. Every line goes to the installed sinks; tests keep a
// memory sink and read what was written.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pomora {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Safe from any thread; sinks run under the log's lock, in the order written.
    void Write(std::string_view line);
    void AddSink(Sink sink);

    // Every line written since the log was made (or since Clear), for tests and the driver.
    std::vector<std::string> Lines() const;
    // Lines written since the previous call of TakeNew.
    std::vector<std::string> TakeNew();
    void Clear();
    // Keep no history (the desktop program), only the sinks.
    void SetKeepHistory(bool keep);
    // Keep only the lines no TakeNew has taken yet (the driver, which may run for hours).
    void SetForgetTaken(bool forget);

private:
    mutable std::mutex _mutex;
    std::vector<Sink> _sinks;
    std::vector<std::string> _lines;
    size_t _taken = 0;
    bool _keep = true;
    bool _forgetTaken = false;
};

}  // namespace pomora
