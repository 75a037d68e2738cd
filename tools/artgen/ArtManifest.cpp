// tools/artgen/ArtManifest.cpp: reading the manifest's bitmap lines.
#include "ArtManifest.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

ArtManifest::ArtManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read manifest " + path);
    std::string text;
    // The line counter advances on every line, including blank and comment lines, so error
    // messages give the manifest's own line numbers.
    for (int number = 1; std::getline(in, text); ++number) {
        const size_t hash = text.find('#');
        // Everything from the first '#' onward is dropped, so a value can never contain '#'.
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::string kind;
        ArtRecord r;
        if (!(words >> kind)) continue;
        if (kind == "drawn-zooms") {
            // Integers are read until the first word that is not one, and several drawn-zooms
            // lines add to the same list. For example, "drawn-zooms 150 200" adds 150 and 200.
            for (int z; words >> z;) zooms.push_back(z);
            continue;
        }
        // Lines of any other kind, and bitmap lines with no name, are skipped without error.
        if (kind != "bitmap" || !(words >> r.name)) continue;
        std::map<std::string, std::string> values;
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            // A word without '=' is ignored. If a key is repeated, its last value wins.
            if (eq != std::string::npos) values[word.substr(0, eq)] = word.substr(eq + 1);
        }
        const auto value = [&](const char* key) -> const std::string& {
            const auto it = values.find(key);
            if (it == values.end()) throw std::runtime_error("manifest line " + std::to_string(number) + ": no " + key);
            return it->second;
        };
        // std::stoi throws std::invalid_argument for text such as "width=abc". Main catches it as
        // a std::exception.
        r.depth = std::stoi(value("depth"));
        r.width = std::stoi(value("width"));
        r.height = std::stoi(value("height"));
        r.frames = std::stoi(value("frames"));
        r.file = value("file");
        bitmaps.push_back(r);
    }
}

const ArtRecord* ArtManifest::find(const std::string& name) const {
    for (const ArtRecord& r : bitmaps)
        if (r.name == name) return &r;
    return nullptr;
}

std::string ArtManifest::levelName(const std::string& name, int zoom) {
    // For example, "knob" at 200 gives "knob@200", while level 100 keeps the bare name.
    return zoom == 100 ? name : name + "@" + std::to_string(zoom);
}

std::string ArtManifest::levelFile(const std::string& file, int zoom) {
    if (zoom == 100) return file;
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    return stem + "@" + std::to_string(zoom) + ext;
}
