#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Log.h"

namespace pomora {
namespace {

// The driver takes the new lines and sounds at every dump and may run for hours: what it has
// taken must not pile up, while tests keep reading the whole history.
TEST(Recording, WhatWasTakenIsForgottenOnlyWhenAskedAndNothingUntakenIsLost) {
    Log log;
    log.Write("a");
    log.Write("b");
    EXPECT_EQ(log.TakeNew(), (std::vector<std::string>{"a", "b"}));
    log.Write("c");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"a", "b", "c"}));  // history by default

    log.SetForgetTaken(true);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"c"}));
    log.Write("d");
    EXPECT_EQ(log.TakeNew(), (std::vector<std::string>{"c", "d"}));
    EXPECT_TRUE(log.Lines().empty());
    log.Write("e");
    EXPECT_EQ(log.TakeNew(), (std::vector<std::string>{"e"}));

    RecordingAudio audio;
    int channel = audio.OpenChannel();
    audio.Play(channel, "x", false);
    EXPECT_EQ(audio.TakeNew().size(), 1u);
    audio.Play(channel, "y", false);
    audio.SetForgetTaken(true);
    audio.Stop(channel);
    ASSERT_EQ(audio.Events().size(), 2u);
    auto fresh = audio.TakeNew();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].clip, "y");
    EXPECT_TRUE(fresh[1].stop);
    EXPECT_TRUE(audio.Events().empty());
}

}  // namespace
}  // namespace pomora
