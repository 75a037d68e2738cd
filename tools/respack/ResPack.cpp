// tools/respack/ResPack.cpp: builds the resource archive (XML directory + data blob) that the
// plug-in embeds, from a manifest of fonts and bitmaps.
// Usage: respack MANIFEST FONT_DIR ART_DIR DIRECTORY_OUT DATA_OUT [-v]
//
// Manifest lines (blank lines and # comments ignored), records in blob order:
//   font NAME file=FONT.ttf size=PIXELS line=LINE_HEIGHT control=WIDTH
//   bitmap NAME depth=24|32 width=W height=H frames=N file=PICTURE.pam|.ppm
//   drawn-zooms LEVEL...   every bitmap again at these levels (percent): "NAME@LEVEL" from
//                          PICTURE@LEVEL.pam, each frame the 100 % frame scaled and rounded
//   font-zooms LEVEL...    fonts marked zoomed=1 again at these levels, sizes scaled and rounded
// Fonts are rendered with FreeType from FONT_DIR; bitmap files are read from ART_DIR (where
// tools/artgen draws them). The 100 % records keep the library's original raw tables; the zoom
// levels' records, which only this library reads, store every table deflated ("NAME_z").
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "FontRasterizer.h"
#include "NetpbmReader.h"

namespace {
// One parsed manifest line; the number is kept so that errors raised later can still name their
// source line.
struct Line {
    std::string kind, name;
    std::map<std::string, std::string> values;
    int number = 0;
    std::vector<int> levels;  // the levels of a "-zooms" line

    // Throws, naming the line and the record, when a required key is absent.
    const std::string& text(const std::string& key) const {
        const auto it = values.find(key);
        if (it == values.end()) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + name + " needs " + key);
        }
        return it->second;
    }
    // std::stoi throws std::invalid_argument or std::out_of_range for text that is not a number in
    // range; main catches these as std::exception.
    int integer(const std::string& key) const { return std::stoi(text(key)); }
};

std::vector<Line> readManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read manifest " + path);
    std::vector<Line> lines;
    std::string text;
    // Counting starts at 1 and goes up for every physical line, including blank and comment lines,
    // so error numbers match the file.
    for (int number = 1; std::getline(in, text); ++number) {
        // A '#' anywhere cuts off the rest of the line, so no value can contain '#'.
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line line;
        line.number = number;
        // A line with no words left after the cut is skipped.
        if (!(words >> line.kind)) continue;
        if (line.kind == "font-zooms" || line.kind == "drawn-zooms") {
            // Levels must be in 101..400; reading stops silently at the first word that is not an
            // integer.
            for (int level; words >> level;) {
                if (level <= 100 || level > 400)
                    throw std::runtime_error("line " + std::to_string(number) + ": level " + std::to_string(level));
                line.levels.push_back(level);
            }
            lines.push_back(line);
            continue;
        }
        if (!(words >> line.name)) throw std::runtime_error("line " + std::to_string(number) + ": no name");
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) throw std::runtime_error("line " + std::to_string(number) + ": " + word);
            // A repeated key keeps its last value, and "key=" stores an empty value.
            line.values[word.substr(0, eq)] = word.substr(eq + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

// Each value is written least significant byte first; the cast to uint32_t keeps the
// two's-complement bits, so -2 becomes FE FF FF FF, and 256 values give 1024 bytes.
std::vector<uint8_t> littleEndian(const std::vector<int32_t>& values) {
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
    }
    return out;
}

// Rounds half up for non-negative values: size 11 at 150 gives (1650 + 50) / 100 = 17, and 13 at
// 150 gives 19.5, rounded to 20.
int scaled(int v, int zoom) {
    return (v * zoom + 50) / 100;
}

std::string levelName(const std::string& name, int zoom) {
    return zoom == 100 ? name : name + "@" + std::to_string(zoom);
}

std::string levelFile(const std::string& file, int zoom) {
    if (zoom == 100) return file;
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) return file + "@" + std::to_string(zoom);
    return file.substr(0, dot) + "@" + std::to_string(zoom) + file.substr(dot);
}

// Raw at 100 %, deflated at every other level.
void addLevelTable(ArchiveWriter& archive, int zoom, const std::string& name, const std::vector<uint8_t>& bytes) {
    if (zoom == 100) {
        archive.addTable(name, bytes);
    } else {
        archive.addCompressedTable(name, bytes);
    }
}

