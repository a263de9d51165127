/*
 * Runs the merge board: it draws the slots, lets the player drag fruits, flies matching pairs
 * together by itself and pays out what follows. The slots' contents live in CommonData; the
 * widgets are kept here in parallel vectors, and RefreshItems paints the one onto the other. A
 * dragged and an automatic move share `_startPosition`, the slot whose fruit is in the air, and
 * both end in SyntheticDetection, which swaps, merges or opens the dividend draw. A merge leads on
 * to an announcement or to MergeReward. Setup builds the slots a frame after activation; until
 * then Update and the automatic move do nothing.
 */
#include "board/SyntheticArea.h"

#include <memory>

#include "board/RedEnvelopeFlightAnim.h"
#include "dialogs/BaseDialog.h"
#include "dialogs/DialogCashRedEnvelope.h"
#include "dialogs/DialogGiftBag.h"
#include "dialogs/DialogNewItemUnlock.h"
#include "dialogs/DialogReceiveDividends.h"
#include "dialogs/DialogReward2.h"
#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "sdk/Result.h"
#include "sdk/SdkClient.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/Config.h"
#include "state/FrontStack.h"
#include "state/PriceUtils.h"
#include "state/Shell.h"
#include "state/UnitSizeUtils.h"

namespace pomora {

namespace {

CommonData& Data() {
    return CommonData::GetInstance();
}

// Whether the n-th merge ever plays the coin video. Between the 76th and the 156th merge the
// videos come alternately on multiples of 12 and of 15; the stored flag says which is next, so
// the rhythm carries over a restart.
bool VideoDue(CommonData& data, int32_t n) {
    // Outside the window the flag is neither read nor changed: 75 and 165 play, 160 does not.
    if (n < 76 || n > 156) return n % 15 == 0;
    // Asking changes the answer, so call this once for a merge. With the flag set, 84 plays and
    // clears it, 90 plays and sets it again, then come 96 and 105. 120 is a multiple of both but
    // uses up one turn: after 108 it plays as a multiple of 15, and the next is 132.
    if (data.Get12()) {
        if (n % 12 != 0) return false;
        data.Set12(false);
        return true;
    }
    if (n % 15 != 0) return false;
    data.Set12(true);
    return true;
}

}  // namespace

SyntheticArea::SyntheticArea()
    : _video(*this, {.closed = [this](const std::string& adInfo) { OnClose(adInfo); },
                     .loadFailureToast = nullptr,
                     .exceptionToast = nullptr}) {}

bool SyntheticArea::DialogInFront() {
    return FrontStack::Get().CurrentUI().has_value();
}

void SyntheticArea::Bind(Binder& binder) {
    binder.Bind("gmItem", gmItem);
    binder.Bind("gmSyntheticItemManual", gmSyntheticItemManual);
    binder.Bind("gmSyntheticItemAutomatic", gmSyntheticItemAutomatic);
    binder.BindController("scriptDialogNewItemUnlock", scriptDialogNewItemUnlock);
    binder.BindController("scriptDialogReceiveDividends", scriptDialogReceiveDividends);
    binder.BindController("scriptDialogGiftBag", scriptDialogGiftBag);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
    binder.BindController("scriptDialogCashRedEnvelope", scriptDialogCashRedEnvelope);
    binder.BindController("scriptRedEnvelopeFlightAnim", scriptRedEnvelopeFlightAnim);
    binder.Bind("gmRedEnvelopeFlightAnimEnd", gmRedEnvelopeFlightAnimEnd);
    // Later code sets a picture on both copies without testing for null, so a layout that lacks an
    // image is reported here.
    for (Node* copy : {gmSyntheticItemManual, gmSyntheticItemAutomatic}) {
        if (copy->GetImage() == nullptr)
            binder.Fail(copy->Name(), "the flying copy of a fruit needs an image");
    }
    // The slot template: 1 fruit image, 2 level badge with its text, 3 coin text; the
    // widget itself is the drop target and holds "StarAnim".
    auto need = [&](bool ok, const std::string& what) {
        // Setup reaches through these children without null checks, so the template's shape is
        // tested once, before copies are made of it.
        if (!ok) binder.Fail("gmItem", what);
    };
    need(gmItem->GetHitBox() != nullptr, "the slot needs a hit box");
    need(gmItem->Child(1) && gmItem->Child(1)->GetImage(), "child 1 must be the fruit image");
    need(gmItem->Child(2) && gmItem->Child(2)->Child(0) && gmItem->Child(2)->Child(0)->GetText(),
         "child 2 must be the level badge with its text");
    need(gmItem->Child(3) && gmItem->Child(3)->GetText(), "child 3 must be the coin text");
    need(gmItem->Find("StarAnim") && gmItem->Find("StarAnim")->GetAnimator(),
         "needs a \"StarAnim\" with states");
}

void SyntheticArea::OnFirstActivate() {
    StartRoutine(Setup());
    // The first attempt comes after 4 s, then one every 2 s. A flight takes 0.3 s and has landed
    // by the next attempt.
    InvokeRepeating([this] { StartAutomaticSynthesis(); }, 4, 2);
}

Routine SyntheticArea::Setup() {
    co_await NextFrame{};
    Scene& scene = GetNode().GetScene();
    // One pass fills all the vectors, so index i means slot i in each of them and matches key i in
    // GameItems(). Skipping a push for one slot would shift every later one.
    for (int32_t i = 0; i < CommonData::MaxAnimal; ++i) {
        Node& slot = scene.Instantiate(*gmItem, GetNode());
        slot.SetName("item" + std::to_string(i));
        slot.SetActive(true);
        _items.push_back(&slot);
        _itemImages.push_back(slot.Child(1)->GetImage());
        Node* coinText = slot.Child(3);
        _addCoinTexts.push_back(coinText->GetText());
        coinText->SetActive(false);
        _levelItems.push_back(slot.Child(2));
        _levelTexts.push_back(slot.Child(2)->Child(0)->GetText());
    }
    // The period of 4 s is also the factor AddCoinAnim multiplies the income by; change the two
    // together.
    InvokeRepeating([this] { AddCoinAnim(); }, 4, 4);
}

void SyntheticArea::Update() {
    if (_items.empty()) return;
    Input& input = GetEngine().GetInput();
    Vec2 pointer = input.PointerPosition();
    if (input.PointerDown() && !DialogInFront()) {
        Node* touched = GetTouchItem(pointer);
        // The picture is held weakly and `_touching` is kept beside it, so a drop is still carried
        // out if the node is gone by then.
        _touchItem = touched != nullptr ? touched->Ref() : NodeRef{};
        _touching = touched != nullptr;
        if (touched != nullptr) {
            touched->SetActive(false);
            gmSyntheticItemManual->SetPosition(touched->Position());
            gmSyntheticItemManual->SetActive(true);
            // `_startPosition` was set by GetTouchItem a moment ago.
            auto sprite = Data().GameItems().at(_startPosition).GetSprite();
            if (sprite) gmSyntheticItemManual->GetImage()->SetPicture(*sprite);
            onPickUp.Emit();
        }
    }
    if (input.PointerUp() && !DialogInFront()) {
        if (_touching) {
            // The drop and what the screen above does with it (a sale) are one action.
            CommonData::SaveTogether save(Data());
            // This clears `_startPosition`, so listeners of onDrop are given
            // `_recyclerItemPosition`, which still names the slot the fruit came from.
            SyntheticDetection(pointer);
            onDrop.Emit(pointer, _recyclerItemPosition);
            // Shown again whatever the drop did; if the slot is now empty, the RefreshItems at the
            // end of this Update hides the picture in the same frame.
            if (auto touched = _touchItem.lock()) touched->SetActive(true);
            _touchItem = {};
            _touching = false;
        }
        // Sent on a release that held no fruit as well, unlike onDrop.
        onRelease.Emit();
        gmSyntheticItemManual->SetActive(false);
    }
    // Repainting every frame means that code elsewhere can change the items without telling the
    // board.
    RefreshItems();
}

void SyntheticArea::OnDrag(const PointerEvent& eventData) {
    if (DialogInFront()) return;
    // Not tied to a held fruit: a release hides the copy, and the next pick-up places it afresh.
    gmSyntheticItemManual->SetPosition({eventData.position.x, eventData.position.y, 0});
}

// Finds the first slot whose picture lies under the point. As a side effect it stores that slot in
// `_startPosition` and `_recyclerItemPosition`; a miss leaves both unchanged.
Node* SyntheticArea::GetTouchItem(Vec2 vector2) {
    for (size_t i = 0; i < _itemImages.size(); ++i) {
        HitBox* box = _itemImages[i]->GetNode().FindHitBoxInSubtree();
        if (box != nullptr && box->Contains(vector2)) {
            _startPosition = _recyclerItemPosition = static_cast<int32_t>(i);
            return &_itemImages[i]->GetNode();
        }
    }
    return nullptr;
}

// Ends a move, dragged or automatic, of the fruit in `_startPosition` at the given point. If no
// other slot lies there the items stay as they are, and clearing `_startPosition` lets
// RefreshItems draw the fruit in its old place.
void SyntheticArea::SyntheticDetection(Vec2 touchPosition) {
    if (_startPosition == -1 || DialogInFront()) return;
    // A drag arrives inside the SaveTogether that Update opened, but an automatic move does not,
    // so one is opened here as well.
    CommonData::SaveTogether save(Data());
    auto& items = Data().GameItems();
    int32_t found = -1;
    for (size_t i = 0; i < _items.size(); ++i) {
        // Without this a fruit let go over its own slot would find itself, match its own level and
        // merge with itself.
        if (static_cast<int32_t>(i) == _startPosition) continue;
        HitBox* box = _items[i]->GetHitBox();
        if (box != nullptr && box->Contains(touchPosition)) {
            found = static_cast<int32_t>(i);
            break;
        }
    }
    if (found != -1) {
        _endPosition = found;
        SyntheticItem& start = items.at(_startPosition);
        SyntheticItem& end = items.at(_endPosition);
        if (start.Level >= SyntheticItem::DividendLevel) {
            // Dividend fruits only ever change places.
            Swap(start, end);
            Data().UpdateGameItemsData();
            _startPosition = -1;
            RefreshItems();
            return;
        }
        // An empty slot differs in level too, so moving a fruit to a free place is a swap with
        // nothing. A normal fruit dropped on a dividend fruit also ends here.
        if (start.Level != end.Level) {
            Swap(start, end);
        } else if (start.Level == SyntheticItem::MaxFruitLevel) {
            // The move, the player's or an automatic one, ends here: the draw decides.
            start.Status = SyntheticItem::StatusNormal;
            end.Status = SyntheticItem::StatusNormal;
            // The draw answers later, when both positions have been cleared, so it is given the
            // indices by value.
            OpenDividendDraw(_startPosition, _endPosition);
        } else {
            Merge(start, end, _endPosition);
        }
    }
    Data().UpdateGameItemsData();
    _startPosition = -1;
    _endPosition = -1;
}

// Two fruits of level 5 become an empty start slot and a level 6 in the end slot. `end` and
// `endIndex` must name the same slot: the first is its data, the second finds its widget.
void SyntheticArea::Merge(SyntheticItem& start, SyntheticItem& end, int32_t endIndex) {
    CommonData& data = Data();
    Shell::Get().PlaySound(SoundEffects::SYNTHESIS);
    // Counted before MergeReward reads the total, so the third merge sees 3.
    data.AddSynthesisTimes();
    data.AddCurrentDaySynthesisTimes();
    // Equality and not >=, so the task is reported on the hundredth merge of the day and not again
    // on each later one.
    if (data.GetCurrentDaySynthesisTimes() == 100) SdkClient::GetInstance().Task("task_hc_100_sg");
    onMerged.Emit();
    start.Level = SyntheticItem::Empty;
    start.Status = SyntheticItem::StatusNormal;
    end.Level += 1;
    end.Status = SyntheticItem::StatusNormal;
    // `_startPosition` is still set here, so this paints the merged fruit but passes over the
    // emptied slot, which is repainted once the position is cleared.
    RefreshItems();
    Node* widget = _items[static_cast<size_t>(endIndex)];
    if (Node* star = widget->Find("StarAnim")) star->GetAnimator()->Play("star");
    // A merge that sets a new highest level goes without MergeReward, even when its number would
    // have been due a report or a video.
    if (end.Level > data.GetCurrentLevel()) {
        // The announcement records the new highest level.
        // A new fruit level earns a gift bag once its announcement is closed.
        scriptDialogNewItemUnlock->Show([this] { scriptDialogGiftBag->Show([] {}); }, end.Level);
    } else {
        MergeReward(widget->Position());
    }
}

void SyntheticArea::OpenDividendDraw(int32_t startIndex, int32_t endIndex) {
    // AutomaticSynthesis reads this to leave the pair alone. A prize clears it but a mere close
    // does not, so a draw closed without a prize is not opened again by the next automatic move.
    _dividendDraw = DividendPair{startIndex, endIndex};
    // The draw may report -1 (closed) and later its prize; the first prize is the only one.
    auto paid = std::make_shared<bool>(false);
    scriptDialogReceiveDividends->Show(
        [this, watch = Watch(), paid, startIndex, endIndex](int32_t picture) {
            // `watch` covers an answer that comes after this object is gone. `paid` is shared, so
            // copies of the callback still see one flag.
            if (!watch.Alive() || picture == -1 || *paid) return;
            *paid = true;
            _dividendDraw.reset();
            MergeDividend(startIndex, endIndex, picture);
        });
}

// A remembered pair counts only while both slots hold the highest fruit level, so moving one of
// the fruits away frees automatic merging without anyone clearing the pair.
bool SyntheticArea::DividendDrawWaiting() const {
    if (!_dividendDraw) return false;
    auto& items = Data().GameItems();
    return items.at(_dividendDraw->start).Level == SyntheticItem::MaxFruitLevel &&
           items.at(_dividendDraw->end).Level == SyntheticItem::MaxFruitLevel;
}

// ----- what a merge pays beyond the new fruit

void SyntheticArea::MergeReward(Vec3 position) {
    CommonData& data = Data();
    int32_t n = data.GetSynthesisTimes();
    // 3 is a multiple of 3 as well; the return keeps this merge from also being reported below.
    if (n == 3) {
        scriptDialogCashRedEnvelope->Show([] {});
        return;
    }
    // Multiples of 12 and of 15 are multiples of 3, so a merge that plays a video also sends a
    // report: at 15 both start, at 6 only the report.
    if (n % 3 == 0) StartRoutine(Report(position));
    // A video still on its way when another is due stands for both: it pays once.
    if (VideoDue(data, n)) _video.Play();
}

// The reward is asked for only from inside the report's callback, so a report that ends in an
// exception pays nothing and shows nothing. `position` is copied along because the envelopes fly
// long after the merge itself.
Routine SyntheticArea::Report(Vec3 position) {
    return Api::GetInstance().report([this, position](const Result& result) {
        if (result.Exception()) return;
        StartRoutine(Reward(position));
    });
}

Routine SyntheticArea::Reward(Vec3 position) {
    return Api::GetInstance().reward([this, position](const Result& result) {
        // Counted and refreshed whatever the answer: the backend may have paid a lost answer.
        Data().AddRewardTimes();
        BalanceSync::Get().RequestRefresh();
        if (result.Exception()) return;
        Log& log = GetEngine().GetLog();
        log.Write("奖励:" + result.DataString());
        Json data = JsonUtils::TryParse(result.DataString());
        // The answer's shape is not taken for granted: without an object that holds an "amount" of
        // text or number, there is no toast and no flight, though the refresh above has been asked
        // for.
        if (!data.is_object() || !data.contains("amount")) return;
        const Json& amount = data.at("amount");
        if (!amount.is_string() && !amount.is_number()) return;
        // An amount sent as text is shown exactly as it came, so "0.30" keeps its last zero; a
        // number is written out by dump().
        std::string text = amount.is_string() ? amount.get<std::string>() : amount.dump();
        Shell::Get().ShowToastReward("+" + text + "元");
        scriptRedEnvelopeFlightAnim->Play(position, gmRedEnvelopeFlightAnimEnd->Position());
    });
}

void SyntheticArea::OnClose(const std::string& adInfo) {
    CommonData& data = Data();
    int32_t t = data.GetBuyTimes();
    GetEngine().GetLog().Write("当前购买次数:" + std::to_string(t));
    int64_t coins = PriceUtils::SumOfPrices(t, 12);
    std::string ingots = CurrentIncomeOf(adInfo).value_or("");
    // The coins are credited before the dialog opens. It only announces them, and its callback is
    // empty because closing it has nothing left to pay.
    data.AddCoin(coins);
    scriptDialogReward2->ShowCoinIngots([] {}, std::to_string(coins), ingots);
}

void SyntheticArea::MergeDividend(int32_t startIndex, int32_t endIndex, int32_t picture) {
    auto& items = Data().GameItems();
    SyntheticItem& start = items.at(startIndex);
    SyntheticItem& end = items.at(endIndex);
    // The draw may report late and more than once; it merges only the pair it was opened
    // for, and only while both still hold level 37.
    if (start.Level != SyntheticItem::MaxFruitLevel || end.Level != SyntheticItem::MaxFruitLevel)
        return;
    CommonData::SaveTogether save(Data());
    start.Sprite.reset();
    start.Level = SyntheticItem::Empty;
    start.Status = SyntheticItem::StatusNormal;
    end.Level += 1;
    // The level rises by one whatever was drawn, so the path kept in Sprite is what tells one
    // prize from another and what RefreshItems loads.
    end.Sprite = std::string(Config::ItemPath) + std::to_string(picture);
    scriptDialogNewItemUnlock->Show([] {}, picture);
    Data().UpdateGameItemsData();
    RefreshItems();
}

// Trades level, name and sprite. The values of `o1` are copied out first because it is overwritten
// before `o2` is filled.
void SyntheticArea::Swap(SyntheticItem& o1, SyntheticItem& o2) {
    int32_t level = o1.Level;
    auto name = o1.Name;
    auto sprite = o1.GetSprite();
    o1.Level = o2.Level;
    o1.Name = o2.Name;
    o1.SetSprite(o2.GetSprite());
    o2.Level = level;
    o2.Name = std::move(name);
    o2.SetSprite(std::move(sprite));
    // A slot that an interrupted automatic move left marked would otherwise refuse every
    // purchase once it is empty.
    for (SyntheticItem* item : {&o1, &o2}) {
        if (item->Level == SyntheticItem::Empty) item->Status = SyntheticItem::StatusNormal;
    }
}

// A failed load is cached too, as null. RefreshItems asks every frame, so without that a missing
// picture would be looked for and logged each time.
const Picture* SyntheticArea::FruitPicture(int32_t level) {
    auto it = _pictures.find(level);
    if (it != _pictures.end()) return it->second;
    Engine& engine = GetEngine();
    std::string path = std::string(Config::ItemPath) + std::to_string(level);
    const Picture* picture = engine.GetResources().LoadPicture(path);
    if (picture == nullptr) engine.GetLog().Write("missing picture: " + path);
    _pictures.emplace(level, picture);
    return picture;
}

void SyntheticArea::RefreshItems() {
    auto& items = Data().GameItems();
    for (size_t i = 0; i < _items.size(); ++i) {
        // The fruit of this slot is in the air; painting it would bring back the picture that the
        // move has hidden.
        if (static_cast<int32_t>(i) == _startPosition) continue;
        const SyntheticItem& item = items.at(static_cast<int32_t>(i));
        Node& image = _itemImages[i]->GetNode();
        bool filled = item.Level != SyntheticItem::Empty;
        image.SetActive(filled);
        _levelItems[i]->SetActive(filled);
        _levelTexts[i]->GetNode().SetActive(filled);
        if (!filled) continue;
        _levelTexts[i]->SetText(std::to_string(item.Level));
        // Below DividendLevel the level itself names the picture. From there on the stored path
        // does, and without one the image keeps what it showed before.
        if (item.Level < SyntheticItem::DividendLevel) {
            _itemImages[i]->SetPicture(FruitPicture(item.Level));
        } else if (item.Sprite) {
            _itemImages[i]->SetPicture(GetEngine().GetResources().LoadPicture(*item.Sprite));
        }
    }
}

void SyntheticArea::Buy(int32_t level) {
    auto& items = Data().GameItems();
    for (auto& [i, item] : items) {
        // The status test keeps a purchase out of a slot that an automatic move has marked. Only
        // the first match is filled, and no coins are taken here.
        if (item.Level == SyntheticItem::Empty && item.Status == SyntheticItem::StatusNormal) {
            item.Level = level;
            break;
        }
    }
    Data().UpdateGameItemsData();
    RefreshItems();
}

bool SyntheticArea::IsEmptyArea() const {
    for (const auto& [i, item] : Data().GameItems()) {
        if (item.Level == SyntheticItem::Empty) return true;
    }
    return false;
}

// Income of the whole board for one second; AddCoinAnim pays from the same rates, four seconds at
// a time.
int64_t SyntheticArea::GetSecondGenCoin() const {
    CommonData& data = Data();
    int64_t sum = 0;
    for (const auto& [i, item] : data.GameItems()) {
        if (item.Level > 0) sum += data.GetGenCoin(item.Level);
    }
    return sum;
}

void SyntheticArea::AddCoinAnim() {
    CommonData& data = Data();
    int64_t sum = 0;
    for (size_t i = 0; i < _addCoinTexts.size(); ++i) {
        int32_t level = data.GameItems().at(static_cast<int32_t>(i)).Level;
        Node& text = _addCoinTexts[i]->GetNode();
        if (level <= 0) {
            text.SetActive(false);
            continue;
        }
        // Four seconds of income: a fruit that makes 5 a second shows and pays 20.
        int64_t c = data.GetGenCoin(level) * 4;
        text.SetActive(true);
        _addCoinTexts[i]->SetText("+" + UnitSizeUtils::GetUnit(c));
        if (Animator* animator = text.GetAnimator()) animator->Play("add_coin");
        Shell::Get().PlaySound(SoundEffects::GEN_COIN);
        // Gathered over all slots and credited once, so one round of coins is one change to the
        // balance.
        sum += c;
    }
    // Steady income: a kill costs at most a few seconds of it, the disk a commit now and then.
    data.AddCoin(sum, CommonData::Flush::Soon);
}

void SyntheticArea::StartAutomaticSynthesis() {
    // The dialog test is repeated inside the routine, because a dialog may open during the frame
    // it waits.
    if (_automaticSynthesisEnabled && !DialogInFront()) StartRoutine(AutomaticSynthesis());
}

Routine SyntheticArea::AutomaticSynthesis() {
    co_await NextFrame{};
    if (_items.empty()) co_return;
    auto& items = Data().GameItems();
    _levels.clear();
    for (const auto& [i, item] : items) {
        if (item.Level > 0) _levels.insert(item.Level);
    }
    int32_t startIndex = -1;
    int32_t endIndex = -1;
    int32_t level = 0;
    // Takes the first level that two slots share. The slot met first flies and the next one is
    // where it lands: if level 4 is met in slots 2, 5 and 7, slot 2 flies to slot 5 and slot 7
    // waits for another turn.
    for (int32_t d : _levels) {
        // A pair that waits for its dividend draw is not flown again and again.
        if (d == SyntheticItem::MaxFruitLevel && DividendDrawWaiting()) continue;
        int32_t first = -1;
        for (const auto& [i, item] : items) {
            if (item.Level == d) {
                first = i;
                break;
            }
        }
        for (const auto& [i, item] : items) {
            if (i == first) continue;
            if (item.Level == d && !DialogInFront()) {
                startIndex = first;
                endIndex = i;
                level = d;
                break;
            }
        }
        if (endIndex != -1) break;
    }
    if (endIndex == -1) co_return;

    // From here the start slot counts as in the air, and RefreshItems passes over it until
    // SyntheticDetection clears the position.
    _startPosition = startIndex;
    items.at(startIndex).Status = SyntheticItem::StatusAutoSynthesisMove;
    items.at(endIndex).Status = SyntheticItem::StatusAutoSynthesisMoveWait;
    Node& startImage = _itemImages[static_cast<size_t>(startIndex)]->GetNode();
    Node& endImage = _itemImages[static_cast<size_t>(endIndex)]->GetNode();
    gmSyntheticItemAutomatic->GetImage()->SetPicture(FruitPicture(level));
    gmSyntheticItemAutomatic->SetPosition(startImage.Position());
    gmSyntheticItemAutomatic->SetActive(true);
    startImage.SetActive(false);
    endImage.SetActive(false);
    NodeRef endRef = endImage.Ref();
    CreateTween()
        .AppendMove(*gmSyntheticItemAutomatic, endImage.Position(), 0.3f)
        .OnComplete([this, endRef] {
            gmSyntheticItemAutomatic->SetActive(false);
            // The landing is handled as if the player had let the fruit go over the target, so
            // automatic moves follow the same rules. The weak reference covers a target destroyed
            // during the flight.
            if (auto target = endRef.lock()) SyntheticDetection(target->Position().xy());
        });
    co_await Seconds{0.5f};
}

}  // namespace pomora
