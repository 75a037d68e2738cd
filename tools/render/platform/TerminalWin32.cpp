// tools/render/platform/TerminalWin32.cpp: console queries on Windows.
#include "tools/render/Terminal.h"

#include <io.h>
#include <stdio.h>

namespace terminal {

bool stderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

}  // namespace terminal
