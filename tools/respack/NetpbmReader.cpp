// tools/respack/PlaceholderArt.cpp: procedural stand-in pictures and the Netpbm reader.
#include "PlaceholderArt.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
struct Rgba {
    double r, g, b, a;  // 0-255
};

const Rgba kTransparent{255, 255, 255, 0};
const Rgba kFace{36, 38, 44, 255};
const Rgba kRim{110, 116, 128, 255};
const Rgba kBody{70, 74, 82, 255};
const Rgba kAccent{230, 160, 60, 255};

// Paints `top` over `under` by coverage 0..1 (straight alpha).
Rgba over(const Rgba& under, const Rgba& top, double coverage) {
    const double a = std::clamp(coverage, 0.0, 1.0) * top.a / 255.0;
    const double outA = a * 255.0 + under.a * (1.0 - a);
    if (outA <= 0.0) return kTransparent;
    auto mix = [&](double t, double u) { return (t * a * 255.0 + u * under.a * (1.0 - a)) / outA; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), outA};
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// One pixel of frame `k` (of `frames`) at (x, y) inside a frame of w x h.
Rgba pixel(const std::string& style, int x, int y, int w, int h, int k, int frames) {
    const double cx = x + 0.5, cy = y + 0.5;
    const double level = frames > 1 ? static_cast<double>(k) / (frames - 1) : 1.0;
    if (style == "panel") {
        const double t = static_cast<double>(y) / std::max(1, h - 1);
        Rgba c{44 - 16 * t, 48 - 16 * t, 56 - 18 * t, 255};
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c = kRim;
        return c;
    }
    if (style == "knob") {
        const double mx = w / 2.0, my = h / 2.0;
        const double radius = std::min(w, h) / 2.0 - 4.0;
        const double d = std::hypot(cx - mx, cy - my);
        Rgba c = over(kTransparent, kRim, radius + 0.5 - d);
        c = over(c, kBody, radius - 1.0 + 0.5 - d);
        // The pointer sweeps 270 degrees, from lower left through the top to lower right.
        const double angle = (-135.0 + 270.0 * level) * M_PI / 180.0;
        const double ex = mx + std::sin(angle) * (radius - 2.0);
        const double ey = my - std::cos(angle) * (radius - 2.0);
        return over(c, kAccent, 1.5 - segmentDistance(cx, cy, mx, my, ex, ey));
    }
    if (style == "fader") {
        Rgba c = (x == 0 || x == w - 1 || y == 0 || y == h - 1) ? kRim : kBody;
        if (y == h / 2) c = {230, 230, 230, 255};
        return c;
    }
    if (style == "stepped") {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return kRim;
        // A bar whose length grows with the frame index; frame 0 shows a stub.
        const int inner = w - 4;
        const int bar = 1 + static_cast<int>(std::lround(level * (inner - 1)));
        if (y >= 2 && y < h - 2 && x >= 2 && x < 2 + bar) return kAccent;
        return kFace;
    }
    throw std::runtime_error("unknown placeholder style " + style);
}

void checkSize(const ArtRequest& r) {
    if (r.width <= 0 || r.height <= 0 || r.frames <= 0 || r.height % r.frames != 0 ||
        (r.depth != 24 && r.depth != 32)) {
        throw std::runtime_error("unsupported picture request");
    }
}
}  // namespace

std::vector<uint8_t> placeholderArt(const ArtRequest& r) {
    checkSize(r);
    const int bytes = r.depth / 8;
    const int frameHeight = r.height / r.frames;
    std::vector<uint8_t> out(static_cast<size_t>(r.width) * r.height * bytes);
    uint8_t* p = out.data();
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x, p += bytes) {
            Rgba c = pixel(r.style, x, y % frameHeight, r.width, frameHeight, y / frameHeight,
                           r.frames);
            if (bytes == 3) c = over({0, 0, 0, 255}, c, 1.0);  // opaque picture: over black
            if (c.a < 0.5) c = kTransparent;
            p[0] = static_cast<uint8_t>(std::lround(c.r));
            p[1] = static_cast<uint8_t>(std::lround(c.g));
            p[2] = static_cast<uint8_t>(std::lround(c.b));
            if (bytes == 4) p[3] = static_cast<uint8_t>(std::lround(c.a));
        }
    }
    return out;
}

std::vector<uint8_t> readNetpbm(const std::string& path, const ArtRequest& r) {
    checkSize(r);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string magic;
    in >> magic;
    int width = 0, height = 0, channels = 0, maxValue = 0;
    if (magic == "P6") {
        in >> width >> height >> maxValue;
        channels = 3;
    } else if (magic == "P7") {
        std::string key, tupleType;
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH") in >> width;
            else if (key == "HEIGHT") in >> height;
            else if (key == "DEPTH") in >> channels;
            else if (key == "MAXVAL") in >> maxValue;
            else if (key == "TUPLTYPE") in >> tupleType;
            else std::getline(in, key);  // comment or unknown header line
        }
        if (tupleType != "RGB_ALPHA") channels = 0;
    }
    in.get();  // the single white-space byte before the raster
    if (width != r.width || height != r.height || maxValue != 255 || channels != r.depth / 8) {
        throw std::runtime_error(path + " is not a " + std::to_string(r.width) + " x " +
                                 std::to_string(r.height) + " picture of depth " +
                                 std::to_string(r.depth));
    }
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * channels);
    if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
        throw std::runtime_error(path + " is truncated");
    }
    return out;
}
