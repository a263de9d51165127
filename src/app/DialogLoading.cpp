#include "app/DialogLoading.h"

#include "app/MainScene.h"
#include "platform/Node.h"
#include "state/CommonData.h"

namespace pomora {

void DialogLoading::Show() {
    Node& node = GetNode();
    if (!node.ActiveSelf()) node.SetActive(true);
    MainScene::ShowUI(node);
    CommonData::GetInstance().SetCurrentUI(std::string(kTypeName));
}

void DialogLoading::Hide() {
    MainScene::HideUI(GetNode());
    CommonData::GetInstance().SetCurrentUI(std::nullopt);
}

}  // namespace pomora
