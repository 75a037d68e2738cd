// standalone/MidiParser.cpp: the byte-level state machine of a MIDI receiver.
#include "standalone/MidiParser.h"

int MidiParser::dataLength(std::uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xF0) {
        const int kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    }
    switch (status) {
        case 0xF0: return -1;
        case 0xF1:
        case 0xF3: return 1;  // time code quarter frame, song select
        case 0xF2: return 2;  // song position
        default: return 0;    // tune request, end of exclusive, real-time bytes
    }
}

void MidiParser::reset() {
    runningStatus = 0;
    pendingCount = 0;
    inSysex = false;
}

bool MidiParser::take(std::uint8_t byte, std::int32_t frame, MidiMessage& out) {
    if (byte >= 0xF8) {
        // Real-time bytes may sit inside any message and leave its state alone.
        out = MidiMessage{frame, byte, 0, 0};
        return true;
    }
    if (byte >= 0x80) {
        inSysex = byte == 0xF0;
        pendingCount = 0;
        if (byte >= 0xF0) {
            // System common messages cancel running status.
            runningStatus = 0;
            if (dataLength(byte) == 0 && byte != 0xF7) {
                out = MidiMessage{frame, byte, 0, 0};
                return true;
            }
            if (dataLength(byte) > 0) runningStatus = byte;  // completes below, then cleared
            return false;
        }
        runningStatus = byte;
        return false;
    }
    if (inSysex || runningStatus == 0) return false;
    pending[pendingCount++] = byte;
    if (pendingCount < dataLength(runningStatus)) return false;
    out = MidiMessage{frame, runningStatus, pending[0], pendingCount > 1 ? pending[1] : std::uint8_t{0}};
    pendingCount = 0;
    if (runningStatus >= 0xF0) runningStatus = 0;
    return true;
}
