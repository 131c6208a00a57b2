#pragma once
// What the stand-in knows of any instrument it lists, shared by every generated road so that they agree:
// its name, and the hash from which its drawn figures come.
#include <cstdint>
#include <map>
#include <string>

struct InstrumentNames {
    std::map<std::string, std::string> stocks;   // bare code -> name
    std::map<std::string, std::string> indexes;  // bare code -> name

    // The first name found wins: the code lists, the rankings, the board member lists, then the
    // whole-market snapshot; the index list for indexes.
    static InstrumentNames Read(const std::string& fixturesDir);
};

// FNV-1a of the code: the same code always draws the same figures.
uint32_t CodeHash(const std::string& code);
double RoundTo(double value, int decimals);
