/*
 * Runs one loopback listener per service family and answers each request from an in-code handler
 * or, failing that, from a fixture file chosen by method, path and query. The constructor builds
 * every listener and points its fallback at FixtureReply before InstallStandinHandlers adds
 * in-code routes, which look families up in servers. FixtureReply maps path segments to folders,
 * scores file names with Matches and reads the winner anew on each request. EnvLines and
 * WriteEnvFile publish each listener's base and the CA path for a shell.
 */
#include "standin/standin_server.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/endpoints.h"
#include "support/test_ca.h"

namespace fs = std::filesystem;

namespace {

// Upper-cases the key after the fixed prefix, so "ca_file" ends in "_CA_FILE"; the unsigned char
// cast keeps toupper defined for bytes above 127.
std::string EnvName(const std::string& key) {
    std::string name = "KELVANE_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Unknown or empty extensions, as for a fixture named just "GET", fall back to
// application/octet-stream.
std::string ContentTypeFor(const std::string& ext) {
    if (ext == "json") return "application/json; charset=utf-8";
    if (ext == "txt") return "text/plain";
    if (ext == "js") return "application/javascript";
    if (ext == "html") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

bool HasParam(const RecordedRequest& r, const std::string& key, const std::string& value) {
    return std::any_of(r.params.begin(), r.params.end(), [&](const auto& p) { return p.first == key && p.second == value; });
}

// True when the file name answers the method: "GET.json", "GET", or "GET@k=v&k2=v2.json" with every
// pair in the query; conditions counts the pairs.
bool Matches(const std::string& name, const RecordedRequest& r, int& conditions, std::string& ext) {
    // A prefix test, so "GETX.json" passes here but fails below, where the next character must be
    // '.' or '@'.
    if (name.compare(0, r.method.size(), r.method) != 0) return false;
    std::string rest = name.substr(r.method.size());
    conditions = 0;
    ext.clear();
    if (rest.empty()) return true;
    if (rest[0] == '.') {
        ext = rest.substr(1);
        return true;
    }
    if (rest[0] != '@') return false;
    std::string conds = rest.substr(1);
    // The extension follows the last dot: "GET@a=1&b=2.json" gives ext "json", pairs "a=1" and
    // "b=2", and conditions 2.
    if (size_t dot = conds.rfind('.'); dot != std::string::npos) {
        ext = conds.substr(dot + 1);
        conds.resize(dot);
    }
    for (const std::string& pair : SplitOn(conds, '&')) {
        size_t eq = pair.find('=');
        // A pair without '=' or absent from the query rejects the whole file.
        if (eq == std::string::npos || !HasParam(r, pair.substr(0, eq), pair.substr(eq + 1))) return false;
        ++conditions;
    }
    return true;
}

}  // namespace

// getline keeps inner empty parts but drops a trailing one: "/a/b/" gives "", "a", "b", and empty
// text gives no parts.
std::vector<std::string> SplitOn(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

ScriptedReply StandinServer::FixtureReply(const std::string& fixturesDir, const std::string& family,
                                          const RecordedRequest& request) {
    auto notFound = [&] { return ScriptedReply(404, "no fixture for " + request.method + " " + request.path, "text/plain"); };
    fs::path folder = fs::path(fixturesDir) / family;
    for (const std::string& seg : SplitOn(request.path, '/')) {
        if (seg.empty()) continue;
        // The path comes from the network: it must not climb out of the fixtures folder.
        if (seg == "." || seg == ".." || seg.find('\\') != std::string::npos || seg.find('\0') != std::string::npos)
            return notFound();
        folder /= seg;
    }
    // The error_code overloads turn a missing or unreadable folder into no candidate, hence a 404,
    // instead of an exception.
    std::error_code ec;
    std::string best;
    std::string bestExt;
    // Below zero, so the first match wins even with no conditions.
    int bestConditions = -1;
    if (fs::is_directory(folder, ec)) {
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            std::string name = entry.path().filename().string();
            int conditions = 0;
            std::string ext;
            if (!Matches(name, request, conditions, ext)) continue;
            // More matched pairs win, ties go to the smaller name, so directory order never
            // decides. With query code=1, GET@code=1.json (1) beats GET.json (0).
            if (conditions > bestConditions || (conditions == bestConditions && name < fs::path(best).filename().string())) {
                best = entry.path().string();
                bestExt = ext;
                bestConditions = conditions;
            }
        }
    }
    if (best.empty()) {
        // Only reached when no fixture matched, so a fixture can override the health answer.
        if (request.path == "/healthz") return ScriptedReply(200, R"({"status":"ok"})");
        return notFound();
    }
    std::string body;
    // Read per request, so fixture edits show at once; an unreadable file gives 500.
    if (!ReadWholeFile(best, body)) return ScriptedReply(500, "cannot read " + best, "text/plain");
    return ScriptedReply(200, std::move(body), ContentTypeFor(bestExt));
}

StandinServer::StandinServer(Options options) : fixtures(std::move(options.fixturesDir)) {
    if (fixtures.empty()) fixtures = KQ_STANDIN_FIXTURES;
    caPath = TestCa().caFile();
    // The CA is copied atomically and caPath then names the copy; a failed read or write throws.
    if (!options.caFile.empty()) {
        std::string pem;
        if (!ReadWholeFile(caPath, pem) || !WriteFileAtomically(options.caFile, pem))
            throw std::runtime_error("cannot write the CA file " + options.caFile);
        caPath = options.caFile;
    }
    for (const std::string& family : ServiceFamilies()) {
        // Only families whose configured scheme is "https" get a TLS listener.
        const bool https = GetServiceEndpoint(family).scheme == "https";
        auto server = std::make_unique<LoopbackServer>(https ? LoopbackServer::Tls::Trusted : LoopbackServer::Tls::None);
        // Captures copies of the folder and family rather than this; runs only for requests no
        // in-code handler claims.
        server->HandleOthers([dir = fixtures, family](const RecordedRequest& r) { return FixtureReply(dir, family, r); });
        servers.emplace(family, std::move(server));
    }
    InstallStandinHandlers(*this);
}

StandinServer::~StandinServer() = default;

std::vector<std::string> StandinServer::Families() const {
    std::vector<std::string> names;
    for (const auto& [name, server] : servers) names.push_back(name);
    return names;
}

// at throws std::out_of_range for an unknown family, as in Server and Handle.
std::string StandinServer::Base(const std::string& family) const { return servers.at(family)->base(); }

LoopbackServer& StandinServer::Server(const std::string& family) { return *servers.at(family); }

void StandinServer::Handle(const std::string& family, const std::string& method, const std::string& path,
                           LoopbackServer::Handler handler) {
    servers.at(family)->Handle(method, path, std::move(handler));
}

std::vector<std::string> StandinServer::EnvLines() const {
    std::vector<std::string> lines;
    for (const auto& [family, server] : servers) lines.push_back(EnvName(family) + "=" + server->base());
    lines.push_back(EnvName("ca_file") + "=" + caPath);
    return lines;
}

bool StandinServer::WriteEnvFile(const std::string& path) const {
    std::string text = "# Service families of the stand-in service; source this file.\n";
    for (const std::string& line : EnvLines()) text += "export " + line + "\n";
    // Atomic, so a shell sourcing it never reads a half-written file.
    return WriteFileAtomically(path, text);
}
