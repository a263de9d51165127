#include "app/GameWorld.h"

#include <stdexcept>

#include "app/GameControllers.h"
#include "app/MainScene.h"
#include "app/ToastUtils.h"
#include "platform/SceneLoader.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/GameServices.h"

namespace pomora {

namespace {

void ResetProcessWideValues() {
    ToastUtils::Reset();
    MainScene::ResetStatics();
    CommonData::ResetInstance();
    SdkClient::ResetInstance();
}

}  // namespace

GameWorld::GameWorld(const PlatformParts& parts, GameSettings settings)
    : _parts(parts), _settings(std::move(settings)) {
    if (GameServices::Installed()) throw std::logic_error("only one game world at a time");
    if (parts.store == nullptr) throw std::invalid_argument("a game world needs a store");
    // The engine checks the rest of the parts before anything process-wide is touched.
    _engine = std::make_unique<Engine>(parts);
    ResetProcessWideValues();
    GameServices::Install(
        {parts.clock, parts.store, parts.resources, parts.log, parts.random, &_settings});
    RegisterGameControllers(_engine->GetScene().Registry());
}

GameWorld::~GameWorld() {
    _engine.reset();
    ResetProcessWideValues();
    GameServices::Uninstall();
}

void GameWorld::Start(std::string_view scenePath) {
    // The tables first: a broken table stops the start with its own message.
    (void)CommonData::GetInstance();
    Scene& scene = _engine->GetScene();
    SceneLoader(scene, *_parts.resources).Load(scenePath, scene.Root());
    scene.Start();
}

}  // namespace pomora
