// tools/render/Terminal.h: what the renderer asks of the console (platform/).
#pragma once

namespace terminal {

// True when standard error is an interactive terminal (progress bars go there only).
bool stderrIsTerminal();

}  // namespace terminal
