// tools/render/AudioFileReader.h: the external audio fed to the plug-in's inputs, read ahead of
// the render; any format libsndfile reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AudioFileReader {
public:
    // Reads the whole file as two channels (a mono file feeds both, extra channels are
    // dropped); throws RenderError when it can't, or when its rate differs from sampleRate.
    void load(const std::string& path, int sampleRate);
    // Copies frames starting at frame into left and right; zeros past the end or for NaN input.
    void read(std::int64_t frame, float* left, float* right, int frames) const;
    std::int64_t frames() const { return static_cast<std::int64_t>(left.size()); }

private:
    std::vector<float> left, right;
};
