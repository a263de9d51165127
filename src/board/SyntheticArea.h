#pragma once

// The merge board: twelve slots, each empty or holding a fruit of level 1 to 37 or a
// dividend fruit (38) with a picture of its own. The player drags a fruit onto another slot:
// onto an equal fruit the two merge into the next level, otherwise the two slots exchange
// their contents. Every fruit earns coins, paid every 4 seconds. While the automatic mode is
// on, the board merges the lowest equal pair by itself every 2 seconds.
//
// The live slots are the store's twelve records (CommonData::GameItems); the board changes
// them in place and writes them back after each change, one save per drop or purchase.
//
// The board tells the screen above it what happened through its signals (a fruit picked up,
// a fruit let go, a merge); it never includes that screen.
//
// Two level-37 fruits open the dividend draw, which leaves the board taking input: the pair
// merges into a dividend fruit when the draw reports its prize, once, and only while both
// records still hold level 37. Until then the automatic runs leave level 37 alone.
//
// A merge that reaches no new level pays beyond the new fruit (MergeReward): the third merge
// ever opens the cash red envelope, every third merge asks the backend for a small red
// envelope (a toast and a flight of envelopes), and a schedule of merge counts plays a rewarded
// video worth the next twelve purchases. The board is that video's listener.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "platform/Signal.h"
#include "sdk/RewardedVideo.h"
#include "state/SyntheticItem.h"

namespace pomora {

class DialogCashRedEnvelope;
class DialogGiftBag;
class DialogNewItemUnlock;
class DialogReceiveDividends;
class DialogReward2;
class RedEnvelopeFlightAnim;
class Image;
class Text;
struct Picture;

class SyntheticArea : public Behaviour {
public:
    SyntheticArea();

    static constexpr std::string_view kTypeName = "SyntheticArea";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;
    void Update() override;
    bool AcceptsDrag() const override { return true; }
    void OnDrag(const PointerEvent& eventData) override;

    // Places a fruit of `level` in the first empty slot; the caller has charged the price.
    void Buy(int32_t level);
    bool IsEmptyArea() const;
    int64_t GetSecondGenCoin() const;
    void AddCoinAnim();
    void RefreshItems();
    void SyntheticDetection(Vec2 touchPosition);
    Node* GetTouchItem(Vec2 vector2);
    void Swap(SyntheticItem& o1, SyntheticItem& o2);

    bool AutomaticSynthesisEnabled() const { return _automaticSynthesisEnabled; }
    void SetAutomaticSynthesisEnabled(bool enabled) { _automaticSynthesisEnabled = enabled; }
    void StartAutomaticSynthesis();
    Routine AutomaticSynthesis();

    // A fruit was picked up (the drag begins).
    Signal<> onPickUp;
    // The picked-up fruit was let go at a point; the slot it came from.
    Signal<Vec2, int32_t> onDrop;
    // The pointer went up over the board, whether or not it carried a fruit.
    Signal<> onRelease;
    // Two fruits are merging (counted, before the records change).
    Signal<> onMerged;

    // What a merge that reached no new level pays, given the merged fruit's place.
    void MergeReward(Vec3 position);
    // The backend's red envelope: the preview, and when it answers, the grant.
    Routine Report(Vec3 position);
    Routine Reward(Vec3 position);
    // The merge video was watched: the next twelve purchases' worth of coins.
    void OnClose(const std::string& adInfo);
    // Whether the merge video was asked for and has not ended yet.
    bool VideoAsked() const { return _video.InFlight(); }

    // The slot widgets, once the setup has made them (empty before).
    const std::vector<Node*>& Slots() const { return _items; }
    int32_t StartPosition() const { return _startPosition; }

    Node* gmItem = nullptr;
    Node* gmSyntheticItemManual = nullptr;
    Node* gmSyntheticItemAutomatic = nullptr;
    DialogNewItemUnlock* scriptDialogNewItemUnlock = nullptr;
    DialogReceiveDividends* scriptDialogReceiveDividends = nullptr;
    DialogGiftBag* scriptDialogGiftBag = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;
    // The third merge ever opens it.
    DialogCashRedEnvelope* scriptDialogCashRedEnvelope = nullptr;
    // A granted red envelope flies from the merged fruit to this marker at the cash balance.
    RedEnvelopeFlightAnim* scriptRedEnvelopeFlightAnim = nullptr;
    Node* gmRedEnvelopeFlightAnimEnd = nullptr;

private:
    Routine Setup();
    void Merge(SyntheticItem& start, SyntheticItem& end, int32_t endIndex);
    void OpenDividendDraw(int32_t startIndex, int32_t endIndex);
    void MergeDividend(int32_t startIndex, int32_t endIndex, int32_t picture);
    // Whether a draw was opened for two slots that both still hold level 37 and has not
    // reported its prize.
    bool DividendDrawWaiting() const;
    const Picture* FruitPicture(int32_t level);
    static bool DialogInFront();

    std::vector<Node*> _items;
    std::vector<Image*> _itemImages;
    std::vector<Node*> _levelItems;
    std::vector<Text*> _levelTexts;
    std::vector<Text*> _addCoinTexts;
    int32_t _startPosition = -1;
    int32_t _endPosition = -1;
    int32_t _recyclerItemPosition = -1;
    NodeRef _touchItem;
    bool _touching = false;
    bool _automaticSynthesisEnabled = false;
    std::set<int32_t> _levels;
    struct DividendPair {
        int32_t start;
        int32_t end;
    };
    std::optional<DividendPair> _dividendDraw;  // the pair the open draw was asked for
    std::unordered_map<int32_t, const Picture*> _pictures;
    RewardedVideo _video;
};

}  // namespace pomora
