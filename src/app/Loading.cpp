/*
 * Counts a progress bar and its percentage text up inside a routine, then calls the stored
 * listener and hides the page.
 */
#include "app/Loading.h"

#include <cmath>

#include "platform/Binder.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

void Loading::Bind(Binder& binder) {
    BasePage::Bind(binder);
    binder.Bind("gmImageProgress", gmImageProgress);
    binder.Bind("gmTextProgress", gmTextProgress);
    binder.Value("_sleep", _sleep);
}

void Loading::Show(std::function<void()> listener) {
    // Loads the stored level into memory before anything can raise it.
    (void)CommonData::GetInstance().GetCurrentLevel();
    _listener = std::move(listener);
    BeginShow();
    StartRoutine(Progress());
}

Routine Loading::Progress() {
    for (float i = 0;; i += 1) {
        // Step 101 draws nothing: it comes after 101 waits, about 2 seconds at the default 0.02,
        // and calls the listener before the page hides.
        if (i > 100) {
            if (_listener) _listener();
            HidePage();
            co_return;
        }
        gmImageProgress->SetFillAmount(i / 100);
        gmTextProgress->SetText(std::to_string(static_cast<int>(i)) + "%");
        co_await Seconds{_sleep};
    }
}

}  // namespace pomora
