/*
 * Puts a short text under a given parent from a template and lets it expire by itself. The slot
 * holds only a reference and needs no clearing: once the delayed destroy has run, Current finds no
 * live node and the next message gets through.
 */
#include "app/ToastUtils.h"

#include "platform/Scene.h"
#include "state/GameContext.h"

namespace pomora {

namespace {

NodeRef& MyToast() {
    return GameContext::Current().Get<ToastSlot>().myToast;
}

}  // namespace

void ToastUtils::Show(const std::string& text, Node& parent) {
    Make("Prefab/Toast", 2.0f, text, parent);
}

void ToastUtils::ShowReward(const std::string& text, Node& parent) {
    Make("Prefab/ToastReward", 1.0f, text, parent);
}

// Both checks count: a destroyed node may still be held elsewhere, and it must not block new
// toasts.
Node* ToastUtils::Current() {
    auto toast = MyToast().lock();
    return toast && !toast->Destroyed() ? toast.get() : nullptr;
}

void ToastUtils::Make(const char* templatePath, float lifetime, const std::string& text,
                      Node& parent) {
    Scene& scene = parent.GetScene();
    const Node& prefab = scene.LoadTemplate(templatePath);
    if (Current() != nullptr) return;
    Node& toast = scene.Instantiate(prefab, parent);
    MyToast() = toast.Ref();
    toast.SetName("Toast");
    toast.SetLocalScale({1, 1, 1});
    toast.SetLocalPosition({0, 0, 0});
    if (Node* first = toast.Child(0); first != nullptr && first->GetText() != nullptr) {
        first->GetText()->SetText(text);
    }
    scene.Destroy(toast, lifetime);
}

}  // namespace pomora
