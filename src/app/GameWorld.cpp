#include "app/GameWorld.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameControllers.h"
#include "app/ToastUtils.h"
#include "dialogs/DialogEntries.h"
#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/FrontStack.h"
#include "state/GameContext.h"

namespace pomora {

void CreateGameServices(GameContext& context) {
    // The player's state first: the tables stop a broken start before anything else is made,
    // and every later service may read it.
    context.Create<CommonData>();
    // Before Api, which reads the SDK's parameters for its requests.
    context.Create<SdkClient>();
    context.Create<Api>();
    context.Create<FrontStack>();
    context.Create<BalanceSync>();
    context.Create<DialogEntries>();
    context.Create<ToastSlot>();
}

GameWorld::GameWorld(const PlatformParts& parts, GameSettings settings) : _parts(parts) {
    if (GameContext::Exists()) throw std::logic_error("only one game world at a time");
    if (parts.store == nullptr) throw std::invalid_argument("a game world needs a store");
    // The engine checks the rest of the parts before anything of the game is made.
    _engine = std::make_unique<Engine>(parts);
    _context = std::make_unique<GameContext>(*_engine, *parts.store, std::move(settings));
    CreateGameServices(*_context);
    RegisterGameControllers(_engine->GetScene().Registry());
}

GameWorld::~GameWorld() {
    // The scene's controllers may still reach the game's services as they go, and the services
    // the engine's dispatcher: scene, then context, then engine.
    _engine->DestroyScene();
    _context.reset();
    _engine.reset();
}

const GameSettings& GameWorld::Settings() const {
    return _context->Settings();
}

void GameWorld::Start(std::string_view scenePath) {
    CommonData& data = CommonData::GetInstance();
    data.SetUserIdSource(
        [] { return SdkClient::GetInstance().GetParamsSync(SdkClient::GET_USER_ID); });
    Scene& scene = _engine->GetScene();
    SceneLoader(scene, *_parts.resources).Load(scenePath, scene.Root());
    scene.Start();
    // Templates are built on first use; a broken one stops the start, not the first toast.
    std::error_code ec;
    std::vector<std::string> templates;
    for (const auto& entry :
         std::filesystem::directory_iterator(_parts.resources->Root() / "Prefab", ec)) {
        if (entry.path().extension() == ".json")
            templates.push_back("Prefab/" + entry.path().stem().string());
    }
    std::sort(templates.begin(), templates.end());
    for (const std::string& path : templates)
        scene.LoadTemplate(path);
}

}  // namespace pomora
