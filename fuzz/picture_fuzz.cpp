// A downloaded picture (the player's avatar) as the game takes it: the download's bytes are
// shown only when they are a whole PNG or JPEG, with the size their header gives, and anything
// else runs the failure callback and leaves the image as it was. Where the build has SDL_image,
// accepted bytes are also decoded as the window's renderer decodes them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "FuzzHttp.h"
#include "FuzzOwner.h"
#include "net/ImageUtils.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FixedStep.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GameContext.h"

#if POMORA_FUZZ_DECODE
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {

using namespace pomora;

using fuzz::Owner;

std::string gBytes;

struct Avatar {
    Avatar()
        : resources(POMORA_ASSETS_DIR),
          engine(EngineServices{&clock, &resources, &log, &random, &audio, &http}) {
        context = std::make_unique<GameContext>(engine, store, GameSettings{});
        Node& node = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("avatar"));
        image = &node.AddImage();
        owner = static_cast<Owner*>(&node.AddBehaviour(std::make_unique<Owner>()));
        ref = node.Ref();
        engine.GetScene().Start();
    }

    VirtualClock clock{1'709'870'400'000, 8 * 60};
    Resources resources;
    Log log;
    Random random{1};
    RecordingAudio audio;
    fuzz::FuzzHttp http{[](const HttpRequest&) { return HttpResponse{200, gBytes, {}}; }};
    Engine engine;
    FixedStep step;
    PreferenceStore store;
    std::unique_ptr<GameContext> context;
    Image* image = nullptr;
    Owner* owner = nullptr;
    NodeRef ref;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Resources keep every downloaded picture for the run: a new run now and then.
    static std::unique_ptr<Avatar> kept;
    static int uses = 0;
    if (!kept || ++uses > 2000) {
        kept.reset();
        kept = std::make_unique<Avatar>();
        uses = 0;
    }
    Avatar& avatar = *kept;
    gBytes.assign(reinterpret_cast<const char*>(data), size);
    int width = 0;
    int height = 0;
    bool picture = ImageUtils::ReadPictureSize(gBytes, width, height);
    if (picture && (width <= 0 || height <= 0)) std::abort();

    avatar.image->SetPicture(nullptr);
    int shown = 0;
    int failed = 0;
    avatar.owner->StartRoutine(ImageUtils::LoadImage(
        avatar.ref, "https://127.0.0.1:8443/avatar/fuzz", 132, 132, [&] { ++shown; },
        [&] { ++failed; }));
    for (int i = 0; i < 3; ++i)
        avatar.engine.Tick(avatar.step.Next());
    const Picture* got = avatar.image->GetPicture();
    if (picture) {
        if (shown != 1 || failed != 0 || got == nullptr || got->width != width ||
            got->height != height)
            std::abort();
    } else if (shown != 0 || failed != 1 || got != nullptr) {
        std::abort();
    }

#if POMORA_FUZZ_DECODE
    if (picture) {
        SDL_Surface* surface =
            IMG_Load_RW(SDL_RWFromConstMem(gBytes.data(), static_cast<int>(gBytes.size())), 1);
        if (surface != nullptr) SDL_FreeSurface(surface);
    }
#endif
    return 0;
}
