#pragma once
// Shared records of market data, copied by value between the API client and the views.
#include <string>
