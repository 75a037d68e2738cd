// tools/validate/Main.cpp: quorvelan-validate, a reliability battery for any VST 2 plug-in.
// Usage: quorvelan-validate [options] PLUGIN.so
#include "tools/validate/AudioChecks.h"
#include "tools/validate/CheckRunner.h"
#include "tools/validate/ConcurrencyChecks.h"
#include "tools/validate/DispatchChecks.h"
#include "tools/validate/LifecycleChecks.h"
#include "tools/validate/StateChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* kUsage =
    "usage: quorvelan-validate [options] PLUGIN.so\n"
    "  --seed N             seed of the random choices (default 1)\n"
    "  --seconds S          time each randomised check keeps going (default 10)\n"
    "  --time-limit S       a check running longer has failed (default 120)\n"
    "  --other-variant PATH a second build of the same plug-in whose chunks must interchange\n"
    "  --long-run MINUTES   render that long after a long release (default: not run)\n"
    "  --only A,B           run only these checks (\"group.\" selects a group)\n"
    "  --skip A,B           leave these checks out (a peer's known fault)\n"
    "  --no-editor          never open the editor\n"
    "  --parallel-instances N  instances rendering at once on two threads (default 16)\n"
    "  --skip-opcodes A,B   leave these opcodes out of the dispatcher sweep (a peer's known fault)\n"
    "  --list               print the check names\n";

// Splits on commas and drops empty items, so "a,,b," yields a and b, and an empty text yields no
// items.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    ValidateOptions options;
    std::vector<std::string> only, skip;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns the argument after the current option and advances i past it. A missing value
        // prints the usage and exits with status 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quorvelan-validate: %s needs a value\n%s", arg.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            // A failed numeric conversion throws, and the catch below reports it as a bad value
            // with status 2.
            if (arg == "--seed") options.seed = static_cast<std::uint32_t>(std::stoul(next()));
            else if (arg == "--seconds") options.secondsPerCheck = std::stod(next());
            else if (arg == "--time-limit") options.timeLimit = std::stod(next());
            else if (arg == "--other-variant") options.otherVariant = next();
            else if (arg == "--long-run") options.longRunMinutes = std::stod(next());
            else if (arg == "--only") only = splitList(next());
            else if (arg == "--skip") {
                // --skip lists accumulate across repeated options, whereas a later --only replaces
                // an earlier one.
                auto s = splitList(next());
                skip.insert(skip.end(), s.begin(), s.end());
            } else if (arg == "--no-editor") options.editor = false;
            else if (arg == "--parallel-instances") options.parallelInstances = std::max(2, std::stoi(next()));
            else if (arg == "--skip-opcodes") {
                // Each item must parse as an integer. A non-numeric one ends the run as a bad
                // value.
                for (const auto& op : splitList(next())) options.skipOpcodes.push_back(std::stoi(op));
            } else if (arg == "--list") list = true;
            else if (arg == "--help" || arg == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!arg.empty() && arg[0] == '-') {
                std::fprintf(stderr, "quorvelan-validate: unknown option %s\n%s", arg.c_str(), kUsage);
                return 2;
            } else options.plugin = arg;
        } catch (const std::exception&) {
            std::fprintf(stderr, "quorvelan-validate: bad value for %s\n", arg.c_str());
            return 2;
        }
    }
    // Every group is registered before --list is handled, so listing the check names needs no
    // plug-in path.
    CheckRunner runner(options);
    LifecycleChecks::addTo(runner);
    DispatchChecks::addTo(runner);
    AudioChecks::addTo(runner);
    ConcurrencyChecks::addTo(runner);
    StateChecks::addTo(runner);
    if (list) {
        for (const auto& name : runner.names()) std::puts(name.c_str());
        return 0;
    }
    // Any argument not starting with '-' becomes the plug-in path, the last one winning. Without
    // one, the usage goes to stderr with status 2.
    if (options.plugin.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Exit status is 0 when run returns 0, and 1 otherwise.
    return runner.run(only, skip) == 0 ? 0 : 1;
}
