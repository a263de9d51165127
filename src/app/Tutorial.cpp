#include "app/Tutorial.h"

#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "state/CommonData.h"

namespace pomora {

void Tutorial::Bind(Binder& binder) {
    binder.Bind("gmGuide2", gmGuide2);
    binder.Bind("gmGuide3", gmGuide3);
}

bool Tutorial::Finished() {
    return CommonData::GetInstance().GetGuide(1);
}

void Tutorial::Start() {
    StartRoutine(Guide());
}

Routine Tutorial::Guide() {
    co_await Seconds{1.0f};
    if (Finished()) co_return;
    // Without the opening dialog its start button is taken as pressed.
    GetEngine().GetLog().Write("Guide1 not available yet");
    GiveGuideGift();
    gmGuide3->SetActive(true);
}

void Tutorial::GiveGuideGift() {
    CommonData& data = CommonData::GetInstance();
    // A tutorial that resumes at the next start must not hand out another fruit, nor put one
    // over a fruit the player has bought or merged meanwhile.
    if (data.GetGuideGift()) return;
    CommonData::SaveTogether save(data);
    for (auto& [i, item] : data.GameItems()) {
        if (item.Level != SyntheticItem::Empty) continue;
        item.Level = 1;
        item.Status = SyntheticItem::StatusNormal;
        data.UpdateGameItemsData();
        break;
    }
    data.SetGuideGift();
}

void Tutorial::OnBought() {
    if (!gmGuide3->ActiveSelf()) return;
    gmGuide3->SetActive(false);
    CommonData::GetInstance().SetGuide(3);
    gmGuide2->SetActive(true);
}

void Tutorial::CheckGuide() {
    CommonData& data = CommonData::GetInstance();
    if (data.GetGuide(3) && !data.GetGuide(1)) {
        data.SetGuide(1);
        gmGuide2->SetActive(false);
        onFinished.Emit();
    }
}

}  // namespace pomora
