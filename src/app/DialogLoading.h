#pragma once

#include "platform/Behaviour.h"

namespace pomora {

// A modal overlay that marks the game busy.
class DialogLoading : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "DialogLoading";
    std::string_view TypeName() const override { return kTypeName; }

    void Show();
    void Hide();
};

}  // namespace pomora
