#pragma once
// The instrument code rules live with the shared core, so that code without a window (the analysis
// engine, the unit tests) uses the same functions as the navigation's views.
#include "core/code_rules.h"
