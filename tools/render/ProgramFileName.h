// tools/render/ProgramFileName.h: file names for renders of one program each (--each-program).
#pragma once

#include <string>

class ProgramFileName {
public:
    // "007-Warm_Pad.wav" for program 7 named "Warm Pad": the number, zero-padded to digits, then
    // the name reduced to letters, digits, '-', '_' and '+'. Whatever the plug-in calls its
    // program, the result is one plain file name: no separators, no dots but the extension's,
    // no control or non-ASCII characters, at most kLongestName characters of name.
    static std::string make(int number, int digits, const std::string& programName, const std::string& extension);

    static constexpr std::size_t kLongestName = 40;
};
