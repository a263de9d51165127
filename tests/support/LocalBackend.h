#pragma once

// The real devserver on loopback ports, as a game under test reaches it: HTTPS through the
// devserver's own CA, the payload key in a file, the fault mode on, and any timestamp taken
// (the games of the tests run on virtual clocks).

#include <memory>
#include <string>
#include <vector>

#include "state/GameSettings.h"
#include "support/DevServer.h"
#include "support/TempDir.h"

namespace pomora::test {

class LocalBackend {
public:
    explicit LocalBackend(std::vector<std::string> extra = {});

    // Points the game's settings at this backend.
    void Apply(GameSettings& settings) const;
    std::string CaFile() const { return server->Ready()["ca_file"].get<std::string>(); }
    // Damages the next `count` answers of `path` (see docs/devserver.md).
    void Fault(const std::string& path, Json fault, int count = 1) const;

    TempDir dir;
    std::unique_ptr<DevServer> server;
};

}  // namespace pomora::test
