#pragma once

// One run of the game: the engine over the platform services that main() or a test made, the
// game context that holds everything process-wide of the game, and the scene built from
// "Scene/Main". Only one world exists at a time; the next world starts from nothing.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Engine.h"
#include "state/GameSettings.h"

namespace pomora {

class GameContext;
class PreferenceStore;

// The engine's services and the store that the player's state lives in.
struct PlatformParts : EngineServices {
    PreferenceStore* store = nullptr;
};

// The run's services, created into a fresh context in the one order the game relies on (the
// context destroys them in reverse). The world calls it; so does a test's context without a
// world. Throws ConfigError naming the broken table.
void CreateGameServices(GameContext& context);

class GameWorld {
public:
    // Makes the engine, the context and its services; throws ConfigError naming a broken table.
    GameWorld(const PlatformParts& parts, GameSettings settings);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Loads the scene, then starts it, which runs the shell's start-up. Throws SceneError naming
    // the broken file.
    void Start(std::string_view scenePath = "Scene/Main");
    void Tick(int64_t dtMicros) { _engine->Tick(dtMicros); }

    Engine& GetEngine() { return *_engine; }
    const GameSettings& Settings() const;
    const PlatformParts& Parts() const { return _parts; }

    // The only controller of a type in the scene, or nullptr.
    template <class T>
    T* Find() {
        auto all = _engine->GetScene().FindBehaviours<T>();
        return all.size() == 1 ? all.front() : nullptr;
    }

private:
    PlatformParts _parts;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<GameContext> _context;
};

}  // namespace pomora
