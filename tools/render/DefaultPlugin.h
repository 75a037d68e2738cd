// tools/render/DefaultPlugin.h: which plug-in the renderer plays when no --plugin is given.
#pragma once

#include <string>

class DefaultPlugin {
public:
    // An installed renderer (PREFIX/bin) plays the plug-in installed with it, PREFIX/lib/lxvst/
    // Quorvelan.so, when that file is there; anything else, the build tree's renderer included,
    // plays buildPlugin. executable may be empty (unknown).
    static std::string choose(const std::string& executable, const std::string& buildPlugin);

    // The running program's own path, or "" where the system does not say.
    static std::string runningExecutable();
};
