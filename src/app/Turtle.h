#pragma once

// The turtle: it comes by every 120 seconds and offers coins, more of them for a video.

#include <string_view>

#include "app/SprayingVisitor.h"

namespace pomora {

class DialogMrTurtle;

class Turtle : public SprayingVisitor {
public:
    static constexpr std::string_view kTypeName = "Turtle";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    DialogMrTurtle* scriptDialogMrTurtle = nullptr;

protected:
    void OpenDialog(std::function<void()> close) override;
};

}  // namespace pomora
