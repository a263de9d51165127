#pragma once

// The finger of a tutorial hint that shows a drag: from the first marker of its path to the
// second in 2 seconds, first after 1 second and then every 3 seconds.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Image;

class Guide2 : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Guide2";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr float kFirstPlay = 1.0f;
    static constexpr float kPeriod = 3.0f;
    static constexpr float kMoveTime = 2.0f;

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;
    void Play();

    // Its first two children mark where the drag starts and where it ends.
    Node* gmMovePath = nullptr;
    Image* gmImageFinger = nullptr;
};

}  // namespace pomora
