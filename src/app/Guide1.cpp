#include "app/Guide1.h"

#include "platform/Binder.h"
#include "platform/Widgets.h"

namespace pomora {

void Guide1::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonStart", gmButtonStart);
}

void Guide1::WireButtons() {
    gmButtonStart->AddListener([this] { Close(); });
}

void Guide1::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    FinishShow();
}

}  // namespace pomora
