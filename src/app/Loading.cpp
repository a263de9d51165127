#include "app/Loading.h"

#include <cmath>

#include "platform/Binder.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

void Loading::Bind(Binder& binder) {
    binder.Bind("gmImageProgress", gmImageProgress);
    binder.Bind("gmTextProgress", gmTextProgress);
    binder.Value("_sleep", _sleep);
}

void Loading::Show(std::function<void()> listener) {
    Node& node = GetNode();
    if (!node.ActiveSelf()) node.SetActive(true);
    // Loads the stored level into memory before anything can raise it.
    (void)CommonData::GetInstance().GetCurrentLevel();
    _listener = std::move(listener);
    Shell::Get().ShowUI(node);
    StartRoutine(Progress());
}

Routine Loading::Progress() {
    for (float i = 0;; i += 1) {
        if (i > 100) {
            if (_listener) _listener();
            Shell::Get().HideUI(GetNode());
            co_return;
        }
        gmImageProgress->SetFillAmount(i / 100);
        gmTextProgress->SetText(std::to_string(static_cast<int>(i)) + "%");
        co_await Seconds{_sleep};
    }
}

}  // namespace pomora
