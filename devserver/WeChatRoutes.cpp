/*
 * Registers two GET handlers that work as a pair. The first finds the account for an access token
 * and open id in the store and answers with its profile; the picture address in that profile is
 * built from the request's origin and the open id. The second serves such pictures as PNG and
 * needs no store.
 */
#include "WeChatRoutes.h"

#include "Avatar.h"
#include "Secrets.h"

namespace devserver {

void AddWeChatRoutes(Router& router, Services& services) {
    // The handlers keep this pointer, so the services must outlive the router.
    Services* s = &services;

    // As WeChat does, a refusal is HTTP 200 with "errcode".
    router.Add("GET", "/wechat/sns/userinfo", [s](const Request& request) {
        std::optional<std::string> token = request.Query("access_token");
        std::optional<std::string> openid = request.Query("openid");
        std::optional<WeChatAccount> account;
        // The store knows tokens by digest, so the text is hashed first. A missing parameter ends
        // in the same refusal as a wrong one.
        if (token && openid)
            account = s->store.AccountForToken(Sha256Hex(*token), *openid, NowMs());
        if (!account) {
            return JsonAnswer(200,
                              Json{{"errcode", 40001}, {"errmsg", "invalid credential"}}.dump());
        }
        Json profile = {{"openid", account->openid},
                        {"nickname", account->nickname},
                        {"sex", account->sex},
                        {"province", "广东"},
                        {"city", "深圳"},
                        {"country", "中国"},
                        {"headimgurl", AvatarUrl(request.origin, account->openid)},
                        {"privilege", Json::array()},
                        {"unionid", account->unionid}};
        Answer answer = JsonAnswer(200, profile.dump());
        answer.userId = account->userId;
        return answer;
    });

    router.AddPrefix("GET", std::string(kAvatarRoute), [](const Request& request) {
        std::string name = request.path.substr(kAvatarRoute.size());
        // The suffix test comes first: it ensures at least four characters, without which size() -
        // 4 would wrap around.
        if (!name.ends_with(".png") || !IsAvatarKey(name.substr(0, name.size() - 4))) {
            return JsonAnswer(404, R"({"code":404,"msg":"no such picture"})");
        }
        Answer answer;
        answer.body = AvatarPng(name.substr(0, name.size() - 4));
        answer.contentType = "image/png";
        return answer;
    });
}

}  // namespace devserver
