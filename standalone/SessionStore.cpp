// standalone/SessionStore.cpp: reads and writes the session files; writes go through a
// temporary file and a rename, so a file is either the old one or the whole new one.
#include "standalone/SessionStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <utility>

#include "standalone/AtomicFile.h"
#include "tools/render/FxFile.h"

namespace {

// Replaces bytes with the file's contents; error is the errno of a failed open or read and 0 on
// success, so callers can tell ENOENT from other failures.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, int& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = errno;
        return false;
    }
    bytes.clear();
    std::uint8_t buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    // errno is taken before fclose, which may change it.
    error = failed ? errno : 0;
    std::fclose(file);
    return !failed;
}

// Creates each prefix that ends at a slash and then the whole path, with mode 0700, passing over
// existing ones; starting at 1 skips the empty prefix of an absolute path, so "/home/u/.config/q"
// makes /home, /home/u, /home/u/.config and /home/u/.config/q.
bool makeFolders(const std::string& path, std::string& problem) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = "cannot create the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info {};
    // mkdir also reports EEXIST when the name is a plain file, so the final stat confirms a
    // directory.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problem = path + " is not a folder";
        return false;
    }
    return true;
}

// lstat, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

// A relative XDG_CONFIG_HOME is ignored and an empty HOME counts as unset; the empty result makes
// save refuse.
std::string SessionStore::defaultFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/quorvelan";
    const char* home = std::getenv("HOME");
    if (home && home[0] != 0) return std::string(home) + "/.config/quorvelan";
    return {};
}

SessionStore::SessionStore(std::string folder_, std::int32_t fxId_, std::int32_t fxVersion_, std::int32_t programCount_)
    : folder(std::move(folder_)),
      fxId(fxId_),
      fxVersion(fxVersion_),
      programCount(programCount_) {}

// Only sets the flag that makes the next save move the file aside before writing; the file is not
// touched here.
void SessionStore::markDamaged(const std::string& reason) {
    stateDamaged = true;
    lastProblem =
        "the saved session " + statePath() + " " + reason +
        ": starting from the factory bank; the file is kept (as session.fxb.damaged once this session is saved)";
}

// A missing file is the normal first start: status stays Missing and problem() stays empty.
SessionState SessionStore::loadState() {
    SessionState state;
    lastProblem.clear();
    std::vector<std::uint8_t> bytes;
    int error = 0;
    if (!readFile(statePath(), bytes, error)) {
        if (error == ENOENT) return state;
        state.status = SessionState::Outcome::Damaged;
        markDamaged(std::string("cannot be read (") + std::strerror(error) + ")");
        return state;
    }
    FxPreset preset;
    std::string parseError;
    if (!FxFile::parse(bytes, preset, parseError)) {
        state.status = SessionState::Outcome::Damaged;
        markDamaged("is damaged (" + parseError + ")");
        return state;
    }
    // Only an opaque bank with this instrument's identifier and a non-empty chunk is usable; a
    // program file or a list of values is treated as damaged too.
    if (!preset.bank || !preset.opaque || preset.fxId != fxId || preset.chunk.empty()) {
        state.status = SessionState::Outcome::Damaged;
        markDamaged("is not a Quorvelan bank");
        return state;
    }
    state.status = SessionState::Outcome::Loaded;
    state.bank = std::move(preset.chunk);
    // A negative stored current program becomes 0.
    state.currentProgram = preset.currentProgram < 0 ? 0 : preset.currentProgram;
    return state;
}

// Same effect as damage found by loadState: the next save keeps the file under a .damaged name.
void SessionStore::rejectState(const std::string& reason) {
    markDamaged("is damaged (" + reason + ")");
}

SessionSettings SessionStore::loadSettings() {
    SessionSettings settings;
    std::vector<std::uint8_t> bytes;
    int error = 0;
    lastProblem.clear();
    // Any read failure gives the defaults; only failures other than a missing file are reported.
    if (!readFile(settingsPath(), bytes, error)) {
        if (error != ENOENT)
            lastProblem =
                "cannot read the settings " + settingsPath() + " (" + std::strerror(error) + "): using the defaults";
        return settings;
    }
    // Lines fromText skips leave the default values of this fresh object in place.
    const int skipped = settings.fromText(std::string(bytes.begin(), bytes.end()));
    if (skipped > 0) lastProblem = "skipped " + std::to_string(skipped) + " unreadable line(s) in " + settingsPath();
    return settings;
}

// True when there is nothing to move; otherwise the first free name of .damaged, .damaged-2,
// .damaged-3 and on is taken.
bool SessionStore::moveDamagedAside() {
    const std::string path = statePath();
    if (!exists(path)) return true;
    std::string aside = path + ".damaged";
    for (int n = 2; exists(aside) && n < 1000; ++n) aside = path + ".damaged-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        lastProblem = "cannot move the damaged " + path + " aside: " + std::strerror(errno) + "; it is left as it was";
        return false;
    }
    return true;
}

// Settings are written even when the bank could not be, and problem() keeps the first failure.
bool SessionStore::save(const std::vector<std::uint8_t>& bank, int currentProgram, const SessionSettings& settings) {
    lastProblem.clear();
    if (folder.empty()) {
        lastProblem = "cannot save the session: neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    // makeFolders writes its message straight into lastProblem.
    if (!makeFolders(folder, lastProblem)) return false;
    bool good = true;
    // An empty bank leaves any session.fxb on disk as it is.
    if (!bank.empty()) {
        // When the damaged file cannot be moved the bank is not written, so that file is never
        // replaced.
        if (stateDamaged && !moveDamagedAside()) {
            good = false;
        } else {
            FxPreset preset;
            preset.bank = true;
            preset.opaque = true;
            preset.fxId = fxId;
            preset.fxVersion = fxVersion;
            preset.count = programCount;
            preset.currentProgram = currentProgram;
            preset.chunk = bank;
            const std::vector<std::uint8_t> image = FxFile::build(preset);
            // The flag clears only after a successful write; if the move succeeded but the write
            // failed, a later save finds no file to move and writes directly.
            if (AtomicFile::write(statePath(), image.data(), image.size(), lastProblem)) stateDamaged = false;
            else good = false;
        }
    }
    std::string settingsProblem;
    const std::string text = settings.toText();
    if (!AtomicFile::write(settingsPath(), text.data(), text.size(), settingsProblem)) {
        // A settings failure fills problem() only when the bank part succeeded, so an earlier
        // message is kept.
        if (good) lastProblem = settingsProblem;
        good = false;
    }
    return good;
}
