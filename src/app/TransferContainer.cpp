/*
 * Fills the withdrawal panel and keeps the player's current choice. First activation requests the
 * options and shows the last synced balances; the answer becomes tiles in two grids, one for red
 * envelopes and one for ingots. The first red-envelope option offered is chosen in advance, and
 * later taps move the choice. The id, amount, kind and condition text must change together,
 * because Transfer reads them from here when the player asks for the payout.
 */
#include "app/TransferContainer.h"

#include <cstdio>
#include <optional>

#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Json.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"
#include "state/GameTables.h"

namespace pomora {

namespace {

// An option tile: child 1 the selection mark, child 2 the tag with its text, child 3 the
// amount; the tile itself is the button.
constexpr size_t kMark = 1;
constexpr size_t kTag = 2;
constexpr size_t kAmount = 3;

// Tests each child before reaching into it, so a badly built template is reported at binding.
// AddTile and OnOptions rely on this and use the same children without tests.
bool IsTile(const Node& tile) {
    Node* tag = tile.Child(kTag);
    Node* amount = tile.Child(kAmount);
    return tile.GetButton() != nullptr && tile.Child(kMark) != nullptr && tag != nullptr &&
           tag->Child(0) != nullptr && tag->Child(0)->GetText() != nullptr && amount != nullptr &&
           amount->GetText() != nullptr;
}

// A member given as a text, or as a number the backend did not quote.
std::optional<std::string> OptionalText(const Json& object, const char* member) {
    auto it = object.find(member);
    if (it == object.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return std::nullopt;
}

// The range is tested before narrowing: 3000000000 gives none instead of wrapping to a negative
// number. A quoted number such as "5" also gives none, unlike in OptionalText.
std::optional<int32_t> IntOf(const Json& object, const char* member) {
    auto it = object.find(member);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    auto value = it->get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<float> ParseFloat(const std::string& text) {
    float value = 0;
    if (!ParseDecimalFloat(text, value)) return std::nullopt;
    return value;
}

}  // namespace

void TransferContainer::Bind(Binder& binder) {
    binder.Bind("gmMyRedEnvelopeGridLayoutGroup", gmMyRedEnvelopeGridLayoutGroup);
    binder.Bind("gmMyIngotsGridLayoutGroup", gmMyIngotsGridLayoutGroup);
    binder.Bind("gmItme", gmItme);
    binder.Bind("gmTextTransferDesc", gmTextTransferDesc);
    binder.Bind("gmTextTransferRile", gmTextTransferRile);
    binder.Bind("gmProgress", gmProgress);
    binder.Bind("gmTextProgress", gmTextProgress);
    binder.Bind("gmImageProgress", gmImageProgress);
    binder.Bind("gmTextAmount", gmTextAmount);
    binder.Bind("gmTextIngots", gmTextIngots);
    if (!IsTile(*gmItme)) {
        binder.Fail("gmItme",
                    "a tile is a button with a mark (child 1), a tag with a text (child 2) and "
                    "an amount text (child 3)");
    }
}

// The balances are read once, so a sync that answers later does not change these texts; until one
// has answered, the texts keep what the layout gave them.
void TransferContainer::OnFirstActivate() {
    StartRoutine(
        Api::GetInstance().RewardExplainShuiguo([this](const Result& r) { OnOptions(r); }));
    const Balances& balances = BalanceSync::Get().Last();
    if (balances.Income) {
        // An ingot text that is no number shows as the sync shows it: not at all.
        if (std::optional<float> income = ParseFloat(*balances.Income)) {
            char shown[64];
            // Ingots are rounded to two decimals, so "1.5" shows as 1.50元, while the red-envelope
            // amount below keeps the backend's own digits.
            std::snprintf(shown, sizeof shown, "%.2f", static_cast<double>(*income));
            gmTextIngots->SetText(std::string(shown) + "元");
        }
    }
    if (balances.Amount) gmTextAmount->SetText(*balances.Amount + "元");
}

// The share of the bar to fill: 3 of 10 gives 0.3. A total of zero or less gives an empty bar and
// avoids the division. The result is not capped, so 12 of 10 gives 1.2.
float TransferContainer::Fill(int32_t current, int32_t total) {
    if (total <= 0) return 0;
    return static_cast<float>(current) / static_cast<float>(total);
}

// Walks by index, which needs Destroy to leave the child list as it is during the loop.
void TransferContainer::ClearGrids() {
    Scene& scene = GetNode().GetScene();
    for (Node* grid : {gmMyRedEnvelopeGridLayoutGroup, gmMyIngotsGridLayoutGroup}) {
        for (size_t i = 0; i < grid->ChildCount(); ++i)
            scene.Destroy(*grid->Child(i));
    }
}

// Builds the part both grids share, for example a tile named "item7" reading 0.5元. It starts
// unmarked and without listeners, so the caller adds the one tap handler that fits its kind.
Node& TransferContainer::AddTile(Node& grid, int32_t id, const std::string& balance) {
    Node& tile = GetNode().GetScene().Instantiate(*gmItme, grid);
    tile.SetName("item" + std::to_string(id));
    tile.SetActive(true);
    tile.Child(kMark)->SetActive(false);
    tile.Child(kAmount)->GetText()->SetText(balance + "元");
    tile.GetButton()->RemoveAllListeners();
    return tile;
}

// The grids are cleared before the answer is checked, so a failed or unreadable answer leaves them
// empty. Each list is optional: a missing one or one of the wrong type is skipped without stopping
// the other.
void TransferContainer::OnOptions(const Result& result) {
    ClearGrids();
    if (result.Exception()) return;
    Json data = JsonUtils::TryParse(result.DataString());
    if (!data.is_object()) return;

    std::string desc;
    if (auto tips = data.find("tipBarList"); tips != data.end() && tips->is_array()) {
        for (const Json& tip : *tips) {
            // Each tip ends its own line, so "A" and "B" become two lines; entries that are not
            // texts are left out.
            if (tip.is_string()) desc += tip.get<std::string>() + "\n";
        }
    }
    gmTextTransferDesc->SetText(desc);

    // Stays true until an option is really offered, so skipped entries at the head of the list do
    // not use up the advance choice.
    bool first = true;
    if (auto configs = data.find("withdrawConfigs"); configs != data.end() && configs->is_array()) {
        for (size_t i = 0; i < configs->size(); ++i) {
            const Json& element = (*configs)[i];
            if (!element.is_object()) continue;
            std::optional<int32_t> id = IntOf(element, "id");
            std::optional<std::string> balance = OptionalText(element, "balance");
            // An option without its id or amount cannot be asked for; one without uses left
            // is not offered.
            if (!id || !balance || IntOf(element, "residue").value_or(0) == 0) continue;
            // A missing progress becomes 0 of 0, which Fill turns into an empty bar.
            RedOption option{*id, *balance, OptionalText(element, "tipBar1").value_or(""),
                             IntOf(element, "progressTotal").value_or(0),
                             IntOf(element, "progressCurrent").value_or(0)};
            Node& tile = AddTile(*gmMyRedEnvelopeGridLayoutGroup, option.id, option.balance);
            tile.Child(kTag)->SetActive(false);
            // The option is copied into the listener because this one ends with the loop pass; the
            // tile is held by reference and belongs to the scene.
            tile.GetButton()->AddListener([this, &tile, option, i] { TapRed(tile, option, i); });
            if (!first) continue;
            first = false;
            gmProgress->SetActive(option.id != 1);
            tile.Child(kMark)->SetActive(true);
            gmTextTransferRile->SetText(option.tipBar1);
            // From here to _red the same state is set as by a tap, so a payout can be requested
            // without touching a tile.
            select = option.id;
            _tipBar1 = option.tipBar1;
            ShowProgress(option);
            _amount = option.balance;
            _red = true;
        }
    }

    // Ingot options have no residue check and none is chosen in advance. With no red-envelope
    // option offered, the choice stays unset by this method until the player taps a tile.
    if (auto configs = data.find("withdrawMoreConfigs");
        configs != data.end() && configs->is_array()) {
        for (const Json& element : *configs) {
            if (!element.is_object()) continue;
            std::optional<int32_t> id = IntOf(element, "id");
            std::optional<std::string> balance = OptionalText(element, "balance");
            if (!id || !balance) continue;
            Node& tile = AddTile(*gmMyIngotsGridLayoutGroup, *id, *balance);
            // Here the condition text sits on the tile's own tag, which the red-envelope tiles
            // hide in favour of the shared text line.
            tile.Child(kTag)->Child(0)->GetText()->SetText(
                OptionalText(element, "tipBar1").value_or(""));
            tile.GetButton()->AddListener(
                [this, &tile, id = *id, balance = *balance] { TapIngot(tile, id, balance); });
        }
    }
}

void TransferContainer::ShowProgress(const RedOption& option) {
    gmTextProgress->SetText(std::to_string(option.progressCurrent) + "/" +
                            std::to_string(option.progressTotal));
    gmImageProgress->SetFillAmount(Fill(option.progressCurrent, option.progressTotal));
}

// Clears the marks in both grids before setting one, since the two kinds share a single choice:
// tapping an ingot tile must also unmark a red-envelope tile.
void TransferContainer::Mark(Node& tile) {
    for (Node* grid : {gmMyRedEnvelopeGridLayoutGroup, gmMyIngotsGridLayoutGroup}) {
        for (size_t i = 0; i < grid->ChildCount(); ++i) {
            if (Node* mark = grid->Child(i)->Child(kMark)) mark->SetActive(false);
        }
    }
    tile.Child(kMark)->SetActive(true);
}

// Sets the kind and condition text along with id and amount, because Transfer checks red envelopes
// against another balance and may show that text instead of paying.
void TransferContainer::TapRed(Node& tile, const RedOption& option, size_t position) {
    _red = true;
    _tipBar1 = option.tipBar1;
    Mark(tile);
    gmTextTransferRile->SetText(option.tipBar1);
    select = option.id;
    _amount = option.balance;
    ShowProgress(option);
    gmProgress->SetActive(position != 0);
}

// The condition text and progress of the last red-envelope option stay as they are; Transfer asks
// for the condition text only when the choice is a red envelope.
void TransferContainer::TapIngot(Node& tile, int32_t id, const std::string& balance) {
    _red = false;
    Mark(tile);
    select = id;
    _amount = balance;
}

}  // namespace pomora
