// tools/render/AudioFileWriter.cpp: libsndfile output with a rename at the end.
#include "tools/render/AudioFileWriter.h"

#include "tools/render/RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace {

// Returns the text after the last dot, lowercased. It is empty when there is no dot or the last
// dot is in a directory name: "Take.WAV" gives "wav", while "v1.2/take" gives "".
std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// Only wav and flac pass. "mix.Flac" gives "flac"; "mix.ogg" gives an empty string, which open
// turns into an error.
std::string AudioFileWriter::typeFor(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return (ext == "wav" || ext == "flac") ? ext : std::string();
}

AudioFileWriter::~AudioFileWriter() {
    discard();
}

// Leaves the writer holding nothing. A second call finds file null and temporary empty and does
// nothing. The destructor and commit's failure paths rely on this.
void AudioFileWriter::discard() {
    if (file) sf_close(static_cast<SNDFILE*>(file));
    file = nullptr;
    if (!temporary.empty()) std::remove(temporary.c_str());
    temporary.clear();
}

void AudioFileWriter::open(const std::string& path, int channels, int sampleRate, SampleFormat format) {
    const std::string type = typeFor(path);
    if (type.empty()) throw RenderError("output " + path + ": the name must end in .wav or .flac");
    // Float is refused for FLAC before libsndfile is asked, so the message can name the formats
    // that work.
    if (type == "flac" && format == SampleFormat::Float32)
        throw RenderError("FLAC holds 16- or 24-bit samples, not float: use --format 16 or 24");
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    const int subtype = format == SampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                        : format == SampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                        : SF_FORMAT_FLOAT;
    info.format = (type == "flac" ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | subtype;
    if (!sf_format_check(&info)) throw RenderError("output " + path + ": libsndfile cannot write this format");

    std::random_device random;
    // The random suffix (0 to 999999) makes it unlikely that two renders to one target share a
    // temporary, e.g. "out.wav.part42817".
    temporary = path + ".part" + std::to_string(random() % 1000000);
    target = path;
    channelCount = channels;
    integer = format != SampleFormat::Float32;
    SNDFILE* handle = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!handle) {
        const std::string reason = sf_strerror(nullptr);
        temporary.clear();  // nothing was created
        throw RenderError("cannot write " + path + ": " + reason);
    }
    file = handle;
    // Without clipping, libsndfile would wrap over-range floats around in integer files.
    sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

// Over-range samples are counted before writing, and only for integer formats, where libsndfile
// clips them: 1.5 counts, 1.0 does not. A short write throws and leaves the temporary for discard
// to remove.
void AudioFileWriter::write(const float* interleaved, std::int64_t frames) {
    if (integer) {
        const std::int64_t n = frames * channelCount;
        for (std::int64_t i = 0; i < n; ++i) {
            if (interleaved[i] > 1.0f || interleaved[i] < -1.0f) ++clipped;
        }
    }
    if (sf_writef_float(static_cast<SNDFILE*>(file), interleaved, frames) != frames)
        throw RenderError("writing " + target + " failed: " + sf_strerror(static_cast<SNDFILE*>(file)));
}

// file is cleared before sf_close so that discard on a failure does not close the handle a second
// time. temporary is cleared only after the rename succeeds, which is what keeps the destructor
// from deleting the finished file.
void AudioFileWriter::commit() {
    SNDFILE* handle = static_cast<SNDFILE*>(file);
    file = nullptr;
    if (sf_close(handle) != 0) {
        discard();
        throw RenderError("writing " + target + " failed when closing the file");
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        discard();
        throw RenderError("cannot move the finished file to " + target);
    }
    temporary.clear();
}
