#pragma once

#include <memory>

#include "sdk/AppException.h"

namespace pomora {

// The backend client's shared failures. Each accessor hands out the same record every time,
// created on first use, so a caller may compare pointers to tell the kinds apart.
class ErrorInfo {
public:
    using Shared = std::shared_ptr<const AppException>;

    static const Shared& REQUEST_FAILURE();             // 1001 请求失败
    static const Shared& SERVER_ERROR();                // 1002 服务器错误
    static const Shared& NATIVE_BRIDGE_INIT_FAILURE();  // 1003 原生通道初始化失败
    static const Shared& Unauthorized();                // -1 未授权
    static const Shared& ServerError();                 // -1 服务器错误
    static const Shared& RequestFailure();              // -1 网络请求失败
    static const Shared& GetUserInfoFailure();          // -1 获取用户信息失败
};

}  // namespace pomora
