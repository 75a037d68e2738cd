// fuzz/MidiFileFuzz.cpp: the renderer's Standard MIDI File reader.
#include <cstdint>
#include <string>

#include "tools/render/MidiFileReader.h"
#include "tools/render/MidiSong.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MidiSong song;
    std::string error;
    MidiFileReader::parse(data, size, song, error);
    return 0;
}
