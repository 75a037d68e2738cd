// tools/render/AudioFileReader.cpp: libsndfile input.
#include "tools/render/AudioFileReader.h"

#include "tools/render/RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

// If the file cannot be opened, this throws before left and right are cleared, so any earlier
// audio stays. On a rate mismatch the file is closed before throwing.
void AudioFileReader::load(const std::string& path, int sampleRate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw RenderError("cannot read audio input " + path + ": " + sf_strerror(nullptr));
    if (info.samplerate != sampleRate) {
        sf_close(file);
        throw RenderError("audio input " + path + " runs at " + std::to_string(info.samplerate) +
                          " Hz, the render at " + std::to_string(sampleRate) + " Hz (use --rate)");
    }
    // Frames arrive interleaved in blocks of 4096, and frame i starts at i × channels. A 6-channel
    // file therefore keeps only samples 0 and 1 of each frame.
    const int channels = std::max(1, info.channels);
    std::vector<float> block(static_cast<std::size_t>(4096 * channels));
    left.clear();
    right.clear();
    sf_count_t got;
    while ((got = sf_readf_float(file, block.data(), 4096)) > 0) {
        for (sf_count_t i = 0; i < got; ++i) {
            const float l = block[static_cast<std::size_t>(i * channels)];
            const float r = channels > 1 ? block[static_cast<std::size_t>(i * channels + 1)] : l;
            // A NaN or infinite sample is stored as 0, so later reads only ever return finite
            // values.
            left.push_back(std::isfinite(l) ? l : 0.0f);
            right.push_back(std::isfinite(r) ? r : 0.0f);
        }
    }
    sf_close(file);
}

// Frames before 0, or at or past frames(), read as silence. For example, frame −2 with count 4
// gives two zeros, then samples 0 and 1.
void AudioFileReader::read(std::int64_t frame, float* l, float* r, int count) const {
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = frame + i;
        const bool inside = at >= 0 && at < frames();
        l[i] = inside ? left[static_cast<std::size_t>(at)] : 0.0f;
        r[i] = inside ? right[static_cast<std::size_t>(at)] : 0.0f;
    }
}
