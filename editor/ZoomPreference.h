// editor/ZoomPreference.h: the musician's zoom level, remembered per user as the default for new
// editors, in a small text file ("zoom=150") in the user's configuration folder.
#pragma once

#include <cstdint>
#include <string>

// Linux: $XDG_CONFIG_HOME/quorvelan/editor.conf (~/.config when the variable is unset or not an
// absolute path); Windows: %APPDATA%\Quorvelan\editor.conf. UI thread.
class ZoomPreference {
public:
    // The file at path; an empty path remembers nothing.
    explicit ZoomPreference(std::string path);
    // The user's file, or an empty path when there is no home to put it in.
    static std::string defaultPath();

    // The remembered level, or 0 when the file is missing, unreadable, or holds anything but a
    // zoom level: the caller then takes the desktop's scale.
    int32_t read() const;
    // Stores a level (anything else is refused and the file left alone). Written to a fresh file
    // beside it and renamed over it, so a failed write never leaves half a file. False when the
    // folder or file cannot be written.
    bool write(int32_t level) const;

    const std::string& getPath() const { return path; }

private:
    std::string path;
};
