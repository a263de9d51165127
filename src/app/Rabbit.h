#pragma once

// The rabbit: it comes by every 120 seconds and offers a cash red envelope for a video.

#include <string_view>

#include "app/SprayingVisitor.h"

namespace pomora {

class DialogMissRabbit;

class Rabbit : public SprayingVisitor {
public:
    static constexpr std::string_view kTypeName = "Rabbit";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    DialogMissRabbit* scriptDialogMissRabbit = nullptr;

protected:
    void OpenDialog(std::function<void()> close) override;
};

}  // namespace pomora
