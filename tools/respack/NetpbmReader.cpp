// tools/respack/NetpbmReader.cpp: the Netpbm reader.
#include "NetpbmReader.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
// Rejects requests the reader cannot satisfy before opening the file: non-positive sizes or frame
// count, a height that does not split evenly into frames (height 30 with 4 frames fails, 30 with 3
// passes), or a depth other than 24 or 32.
void checkSize(const ArtRequest& r) {
    if (r.width <= 0 || r.height <= 0 || r.frames <= 0 || r.height % r.frames != 0 ||
        (r.depth != 24 && r.depth != 32)) {
        throw std::runtime_error("unsupported picture request");
    }
}
}  // namespace

std::vector<uint8_t> readNetpbm(const std::string& path, const ArtRequest& r) {
    checkSize(r);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string magic;
    in >> magic;
    int width = 0, height = 0, channels = 0, maxValue = 0;
    // Any magic other than P6 or P7 leaves width, height, channels and maximum at 0, so the size
    // check below rejects the file.
    if (magic == "P6") {
        in >> width >> height >> maxValue;
        channels = 3;
    } else if (magic == "P7") {
        std::string key, tupleType;
        // P7 headers are read word by word as key and value until ENDHDR; an unknown key throws
        // away the rest of its line.
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH") in >> width;
            else if (key == "HEIGHT") in >> height;
            else if (key == "DEPTH") in >> channels;
            else if (key == "MAXVAL") in >> maxValue;
            else if (key == "TUPLTYPE") in >> tupleType;
            else std::getline(in, key);  // comment or unknown header line
        }
        // A P7 picture of any other tuple type gets 0 channels, so it fails the check below at
        // either depth.
        if (tupleType != "RGB_ALPHA") channels = 0;
    }
    // Exactly one byte is skipped, so the raster must begin right after that single separator.
    in.get();  // the single white-space byte before the raster
    // Channels must be depth / 8: 3 for depth 24 and 4 for depth 32, so a P6 file given for a
    // depth-32 bitmap fails here.
    if (width != r.width || height != r.height || maxValue != 255 || channels != r.depth / 8) {
        throw std::runtime_error(path + " is not a " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                                 " picture of depth " + std::to_string(r.depth));
    }
    // The raster bytes are returned as stored, for example 16 x 32 at 4 channels gives 2048 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * channels);
    if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
        throw std::runtime_error(path + " is truncated");
    }
    return out;
}
