#include "standin/standin_server.h"

// Handlers for what fixture files cannot express (state kept between requests, answers computed from
// the request) are installed here, one call per group, as the stand-in grows.
void InstallStandinHandlers(StandinServer& /*server*/) {}
