#pragma once

// Everything process-wide of one run of the game, in one object: the platform services, the
// settings and the game's singletons (CommonData, SdkClient, Api, the shell's state). The game
// world makes it and destroys it; a new world starts from nothing, so there is no list of
// statics to reset by hand.
//
//     CommonData& data = GameContext::Current().Get<CommonData>();   // made on first use
//
// Each singleton keeps its GetInstance() as a thin accessor to its slot here. A singleton is
// made on first use under the context's lock and destroyed with the context, in the reverse
// order of making. A singleton's constructor takes a `GameContext::Key`, which only the context
// can make, and the context itself; plain state of the run (a struct) is made by default:
//
//     CommonData(GameContext::Key, GameContext& context);

#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "state/GameSettings.h"

namespace pomora {

class Engine;
class PreferenceStore;
class Shell;
class SilentShell;

class GameContext {
public:
    // Becomes the current context; only one exists at a time (std::logic_error otherwise).
    GameContext(Engine& engine, PreferenceStore& store, GameSettings settings);

    // Only the context makes its singletons.
    class Key {
        friend class GameContext;
        Key() = default;
    };

    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The context of the running world; std::logic_error when there is none.
    static GameContext& Current();
    static bool Exists();

    Engine& GetEngine() const { return _engine; }
    PreferenceStore& GetStore() const { return _store; }
    const GameSettings& Settings() const { return _settings; }

    // The shell's services for every layer (showing, the front, sounds, toasts). The app's
    // shell registers itself for as long as it lives; without it a silent stand-in answers.
    Shell& GetShell() const { return *_shell; }
    // The toasts asked for before it came are shown on it now.
    void SetShell(Shell& shell);
    // Back to the stand-in, if `shell` is the one registered.
    void ClearShell(const Shell& shell);

    template <class T>
    T& Get() {
        std::lock_guard lock(_mutex);
        size_t index = SlotIndex<T>();
        if (index >= _slots.size()) _slots.resize(index + 1);
        if (!_slots[index]) {
            std::unique_ptr<T> made = Make<T>();
            T* raw = made.get();
            _slots[index] = Slot{raw, [](void* p) { delete static_cast<T*>(p); }};
            made.release();
            _order.push_back(index);
        }
        return *static_cast<T*>(_slots[index].object);
    }

    // Whether the run has made its T yet (tools that only look must not make one).
    template <class T>
    bool Has() const {
        std::lock_guard lock(_mutex);
        size_t index = SlotIndex<T>();
        return index < _slots.size() && _slots[index].object != nullptr;
    }

private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
        explicit operator bool() const { return object != nullptr; }
    };

    template <class T>
    std::unique_ptr<T> Make() {
        if constexpr (std::is_constructible_v<T, Key, GameContext&>) {
            return std::make_unique<T>(Key{}, *this);
        } else {
            return std::make_unique<T>();  // plain state of the run
        }
    }

    // One index per type, the same in every context.
    static size_t NextSlotIndex();
    template <class T>
    static size_t SlotIndex() {
        static const size_t index = NextSlotIndex();
        return index;
    }

    Engine& _engine;
    PreferenceStore& _store;
    GameSettings _settings;
    std::unique_ptr<SilentShell> _silent;
    Shell* _shell;
    mutable std::recursive_mutex _mutex;  // a singleton's constructor may ask for another
    std::vector<Slot> _slots;
    std::vector<size_t> _order;  // slots in the order they were made
};

}  // namespace pomora
