// engine/PolyRenderer.h: the "Poly" play mode: one voice per key, reusing a key's own voice,
// then the longest-free voice, then stealing the longest-released or longest-held one.
#pragma once

#include <array>
#include <cstdint>

#include "engine/VoiceRenderer.h"

class PolyRenderer : public VoiceRenderer {
public:
    static constexpr int kAccumulationSize = 16384;

    // voices: totalVoices pointers (at most 12), owned by the caller.
    PolyRenderer(int hostRate, int factor, AbstractVoice* const* voices, int totalVoices, VoicePass* pass = nullptr);

    // Rate change (with the render lock held): every voice gets factor x hostRate.
    void setSampleRate(int hostRate);

    // Audio thread. Voices [n, count) are killed and dropped, or [count, n) killed and added
    // as free voices. n is clamped to 0..total voices.
    void setVoiceCount(int n) override;
    // Pedal up, wheel and pressure at rest; the voices keep their values.
    void clearControllers() override;

    bool sustainDown() const { return sustain; }

protected:
    void applyEvent(const EngineEvent& event) override;

private:
    // A short ordered list of voice indices, front first; the renderer moves each voice
    // between the two lists, so twelve slots always suffice.
    class VoiceList {
    public:
        bool empty() const { return size == 0; }
        int back() const { return items[static_cast<std::size_t>(size - 1)]; }
        int at(int i) const { return items[static_cast<std::size_t>(i)]; }
        int length() const { return size; }
        void pushFront(int index);
        // Removes index if present.
        void remove(int index);
        void clear() { size = 0; }

    private:
        std::array<int, kMaxVoices> items{};
        int size = 0;
    };

    void noteOn(int note, int velocity);
    void noteOff(int note);
    void allNotesOff();
    void setSustain(bool down);
    // The voice sounding note among the active ones (held or releasing), or -1.
    int findVoice(int note) const;
    int allocate(int note);
    void moveToReleased(int index);

    std::array<std::int32_t, 128> notePressure{};
    VoiceList playing;   // key down, newest at the front
    VoiceList released;  // released or free, most recently released at the front
    bool sustain = false;
    // Keys that went up while the pedal was down; their voices release with the pedal.
    std::array<bool, 128> sustainedKeys{};
};
