// standalone/InterimSynthInstrument.cpp: until the plug-in library builds its instrument without
// the VST 2 frame, the program reaches it through the library's own entry point in-process.
// Gives the same factory the library will give, so nothing else changes when this file goes.
#include <algorithm>
#include <array>
#include <cstring>

#include "frame/Instrument.h"
#include "frame/InstrumentHost.h"
#include "frame/vst/VstAbi.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

namespace {

using namespace vst;

// Implements Instrument by sending each call to the effect's dispatcher as an opcode. The effect's
// callbacks come back through hostCallback and are forwarded to the InstrumentHost.
class InterimSynthInstrument : public Instrument {
public:
    static constexpr int kMaxEvents = 1024;

    InterimSynthInstrument(InstrumentHost* host_) : host(host_) {
        // If library setup or creation fails, effect stays null, valid() returns false and
        // createSynthInstrument deletes the object.
        if (!isLibraryReady() && !libraryAttach()) return;
        // The effect may call hostCallback while it is being created, before effect->user is set.
        // current() points the callback at this object for that span only and is cleared straight
        // after.
        current() = this;
        SynthPlugin* plugin = SynthPlugin::createWithEditor(&hostCallback);
        effect = plugin ? plugin->getAeffect() : nullptr;
        current() = nullptr;
        if (!effect) return;
        // From here on, hostCallback finds this object through effect->user instead of current().
        effect->user = this;
        call(kEffOpen);
        identity.name = "Quorvelan";
        identity.vendor = "Quorvelan";
        identity.version = "1.0.0";
        identity.vendorVersion = effect->version;
        identity.uniqueId = effect->uniqueID;
        // Each pointer in eventList is fixed once to its own midi slot, so process only has to
        // refill midi and set numEvents.
        for (int i = 0; i < kMaxEvents; ++i) pointers[static_cast<std::size_t>(i)] = reinterpret_cast<VstEvent*>(&midi[static_cast<std::size_t>(i)]);
    }
    ~InterimSynthInstrument() override {
        if (!effect) return;
        // If the instrument is still active, processing is switched off before close, the same way
        // deactivate does it.
        if (active) call(kEffMainsChanged, 0, 0);
        call(kEffClose);
    }
    bool valid() const { return effect != nullptr; }

