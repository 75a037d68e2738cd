// tools/render/ProgramFileName.cpp: program names made safe as file names.
#include "tools/render/ProgramFileName.h"

#include <cstdio>

std::string ProgramFileName::make(int number, int digits, const std::string& programName,
                                  const std::string& extension) {
    std::string name;
    // Letters, digits, '-' and '+' are kept, and each run of other bytes becomes one '_', with
    // none at the start; "Warm  Pad!" gives "Warm_Pad_" and then "Warm_Pad".
    for (const char raw : programName) {
        const auto c = static_cast<unsigned char>(raw);
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '+';
        if (keep) name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '_') name += '_';  // one '_' for each run of others
        if (name.size() >= kLongestName) break;
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    char prefix[32];
    // digits is clamped to 1..9 and a negative number becomes 0; 7 with 3 digits gives "007".
    std::snprintf(prefix, sizeof prefix, "%0*d", digits < 1 ? 1 : (digits > 9 ? 9 : digits), number < 0 ? 0 : number);
    // With an empty name, the result is just the number and the extension, with no '-'.
    return std::string(prefix) + (name.empty() ? "" : "-" + name) + extension;
}
