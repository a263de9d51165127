#pragma once

// The avatar pictures that WeChat profiles and user records point at: a coloured disc with a
// little white fruit on it, its colours picked by the account, as a PNG.

#include <string>
#include <string_view>

namespace devserver {

// Pixels per side; WeChat's usual avatar size.
inline constexpr int kAvatarSize = 132;

// 16 hex digits naming the picture of an account.
std::string AvatarKey(std::string_view account);
bool IsAvatarKey(std::string_view text);

// The route of the pictures, and where the picture of `account` is under `origin`
// ("https://127.0.0.1:PORT"): "<origin>/avatar/<key>.png".
inline constexpr std::string_view kAvatarRoute = "/avatar/";
std::string AvatarUrl(std::string_view origin, std::string_view account);

// The PNG bytes of the picture named by `key`.
std::string AvatarPng(std::string_view key);

}  // namespace devserver
