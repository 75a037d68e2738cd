// fuzz/ProcessEventsFuzz.cpp: random event lists through processEvents, each followed by a
// block of random length: any status, data bytes above 127, offsets outside the block, SysEx
// and unknown event types.
#include <cstring>
#include <vector>

#include "fuzz/FuzzPlugin.h"

namespace {
// Input layout: per block, one byte of length (blocks of 0..255 frames, times 4), one byte of
// event count, then 8 bytes per event: type, offset (int16), three MIDI bytes, two spare.
struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    bool take(std::uint8_t* out, std::size_t n) {
        if (left < n) return false;
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSynth& plugin = fuzzPlugin();
    Reader in{data, size};
    std::vector<vst::VstMidiEvent> events;
    std::vector<vst::intptr> list;
    std::uint8_t header[2];
    int blocks = 0;
    while (in.take(header, 2) && blocks++ < 64) {
        const std::int32_t frames = header[0] * 4;
        events.clear();
        for (int e = 0; e < header[1]; ++e) {
            std::uint8_t raw[8];
            if (!in.take(raw, 8)) break;
            vst::VstMidiEvent m{};
            m.type = raw[0] < 240 ? vst::kEventMidi : (raw[0] < 248 ? vst::kEventSysEx : raw[0]);
            m.byteSize = sizeof m;
            m.deltaFrames = static_cast<std::int16_t>(raw[1] | (raw[2] << 8));
            m.midiData[0] = static_cast<char>(raw[3]);
            m.midiData[1] = static_cast<char>(raw[4]);
            m.midiData[2] = static_cast<char>(raw[5]);
            events.push_back(m);
        }
        // A SysEx-typed record is only its header plus our MIDI bytes: a plug-in must look at
        // the type before it reads more.
        const std::size_t head = offsetof(vst::VstEvents, events) / sizeof(vst::intptr);
        list.assign(head + events.size() + 1, 0);
        auto* vstEvents = reinterpret_cast<vst::VstEvents*>(list.data());
        vstEvents->numEvents = static_cast<std::int32_t>(events.size());
        auto** pointers = reinterpret_cast<vst::VstEvent**>(list.data() + head);
        for (std::size_t i = 0; i < events.size(); ++i) pointers[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
        plugin.processEvents(vstEvents);
        requireFiniteBlock(plugin, frames);
    }
    // End every input in silence, so that no state leaks into the next one.
    vst::VstMidiEvent off{};
    off.type = vst::kEventMidi;
    off.byteSize = sizeof off;
    off.midiData[0] = static_cast<char>(0xB0);
    off.midiData[1] = 123;
    const std::size_t head = offsetof(vst::VstEvents, events) / sizeof(vst::intptr);
    list.assign(head + 1, 0);
    auto* vstEvents = reinterpret_cast<vst::VstEvents*>(list.data());
    vstEvents->numEvents = 1;
    reinterpret_cast<vst::VstEvent**>(list.data() + head)[0] = reinterpret_cast<vst::VstEvent*>(&off);
    plugin.processEvents(vstEvents);
    requireFiniteBlock(plugin, 16);
    return 0;
}
