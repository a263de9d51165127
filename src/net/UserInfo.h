#pragma once

#include <string>

namespace pomora {

// What the registration operations deliver.
struct UserInfo {
    std::string userId;
    std::string nickname;
    std::string avatar;
};

}  // namespace pomora
