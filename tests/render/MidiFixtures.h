// tests/render/MidiFixtures.h: small Standard MIDI Files laid out byte by byte, shared by the
// parser tests and the rendering tests.
#pragma once

#include <cstdint>
#include <vector>

namespace midifixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes midiFile(int format, int tracks, std::uint16_t division, const std::vector<Bytes>& chunks) {
    Bytes out = chunk("MThd", {0, static_cast<std::uint8_t>(format), 0, static_cast<std::uint8_t>(tracks),
                               static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division & 0xFF)});
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Format 0, 96 ticks per quarter at 100 BPM (6.25 ms per tick), channel 4, running status.
inline Bytes formatZero() {
    return midiFile(0, 1, 96,
                    {chunk("MTrk", {
                                       0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,  // 600000 us per quarter
                                       0x30, 0x93, 0x3C, 0x64,                    // +48: C4 on
                                       0x30, 0x3C, 0x00,                          // +48, running status: C4 velocity 0
                                       0x60, 0x40, 0x50,                          // +96, running status: E4 on
                                       0x00, 0xE3, 0x00, 0x40,                    // pitch bend centred
                                       0x30, 0x93, 0x40, 0x00,                    // +48: E4 off
                                       0x83, 0x00, 0xFF, 0x2F, 0x00,              // +384: end of track
                                   })});
}

// Format 1, 480 ticks per quarter: 120 BPM, then 60 BPM from tick 960 (1 s). A conductor track,
// two note tracks (channels 1 and 16), a SysEx message and an unknown chunk between tracks.
inline Bytes formatOne() {
    return midiFile(
        1, 3, 480,
        {
            chunk("MTrk", {0x00, 0xFF, 0x03, 0x04, 'M',  'a',  'i',  'n',  0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                           0x20, 0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
            chunk("MTrk", {0x83, 0x60, 0x90, 0x3C, 0x64,  // tick 480: C4 on
                           0x81, 0x70, 0x80, 0x3C, 0x40,  // tick 720: C4 off
                           0x85, 0x50, 0x90, 0x43, 0x64,  // tick 1440: G4 on
                           0x81, 0x70, 0x80, 0x43, 0x00,  // tick 1680: G4 off
                           0x00, 0xFF, 0x2F, 0x00}),
            chunk("XFIH", {1, 2, 3, 4}),
            chunk("MTrk", {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xC5, 0x00,  // SysEx, program 0
                           0x89, 0x30, 0x9F, 0x48, 0x50,                          // tick 1200: C5 on, channel 16
                           0x83, 0x60, 0x8F, 0x48, 0x00,                          // tick 1680: C5 off
                           0x00, 0xFF, 0x2F, 0x00}),
        });
}

// SMPTE time base: 25 frames of 40 ticks, 1 ms per tick; a tempo event must not matter.
inline Bytes smpte() {
    return midiFile(0, 1, 0xE728,
                    {chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x87, 0x68, 0x90, 0x3C, 0x64, 0x00, 0xFF,
                                    0x2F, 0x00})});
}

// A General MIDI style song in format 1, 480 ticks per quarter at 120 BPM (1/960 s per tick):
// a conductor track, then three parts that each set their program first.
//   "Piano" channel 1, program 5: C4 0-0.5 s, E4 1.0-1.5 s
//   "Bass" channel 2, program 33: A2 0.5-0.75 s, A2 1.5-1.75 s
//   "Drums" channel 10, program 0: note 36 at 0.25 s, note 38 at 0.75 s, 1/16 s each
// The conductor's end-of-track mark at tick 1920 (2 s) ends the song.
inline Bytes multiChannel() {
    return midiFile(1, 4, 480,
                    {
                        chunk("MTrk", {0x00, 0xFF, 0x03, 0x09, 'C',  'o',  'n',  'd',  'u',  'c',  't',
                                       'o',  'r',  0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00,
                                       0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x8F, 0x00, 0xFF, 0x2F, 0x00}),
                        chunk("MTrk", {0x00, 0xFF, 0x03, 0x05, 'P',  'i',  'a',  'n',  'o',  0x00, 0xC0, 0x05,
                                       0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x83, 0x60, 0x90,
                                       0x40, 0x64, 0x83, 0x60, 0x80, 0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
                        chunk("MTrk", {0x00, 0xFF, 0x03, 0x04, 'B',  'a',  's',  's',  0x00, 0xC1, 0x21, 0x83,
                                       0x60, 0x91, 0x2D, 0x64, 0x81, 0x70, 0x81, 0x2D, 0x40, 0x85, 0x50, 0x91,
                                       0x2D, 0x64, 0x81, 0x70, 0x81, 0x2D, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
                        chunk("MTrk", {0x00, 0xFF, 0x03, 0x05, 'D',  'r',  'u',  'm',  's',  0x00, 0xC9, 0x00,
                                       0x81, 0x70, 0x99, 0x24, 0x64, 0x3C, 0x89, 0x24, 0x40, 0x83, 0x24, 0x99,
                                       0x26, 0x64, 0x3C, 0x89, 0x26, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
                    });
}

}  // namespace midifixtures
