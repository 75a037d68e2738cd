// tools/render/RenderError.h: a failure the renderer reports as one line before exiting non-zero.
#pragma once

#include "host/HostError.h"

#include <string>

// The plug-in host's failures and the renderer's own are reported alike.
using RenderError = HostError;

// A bad command line: reported the same way, with its own exit status.
class UsageError : public RenderError {
public:
    explicit UsageError(const std::string& message) : RenderError(message) {}
};
