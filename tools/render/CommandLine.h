// tools/render/CommandLine.h: the renderer's options.
#pragma once

#include "tools/render/AudioFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct ParameterSetting {
    std::string name;
    std::string value;
    bool normalized = false;  // value is 0..1 rather than the shown value
};

struct CommandLine {
    std::string plugin;
    std::string midiFile;
    std::string notes;
    std::string output;
    SampleFormat format = SampleFormat::Pcm24;
    int sampleRate = 44100;
    int blockSize = 512;
    bool randomBlocks = false;
    std::uint32_t seed = 1;
    double tailSeconds = 5.0;
    bool keepDelay = false;
    bool highQuality = true;  // --quality high (default) or live
    std::string program;      // number or name
    std::string load;         // .fxp or .fxb
    std::vector<ParameterSetting> settings;
    std::string saveProgram;
    std::string saveBank;
    std::string input;
    std::uint16_t channels = 0;  // bit c: play channel c (0-15); 0 plays every channel
    bool programChanges = true;  // false: the file's program changes are not sent
    std::string midiInfo;        // MIDI file to describe
    bool eachProgram = false;    // render the song through every program into the folder output
    int firstProgram = 0;        // --programs: the range --each-program renders
    int lastProgram = -1;        // -1: to the last program
    bool info = false;
    bool listPrograms = false;
    bool quiet = false;
    bool help = false;
    bool version = false;

    // Parses argv; throws UsageError with a one-line message for bad options.
    static CommandLine parse(int argc, const char* const* argv, const std::string& defaultPlugin);
    static std::string helpText(const std::string& defaultPlugin);
};
