/*
 * Implements the game's shell and decides how a run starts. A nested service object holds the
 * screen positions and audio sources, which the first activation fills before registering it with
 * the game context. From then on the static accessors reach it through that context. Start-up then
 * chains callbacks: login if needed, then loading, then the home screen.
 */
#include "app/MainScene.h"

#include "app/Home.h"
#include "app/Loading.h"
#include "app/Login.h"
#include "app/ToastUtils.h"
#include "platform/Audio.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "state/CommonData.h"
#include "state/GameContext.h"
#include "state/GameSettings.h"

namespace pomora {

// The shell's state lives here, with the scene object that holds the canvas and the audio
// sources, and goes with it.
class MainScene::Services final : public Shell {
public:
    explicit Services(MainScene& scene) : _scene(scene) {}

    void ShowUI(Node& ui) override { ui.SetPosition(show); }
    void HideUI(Node& ui) override { ui.SetPosition(hide); }
    void PlaySound(SoundEffects sound) override {
        auto index = static_cast<size_t>(sound);
        // Before start-up there is no source, and an effect without a clip is ignored: with five
        // clips, index 4 plays and 5 does nothing.
        if (effects == nullptr || index >= clips().size()) return;
        effects->SetLoop(false);
        effects->SetClip(clips()[index]);
        effects->Play();
    }
    void PlayBgm() override {
        if (bgm == nullptr) return;
        bgm->SetLoop(true);
        bgm->Play();
    }
    void StopBgm() override {
        if (bgm != nullptr) bgm->Stop();
    }
    void ShowToast(const std::string& text) override {
        if (started()) ToastUtils::Show(text, *_scene.gmCanvas);
    }
    void ShowToastReward(const std::string& text) override {
        if (started()) ToastUtils::ShowReward(text, *_scene.gmCanvas);
    }

    Node* OverlayParent() const override { return started() ? _scene.gmCanvas : nullptr; }

    // The music source doubles as the started flag: it is null until the first activation, and
    // until then toasts are dropped and there is no overlay parent.
    bool started() const { return bgm != nullptr; }
    // The scene's own list, bound from the scene file.
    const std::vector<std::string>& clips() const { return _scene.gmSoundEffects; }

    Vec3 show;
    Vec3 hide;
    AudioSource* bgm = nullptr;
    AudioSource* effects = nullptr;

private:
    MainScene& _scene;
};

MainScene::MainScene() : _services(std::make_unique<Services>(*this)) {}

MainScene::~MainScene() {
    // The services are still alive in this body, as members are destroyed after it, so the context
    // can drop its reference first. The context itself may already be gone.
    if (GameContext::Exists()) GameContext::Current().ClearShell(*_services);
}

MainScene::Services* MainScene::Running() {
    if (!GameContext::Exists()) return nullptr;
    // The cast gives null when the registered shell is of another class; the static accessors then
    // return zero positions or an empty list.
    return dynamic_cast<Services*>(&GameContext::Current().GetShell());
}

void MainScene::Bind(Binder& binder) {
    binder.Bind("gmCanvas", gmCanvas);
    binder.Bind("gmUILoading", gmUILoading);
    binder.Bind("gmUIHome", gmUIHome);
    binder.Bind("gmUILogin", gmUILogin);
    // The pages the home screen opens; a scene may lack some.
    for (auto [field, node] : {std::pair{"gmUIMyFruit", &gmUIMyFruit},
                               {"gmUITransfer", &gmUITransfer},
                               {"gmTransferRecord", &gmTransferRecord},
                               {"gmSettings", &gmSettings},
                               {"gmLogOut", &gmLogOut}}) {
        binder.BindOptional(field, *node);
    }
    binder.BindController("scriptLogin", scriptLogin);
    binder.BindController("scriptLoading", scriptLoading);
    binder.BindController("scriptHome", scriptHome);
    binder.Value("gmSoundEffects", gmSoundEffects);
    // Clips are looked up by the effect's enum value, so the list has to be as long as the table
    // of effect names.
    if (gmSoundEffects.size() != std::size(kSoundEffectNames)) {
        binder.Fail("gmSoundEffects", "needs one clip for each of the five sound effects");
    }
    // The first activation takes sources 0 and 1 without checking, so a shorter list has to be
    // reported here.
    if (GetNode().AudioSources().size() < 2) {
        binder.Fail("audio", "the shell needs two audio sources: music, then effects");
    }
}

void MainScene::OnFirstActivate() {
    Services& s = *_services;
    s.show = GetNode().Position();
    // Only x changes: a shown position of (360, 640, 0) gives a hidden one of (-3600, 640, 0).
    s.hide = {s.show.x * -10, s.show.y, s.show.z};
    s.bgm = GetNode().AudioSources()[0].get();
    s.effects = GetNode().AudioSources()[1].get();
    GameContext& context = GameContext::Current();
    // Registered once the positions and sources are set and before any page is shown, so pages
    // that use the shell find it complete.
    context.SetShell(s);

    Home* home = scriptHome;
    Loading* loading = scriptLoading;
    // The development host plays without a WeChat identity; the phone logs in first.
    if (!context.Settings().IsEditor()) {
        Log& log = GetEngine().GetLog();
        auto openId = CommonData::GetInstance().GetWeChatOpenId();
        log.Write("weChatOpenId:" + openId.value_or(""));
        // An id that was never stored and one stored as empty both lead to the login.
        if (!openId || openId->empty()) {
            log.Write("weChatOpenId null:");
            // The lambdas capture the page pointers by value, so they stay valid after this method
            // returns.
            scriptLogin->Show([loading, home] { loading->Show([home] { home->Show(); }); });
            return;
        }
        log.Write("weChatOpenId !=null: 进入");
    }
    loading->Show([home] { home->Show(); });
}

Vec3 MainScene::Vector3Show() {
    Services* s = Running();
    return s != nullptr ? s->show : Vec3{};
}

Vec3 MainScene::Vector3Hide() {
    Services* s = Running();
    return s != nullptr ? s->hide : Vec3{};
}

const std::vector<std::string>& MainScene::SoundClips() {
    // Static, so the returned reference outlives the call when no shell is running.
    static const std::vector<std::string> none;
    Services* s = Running();
    return s != nullptr ? s->clips() : none;
}

}  // namespace pomora
