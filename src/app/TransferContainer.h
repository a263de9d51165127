#pragma once

// The options panel of the withdrawal page, made anew each time the page shows: the two
// balances as the home screen last heard them, and the withdrawal options the backend offers,
// red-envelope options (paid from the cash) and ingot options, as tiles to choose from. The
// first red-envelope option is chosen at once; a panel whose options did not come has none.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Image;
class Result;
class Text;

class TransferContainer : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "TransferContainer";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    // Asks for the options and shows the balances.
    void OnFirstActivate() override;

    // The id of the chosen option, -1 while none is.
    int32_t GetSelect() const { return select; }
    // The chosen option's "balance": what it withdraws, in yuan, as the backend wrote it.
    const std::string& GetAmount() const { return _amount; }
    bool IsRed() const { return _red; }
    const std::string& GetTipBar1() const { return _tipBar1; }

    // What a progress bar fills for `current` of `total`; none when the total is not above 0.
    static float Fill(int32_t current, int32_t total);

    Node* gmMyRedEnvelopeGridLayoutGroup = nullptr;
    Node* gmMyIngotsGridLayoutGroup = nullptr;
    Node* gmItme = nullptr;
    Text* gmTextTransferDesc = nullptr;
    Text* gmTextTransferRile = nullptr;
    Node* gmProgress = nullptr;
    Text* gmTextProgress = nullptr;
    Image* gmImageProgress = nullptr;
    Text* gmTextAmount = nullptr;
    Text* gmTextIngots = nullptr;

private:
    // One red-envelope option as the backend listed it.
    struct RedOption {
        int32_t id = 0;
        std::string balance;
        std::string tipBar1;
        int32_t progressTotal = 0;
        int32_t progressCurrent = 0;
    };

    void OnOptions(const Result& result);
    Node& AddTile(Node& grid, int32_t id, const std::string& balance);
    void TapRed(Node& tile, const RedOption& option, size_t position);
    void TapIngot(Node& tile, int32_t id, const std::string& balance);
    void ShowProgress(const RedOption& option);
    void Mark(Node& tile);
    void ClearGrids();

    int32_t select = -1;
    std::string _amount;
    bool _red = false;
    std::string _tipBar1;
};

}  // namespace pomora
