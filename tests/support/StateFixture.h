#pragma once

// The game's services over a memory store (or one the test opens), the real shipped tables
// and a virtual clock at UTC+8, with fresh singletons for every test.

#include <gtest/gtest.h>

#include <memory>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/GameServices.h"
#include "state/GameSettings.h"
#include "support/TestPaths.h"

namespace pomora::test {

// 2024-03-08 12:00 at UTC+8.
inline constexpr int64_t kMarch8Noon = 1'709'870'400'000;

class StateFixture : public ::testing::Test {
protected:
    StateFixture() : resources(AssetsDir()) { Install(); }
    ~StateFixture() override {
        CommonData::ResetInstance();
        SdkClient::ResetInstance();
        GameServices::Uninstall();
    }

    // Installs the services again over another store, as a new run of the game would.
    void Restart(PreferenceStore& next) {
        CommonData::ResetInstance();
        SdkClient::ResetInstance();
        store = &next;
        Install();
    }
    CommonData& Data() { return CommonData::GetInstance(); }

    VirtualClock clock{kMarch8Noon, 8 * 60};
    Resources resources;
    Log log;
    Random random{7};
    GameSettings settings;
    PreferenceStore memory;
    PreferenceStore* store = &memory;

private:
    void Install() { GameServices::Install({&clock, store, &resources, &log, &random, &settings}); }
};

}  // namespace pomora::test
