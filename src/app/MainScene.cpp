#include "app/MainScene.h"

#include "app/Home.h"
#include "app/Loading.h"
#include "app/ToastUtils.h"
#include "platform/Binder.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "state/CommonData.h"
#include "state/GameServices.h"
#include "state/GameSettings.h"

namespace pomora {

namespace {

struct ShellState {
    Vec3 show;
    Vec3 hide;
    NodeRef toastParent;
    NodeRef shell;  // owns the two audio sources
    AudioSource* bgm = nullptr;
    AudioSource* sound = nullptr;
    std::vector<std::string> clips;
};

ShellState& Shell() {
    static ShellState state;
    return state;
}

bool ShellAlive() {
    return !Shell().shell.expired();
}

}  // namespace

void MainScene::Bind(Binder& binder) {
    binder.Bind("gmCanvas", gmCanvas);
    binder.Bind("gmUILoading", gmUILoading);
    binder.Bind("gmUIHome", gmUIHome);
    // Pages that later screens of the game bring.
    for (auto [field, node] : {std::pair{"gmUILogin", &gmUILogin},
                               {"gmUIMyFruit", &gmUIMyFruit},
                               {"gmUITransfer", &gmUITransfer},
                               {"gmTransferRecord", &gmTransferRecord},
                               {"gmSettings", &gmSettings},
                               {"gmLogOut", &gmLogOut}}) {
        binder.BindOptional(field, *node);
    }
    binder.BindController("scriptLoading", scriptLoading);
    binder.BindController("scriptHome", scriptHome);
    binder.Value("gmSoundEffects", gmSoundEffects);
    if (gmSoundEffects.size() != std::size(kSoundEffectNames)) {
        binder.Fail("gmSoundEffects", "needs one clip for each of the five sound effects");
    }
    if (GetNode().AudioSources().size() < 2) {
        binder.Fail("audio", "the shell needs two audio sources: music, then effects");
    }
}

void MainScene::OnFirstActivate() {
    ShellState& s = Shell();
    s.toastParent = gmCanvas->Ref();
    s.show = GetNode().Position();
    s.hide = {s.show.x * -10, s.show.y, s.show.z};
    for (const auto& clip : gmSoundEffects)
        s.clips.push_back(clip);
    s.shell = GetNode().Ref();
    s.bgm = GetNode().AudioSources()[0].get();
    s.sound = GetNode().AudioSources()[1].get();

    if (!GameServices::GetSettings().IsEditor()) {
        Log& log = GameServices::GetLog();
        auto openId = CommonData::GetInstance().GetWeChatOpenId();
        log.Write("weChatOpenId:" + openId.value_or(""));
        if (!openId || openId->empty()) {
            log.Write("weChatOpenId null:");
            // The login screen joins here; until it exists the game goes straight to loading.
            Home* home = scriptHome;
            scriptLoading->Show([home] { home->Show(); });
            return;
        }
        log.Write("weChatOpenId !=null: 进入");
    }
    Home* home = scriptHome;
    scriptLoading->Show([home] { home->Show(); });
}

Vec3 MainScene::Vector3Show() {
    return Shell().show;
}
Vec3 MainScene::Vector3Hide() {
    return Shell().hide;
}

void MainScene::ShowUI(Node& ui) {
    ui.SetPosition(Shell().show);
}

void MainScene::HideUI(Node& ui) {
    ui.SetPosition(Shell().hide);
}

void MainScene::PlaySound(SoundEffects soundEffects) {
    ShellState& s = Shell();
    auto index = static_cast<size_t>(soundEffects);
    if (!ShellAlive() || index >= s.clips.size()) return;
    s.sound->SetLoop(false);
    s.sound->SetClip(s.clips[index]);
    s.sound->Play();
}

void MainScene::PlayBgm() {
    if (!ShellAlive()) return;
    Shell().bgm->SetLoop(true);
    Shell().bgm->Play();
}

void MainScene::StopBgm() {
    if (ShellAlive()) Shell().bgm->Stop();
}

void MainScene::ShowToast(const std::string& text) {
    if (auto parent = Shell().toastParent.lock()) ToastUtils::Show(text, *parent);
}

void MainScene::ShowToastReward(const std::string& text) {
    if (auto parent = Shell().toastParent.lock()) ToastUtils::ShowReward(text, *parent);
}

const std::vector<std::string>& MainScene::SoundClips() {
    return Shell().clips;
}

void MainScene::ResetStatics() {
    Shell() = ShellState{};
}

}  // namespace pomora
