#pragma once

// The catalogue of the ten dividend fruits: each one's picture, name, skill and story, from the
// shipped table "Config/Pokedex". The list is made once per run, a frame after the dialog is
// first shown, and kept.

#include "dialogs/BaseDialog.h"
#include "dialogs/Openable.h"
#include "platform/Routine.h"

namespace pomora {

class DialogPokedex : public BaseDialog, public Openable {
public:
    static constexpr std::string_view kTypeName = "DialogPokedex";
    std::string_view TypeName() const override { return kTypeName; }

    // The table's keys are "1" to this; more are not shown.
    static constexpr int kFruits = 10;

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    // Fills the list, one frame after it is started; stops at the first key the table lacks.
    Routine Init();

    Node* gmContent = nullptr;
    Node* gmItem = nullptr;

protected:
    void WireButtons() override;
};

}  // namespace pomora
