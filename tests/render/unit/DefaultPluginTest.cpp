// tests/render/unit/DefaultPluginTest.cpp: an installed renderer plays the installed plug-in, a
// renderer anywhere else the one its build made.
#include "tools/render/DefaultPlugin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The fake install tree sits under a folder named by the process id, so parallel runs do not
// collide, and remove_all first clears anything left by an earlier run.
TEST(DefaultPlugin, InstalledPluginBesideAnInstalledRendererElseTheBuildOne) {
    const fs::path root = fs::temp_directory_path() / ("qv-default-plugin-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/lib/lxvst");
    // Writes one byte so that the path exists as a regular file.
    std::ofstream(root / "usr/lib/lxvst/Quorvelan.so") << "x";
    fs::create_directories(root / "opt/bin");                             // a prefix without the plug-in
    fs::create_directories(root / "build/tools/lib/lxvst/Quorvelan.so");  // a folder, not a file
    const std::string build = "/build/plugin/Quorvelan.so";
    struct Case {
        std::string executable;
        std::string expected;
    };
    // Only the usr/bin renderer has a regular Quorvelan.so under ../lib/lxvst. The opt prefix has
    // none, the build tree has a folder at that path, and the empty and bare names have no prefix
    // at all, so all of these expect the build path.
    const Case cases[] = {
        {(root / "usr/bin/quorvelan-render").string(), (root / "usr/lib/lxvst/Quorvelan.so").string()},
        {(root / "opt/bin/quorvelan-render").string(), build},
        {(root / "build/tools/render/quorvelan-render").string(), build},
        {(root / "build/tools/bin/quorvelan-render").string(), build},
        {"", build},
        {"quorvelan-render", build},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        // SCOPED_TRACE adds the executable path to any failure inside the loop.
        EXPECT_EQ(DefaultPlugin::choose(c.executable, build), c.expected);
    }
    fs::remove_all(root);
}

// The path must name an existing regular file, here the test binary itself.
TEST(DefaultPlugin, TheRunningProgramIsFound) {
    const std::string self = DefaultPlugin::runningExecutable();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(fs::is_regular_file(self)) << self;
}

}  // namespace
