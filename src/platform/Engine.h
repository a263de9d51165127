#pragma once

// The frame loop. One Tick does, in order: the pointer input of this frame, the dispatcher's
// queued actions, the HTTP client's poll (answers that arrived are delivered, so a routine
// awaiting one resumes in this same frame), due timers, routines whose wait has ended, tweens
// and animation states, each active behaviour's per-frame step, scheduled destructions, the
// layout pass, and last the HTTP requests of the frame sent off together. The desktop draws
// after Tick; drawing never changes state. A quit request ends the frame at the next of these
// steps, and later Ticks do nothing.

#include <cstdint>
#include <memory>

#include "platform/Dispatcher.h"
#include "platform/EventSystem.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Timers.h"
#include "platform/Tween.h"

namespace pomora {

class AudioDevice;
class Clock;
class Log;
class Random;
class Resources;

struct EngineServices {
    Clock* clock = nullptr;
    Resources* resources = nullptr;
    Log* log = nullptr;
    Random* random = nullptr;
    AudioDevice* audio = nullptr;
    // Optional, and must outlive the engine; none: an offline client that answers every
    // request with status 0.
    HttpClient* http = nullptr;
};

class Engine {
public:
    // The design size of the interface; the screen of a headless run.
    static constexpr Vec2 kDesignSize{750, 1334};

    explicit Engine(const EngineServices& services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame of dtMicros microseconds.
    void Tick(int64_t dtMicros);
    int64_t FrameCount() const { return _frame; }

    Clock& GetClock() const { return *_services.clock; }
    Resources& GetResources() const { return *_services.resources; }
    Log& GetLog() const { return *_services.log; }
    Random& GetRandom() const { return *_services.random; }
    AudioDevice& GetAudio() const { return *_services.audio; }
    HttpClient& GetHttp() const { return *_http; }
    Scene& GetScene() { return *_scene; }
    Input& GetInput() { return _input; }
    EventSystem& GetEventSystem() { return *_events; }
    Dispatcher& GetDispatcher() { return _dispatcher; }
    TimerQueue& Timers() { return _timers; }
    RoutineScheduler& Routines() { return *_routines; }
    TweenRunner& Tweens() { return _tweens; }

    // Screen size in pixels of the scene's coordinates.
    Vec2 ScreenSize() const { return _screen; }
    void SetScreenSize(Vec2 size) { _screen = size; }

    // Destroys the scene now, its behaviours with their timers, routines and tweens, so that
    // whoever owns the engine can tear the game down before the engine's services.
    void DestroyScene();

    // Asks the program to quit. The rest of this frame does not run, nor does any later frame:
    // what quits (a log-out that erased the player) is the last thing the game does, so no
    // timer, routine or answer of the same frame writes anything after it.
    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

private:
    EngineServices _services;
    std::unique_ptr<HttpClient> _offlineHttp;  // declared early: it outlives the routines
    HttpClient* _http = nullptr;
    std::unique_ptr<Scene> _scene;
    std::unique_ptr<EventSystem> _events;
    std::unique_ptr<RoutineScheduler> _routines;
    Input _input;
    Dispatcher _dispatcher;
    TimerQueue _timers;
    TweenRunner _tweens;
    Vec2 _screen = kDesignSize;
    int64_t _frame = 0;
    bool _quit = false;
};

}  // namespace pomora
