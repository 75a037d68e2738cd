// editor/ZoomPreference.cpp: locating, reading and replacing the settings file.
#include "editor/ZoomPreference.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "gui/Zoom.h"

namespace {
// Read takes one byte more than this, so a file even one byte longer can be told apart and
// ignored.
constexpr std::size_t kLongestFile = 256;  // a settings file longer than this is not ours
}

ZoomPreference::ZoomPreference(std::string path_) : path(std::move(path_)) {}

std::string ZoomPreference::defaultPath() {
#ifdef _WIN32
    const char* roaming = std::getenv("APPDATA");
    if (!roaming || !*roaming) return std::string();
    return std::string(roaming) + "\\Quorvelan\\editor.conf";
#else
    // An XDG_CONFIG_HOME that is not absolute is passed over for HOME. When HOME is missing or
    // relative, the path is empty, and then read returns 0 and write returns false.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/quorvelan/editor.conf";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::string();
    return std::string(home) + "/.config/quorvelan/editor.conf";
#endif
}

int32_t ZoomPreference::read() const {
    if (path.empty()) return 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    char text[kLongestFile + 1] = {};
    // The got check then rejects 257 bytes read, while 256 bytes pass.
    in.read(text, kLongestFile + 1);
    const std::streamsize got = in.gcount();
    if (got <= 0 || got > static_cast<std::streamsize>(kLongestFile)) return 0;
    // Lines of key=value; the last zoom line counts, anything unknown is skipped.
    int32_t level = 0;
    std::string all(text, static_cast<size_t>(got));
    size_t at = 0;
    // Each pass takes one line and moves at past its newline. A last line without a newline ends
    // at the string's end.
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 5, "zoom=") != 0) continue;
        char* stop = nullptr;
        const long value = std::strtol(line.c_str() + 5, &stop, 10);
        // Each zoom line overwrites the level, so a bad later line undoes an earlier good one. For
        // example, "zoom=150\nzoom=x" reads 0. Trailing text such as "150 " also fails, because
        // stop must reach the string's end. The bound under 1000 comes before the narrowing cast.
        level = (stop && *stop == '\0' && value > 0 && value < 1000 && Zoom::isLevel(static_cast<int32_t>(value)))
                    ? static_cast<int32_t>(value)
                    : 0;
    }
    return level;
}

bool ZoomPreference::write(int32_t level) const {
    if (path.empty() || !Zoom::isLevel(level)) return false;
    std::error_code error;
    const std::filesystem::path file(path);
    // A failure here is not reported at this point; the open of the fresh file then fails instead.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "zoom=" << level << "\n";
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(fresh, error);
            return false;
        }
    }
    // When the rename fails, the fresh file is removed and the old file stays as it was.
    std::filesystem::rename(fresh, file, error);
    if (error) {
        std::filesystem::remove(fresh, error);
        return false;
    }
    return true;
}
