// tools/render/platform/TerminalPosix.cpp: console queries on POSIX systems.
#include "tools/render/Terminal.h"

#include <unistd.h>

namespace terminal {

bool stderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

}  // namespace terminal
