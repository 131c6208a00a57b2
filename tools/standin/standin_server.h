#pragma once
// The stand-in service: one loopback listener per service family (TLS for the https families, with the
// tests' throwaway CA), answering from fixture files and from small in-code handlers, so that the client
// can run by hand without the real services.
//
// Fixture mapping (see fixtures/README.md): a request METHOD /a/b?k=v to family F is answered from the
// folder <fixtures>/F/a/b/ by the file METHOD.<ext>, or by METHOD@k=v.<ext> when the query carries k=v
// (the file naming the most matching pairs wins). "/healthz" answers 200 on every family unless a
// fixture says otherwise.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/loopback_server.h"

class StandinServer {
public:
    struct Options {
        std::string fixturesDir;  // empty: the fixtures folder of the source tree
        std::string caFile;       // where to write the CA certificate; empty: the tests' CA file as it is
    };

    explicit StandinServer(Options options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    std::vector<std::string> Families() const;
    // "scheme://127.0.0.1:PORT" of the family's listener.
    std::string Base(const std::string& family) const;
    LoopbackServer& Server(const std::string& family);
    const std::string& caFile() const { return caPath; }
    const std::string& fixturesDir() const { return fixtures; }

    // An in-code handler for one method and path of a family; wins over fixture files.
    void Handle(const std::string& family, const std::string& method, const std::string& path,
                LoopbackServer::Handler handler);

    // "KELVANE_<FAMILY>=<base>" for every family, then "KELVANE_CA_FILE=<path>".
    std::vector<std::string> EnvLines() const;
    // Writes the lines as "export ..." lines that a shell can source; false on failure.
    bool WriteEnvFile(const std::string& path) const;

    // The reply a fixture folder gives to a request (404 when none fits); exposed for the tests.
    static ScriptedReply FixtureReply(const std::string& fixturesDir, const std::string& family,
                                      const RecordedRequest& request);

private:
    std::string fixtures;
    std::string caPath;
    std::map<std::string, std::unique_ptr<LoopbackServer>> servers;
};

// The parts of a text between the separators (a path's segments, a query's pairs).
std::vector<std::string> SplitOn(const std::string& text, char sep);

// Installs the stand-in's in-code handlers (account, watchlist and the like); defined in
// standin_handlers.cpp, which grows with them.
void InstallStandinHandlers(StandinServer& server);
