#include "app/Test.h"

#include "app/DevHelper.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"

namespace pomora {

void Test::Bind(Binder& binder) {
    binder.Bind("gmButtonShow", gmButtonShow);
    binder.Bind("gmButtonHide", gmButtonHide);
    binder.Bind("gmButtonWeChatLogin", gmButtonWeChatLogin);
    binder.Bind("gmButtonReport", gmButtonReport);
}

void Test::OnFirstActivate() {
    if (!DeveloperPanelAllowed(*this)) return;
    // Show and hide have nothing to show yet.
    gmButtonWeChatLogin->AddListener([this] { StartRoutine(InitData()); });
    gmButtonReport->AddListener([this] { StartRoutine(InitData()); });
}

Routine Test::InitData() {
    // The developer reads the previewed amount in the log; the game keeps nothing of it.
    Log& log = GetEngine().GetLog();
    return Api::GetInstance().report([&log](const Result& result) {
        if (result.Exception()) return;
        Json data = JsonUtils::TryParse(result.DataString());
        if (data.is_object() && data.contains("amount") && data["amount"].is_string())
            log.Write("Test_report amount:" + data["amount"].get<std::string>());
    });
}

}  // namespace pomora
