// standalone/CommandLine.h: parses the program's arguments and writes its help.
#pragma once

#include <string>

#include "standalone/StandaloneOptions.h"

class CommandLine {
public:
    // False on a mistake, with error set to one line naming the argument.
    static bool parse(int argc, const char* const* argv, StandaloneOptions& options, std::string& error);
    static std::string helpText();
    static const char* driverName(StandaloneOptions::Driver driver);
};
