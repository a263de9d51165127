// What the phone's SDK hands the game: advertisement callbacks with their information texts,
// the WeChat authorisation's and the withdrawal's success and failure texts, and the parameters
// the game asks it for. The fuzzer plays the SDK and a player who taps whatever button is on
// the screen; the game must take any text, in any order, without crashing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzGame.h"
#include "FuzzHttp.h"
#include "FuzzSdk.h"
#include "sdk/SdkClient.h"

namespace {

using namespace pomora;

fuzz::FuzzHttp gHttp;
fuzz::FuzzSdk* gSdk = nullptr;
int gGames = 0;

fuzz::KeptGame gGame([] {
    // Every other game starts at the login screen, the others logged in at the home screen.
    HeadlessOptions o = fuzz::BaseOptions(gHttp, RunMode::Device);
    if (++gGames % 2 == 0) o.prefs = {{"_weChatOpenId", std::string("o-fuzz")}};
    return o;
});

HeadlessHost& Game() {
    HeadlessHost& host = gGame.Get();
    // A new game comes with the development stand-in: put ours in its place.
    gSdk = dynamic_cast<fuzz::FuzzSdk*>(&SdkClient::GetInstance().Native());
    if (gSdk != nullptr) return host;
    auto sdk = std::make_unique<fuzz::FuzzSdk>();
    gSdk = sdk.get();
    SdkClient::GetInstance().SetNative(std::move(sdk));
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    pomora::fuzz::GameTargetFlags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    HeadlessHost& host = Game();
    // The player's taps first, then the SDK's texts for whatever they ask.
    int taps = input.ConsumeIntegralInRange(1, 4);
    std::vector<uint8_t> choices;
    for (int i = 0; i < taps; ++i)
        choices.push_back(input.ConsumeIntegral<uint8_t>());
    gSdk->texts.clear();
    while (input.remaining_bytes() > 0 && gSdk->texts.size() < 16) {
        uint8_t kind = input.ConsumeIntegral<uint8_t>();
        gSdk->texts.push_back({kind, input.ConsumeRandomLengthString(512)});
    }
    for (uint8_t choice : choices) {
        if (host.World().GetEngine().QuitRequested()) break;
        if (choice == 0xFF) {
            host.Advance(1.0);  // a second passes: timers, limits, routines
        } else {
            fuzz::TapButton(host, choice);
        }
    }
    // The hand-offs of the last callbacks reach the main loop.
    if (!host.World().GetEngine().QuitRequested()) host.Frames(3);
    host.GetLog().TakeNew();
    (void)host.TakeToasts();
    (void)host.TakeSounds();
    return 0;
}
