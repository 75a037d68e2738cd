// gui/ArtResampler.h: makes a zoom level's picture from a drawn set of another level: each
// filmstrip frame resampled on its own with a windowed-sinc (Lanczos, three lobes) filter.
#pragma once

#include <cstdint>

class Bitmap;

// Reducing, the filter is widened by the reduction ratio, so every source pixel contributes by
// the area it covers (no aliasing of fine lines); enlarging, it interpolates. 32-bit pictures
// are filtered with premultiplied alpha so transparent pixels lend no colour to edges.
class ArtResampler {
public:
    // A new picture (reference count 0) of `frames` frames of frameWidth x frameHeight stacked
    // top to bottom, from `source` holding the same number of frames at its own size. Null for
    // an 8-bit source, a size that is not positive, or a source whose height does not divide
    // into the frames.
    static Bitmap* resample(const Bitmap& source, int32_t frames, int32_t frameWidth, int32_t frameHeight);
};
