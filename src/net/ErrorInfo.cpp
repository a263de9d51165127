/*
 * Keeps one shared record per kind of failure in a function-local static, which C++ initialises
 * once even when threads race to the first call. Four kinds carry the code -1, so for those the
 * code tells nothing and only the pointer or the message separates them.
 */
#include "net/ErrorInfo.h"

namespace pomora {

namespace {

ErrorInfo::Shared Make(int32_t code, const char* message) {
    return std::make_shared<const AppException>(code, message);
}

}  // namespace

const ErrorInfo::Shared& ErrorInfo::REQUEST_FAILURE() {
    static const Shared instance = Make(1001, "请求失败");
    return instance;
}

// Shares its message with ServerError, yet is a separate record with another code, so the two
// pointers differ.
const ErrorInfo::Shared& ErrorInfo::SERVER_ERROR() {
    static const Shared instance = Make(1002, "服务器错误");
    return instance;
}

const ErrorInfo::Shared& ErrorInfo::NATIVE_BRIDGE_INIT_FAILURE() {
    static const Shared instance = Make(1003, "原生通道初始化失败");
    return instance;
}

const ErrorInfo::Shared& ErrorInfo::Unauthorized() {
    static const Shared instance = Make(-1, "未授权");
    return instance;
}

const ErrorInfo::Shared& ErrorInfo::ServerError() {
    static const Shared instance = Make(-1, "服务器错误");
    return instance;
}

const ErrorInfo::Shared& ErrorInfo::RequestFailure() {
    static const Shared instance = Make(-1, "网络请求失败");
    return instance;
}

const ErrorInfo::Shared& ErrorInfo::GetUserInfoFailure() {
    static const Shared instance = Make(-1, "获取用户信息失败");
    return instance;
}

}  // namespace pomora
