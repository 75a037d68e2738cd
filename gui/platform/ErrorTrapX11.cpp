// gui/platform/ErrorTrapX11.cpp: the process-wide error handler behind ErrorTrapX11.
#include "gui/platform/ErrorTrapX11.h"

#include <vector>

namespace {
using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler previousHandler = nullptr;
std::vector<Display*> trappedDisplays;  // one entry per open trap, innermost last
unsigned long errorCount = 0;

int trapError(Display* display, XErrorEvent* event) {
    for (Display* d : trappedDisplays) {
        if (d == display) {
            ++errorCount;
            return 0;
        }
    }
    return previousHandler ? previousHandler(display, event) : 0;
}
}  // namespace

ErrorTrapX11::ErrorTrapX11(Display* display_) : display(display_), errorsBefore(errorCount) {
    if (trappedDisplays.empty()) previousHandler = XSetErrorHandler(&trapError);
    trappedDisplays.push_back(display);
}

ErrorTrapX11::~ErrorTrapX11() {
    // Errors arrive asynchronously: collect those of our requests before letting go.
    if (display) XSync(display, False);
    trappedDisplays.pop_back();
    if (trappedDisplays.empty()) {
        XSetErrorHandler(previousHandler);
        previousHandler = nullptr;
    }
}

bool ErrorTrapX11::failed() {
    if (display) XSync(display, False);
    return errorCount != errorsBefore;
}