// Size, line height and control width are all scaled by the same level; every level uses the same
// table names, and only the record name tells the levels apart.
void addFont(ArchiveWriter& archive, const Line& line, const std::string& fontDir, bool verbose, int zoom) {
    FontRequest request;
    request.fontPath = fontDir + "/" + line.text("file");
    request.pixelSize = scaled(line.integer("size"), zoom);
    request.lineHeight = scaled(line.integer("line"), zoom);
    request.controlWidth = scaled(line.integer("control"), zoom);
    const FontTables t = rasterizeFont(request);
    archive.beginRecord("font", {{"name", levelName(line.name, zoom)},
                                 {"bitmap_width", std::to_string(t.stripWidth)},
                                 {"bitmap_height", std::to_string(t.lineHeight)}});
    addLevelTable(archive, zoom, "glyph_widths_table", littleEndian(t.glyphWidths));
    addLevelTable(archive, zoom, "advances_table", littleEndian(t.advances));
    // Each int8 kerning value converts to a byte modulo 256, so -1 is stored as 0xFF.
    addLevelTable(archive, zoom, "kerning_table", std::vector<uint8_t>(t.kerning.begin(), t.kerning.end()));
    addLevelTable(archive, zoom, "pixel_data", t.strip);
    archive.endRecord();
    if (verbose) {
        std::printf("respack: font %s: strip %d x %d, %d kerning pairs, %d glyphs clipped\n", line.name.c_str(),
                    t.stripWidth, t.lineHeight, t.kerningPairs, t.clippedGlyphs);
    }
}

void addBitmap(ArchiveWriter& archive, const Line& line, const std::string& artDir, int zoom) {
    ArtRequest request;
    request.depth = line.integer("depth");
    request.frames = line.integer("frames");
    if (request.frames <= 0) throw std::runtime_error(line.name + ": frames must be positive");
    request.width = scaled(line.integer("width"), zoom);
    // The height is scaled per frame and then multiplied back, so it always divides by frames as
    // readNetpbm requires: height 96 with 3 frames at 150 gives 32 to 48, so 144.
    request.height = scaled(line.integer("height") / request.frames, zoom) * request.frames;
    const std::vector<uint8_t> pixels = readNetpbm(artDir + "/" + levelFile(line.text("file"), zoom), request);
    archive.beginRecord("bitmap", {{"name", levelName(line.name, zoom)},
                                   {"bitdepth", std::to_string(request.depth)},
                                   {"width", std::to_string(request.width)},
                                   {"height", std::to_string(request.height)}});
    addLevelTable(archive, zoom, "pixel_data", pixels);
    archive.endRecord();
}

void writeFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Checking the stream after the write catches both a file that could not be opened and a write
    // that failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: respack MANIFEST FONT_DIR ART_DIR DIRECTORY_OUT DATA_OUT [-v]\n");
        return 2;
    }
    // "-v" is recognised only as the sixth argument.
    const bool verbose = argc > 6 && std::string(argv[6]) == "-v";
    try {
        ArchiveWriter archive;
        const std::vector<Line> lines = readManifest(argv[1]);
        // Both lists start with 100, so each font or bitmap writes its 100 % record before its
        // zoomed ones.
        std::vector<int> fontZooms{100}, bitmapZooms{100};
        // Zoom lines are gathered in a first pass, so they apply to every record wherever they
        // stand in the manifest; several lines add up, and a repeated level is not removed.
        for (const Line& line : lines) {
            if (line.kind != "font-zooms" && line.kind != "drawn-zooms") continue;
            std::vector<int>& into = line.kind == "font-zooms" ? fontZooms : bitmapZooms;
            into.insert(into.end(), line.levels.begin(), line.levels.end());
        }
        for (const Line& line : lines) {
            if (line.kind == "font") {
                // A font without zoomed=1 gets only its 100 % record.
                const bool zoomed = line.values.count("zoomed") && line.text("zoomed") == "1";
                for (int zoom : fontZooms)
                    if (zoom == 100 || zoomed) addFont(archive, line, argv[2], verbose, zoom);
            } else if (line.kind == "bitmap") {
                // Every bitmap gets a record at every drawn level, so a missing @LEVEL picture
                // stops the whole run.
                for (int zoom : bitmapZooms) addBitmap(archive, line, argv[3], zoom);
            } else if (line.kind != "font-zooms" && line.kind != "drawn-zooms") {
                throw std::runtime_error("line " + std::to_string(line.number) + ": unknown kind " + line.kind);
            }
        }
        // The files are written only after every record was built; an error before this point
        // leaves both outputs untouched.
        const std::string directory = archive.directory();
        writeFile(argv[4], directory.data(), directory.size());
        writeFile(argv[5], archive.blob().data(), archive.blob().size());
        if (verbose) std::printf("respack: data blob %zu bytes\n", archive.blob().size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "respack: %s\n", e.what());
        return 1;
    }
    return 0;
}
