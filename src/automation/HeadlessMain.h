#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "automation/ScriptRunner.h"
#include "platform/PreferenceStore.h"

namespace pomora {

class HeadlessHost;

// `pomora --headless ...`: parses the flags after "--headless", runs the script and returns
// the exit status (0 done, 1 bad flags or a game that cannot start, 2 a script error).
// `screenshots` makes the screenshot op for a host when the build has a renderer.
int RunHeadless(const std::vector<std::string>& args, std::istream& stdinStream, std::ostream& out,
                std::ostream& err, const std::string& defaultAssets,
                const std::function<ScriptRunner::ScreenshotFn(HeadlessHost&)>& screenshots = {});

// The values of `--prefs FILE`: a JSON object of 32-bit integers and strings. False, with the
// reason in `error` (naming the file), for anything else.
bool LoadPrefs(const std::string& file, std::map<std::string, PreferenceValue>& prefs,
               std::string& error);

// "+08:00" or "-05:30" to minutes; false when it does not parse.
bool ParseUtcOffset(const std::string& text, int32_t& minutes);

}  // namespace pomora
