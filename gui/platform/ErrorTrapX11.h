// gui/platform/ErrorTrapX11.h: collects X protocol errors on our own display connection while
// in scope, so a bad window id from the host or a window destroyed under us never reaches
// Xlib's default handler (which ends the process).
#pragma once

#include <X11/Xlib.h>

// Installs its handler, remembering the one it replaces, and restores it when the outermost trap
// ends. Errors of other connections (the host's) go on to the previous handler. Scopes may nest;
// UI thread only.
class ErrorTrapX11 {
public:
    explicit ErrorTrapX11(Display* display);
    ErrorTrapX11(const ErrorTrapX11&) = delete;
    ErrorTrapX11& operator=(const ErrorTrapX11&) = delete;
    // Waits for the server to answer every request made in scope, then restores the handler.
    ~ErrorTrapX11();

    // Round-trips to the server, then tells whether any request made in scope failed.
    bool failed();

private:
    Display* display;
    unsigned long errorsBefore;
};
