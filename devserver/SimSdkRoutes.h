#pragma once

// Stand-ins for what the phone's SDK reaches beyond the game's backend: WeChat's
// authorisation and the payout service. The simulated native SDK calls them; the game never
// does.
//
// Both move money or hand out credentials, so both take the encrypted-parameter form under
// the payload key and answer sealed ({"code": 0, "data": hex}). The parameters carry
// "timestamp" (Unix ms; checked against the window like the game's tokens) and are accepted
// once each: a repeated body is refused with 401, so a withdrawal cannot be replayed; add a
// "nonce" text to tell two otherwise equal requests apart.
//
//   POST /sim-sdk/wechat-auth {"userId", "timestamp"}
//        -> {"access_token", "expires_in", "openid", "scope", "unionid"}
//   POST /sim-sdk/transfer {"wid", "openid", "user_name", "timestamp"}
//        -> {"Code": 0, "Msg": ...}, or a non-zero "Code" with a Chinese "Msg"

#include "Router.h"
#include "Services.h"

namespace devserver {

void AddSimSdkRoutes(Router& router, Services& services);

}  // namespace devserver
