#pragma once

// The illustration page: fixed cards that show how the game is played, copied in order from
// the templates the screen holds, once per run when the page is first shown.

#include <vector>

#include "dialogs/BaseDialog.h"
#include "dialogs/Openable.h"

namespace pomora {

class DialogIllustrate : public BaseDialog, public Openable {
public:
    static constexpr std::string_view kTypeName = "DialogIllustrate";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    Node* gmContent = nullptr;
    // The card templates, in the order they are shown.
    std::vector<Node*> items;

protected:
    void WireButtons() override;
};

}  // namespace pomora
