#include "app/Guide1.h"

#include <utility>

#include "platform/Binder.h"
#include "platform/Widgets.h"

namespace pomora {

void Guide1::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonStart", gmButtonStart);
}

void Guide1::WireButtons() {
    // The start button hands the first fruit out once per showing, however often it is hit.
    gmButtonStart->AddListener([this] {
        if (!_close) return;
        Callback close = std::exchange(_close, nullptr);
        CloseThen(close);
    });
}

void Guide1::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    FinishShow();
}

}  // namespace pomora
