#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pomora {

// One milestone of the daily check-in.
struct SigninItem {
    int32_t ID = 0;
    std::string Title;
    int32_t TotalDays = 0;
    int32_t State = 0;
    std::string AwardTitle;
};

// The check-in list: the days logged in and the milestones.
struct Signin {
    int32_t Logins = 0;
    std::vector<SigninItem> List;
};

}  // namespace pomora
