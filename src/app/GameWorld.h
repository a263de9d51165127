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

class GameWorld {
public:
    GameWorld(const PlatformParts& parts, GameSettings settings);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Loads the tables and the scene, then starts it, which runs the shell's start-up.
    // Throws ConfigError or SceneError naming the broken file.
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
