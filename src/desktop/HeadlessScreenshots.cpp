// Needs the renderer's SDL; a build without it has only the headless program.
#ifdef POMORA_HAS_RENDER

#include "desktop/HeadlessScreenshots.h"

#include <memory>
#include <optional>
#include <string>

#include "automation/HeadlessHost.h"
#include "render/Fonts.h"
#include "render/Renderer.h"

namespace pomora {

// Hands the script runner a screenshot function for a given host, which renders the host's scene,
// as it stands at that call, to the named file. The host is held by reference and must outlive
// that function.
std::function<ScriptRunner::ScreenshotFn(HeadlessHost&)> HeadlessScreenshots() {
    return [](HeadlessHost& host) -> ScriptRunner::ScreenshotFn {
        struct Found {
            bool searched = false;
            std::optional<Fonts> fonts;
            std::string error;
        };
        // Shared because a std::function may be copied: its copies all use the one search result.
        auto found = std::make_shared<Found>();
        return [&host, found](const std::string& file) -> std::optional<std::string> {
            if (!found->searched) {
                found->fonts = FindFonts(found->error);
                found->searched = true;
            }
            if (!found->fonts) return found->error;
            Engine& engine = host.World().GetEngine();
            return RenderToPng(engine.GetScene(), engine.GetResources(), *found->fonts, file);
        };
    };
}

}  // namespace pomora

#endif  // POMORA_HAS_RENDER
