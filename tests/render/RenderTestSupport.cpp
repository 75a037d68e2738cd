// tests/render/RenderTestSupport.cpp: process, file and signal helpers for the renderer tests.
#include "RenderTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rendertest {
namespace {

// Wraps the text in single quotes for the shell, and turns each embedded single quote into '\''
// (close the quote, an escaped quote, reopen), so it's becomes 'it'\''s' and the shell passes it
// through as one word.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, with no
// error reported.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Callback for nftw. std::remove deletes files and empty folders alike, and a nonzero return stops
// the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path);
}

// Scratch folders hold rendered audio of several megabytes: removed when the test process ends.
std::vector<std::string>& madeDirs() {
    // A function-local static is built on first use, so registering folders never depends on the
    // order in which static objects are set up. It is returned by reference so that each push is
    // kept.
    static std::vector<std::string> dirs;
    return dirs;
}

// FTW_DEPTH visits a folder's contents before the folder, so each folder is empty by the time it
// is removed. FTW_PHYS deletes symbolic links rather than following them out of the scratch
// folder. Up to 16 descriptors may stay open during the walk, and failures are ignored.
void removeMadeDirs() {
    for (const std::string& dir : madeDirs()) nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

// Uses TMPDIR, or /tmp when TMPDIR is unset or empty. mkdtemp rewrites the trailing XXXXXX in
// place, so the pattern is copied into a writable buffer ending in a terminator.
std::string scratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-render-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    // When mkdtemp fails, /tmp itself comes back and is not recorded, so the exit cleanup never
    // touches it.
    if (!made) return "/tmp";
    const std::string dir = made;
    // The handler is registered only with the first folder, so removeMadeDirs runs once at exit
    // and covers every folder made.
    if (madeDirs().empty()) std::atexit(removeMadeDirs);
    madeDirs().push_back(dir);
    // Plug-ins keep files in HOME: a folder of its own keeps them out of the test's listing.
    mkdir((dir + "/.home").c_str(), 0755);
    // mkdir makes one level at a time, so each parent is created before its child; failures are
    // not checked.
    mkdir((dir + "/.home/.local").c_str(), 0755);
    mkdir((dir + "/.home/.local/share").c_str(), 0755);
    return dir;
}

// Builds one shell line: cd into dir, point HOME and XDG_CONFIG_HOME at dir/.home, then run
// QV_RENDER_EXE with every argument quoted. stdout and stderr go to hidden files in dir, and stdin
// comes from /dev/null so the renderer can never wait on a terminal.
ToolRun runRenderer(const std::string& dir, const std::vector<std::string>& args) {
    const std::string home = dir + "/.home";
    std::string command = "cd " + quoted(dir) + " && HOME=" + quoted(home) +
                          " XDG_CONFIG_HOME=" + quoted(home + "/.config") + " " + quoted(QV_RENDER_EXE);
    for (const std::string& a : args) command += " " + quoted(a);
    const std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
    command += " > " + quoted(outPath) + " 2> " + quoted(errPath) + " < /dev/null";
    const int status = std::system(command.c_str());
    ToolRun run;
    // A normal exit gives its code; death by a signal gives 128 plus the signal number, as shells
    // report it, so signal 11 becomes 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    // The capture files are deleted so that a later listDir of dir shows only what the renderer
    // wrote.
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

// libsndfile reads every frame as interleaved floats, and sample i*channels+c then goes to channel
// c: stereo L0 R0 L1 R1 becomes {L0, L1} and {R0, R1}. When the file cannot be opened the result
// is empty and *sampleRate is left untouched.
std::vector<std::vector<float>> readAudio(const std::string& path, int* sampleRate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<std::vector<float>> channels(static_cast<std::size_t>(info.channels));
    for (sf_count_t i = 0; i < info.frames; ++i) {
        for (int c = 0; c < info.channels; ++c)
            channels[static_cast<std::size_t>(c)].push_back(
                interleaved[static_cast<std::size_t>(i * info.channels + c)]);
    }
    // sampleRate is optional; null skips it.
    if (sampleRate) *sampleRate = info.samplerate;
    return channels;
}

// True for anything stat can reach, folders included.
bool fileExists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

// Names come back in readdir's order, unsorted; a folder that cannot be opened gives an empty
// list.
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && n != ".home") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty vector, because slurp returns an empty string.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    const std::string s = slurp(path);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Counts each run of exact zeros and records the index of a nonzero sample that follows at least
// gap zeros. With gap 3, the signal 1,0,0,0,2,0,3 gives {0, 4}: index 0 counts because quiet
// starts at gap, and index 6 follows only one zero. -0.0f compares equal to 0.0f and so counts as
// silence.
std::vector<std::int64_t> onsets(const std::vector<float>& signal, int gap) {
    std::vector<std::int64_t> found;
    std::int64_t quiet = gap;  // the start counts as silence
    for (std::size_t i = 0; i < signal.size(); ++i) {
        if (signal[i] == 0.0f) {
            ++quiet;
            continue;
        }
        if (quiet >= gap) found.push_back(static_cast<std::int64_t>(i));
        quiet = 0;
    }
    return found;
}

// True when the path built into QV_AMSYNTH_PLUGIN exists, whatever kind of entry it is.
bool amsynthInstalled() {
    return fileExists(amsynthPath());
}
const char* amsynthPath() {
    return QV_AMSYNTH_PLUGIN;
}

}  // namespace rendertest
