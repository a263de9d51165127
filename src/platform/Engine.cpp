/*
 * Wires the platform objects to the caller's services and drives them one step at a time each
 * frame. The scene is built on the engine and the event system on the scene, so teardown runs the
 * other way. Steps that can run game code are followed by a check of the quit flag, which ends the
 * frame there.
 */
#include "platform/Engine.h"

#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Layout.h"
#include "platform/OfflineHttpClient.h"

namespace pomora {

namespace {

// Runs in the initializer list, before _tweens dereferences the clock. A null http passes, because
// the constructor puts an offline client in its place.
const EngineServices& Checked(const EngineServices& services) {
    if (!services.clock || !services.resources || !services.log || !services.random ||
        !services.audio) {
        throw std::invalid_argument(
            "Engine needs a clock, resources, a log, a random generator and audio");
    }
    return services;
}

}  // namespace

Engine::Engine(const EngineServices& services)
    : _services(Checked(services)), _tweens(*services.clock) {
    if (_services.http == nullptr) _offlineHttp = std::make_unique<OfflineHttpClient>();
    _http = _services.http != nullptr ? _services.http : _offlineHttp.get();
    _routines = std::make_unique<RoutineScheduler>(*services.clock);
    _scene = std::make_unique<Scene>(*this);
    _events = std::make_unique<EventSystem>(*_scene);
}

Engine::~Engine() {
    DestroyScene();
    _routines.reset();
}

void Engine::DestroyScene() {
    // Behaviours cancel their routines and timers as they go, so the scene goes first.
    _events.reset();
    _scene.reset();
}

void Engine::Tick(int64_t dtMicros) {
    if (_quit) return;
    ++_frame;
    Clock& clock = *_services.clock;
    clock.AdvanceFrame(dtMicros);

    for (const PointerInput& input : _input.BeginFrame()) {
        _events->Handle(input);
        if (_quit) return;
    }
    _dispatcher.RunPending();
    if (_quit) return;
    _http->Poll();
    if (_quit) return;
    _timers.RunDue(clock.TimeMicros());
    if (_quit) return;
    _routines->ResumeDue(_frame);
    if (_quit) return;
    _tweens.Advance();
    _scene->AdvanceAnimators(clock.DeltaTime());
    _scene->UpdateBehaviours();
    if (_quit) return;
    _scene->FlushDestroyed();
    ApplyLayouts(_scene->Root());
    // CurlHttpClient::Start only queues a request, so this one wake-up covers those of the steps
    // above; a frame that returned early skips it.
    _http->Flush();
}

}  // namespace pomora
