// engine/AbstractVoice.h: the interface the renderers drive voices through.
// The engine owns the voices; renderers hold plain pointers and never free them.
#pragma once

#include <cstdint>

// What a voice is doing, as the renderers see it.
enum class VoiceState : std::int32_t {
    Free = 0,      // silent; gets only idleTick
    GateOn = 1,    // key down (noteOn or legatoNote)
    Released = 2,  // key up, amplitude release still running
};

// All operations run on the audio thread, except setRate, which the engine calls when the
// host changes the sample rate. The slot order below is fixed: renderers and voices are built
// against it.
class AbstractVoice {
public:
    virtual ~AbstractVoice() = default;

    // rate is the doubled rate in Hz (twice the host rate), > 0.
    virtual void setRate(int rate) = 0;
    // Stops at once: envelopes stop, state Free.
    virtual void kill() = 0;
    // note 0..127 (chord offsets may move it outside), velocity 0..127.
    virtual void noteOn(int note, int velocity) = 0;
    virtual void noteOff() = 0;
    // Changes note and velocity without retriggering the envelopes; state GateOn.
    virtual void legatoNote(int note, int velocity) = 0;
    virtual void setGlide(bool on) = 0;
    // bend -1..1 (+-2 semitones), wheel 0..1, pressure 0..1.
    virtual void setBend(float bend) = 0;
    virtual void setModWheel(float wheel) = 0;
    virtual void setPressure(float pressure) = 0;
    virtual int noteNumber() const = 0;
    // -1 (left) .. 1 (right).
    virtual float pan() const = 0;
    virtual VoiceState voiceState() const = 0;
    // Writes n samples (the 32-sample control block) to out. ext is the external input at the
    // same position, n samples, or nullptr when there is none.
    virtual void render(float* out, int n, const float* ext) = 0;
    // A free voice's control block: the envelopes advance one step.
    virtual void idleTick() = 0;
};
