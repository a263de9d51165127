// The desktop's sound device over SDL_mixer, with the shipped clips. There is no sound card
// on a build machine, which is the fallback the device must survive, quietly.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "render/SdlAudio.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

class SdlAudioTest : public ::testing::Test {
protected:
    // A driver that does not exist stands for a machine whose sound fails to open.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    Resources resources{test::AssetsDir()};
    Log log;
};

TEST_F(SdlAudioTest, ADeviceThatFailsToOpenSaysSoInOneLineAndPlaysSilent) {
    SdlAudio audio(resources, &log);
    ASSERT_TRUE(audio.HasDevice());
    EXPECT_EQ(audio.DriverName(), "dummy");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("no sound device"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("playing silent"), std::string::npos) << log.Lines()[0];
}

// What the sound library itself writes to the terminal while the device opens.
std::string TerminalWhileOpening(Resources& resources, Log& log) {
    std::FILE* capture = std::tmpfile();
    int saved = dup(2);
    dup2(fileno(capture), 2);
    { SdlAudio audio(resources, &log); }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    std::string said;
    for (int c; (c = std::fgetc(capture)) != EOF;)
        said += static_cast<char>(c);
    std::fclose(capture);
    return said;
}

TEST_F(SdlAudioTest, WithoutASoundCardTheSoundLibrariesKeepQuiet) {
    unsetenv("SDL_AUDIODRIVER");  // the machine's own drivers, as a player starts the game
    std::string said = TerminalWhileOpening(resources, log);
    EXPECT_EQ(said.find("ALSA"), std::string::npos) << said;
    EXPECT_EQ(said, "");
    // A machine with sound says nothing; one without says it once.
    EXPECT_LE(log.Lines().size(), 1u);
}

TEST_F(SdlAudioTest, PlayingOnAChannelCutsOffOnlyWhatThatChannelPlayed) {
    SdlAudio audio(resources, &log);
    int music = audio.OpenChannel();
    int effects = audio.OpenChannel();
    EXPECT_NE(music, effects);

    // Looping, so that no clip ends by itself while the test looks.
    audio.Play(music, "Audio/bgm", true);
    audio.Play(effects, "Audio/welcome_back", true);
    EXPECT_EQ(audio.PlayingClip(music), "Audio/bgm");
    EXPECT_EQ(audio.PlayingClip(effects), "Audio/welcome_back");

    audio.Play(effects, "Audio/click", true);
    EXPECT_EQ(audio.PlayingClip(effects), "Audio/click");
    EXPECT_EQ(audio.PlayingClip(music), "Audio/bgm");

    audio.Play(effects, "Audio/click", true);
    EXPECT_EQ(audio.CachedClips(), 3u);  // each file decoded once

    audio.Stop(music);
    EXPECT_EQ(audio.PlayingClip(music), "");
    EXPECT_EQ(audio.PlayingClip(effects), "Audio/click");
}

TEST_F(SdlAudioTest, MutedFromTheStartItOpensNoDeviceUntilUnmuted) {
    SdlAudio audio(resources, &log, true);
    EXPECT_FALSE(audio.HasDevice());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_TRUE(log.Lines().empty());
    int music = audio.OpenChannel();
    int effects = audio.OpenChannel();
    audio.Play(music, "Audio/bgm", true);
    audio.Play(effects, "Audio/click", false);
    EXPECT_EQ(audio.PlayingClip(music), "");

    // Unmuted, the music starts; the click it missed is not played late.
    audio.SetMuted(false);
    ASSERT_TRUE(audio.HasDevice());
    EXPECT_EQ(audio.PlayingClip(music), "Audio/bgm");
    EXPECT_EQ(audio.PlayingClip(effects), "");
}

TEST_F(SdlAudioTest, AnOpenDeviceMutedKeepsTheMusicGoingSilently) {
    SdlAudio audio(resources, &log);
    int music = audio.OpenChannel();
    audio.Play(music, "Audio/bgm", true);
    audio.SetMuted(true);
    EXPECT_EQ(audio.PlayingClip(music), "Audio/bgm");
    audio.SetMuted(false);
    EXPECT_EQ(audio.PlayingClip(music), "Audio/bgm");
}

TEST_F(SdlAudioTest, AMissingClipOrChannelPlaysNothingAndIsReportedOnce) {
    SdlAudio audio(resources, &log);
    int channel = audio.OpenChannel();
    audio.Play(channel, "Audio/bgm", true);
    log.Clear();

    // A clip that does not exist still cuts off what the channel played.
    audio.Play(channel, "Audio/nothing_here", false);
    audio.Play(channel, "Audio/nothing_here", false);
    EXPECT_EQ(audio.PlayingClip(channel), "");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Audio/nothing_here"), std::string::npos);

    // Channels the scene never opened, and paths that leave the assets, are ignored.
    audio.Play(channel + 1, "Audio/click", false);
    audio.Play(-1, "Audio/click", false);
    audio.Stop(channel + 5);
    audio.Play(channel, "../Audio/click", false);
    EXPECT_EQ(audio.PlayingClip(channel), "");
}

}  // namespace
}  // namespace pomora
