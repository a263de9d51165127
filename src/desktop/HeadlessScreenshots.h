#pragma once

// The screenshot op of `pomora --headless`: the renderer's PNG of the host's scene.

#include <functional>

#include "automation/ScriptRunner.h"

namespace pomora {

class HeadlessHost;

// The fonts are looked for at the first screenshot; without them every screenshot fails
// with the font search's message.
std::function<ScriptRunner::ScreenshotFn(HeadlessHost&)> HeadlessScreenshots();

}  // namespace pomora
