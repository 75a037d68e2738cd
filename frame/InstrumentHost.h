// frame/InstrumentHost.h: what the instrument tells the format it runs in. Each adapter
// implements it and forwards to its host; every call has a do-nothing default, so a format
// without the notion (or a test) ignores it.
#pragma once

#include <cstdint>

class InstrumentHost {
public:
    InstrumentHost() = default;
    InstrumentHost(const InstrumentHost&) = delete;
    InstrumentHost& operator=(const InstrumentHost&) = delete;
    virtual ~InstrumentHost() = default;

    // UI thread, from the editor: a gesture on one parameter. performEdit comes with each value
    // the instrument has already stored (normalized, as the control set it), between
    // beginEdit and endEdit when the control knows where its gesture starts and ends, alone
    // otherwise (a click on a switch).
    virtual void beginEdit(std::int32_t index) {}
    virtual void performEdit(std::int32_t index, float normalized) {}
    virtual void endEdit(std::int32_t index) {}

    // Values, names or programs changed all at once (a MIDI program change, a loaded state):
    // the host should read them again. May come on the audio thread (the program change
    // arrives with the events); an adapter whose host wants it elsewhere defers it.
    virtual void parametersChanged() {}

    // UI thread: the editor wants this size in pixels. true when the host resized its window.
    virtual bool requestEditorResize(std::int32_t width, std::int32_t height) { return false; }

    // Not on the audio thread: latency() answers something new (the render quality changed).
    virtual void latencyChanged() {}
};
