// tools/render/DefaultPlugin.cpp: the installed plug-in beside an installed renderer.
#include "tools/render/DefaultPlugin.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string DefaultPlugin::choose(const std::string& executable, const std::string& buildPlugin) {
    if (executable.empty()) return buildPlugin;
    const fs::path bin = fs::path(executable).parent_path();
    if (bin.filename() != "bin") return buildPlugin;
    const fs::path installed = bin.parent_path() / "lib" / "lxvst" / "Quorvelan.so";
    std::error_code error;
    return fs::is_regular_file(installed, error) ? installed.lexically_normal().string() : buildPlugin;
}

std::string DefaultPlugin::runningExecutable() {
    // Linux names the program in /proc; elsewhere the call fails and the build's plug-in is used.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}
