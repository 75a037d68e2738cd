// tools/artgen/ArtManifest.h: the bitmap records of the archive manifest (name, depth, size,
// frames, picture file), the one list of what the artwork must provide.
#pragma once

#include <string>
#include <vector>

struct ArtRecord {
    std::string name;
    int depth = 32;
    int width = 0;
    int height = 0;
    int frames = 1;
    std::string file;  // the picture the packer reads, in the art directory
};

class ArtManifest {
public:
    // Reads the "bitmap" lines of a respack manifest; other lines are skipped. Throws
    // std::runtime_error when the file cannot be read or a bitmap line lacks a value.
    explicit ArtManifest(const std::string& path);

    const std::vector<ArtRecord>& records() const { return bitmaps; }
    // The levels (percent) every bitmap is drawn at besides 100: the "drawn-zooms" line.
    const std::vector<int>& drawnZooms() const { return zooms; }
    // A record's name and picture file at a level ("knob@200", "knob@200.pam").
    static std::string levelName(const std::string& name, int zoom);
    static std::string levelFile(const std::string& file, int zoom);
    // The record of a name, or null.
    const ArtRecord* find(const std::string& name) const;

private:
    std::vector<ArtRecord> bitmaps;
    std::vector<int> zooms;
};
