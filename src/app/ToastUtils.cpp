#include "app/ToastUtils.h"

#include "platform/Scene.h"

namespace pomora {

NodeRef ToastUtils::myToast;

void ToastUtils::Show(const std::string& text, Node& parent) {
    Make("Prefab/Toast", 2.0f, text, parent);
}

void ToastUtils::ShowReward(const std::string& text, Node& parent) {
    Make("Prefab/ToastReward", 1.0f, text, parent);
}

Node* ToastUtils::Current() {
    auto toast = myToast.lock();
    return toast && !toast->Destroyed() ? toast.get() : nullptr;
}

void ToastUtils::Reset() {
    myToast.reset();
}

void ToastUtils::Make(const char* templatePath, float lifetime, const std::string& text,
                      Node& parent) {
    Scene& scene = parent.GetScene();
    const Node& prefab = scene.LoadTemplate(templatePath);
    if (Current() != nullptr) return;
    Node& toast = scene.Instantiate(prefab, parent);
    myToast = toast.Ref();
    toast.SetName("Toast");
    toast.SetLocalScale({1, 1, 1});
    toast.SetLocalPosition({0, 0, 0});
    if (Node* first = toast.Child(0); first != nullptr && first->GetText() != nullptr) {
        first->GetText()->SetText(text);
    }
    scene.Destroy(toast, lifetime);
}

}  // namespace pomora
