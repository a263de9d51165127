/*
 * Keeps one process-wide set of borrowed service pointers behind static getters. Install copies
 * the pointers, not the services, so their owner must keep them alive until Uninstall. Each getter
 * goes through Require, which throws std::logic_error rather than hand out a null reference.
 */
#include "state/GameServices.h"

#include <cassert>
#include <stdexcept>

namespace pomora {

namespace {

GameServices::Parts gParts;
bool gInstalled = false;

template <class T>
T& Require(T* part, const char* name) {
    // A partly filled set is accepted: a null part fails only when its own getter is called.
    if (!gInstalled || part == nullptr) {
        throw std::logic_error(std::string("game service not installed: ") + name);
    }
    return *part;
}

}  // namespace

void GameServices::Install(const Parts& parts) {
    gParts = parts;
    gInstalled = true;
}

void GameServices::Uninstall() {
    gParts = {};
    gInstalled = false;
}

bool GameServices::Installed() {
    return gInstalled;
}

Clock& GameServices::GetClock() {
    return Require(gParts.clock, "clock");
}
PreferenceStore& GameServices::GetStore() {
    return Require(gParts.store, "store");
}
Resources& GameServices::GetResources() {
    return Require(gParts.resources, "resources");
}
Log& GameServices::GetLog() {
    return Require(gParts.log, "log");
}
Random& GameServices::GetRandom() {
    return Require(gParts.random, "random");
}
const GameSettings& GameServices::GetSettings() {
    return Require(gParts.settings, "settings");
}

}  // namespace pomora
