// tools/validate/CheckRunner.h: runs named checks against one plug-in, each in a child process
// of its own, so that a crash, a hang or a sanitizer report fails that check and the battery
// goes on. Prints one line per check and closes with "N passed, M failed".
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What every check knows about the run.
struct ValidateOptions {
    std::string plugin;        // path of the plug-in under test
    std::string otherVariant;  // a second build of the same plug-in (chunks must cross), or empty
    std::uint32_t seed = 1;
    double secondsPerCheck = 10.0;  // the time a randomised check keeps going
    double timeLimit = 120.0;       // a check still running after this long has failed
    double longRunMinutes = 0.0;    // 0: no long-run check
    bool editor = true;             // open the editor when a display is there
    int parallelInstances = 16;     // instances rendering at once on two threads
    std::vector<int> skipOpcodes;   // opcodes the sweep leaves out (a peer's known fault)
};

// Thrown by a check: it failed (message says why) or does not apply (skipped).
class CheckFailure : public std::runtime_error {
public:
    explicit CheckFailure(const std::string& what) : std::runtime_error(what) {}
};
class CheckSkipped : public std::runtime_error {
public:
    explicit CheckSkipped(const std::string& what) : std::runtime_error(what) {}
};

// Notes what a check is doing now; should it crash or hang, its report names the last step.
void checkStep(const std::string& what);

// A check returns a one-line summary of what it did.
using CheckFunction = std::function<std::string(const ValidateOptions&)>;

class CheckRunner {
public:
    explicit CheckRunner(ValidateOptions options) : options(std::move(options)) {}

    void add(const std::string& name, CheckFunction function);
    std::vector<std::string> names() const;
    // Runs the checks whose names are selected (all when only is empty) except the skipped
    // ones; returns the number that failed.
    int run(const std::vector<std::string>& only, const std::vector<std::string>& skip);

private:
    struct Entry {
        std::string name;
        CheckFunction function;
    };
    // Child side: runs one check, writes its summary to fd, returns the exit status.
    int runChild(const Entry& entry, int fd);

    ValidateOptions options;
    std::vector<Entry> entries;
};
