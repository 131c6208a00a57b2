// kelvane-standin: serves every service family on 127.0.0.1 from fixture files until SIGINT or SIGTERM.
//
//   kelvane-standin [--fixtures DIR] [--env-file FILE] [--ca-file FILE]
//
// Prints "KELVANE_<FAMILY>=scheme://127.0.0.1:PORT" lines and "KELVANE_CA_FILE=..." on standard output
// once every listener runs; with --env-file it also writes them as "export" lines to FILE (written
// whole, so a script can wait for the file to appear) and removes FILE again on exit.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "standin/standin_server.h"

namespace {
void Usage() {
    std::fprintf(stderr, "usage: kelvane-standin [--fixtures DIR] [--env-file FILE] [--ca-file FILE]\n");
}
}  // namespace

int main(int argc, char** argv) {
    StandinServer::Options options;
    std::string envFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--fixtures" || arg == "--env-file" || arg == "--ca-file") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--fixtures") options.fixturesDir = value;
            if (arg == "--env-file") envFile = value;
            if (arg == "--ca-file") options.caFile = value;
        } else {
            Usage();
            return 2;
        }
    }
    // Block the stop signals before any listener thread starts, so that sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        StandinServer server(options);
        for (const std::string& line : server.EnvLines()) std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (!envFile.empty() && !server.WriteEnvFile(envFile)) {
            std::fprintf(stderr, "kelvane-standin: cannot write %s\n", envFile.c_str());
            return 1;
        }
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (!envFile.empty()) std::remove(envFile.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane-standin: %s\n", e.what());
        return 1;
    }
    return 0;
}
