/*
 * Sets fixed scales, not multiples, so a release puts the widget at 1 whatever its scale was
 * before.
 */
#include "app/ButtonHandler.h"

#include "platform/Node.h"

namespace pomora {

bool ButtonHandler::OnPointerDown(const PointerEvent& /*e*/) {
    GetNode().SetLocalScale({1.2f, 1.2f, 1.2f});
    return true;
}

void ButtonHandler::OnPointerUp(const PointerEvent& /*e*/) {
    GetNode().SetLocalScale({1, 1, 1});
}

}  // namespace pomora
