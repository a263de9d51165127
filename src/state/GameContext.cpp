/*
 * Holds the one current context and the lifetime of its services, found by a per-type slot index.
 * Until a real shell registers, the silent one collects toasts, which SetShell then replays.
 */
#include "state/GameContext.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "state/Shell.h"

namespace pomora {

namespace {

// The one running context, as a UI library keeps its one current context.
GameContext* gCurrent = nullptr;

}  // namespace

GameContext::GameContext(Engine& engine, PreferenceStore& store, GameSettings settings)
    : _engine(engine),
      _store(store),
      _settings(std::move(settings)),
      _silent(std::make_unique<SilentShell>()),
      _shell(_silent.get()) {
    // The destructor does not run for an object whose constructor threw, so the first context
    // stays current.
    if (gCurrent != nullptr) throw std::logic_error("only one game context at a time");
    gCurrent = this;
}

GameContext::~GameContext() {
    // Newest first: a service may use those created before it while it goes, never itself.
    for (auto it = _order.rbegin(); it != _order.rend(); ++it) {
        Slot slot;
        {
            std::lock_guard lock(_mutex);
            // Emptied under the lock but destroyed outside it: a service's destructor may look up
            // another service, which takes the same mutex.
            slot = std::exchange(_slots[*it], {});
        }
        slot.destroy(slot.object);
    }
    // Cleared last, so services can still reach Current() while they are destroyed.
    gCurrent = nullptr;
}

GameContext& GameContext::Current() {
    if (gCurrent == nullptr) throw std::logic_error("no game is running (no game context)");
    return *gCurrent;
}

bool GameContext::Exists() {
    return gCurrent != nullptr;
}

void GameContext::SetShell(Shell& shell) {
    _shell = &shell;
    for (const SilentShell::Toast& toast : _silent->TakeToasts()) {
        if (toast.reward) {
            shell.ShowToastReward(toast.text);
        } else {
            shell.ShowToast(toast.text);
        }
    }
}

void GameContext::ClearShell(const Shell& shell) {
    // A shell that was already replaced must not unregister its successor.
    if (_shell == &shell) _shell = _silent.get();
}

std::string GameContext::Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

size_t GameContext::NextSlotIndex() {
    // Atomic because lookups on different threads may meet new types at the same time.
    static std::atomic<size_t> next{0};
    return next++;
}

}  // namespace pomora
