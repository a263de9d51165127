/*
 * Runs a countdown and reports once whether it reached its end. Begin stores the callback and arms
 * the close button, Update takes frame time off while any is left, and the button destroys the
 * overlay and passes on the result. Bind has to come before Begin, which uses the bound widgets
 * and the label unchecked.
 */
#include "sdk/AdOverlay.h"

#include <cmath>
#include <string>

#include "platform/Binder.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Widgets.h"

namespace pomora {

void AdOverlay::Bind(Binder& binder) {
    binder.Bind("gmTextCountdown", gmTextCountdown);
    binder.Bind("gmButtonClose", gmButtonClose);
    binder.Bind("gmTextHint", gmTextHint);
    _closeLabel = gmButtonClose->GetNode().FindTextInSubtree();
    if (_closeLabel == nullptr) binder.Fail("gmButtonClose", "needs a text label inside");
}

void AdOverlay::Begin(float seconds, bool rewarded, std::function<void(bool watched)> closed) {
    gmTextHint->GetNode().SetActive(rewarded);
    _left = seconds;
    _closed = std::move(closed);
    gmButtonClose->RemoveAllListeners();
    gmButtonClose->AddListener([this] {
        if (!_closed) return;
        // Emptying the member before the call makes a second click return early, and stops Update
        // too.
        auto tell = std::move(_closed);
        _closed = nullptr;
        GetNode().GetScene().Destroy(GetNode());
        tell(_left <= 0);
    });
    ShowTime();
}

void AdOverlay::Update() {
    if (_left <= 0 || !_closed) return;
    _left -= GetEngine().GetClock().DeltaTime();
    ShowTime();
}

void AdOverlay::ShowTime() {
    bool done = _left <= 0;
    // Rounded up, so 2.1 seconds left shows 3 and 0.2 still shows 1.
    gmTextCountdown->SetText(done ? std::string()
                                  : std::to_string(static_cast<int>(std::ceil(_left))));
    // The seconds' pill goes with its last second rather than stand empty.
    if (Node* pill = gmTextCountdown->GetNode().Parent();
        pill != nullptr && pill->ActiveSelf() == done)
        pill->SetActive(!done);
    _closeLabel->SetText(done ? "关闭" : "跳过");
}

}  // namespace pomora
