// devserver: the loopback backend of pomora. Reads its settings, makes what its data folder
// lacks, serves until SIGINT or SIGTERM and then stops cleanly. `devserver --help` tells all.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "BackendRoutes.h"
#include "Certificates.h"
#include "Dice.h"
#include "Faults.h"
#include "KeyFile.h"
#include "Options.h"
#include "Payload.h"
#include "Router.h"
#include "Server.h"
#include "Services.h"
#include "SimSdkRoutes.h"
#include "Store.h"
#include "WeChatRoutes.h"

namespace {

using namespace devserver;

// 0700 when this run makes it; an existing folder keeps the mode its owner gave it.
void PrepareDataDir(const std::filesystem::path& dir) {
    if (std::filesystem::exists(dir)) {
        if (!std::filesystem::is_directory(dir)) {
            throw std::runtime_error(dir.string() + " is not a folder");
        }
        return;
    }
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}

// Writes a neighbouring file and renames it into place, so whoever waits for the ready file sees
// it complete or not at all. The inner block closes the stream before the rename, and the flush
// test keeps a failed write from being published.
void WriteReadyFile(const std::filesystem::path& file, const std::string& line) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << line << "\n";
        if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, file);
}

int Run(const Options& options) {
    // Signals are taken by sigwait below, on this thread alone: every thread started from
    // here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer must not end the server.
    signal(SIGPIPE, SIG_IGN);

    // Comes first because the certificates and the database are put in this folder.
    PrepareDataDir(options.dataDir);
    std::string warning;
    const std::string key = ReadPayloadKey(options.keyFile, warning);
    Payload payload(key);
    if (!warning.empty()) LogLine("warning: " + warning);

    std::optional<CertificateFiles> certificates;
    if (options.httpsPort) {
        std::string note;
        certificates = EnsureCertificates(options.dataDir, options.bind, note);
        if (!note.empty()) LogLine(note);
    }

    // Services and the routes refer to these locals, so they are declared before the server and
    // destroyed after it.
    Store store(options.dataDir / "devserver.sqlite");
    Dice dice(options.seed);
    // The options are in seconds, the services take milliseconds: 60 becomes 60000.
    Services services{store, payload, dice, options.tokenWindowSeconds * 1000,
                      options.wechatTokenTtlSeconds * 1000};
    Router router;
    AddBackendRoutes(router, services);
    AddWeChatRoutes(router, services);
    AddSimSdkRoutes(router, services);
    std::optional<Faults> faults;
    if (options.faults) {
        faults.emplace(key);
        // Points into the optional, which must not be reset or refilled while the routes exist.
        Faults* queue = &*faults;
        for (const char* method : {"GET", "POST", "DELETE"}) {
            router.Add(method, "/__faults",
                       [queue](const Request& r) { return queue->Control(r); });
        }
        for (const char* method : {"GET", "DELETE"}) {
            router.Add(method, "/__received",
                       [queue](const Request& r) { return queue->Received(r); });
        }
    }

    Server server(options, router, faults ? &*faults : nullptr,
                  certificates ? &*certificates : nullptr);
    // Static, so the lambda below can use it without a capture; atomic, because the callback may
    // run on another thread.
    static std::atomic<bool> listenerFailed{false};
    server.Start([] {
        listenerFailed = true;
        // Wakes the sigwait below just as an outside stop would. The flag is set first, so the
        // code after sigwait can tell the two apart.
        kill(getpid(), SIGTERM);
    });
    // Asked for after Start, and published in the ready file before standard output, so a reader
    // of the printed line finds the file in place.
    std::string ready = server.ReadyLine();
    if (options.readyFile) WriteReadyFile(*options.readyFile, ready);
    std::cout << ready << std::endl;

    int received = 0;
    // SIGINT and SIGTERM stay blocked, so one that arrives during start-up is held pending and
    // taken here.
    sigwait(&stopSignals, &received);
    LogLine(listenerFailed ? "a listener stopped; stopping" : "stopping");
    if (faults) faults->Stop();
    server.Stop();
    // A stop asked for from outside counts as success, a failed listener as an error.
    return listenerFailed ? 1 : 0;
}

}  // namespace

// Exit codes: 0 for help, a made key or a requested stop, 1 for a failure while running, 2 for a
// command line that does not parse.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = devserver::ParseCommandLine(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "devserver: " << *error << "\n(devserver --help tells the options)\n";
        return 2;
    }
    const auto& command = std::get<devserver::Command>(parsed);
    // Start-up errors such as an unusable data folder or a newer data file arrive here as
    // exceptions and become one line on standard error.
    try {
        if (std::holds_alternative<devserver::HelpCommand>(command)) {
            std::cout << devserver::HelpText();
            return 0;
        }
        if (const auto* make = std::get_if<devserver::MakeKeyCommand>(&command)) {
            devserver::MakePayloadKey(make->file);
            return 0;
        }
        return Run(std::get<devserver::RunCommand>(command).options);
    } catch (const std::exception& e) {
        std::cerr << "devserver: " << e.what() << "\n";
        return 1;
    }
}
