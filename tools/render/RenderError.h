// tools/render/RenderError.h: a failure the renderer reports as one line before exiting non-zero.
#pragma once

#include <stdexcept>
#include <string>

class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

// A bad command line: reported the same way, with its own exit status.
class UsageError : public RenderError {
public:
    explicit UsageError(const std::string& message) : RenderError(message) {}
};
