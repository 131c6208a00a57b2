/*
 * Maps adjustment choice entries to request codes and codes to choice indices by a linear search
 * of kAdjustOptions, falling back to its first option when nothing matches.
 */
#include "analysis/indicator_defaults.h"

#include <iterator>

std::string AdjustCodeForEntry(const std::string& entry) {
    for (const AdjustOption& option : kAdjustOptions) {
        if (entry == option.entry) return option.code;
    }
    return kAdjustOptions[0].code;
}

int32_t AdjustIndexForCode(const std::string& code) {
    for (size_t i = 0; i < std::size(kAdjustOptions); ++i) {
        if (code == kAdjustOptions[i].code) return static_cast<int32_t>(i);
    }
    return 0;
}