    const InstrumentInfo& info() const override { return identity; }
    std::int32_t parameterCount() const override { return effect->numParams; }
    bool parameterInfo(std::int32_t, ParameterInfo&) const override { return false; }
    float getParameter(std::int32_t index) const override { return effect->getParameter(effect, index); }
    void setParameter(std::int32_t index, float value) override { effect->setParameter(effect, index, value); }
    bool parameterText(std::int32_t, float, char* text, std::int32_t) const override { text[0] = 0; return false; }
    bool parameterValue(std::int32_t, const char*, float&) const override { return false; }
    std::int32_t programCount() const override { return effect->numPrograms; }
    std::int32_t getProgram() override { return static_cast<std::int32_t>(call(kEffGetProgram)); }
    void setProgram(std::int32_t program) override { call(kEffSetProgram, 0, program); }
    void getProgramName(char* text, std::int32_t size) override {
        char name[256] = {};
        call(kEffGetProgramName, 0, 0, name);
        copy(text, size, name);
    }
    void setProgramName(const char* name) override {
        char copyName[256] = {};
        // Copies at most 24 characters into a zeroed buffer, so the name passed on is always
        // terminated.
        std::strncpy(copyName, name, 24);
        call(kEffSetProgramName, 0, 0, copyName);
    }
    bool getProgramNameIndexed(std::int32_t program, char* text, std::int32_t size) override {
        char name[256] = {};
        // An index outside the program range fails before the effect is asked; a zero reply from
        // the effect also counts as no name.
        if (program < 0 || program >= effect->numPrograms || !call(kEffGetProgramNameIndexed, program, -1, name)) return false;
        copy(text, size, name);
        return true;
    }
    std::int32_t getState(const std::uint8_t** data, StateScope scope) override {
        void* chunk = nullptr;
        // Program scope sends index 1 and bank scope sends 0. The size is returned only when the
        // effect filled in a chunk pointer, otherwise 0.
        const auto size = static_cast<std::int32_t>(call(kEffGetChunk, scope == StateScope::Program ? 1 : 0, 0, &chunk));
        *data = static_cast<const std::uint8_t*>(chunk);
        return chunk ? size : 0;
    }
    void setState(const std::uint8_t* data, std::int32_t size, StateScope scope) override {
        call(kEffSetChunk, scope == StateScope::Program ? 1 : 0, size, const_cast<std::uint8_t*>(data));
    }
    void setSampleRate(double rate) override { dispatch(kEffSetSampleRate, 0, 0, nullptr, static_cast<float>(rate)); }
    // Clamped to 1..8192, the length of the silence buffer used for missing inputs; for example,
    // 16384 becomes 8192. process splits longer blocks to this size.
    void setMaxBlockSize(std::int32_t frames) override { maxFrames = std::clamp(frames, 1, 8192); call(kEffSetBlockSize, 0, maxFrames); }
    void activate() override { call(kEffMainsChanged, 0, 1); active = true; }
    void deactivate() override { if (active) call(kEffMainsChanged, 0, 0); active = false; }
    bool isActive() const override { return active; }
    // Cuts the block into slices of at most maxFrames. For each slice it sends the events that
    // fall before the slice's end, timed relative to the slice's start, then renders the slice.
    // With maxFrames 256, a 600-frame block renders as slices of 256, 256 and 88 frames.
    void process(ProcessBlock& block) override {
        if (!active) return;
        int done = 0, next = 0;
        // A zero-frame block still makes one pass, so its events reach the effect; the break below
        // then skips rendering.
        while (done < block.frames || (block.frames == 0 && done == 0)) {
            const int frames = std::min(block.frames - done, maxFrames);
            int count = 0;
            // Events are taken in order and never revisited. Past kMaxEvents in one slice, the
            // remaining events wait for the next slice; events that toMidi refuses are skipped.
            while (next < block.eventCount && block.events[next].frame < done + frames && count < kMaxEvents) {
                if (toMidi(block.events[next], done, midi[static_cast<std::size_t>(count)])) ++count;
                ++next;
            }
            eventList.numEvents = count;
            if (count > 0) call(kEffProcessEvents, 0, 0, &eventList);
            if (frames <= 0) break;
            // inputs() returns the shared silent buffer for an absent channel, so the effect
            // always receives two readable pointers.
            float* in[2] = {inputs(block, 0, done), inputs(block, 1, done)};
            float* out[2] = {block.outputs[0] + done, block.outputs[1] + done};
            effect->processReplacing(effect, in, out, frames);
            done += frames;
        }
    }
    std::int32_t latency() const override { return effect->initialDelay; }
    RenderQuality renderQuality() const override { return RenderQuality::Live; }
    bool setRenderQuality(RenderQuality quality) override { return quality == RenderQuality::Live; }
    bool hasEditor() const override { return (effect->flags & kFlagHasEditor) != 0; }
    bool getEditorSize(std::int32_t& width, std::int32_t& height) override {
        struct Rect { std::int16_t top, left, bottom, right; }* rect = nullptr;
        if (!call(kEffEditGetRect, 0, 0, &rect) || !rect) return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return true;
    }
    bool openEditor(void* parent) override { return call(kEffEditOpen, 0, 0, parent) != 0; }
    void closeEditor() override { call(kEffEditClose); }
    void editorIdle() override { call(kEffEditIdle); }

private:
    // A function-local static slot, set only for the span of one creation call.
    static InterimSynthInstrument*& current() {
        static InterimSynthInstrument* building = nullptr;
        return building;
    }
    // The object is found through effect->user, or through current() during construction. Edits
    // and display updates reach the host only when both the object and its host are known; every
    // other opcode returns 0.
    static intptr VSTCALL hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index, intptr value, void*, float opt) {
        auto* self = effect && effect->user ? static_cast<InterimSynthInstrument*>(effect->user) : current();
        switch (opcode) {
        case kHostVersion: return 2400;
        case kHostAutomate:
            if (self && self->host) self->host->performEdit(index, opt);
            return 0;
        case kHostBeginEdit:
            if (self && self->host) self->host->beginEdit(index);
            return 0;
        case kHostEndEdit:
            if (self && self->host) self->host->endEdit(index);
            return 0;
        case kHostUpdateDisplay:
            if (self && self->host) self->host->parametersChanged();
            return 1;
        default: (void)value; return 0;
        }
    }
    static float* inputs(ProcessBlock& block, int channel, int offset) {
        // A zero-filled buffer of 8192 frames shared by all instances; slices never exceed it,
        // because maxFrames is clamped to 8192.
        static std::array<float, 8192> silence{};
        if (!block.inputs || !block.inputs[channel]) return silence.data();
        return const_cast<float*>(block.inputs[channel]) + offset;
    }
    static bool toMidi(const InstrumentEvent& e, int offset, VstMidiEvent& out) {
        std::memset(&out, 0, sizeof out);
        out.type = kEventMidi;
        out.byteSize = sizeof out;
        // Timed from the slice's start; an event earlier than that, held back by the per-slice
        // limit, is sent at delta 0.
        out.deltaFrames = std::max(0, e.frame - offset);
        const int channel = e.channel & 0x0F;
        auto set = [&](int status, int a, int b) {
            out.midiData[0] = static_cast<char>(status | channel);
            out.midiData[1] = static_cast<char>(a & 0x7F);
            out.midiData[2] = static_cast<char>(b & 0x7F);
            return true;
        };
        switch (e.type) {
        case InstrumentEventType::NoteOn: return set(0x90, e.key, e.velocity);
        case InstrumentEventType::NoteOff: return set(0x80, e.key, 0);
        // Inverse of translate's bend: a value of 0 plus 8192 gives data bytes 0 and 0x40. set
        // masks each byte to 7 bits.
        case InstrumentEventType::PitchBend: return set(0xE0, (e.value + 8192) & 0x7F, (e.value + 8192) >> 7);
        case InstrumentEventType::ChannelPressure: return set(0xD0, e.value, 0);
        case InstrumentEventType::KeyPressure: return set(0xA0, e.key, e.value);
        case InstrumentEventType::Controller: return set(0xB0, e.number, e.value);
        case InstrumentEventType::ProgramChange: return set(0xC0, e.number, 0);
        default: return false;
        }
    }
    // Copies at most size-1 characters and always terminates the text, cutting long names short; a
    // size of 0 or less writes nothing.
    static void copy(char* text, std::int32_t size, const char* from) {
        if (size <= 0) return;
        std::strncpy(text, from, static_cast<std::size_t>(size - 1));
        text[size - 1] = 0;
    }
    intptr call(std::int32_t opcode, std::int32_t index = 0, intptr value = 0, void* ptr = nullptr) const {
        return dispatch(opcode, index, value, ptr, 0.0f);
    }
    intptr dispatch(std::int32_t opcode, std::int32_t index, intptr value, void* ptr, float opt) const {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    InstrumentHost* host;
    AEffect* effect = nullptr;
    InstrumentInfo identity;
    bool active = false;
    // Used as the slice length until setMaxBlockSize sets it.
    int maxFrames = 1024;
    std::array<VstMidiEvent, kMaxEvents> midi{};
    // Laid out as the event list the dispatcher receives: the count, a reserved word, then the
    // pointer array. Only the first numEvents pointers matter on each call.
    struct {
        std::int32_t numEvents;
        intptr reserved;
        VstEvent* events[kMaxEvents];
    } eventList{};
    VstEvent** pointers = eventList.events;
};

}  // namespace

// The second argument is ignored; the editor is always built. Returns null instead of an unusable
// object when the effect could not be created, and the caller owns the result.
Instrument* createSynthInstrument(InstrumentHost* host, bool) {
    auto* instrument = new InterimSynthInstrument(host);
    if (instrument->valid()) return instrument;
    delete instrument;
    return nullptr;
}
