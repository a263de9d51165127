#pragma once

// Everything process-wide of one run of the game, in one object: the platform services, the
// settings and the game's services (CommonData, SdkClient, Api, ...). The game world makes it
// and destroys it; a new world starts from nothing, so there is no list of statics to reset by
// hand.
//
// The context holds a fixed list of services. CreateGameServices (app/GameWorld.h) creates them
// once, in one order, right after the context; the context destroys them in reverse order of
// creation, so a service may use those created before it while it goes. Asking for a service
// the context does not hold is a programming error, never a way to make one:
//
//     CommonData& data = GameContext::Current().Get<CommonData>();   // std::logic_error if absent
//
// Each service keeps its GetInstance() as a thin accessor to its slot here. A service's
// constructor takes a `GameContext::Key`, which only the context can make, and the context
// itself; plain state of the run (a struct) is made from Create's arguments alone:
//
//     CommonData(GameContext::Key, GameContext& context);

#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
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

    // Only the context makes its services.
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

    // Makes the run's T; for the list of services alone. std::logic_error if T exists already.
    // Whatever T's constructor throws (a broken table) passes through, and nothing is kept.
    template <class T, class... Args>
    T& Create(Args&&... args) {
        size_t index = SlotIndex<T>();
        if (Has<T>()) throw std::logic_error("game context: " + TypeName<T>() + " exists already");
        // Made outside the lock: a constructor may ask for a service created before it.
        std::unique_ptr<T> made = Make<T>(std::forward<Args>(args)...);
        std::lock_guard lock(_mutex);
        if (index >= _slots.size()) _slots.resize(index + 1);
        _slots[index] = Slot{made.get(), [](void* p) { delete static_cast<T*>(p); }};
        _order.push_back(index);
        return *made.release();
    }

    // The run's T; std::logic_error naming T when the context holds none.
    template <class T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        throw std::logic_error("game context: no " + TypeName<T>() +
                               " (it is not in the list of services, or the run has ended)");
    }

    // Whether the run holds a T (tools that only look).
    template <class T>
    bool Has() const {
        return Find<T>() != nullptr;
    }

private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };

    template <class T, class... Args>
    std::unique_ptr<T> Make(Args&&... args) {
        if constexpr (std::is_constructible_v<T, Key, GameContext&, Args...>) {
            return std::make_unique<T>(Key{}, *this, std::forward<Args>(args)...);
        } else {
            return std::make_unique<T>(std::forward<Args>(args)...);  // plain state of the run
        }
    }

    template <class T>
    T* Find() const {
        size_t index = SlotIndex<T>();
        std::lock_guard lock(_mutex);
        return index < _slots.size() ? static_cast<T*>(_slots[index].object) : nullptr;
    }

    // "pomora::CommonData", for the errors.
    static std::string Demangle(const char* mangled);
    template <class T>
    static std::string TypeName() {
        return Demangle(typeid(T).name());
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
    mutable std::mutex _mutex;  // a lookup is safe from any thread
    std::vector<Slot> _slots;
    std::vector<size_t> _order;  // slots in the order they were created
};

}  // namespace pomora
