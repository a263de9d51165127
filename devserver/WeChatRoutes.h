#pragma once

// WeChat's side: the user-information call under "/wechat/" (so the WeChat origin setting is
// "<base>/wechat/") and the avatar pictures its profiles point at.

#include "Router.h"
#include "Services.h"

namespace devserver {

void AddWeChatRoutes(Router& router, Services& services);

}  // namespace devserver
