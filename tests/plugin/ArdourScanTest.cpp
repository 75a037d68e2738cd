// A host we did not write: Ardour's plug-in scanner must accept the library and cache it as a
// MIDI-driven plug-in. Skipped where Ardour is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/ToolSkip.h"

namespace fs = std::filesystem;

namespace {
const char* const kScanner = "/usr/lib/ardour7/ardour-vst-scanner";

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(ArdourScan, ScannerAcceptsAndCachesThePlugin) {
    if (!fs::exists(kScanner)) QV_SKIP_WITHOUT_TOOL("Ardour 7 (Debian package ardour) is not installed");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build's library cannot load into an uninstrumented host";
#endif
    char pattern[] = "/tmp/qv-ardour-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path scratch(pattern);
    const fs::path plugin = fs::absolute(QV_PLUGIN_PATH);
    // The scanner and the plug-in may write into HOME and the XDG folders: keep them in scratch.
    const std::string env = "HOME='" + scratch.string() + "' XDG_CACHE_HOME='" + (scratch / "cache").string() +
                            "' XDG_CONFIG_HOME='" + (scratch / "config").string() + "' XDG_DATA_HOME='" +
                            (scratch / "data").string() + "' LD_LIBRARY_PATH=/usr/lib/ardour7 ";
    const std::string command = env + "timeout 120 " + kScanner + " -v -f '" + plugin.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, pipe)) output += line;
        pclose(pipe);
    }
    // The scanner exits 0 even when a scan fails: judge by its report and its cache.
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    std::string cache;
    const fs::path cacheDir = scratch / "cache" / "ardour7" / "vst";
    if (fs::exists(cacheDir)) {
        for (const auto& file : fs::directory_iterator(cacheDir)) {
            if (file.path().extension() == ".v2i") cache = readAll(file.path());
        }
    }
    ASSERT_FALSE(cache.empty()) << output;
    for (const char* attribute :
         {"id=\"825702008\"", "name=\"Quorvelan\"", "creator=\"Marrowby Audio\"", "n_inputs=\"2\"", "n_outputs=\"2\"",
          "n_midi_inputs=\"1\"", "can_process_replace=\"1\"", "has_editor=\"1\""}) {
        EXPECT_NE(cache.find(attribute), std::string::npos) << attribute << "\n" << cache;
    }
    fs::remove_all(scratch);
}
