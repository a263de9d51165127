#pragma once

// The loading screen: a progress bar that runs from 0% to 100% in 101 steps, then hands over.

#include <functional>

#include "dialogs/BasePage.h"

namespace pomora {

class Image;
class Text;

class Loading : public BasePage {
public:
    static constexpr std::string_view kTypeName = "Loading";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    // Runs `listener` once, after 100% was shown and one more wait, then moves itself off
    // the screen.
    void Show(std::function<void()> listener);

    Image* gmImageProgress = nullptr;
    Text* gmTextProgress = nullptr;

protected:
    Steps PageSteps() const override { return {.takesFront = false}; }

private:
    Routine Progress();

    float _sleep = 0.02f;
    std::function<void()> _listener;
};

}  // namespace pomora
