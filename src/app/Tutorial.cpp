#include "app/Tutorial.h"

#include "app/Guide1.h"
#include "app/Guide2.h"
#include "board/SyntheticArea.h"
#include "platform/Binder.h"
#include "platform/Node.h"
#include "state/CommonData.h"

namespace pomora {

void Tutorial::Bind(Binder& binder) {
    binder.Bind("gmGuide2", gmGuide2);
    binder.Bind("gmGuide3", gmGuide3);
    binder.BindController("scriptGuide1", scriptGuide1);
    binder.BindController("scriptGuide2", scriptGuide2);
    binder.BindController("scriptSyntheticArea", scriptSyntheticArea);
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
    scriptGuide1->Show([this] { OnGuide1Closed(); });
}

void Tutorial::OnGuide1Closed() {
    if (Finished()) return;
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

// While the merge hint shows, its finger drags between two fruits that merge. The mask leaves
// only the board to use, so a player who sold a fruit meanwhile and has no two alike would be
// stuck: the buy hint comes back for another purchase.
void Tutorial::Update() {
    if (!gmGuide2->ActiveSelf() || Finished()) return;
    if (auto pair = MergeablePair()) {
        PointFingerAt(pair->first, pair->second);
    } else {
        gmGuide2->SetActive(false);
        gmGuide3->SetActive(true);
    }
}

std::optional<std::pair<int, int>> Tutorial::MergeablePair() {
    const auto& items = CommonData::GetInstance().GameItems();
    for (const auto& [i, a] : items) {
        // Two fruits of level 37 open the dividend draw, not a merge.
        if (a.Level < 1 || a.Level >= 37) continue;
        for (const auto& [j, b] : items) {
            if (j > i && b.Level == a.Level) return std::pair{i, j};
        }
    }
    return std::nullopt;
}

void Tutorial::PointFingerAt(int from, int to) {
    const auto& slots = scriptSyntheticArea->Slots();
    if (static_cast<size_t>(std::max(from, to)) >= slots.size()) return;
    Node& path = *scriptGuide2->gmMovePath;
    // The fruit picture of each slot (its child 1) is what the player picks up.
    path.Child(0)->SetPosition(slots[static_cast<size_t>(from)]->Child(1)->Position());
    path.Child(1)->SetPosition(slots[static_cast<size_t>(to)]->Child(1)->Position());
}

}  // namespace pomora
