// WeChat's user-information answer as the login reads it: the profile is logged and its open
// id, nickname and avatar stored, or the login shows its error. The game waits at its login
// screen; every input is WeChat's answer to one profile request of the login.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzGame.h"
#include "FuzzHttp.h"
#include "app/Login.h"

namespace {

using namespace pomora;

std::string gProfile;
fuzz::FuzzHttp gHttp([](const HttpRequest& request) {
    if (request.url.find("sns/userinfo?") == std::string::npos) return HttpResponse{};
    return HttpResponse{200, gProfile, {}};
});

// A player who never logged in: the login screen is up.
fuzz::KeptGame gGame([] { return fuzz::BaseOptions(gHttp, RunMode::Device); });

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    pomora::fuzz::GameTargetFlags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gProfile.assign(reinterpret_cast<const char*>(data), size);
    HeadlessHost& host = gGame.Get();
    Login* login = host.World().Find<Login>();
    if (login == nullptr) return 0;
    login->StartRoutine(login->GetWeChatUserInfo("fuzz-access-token", "o-fuzz"));
    host.Frames(3);
    host.GetLog().TakeNew();
    (void)host.TakeToasts();
    return 0;
}
