// tools/render/AudioFileWriter.h: writes the rendered audio as WAV or FLAC through libsndfile.
// The audio goes to a temporary file beside the target, which is renamed only by commit():
// a failed or interrupted render never leaves a partial file under the requested name.
#pragma once

#include <cstdint>
#include <string>

enum class SampleFormat { Pcm16, Pcm24, Float32 };

class AudioFileWriter {
public:
    AudioFileWriter() = default;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;
    ~AudioFileWriter();  // removes the temporary file unless committed

    // Checks the name and format and creates the temporary file; throws RenderError.
    void open(const std::string& path, int channels, int sampleRate, SampleFormat format);
    // interleaved holds frames × channels samples; throws RenderError on a write failure.
    void write(const float* interleaved, std::int64_t frames);
    // Closes the file and moves it to its name; throws RenderError.
    void commit();
    // Samples that integer formats had to clip at full scale.
    std::int64_t clippedSamples() const { return clipped; }

    // The file type for a name, by extension ("wav", "flac"); empty when unsupported.
    static std::string typeFor(const std::string& path);

private:
    void discard();

    void* file = nullptr;  // SNDFILE*
    std::string target;
    std::string temporary;
    int channelCount = 0;
    bool integer = false;
    std::int64_t clipped = 0;
};
