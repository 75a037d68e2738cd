// gui/ArtResampler.cpp: separable Lanczos-3 resampling, horizontal pass then vertical, per frame.
#include "gui/ArtResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/Bitmap.h"

namespace {
// Lanczos support in source pixels on each side of a tap centre when enlarging; reducing
// multiplies it by the reduction ratio in tapsFor.
constexpr double kLobes = 3.0;
constexpr double kPi = 3.14159265358979323846;

// The guard returns the limit 1 at zero instead of evaluating 0/0.
double sinc(double x) {
    if (std::fabs(x) < 1e-9) return 1.0;
    return std::sin(kPi * x) / (kPi * x);
}

// Zero outside three lobes, so a tap only counts when its distance from the centre is under
// kLobes.
double lanczos(double x) {
    return std::fabs(x) < kLobes ? sinc(x) * sinc(x / kLobes) : 0.0;
}

// The taps of one output pixel: the first source index and normalised weights.
struct Taps {
    int32_t first = 0;
    std::vector<float> weights;
};

// Weights mapping a line of `in` pixels to `out` pixels, pixel centres aligned.
std::vector<Taps> tapsFor(int32_t in, int32_t out) {
    std::vector<Taps> table(static_cast<size_t>(out));
    const double ratio = static_cast<double>(out) / in;
    // Example: 100 pixels to 50 gives ratio 0.5 and stretch 2, so the filter spans 6 source pixels
    // each side; enlarging keeps stretch 1.
    const double stretch = ratio < 1.0 ? 1.0 / ratio : 1.0;  // widened when reducing
    const double support = kLobes * stretch;
    for (int32_t o = 0; o < out; ++o) {
        // Maps the output pixel's centre back into source coordinates; for 100 to 50, output 0
        // lands at source 0.5.
        const double centre = (o + 0.5) / ratio - 0.5;
        // lo and hi are the outermost whole indices strictly inside the support; for centre 0.5
        // and support 6 that is -5..6, clamped below to 0..6, seven weights.
        const int32_t lo = static_cast<int32_t>(std::floor(centre - support)) + 1;
        const int32_t hi = static_cast<int32_t>(std::ceil(centre + support)) - 1;
        Taps& t = table[static_cast<size_t>(o)];
        t.first = std::max(lo, 0);
        const int32_t last = std::min(hi, in - 1);
        double sum = 0.0;
        for (int32_t i = t.first; i <= last; ++i) {
            const double w = lanczos((i - centre) / stretch);
            t.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        if (t.weights.empty()) {  // cannot happen for in >= 1, kept for safety of the loop below
            t.first = std::clamp(static_cast<int32_t>(std::lround(centre)), 0, in - 1);
            t.weights.push_back(1.0f);
            sum = 1.0;
        }
        // Dividing by the sum makes the weights add to 1, so a flat area keeps its value even
        // where edge clamping dropped taps.
        for (float& w : t.weights) w = static_cast<float>(w / sum);
    }
    return table;
}

uint8_t toByte(float v) {
    // Negative lobes can ring below 0 or above 255, so the rounded value is clamped into a byte.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

Bitmap* ArtResampler::resample(const Bitmap& source, int32_t frames, int32_t frameWidth, int32_t frameHeight) {
    // An 8-bit source holds palette indices, which cannot be averaged, so it is refused.
    if (source.bitDepth == 8 || frames <= 0 || frameWidth <= 0 || frameHeight <= 0) return nullptr;
    // Frames are stacked top to bottom, so each is height / frames rows; 300 rows in 3 frames
    // gives 100.
    if (source.height % frames != 0) return nullptr;
    const int32_t inW = source.width, inH = source.height / frames;
    const bool alpha = source.bitDepth == 32;
    const std::vector<Taps> across = tapsFor(inW, frameWidth);
    const std::vector<Taps> down = tapsFor(inH, frameHeight);

    // Starts all zero; the caller owns the returned picture.
    Bitmap* result = new Bitmap(source.bitDepth, frameWidth, frameHeight * frames);
    // One frame at a time: premultiplied source, then the horizontal pass, then the vertical.
    std::vector<float> in(static_cast<size_t>(inW) * inH * 4);
    // The horizontal pass writes here at the new width but the old height, which the vertical pass
    // then reduces or enlarges.
    std::vector<float> mid(static_cast<size_t>(frameWidth) * inH * 4);
    for (int32_t f = 0; f < frames; ++f) {
        const uint8_t* src = source.pixels.get() + static_cast<size_t>(f) * inH * source.stride;
        for (size_t i = 0; i < in.size() / 4; ++i) {
            const uint8_t* p = src + i * 4;
            // Premultiplies colour by alpha as a 0..1 fraction while alpha itself stays 0..255; an
            // opaque source uses factor 1 and a zero fourth channel.
            const float a = alpha ? p[3] / 255.0f : 1.0f;
            in[i * 4 + 0] = p[0] * a;
            in[i * 4 + 1] = p[1] * a;
            in[i * 4 + 2] = p[2] * a;
            in[i * 4 + 3] = alpha ? static_cast<float>(p[3]) : 0.0f;
        }
        for (int32_t y = 0; y < inH; ++y) {
            for (int32_t x = 0; x < frameWidth; ++x) {
                const Taps& t = across[static_cast<size_t>(x)];
                float acc[4] = {0, 0, 0, 0};
                // A tap's weights cover consecutive source pixels starting at t.first, so one row
                // pointer serves them all.
                const float* row = in.data() + (static_cast<size_t>(y) * inW + t.first) * 4;
                for (size_t k = 0; k < t.weights.size(); ++k)
                    for (int c = 0; c < 4; ++c) acc[c] += row[k * 4 + c] * t.weights[k];
                float* out = mid.data() + (static_cast<size_t>(y) * frameWidth + x) * 4;
                for (int c = 0; c < 4; ++c) out[c] = acc[c];
            }
        }
        uint8_t* dst = result->pixels.get() + static_cast<size_t>(f) * frameHeight * result->stride;
        for (int32_t y = 0; y < frameHeight; ++y) {
            const Taps& t = down[static_cast<size_t>(y)];
            for (int32_t x = 0; x < frameWidth; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (size_t k = 0; k < t.weights.size(); ++k) {
                    // Weight k applies to row t.first + k of the horizontally filtered frame, same
                    // column.
                    const float* p = mid.data() + ((t.first + k) * frameWidth + x) * 4;
                    for (int c = 0; c < 4; ++c) acc[c] += p[c] * t.weights[k];
                }
                uint8_t* out = dst + static_cast<size_t>(y) * result->stride + static_cast<size_t>(x) * 4;
                if (alpha) {
                    // Alpha is clamped because ringing can push it out of 0..255.
                    const float a = std::clamp(acc[3], 0.0f, 255.0f);
                    // Undoes the premultiply: colour 64 at alpha 128 becomes 64 * 255 / 128, about
                    // 128; fully transparent pixels get colour 0.
                    const float unpremultiply = a > 0.0f ? 255.0f / a : 0.0f;
                    for (int c = 0; c < 3; ++c) out[c] = toByte(std::min(acc[c] * unpremultiply, 255.0f));
                    out[3] = toByte(a);
                } else {
                    for (int c = 0; c < 3; ++c) out[c] = toByte(acc[c]);
                    // An opaque picture keeps its fourth byte 0, as Bitmap expects.
                    out[3] = 0;
                }
            }
        }
    }
    return result;
}
