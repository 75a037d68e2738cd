// tests/vst3plugin/ArdourVst3ScanTest.cpp: a host we did not write, built on the vendor's own
// interface headers: Ardour's VST 3 scanner must load the bundle, find the instrument class and
// cache it. It catches what our host cannot, since both our sides share one header: a method in
// the wrong vtable slot, an identifier in the wrong byte order. Skipped where Ardour is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
const char* const kScanner = "/usr/lib/ardour7/ardour-vst3-scanner";

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(ArdourVst3Scan, ScannerLoadsTheBundleAndCachesTheInstrument) {
    if (!fs::exists(kScanner)) GTEST_SKIP() << "Ardour 7 is not installed";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build's library cannot load into an uninstrumented host";
#endif
    char pattern[] = "/tmp/qv-ardour3-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path scratch(pattern);
    const fs::path bundle = fs::absolute(QV_VST3_BUNDLE);
    const std::string env = "HOME='" + scratch.string() + "' XDG_CACHE_HOME='" + (scratch / "cache").string() +
                            "' XDG_CONFIG_HOME='" + (scratch / "config").string() + "' XDG_DATA_HOME='" +
                            (scratch / "data").string() + "' LD_LIBRARY_PATH=/usr/lib/ardour7 ";
    const std::string command = env + "timeout 120 " + kScanner + " -v -f '" + bundle.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, pipe)) output += line;
        pclose(pipe);
    }
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    std::string cache;
    if (fs::exists(scratch / "cache"))
        for (const auto& file : fs::recursive_directory_iterator(scratch / "cache"))
            if (file.path().extension() == ".v3i") cache = readAll(file.path());
    ASSERT_FALSE(cache.empty()) << output;
    for (const char* attribute :
         {"name=\"Quorvelan\"", "vendor=\"Marrowby Audio\"", "category=\"Instrument|Synth\"", "n_inputs=\"0\"",
          "n_aux_inputs=\"2\"", "n_outputs=\"2\"", "n_midi_inputs=\"1\"", "n_midi_outputs=\"0\"",
          "sdk-version=\"VST 3.7.13\"", "uid=\"5176C3A17E2B4F0D9A61D3C40B8E5F27\""}) {
        EXPECT_NE(cache.find(attribute), std::string::npos) << attribute << "\n" << cache;
    }
    fs::remove_all(scratch);
}
