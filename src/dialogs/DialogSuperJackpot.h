#pragma once

// The super jackpot: a cash red envelope that the backend previews and grants as soon as it
// opens, with no video; its buttons only close it.

#include <cstdint>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class Text;

class DialogSuperJackpot : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogSuperJackpot";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // Asks for the preview and, once it came, the grant, whether or not the player stays.
    void Show(Callback close);

    Button* gmButtonReceive = nullptr;
    Text* gmTextAmount = nullptr;

protected:
    Steps DialogSteps() const override { return {.clickOnClose = false}; }
    void WireButtons() override;
    void Close() override;

private:
    // Each showing pays once and is closed once; an answer for an earlier showing writes
    // nothing into a later one.
    uint64_t _showing = 0;
    bool _shown = false;
};

}  // namespace pomora
