#pragma once

// The game's backend: every path its client sends to the base URL, with the body form and
// answer shape the client expects of each.

#include "Router.h"
#include "Services.h"

namespace devserver {

void AddBackendRoutes(Router& router, Services& services);

// "2024-05-01 12:34:56" and "2024-05-01" in this machine's local time.
std::string LocalDateTime(int64_t unixMs);
std::string LocalDate(int64_t unixMs);

}  // namespace devserver
