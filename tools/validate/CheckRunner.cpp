// tools/validate/CheckRunner.cpp: one child process per check.
#include "tools/validate/CheckRunner.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The parent maps these child exit codes to PASS, FAIL and SKIP; any other code counts as a
// failure and is shown.
constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitSkipped = 3;

// Set only inside runChild; at -1 everywhere else, so checkStep does nothing in the parent.
int stepFd = -1;  // the child's pipe to the parent

// Loops over partial writes; on an error or a zero-byte write the rest of the text is dropped.
void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

bool listed(const std::vector<std::string>& list, const std::string& name) {
    for (const auto& item : list) {
        // "group." selects every check of a group.
        if (item == name || (!item.empty() && item.back() == '.' && name.rfind(item, 0) == 0)) return true;
    }
    return false;
}

// Reads until end of file, which comes once every write end of the pipe is closed, then strips
// trailing line breaks.
std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

void checkStep(const std::string& what) {
    if (stepFd >= 0) writeAll(stepFd, "@" + what + "\n");
}

void CheckRunner::add(const std::string& name, CheckFunction function) {
    entries.push_back({name, std::move(function)});
}

std::vector<std::string> CheckRunner::names() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

// The summary is written after any step lines, so the parent sees it as the last line without '@';
// CheckFailure reaches the std::exception handler and gives kExitFailed.
int CheckRunner::runChild(const Entry& entry, int fd) {
    stepFd = fd;
    int status = kExitPassed;
    std::string message;
    try {
        message = entry.function(options);
    } catch (const CheckSkipped& e) {
        status = kExitSkipped;
        message = e.what();
    } catch (const std::exception& e) {
        status = kExitFailed;
        message = e.what();
    }
    writeAll(fd, message + "\n");
    stepFd = -1;
    close(fd);
    // Flushed here because the caller leaves through _exit, which does not flush stdio buffers.
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

int CheckRunner::run(const std::vector<std::string>& only, const std::vector<std::string>& skip) {
    int passed = 0, failed = 0, skipped = 0;
    const auto started = std::chrono::steady_clock::now();
    std::printf("validate: %s (seed %u)\n", options.plugin.c_str(), options.seed);
    for (const auto& entry : entries) {
        if (!only.empty() && !listed(only, entry.name)) continue;
        if (listed(skip, entry.name)) {
            std::printf("SKIP %-24s skipped on request\n", entry.name.c_str());
            ++skipped;
            continue;
        }
        // Flushed before fork so that output still buffered is not printed a second time from the
        // child's copy.
        std::fflush(stdout);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            std::printf("FAIL %-24s cannot create a pipe\n", entry.name.c_str());
            ++failed;
            continue;
        }
        const auto checkStart = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            // A hung check ends with SIGALRM, which the parent reports as a time-out.
            alarm(static_cast<unsigned>(std::max(1.0, options.timeLimit)));
            // _exit ends the child without running atexit handlers or static destructors.
            _exit(runChild(entry, pipeFds[1]));
        }
        // The parent must close its write end, or readAll would never see end of file.
        close(pipeFds[1]);
        const std::string text = child > 0 ? readAll(pipeFds[0]) : std::string("cannot fork");
        // Step lines start with '@'; the last other line is the check's own summary.
        std::string message, step;
        size_t from = 0;
        // The <= bound also handles a last segment without a newline: "@rate 8000\n@rate
        // 11025\ndone" leaves step "rate 11025" and message "done".
        while (from <= text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(from, end - from);
            if (!line.empty() && line[0] == '@') step = line.substr(1);
            else if (!line.empty()) message = line;
            from = end + 1;
        }
        close(pipeFds[0]);
        int status = 0;
        // The child is reaped only after its output has been read to the end.
        if (child > 0) waitpid(child, &status, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - checkStart).count();
        const char* verdict = "FAIL";
        if (child <= 0) {
            ++failed;
        } else if (WIFSIGNALED(status)) {
            const int sig = WTERMSIG(status);
            // SIGALRM from the child's own alarm is reported as a time-out; any other signal is
            // reported by its name.
            message = sig == SIGALRM
                          ? "did not finish within " + std::to_string(static_cast<int>(options.timeLimit)) + " s"
                          : std::string("crashed: ") + strsignal(sig);
            if (!step.empty()) message += ", during: " + step;
            ++failed;
        } else if (WEXITSTATUS(status) == kExitPassed) {
            verdict = "PASS";
            ++passed;
        } else if (WEXITSTATUS(status) == kExitSkipped) {
            verdict = "SKIP";
            ++skipped;
        } else {
            // Exit status 1 keeps the check's own message; any other code is put in front of it.
            if (WEXITSTATUS(status) != kExitFailed) {
                // A sanitizer that found a fault after the check ended exits with its own code.
                message = "exited with status " + std::to_string(WEXITSTATUS(status)) +
                          (message.empty() ? "" : ": " + message);
            }
            if (!step.empty()) message += ", during: " + step;
            ++failed;
        }
        std::printf("%s %-24s %s (%.1f s)\n", verdict, entry.name.c_str(), message.c_str(), seconds);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("validate: %.1f s\n", total);
    if (skipped > 0) std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
    else std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    // The failure count is the return value.
    return failed;
}
