// A plug-in is loaded into hosts we don't control: it may depend on the C and C++ runtimes
// (and, for its editor, libX11) and on nothing else, so no host needs a library we bring.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "tests/ToolSkip.h"

namespace {

// The NEEDED entries of a shared library's dynamic section, read with readelf.
std::set<std::string> neededLibraries(const std::string& path, bool* ok) {
    std::set<std::string> names;
    const std::string command = "readelf -d '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *ok = false;
        return names;
    }
    const std::regex needed(R"(\(NEEDED\).*\[(.+)\])");
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::cmatch match;
        if (std::regex_search(line, match, needed)) names.insert(match[1].str());
    }
    *ok = pclose(pipe) == 0;
    return names;
}

}  // namespace

// zlib inflates the zoomed artwork; every Debian installation has it (Priority: required).
TEST(PluginLinkage, NeedsOnlyTheRuntimesX11AndZlib) {
    const std::set<std::string> allowed = {"libc.so.6",       "libm.so.6",  "libgcc_s.so.1", "libstdc++.so.6",
                                           "libpthread.so.0", "libdl.so.2", "libX11.so.6",   "libz.so.1"};
    for (const char* path : {QV_PLUGIN_PATH, QV_PLUGIN_K4Z9_PATH}) {
        SCOPED_TRACE(path);
        bool ok = true;
        const std::set<std::string> needed = neededLibraries(path, &ok);
        if (!ok && needed.empty()) QV_SKIP_WITHOUT_TOOL("readelf (Debian package binutils) is not available");
        EXPECT_TRUE(needed.count("libc.so.6")) << "the dynamic section was not read";
        for (const std::string& name : needed) {
            // Sanitizer builds link their runtimes too.
            if (name.rfind("libasan", 0) == 0 || name.rfind("libubsan", 0) == 0) continue;
            EXPECT_TRUE(allowed.count(name)) << "unexpected dependency " << name;
        }
    }
}
