// engine/Envelope.h: one of a voice's three envelopes, ticked once per control block.
// The attack aims at 1.5 and hands over at 1.0, so it reaches full level in finite time.
#pragma once

#include "engine/VoiceParams.h"

class Envelope {
public:
    enum Stage : int { kAttack = 0, kDecay = 1, kRelease = 2, kOff = 3 };
    static constexpr float kAttackTarget = 1.5f;
    static constexpr float kEndLevel = 0.0001f;

    // coefficients: the envelope's group in the shared VoiceParams (not owned).
    explicit Envelope(const EnvelopeCoefficients* coefficients) : coef(coefficients) {}

    // Audio thread. Advances one control block; returns the new level.
    float tick() noexcept {
        switch (stage) {
            case kAttack:
                level += (kAttackTarget - level) * coef->attack;
                if (level >= 1.0f) stage = kDecay;
                break;
            case kDecay: level += (coef->sustain - level) * coef->decay; break;
            case kRelease:
                level -= level * coef->release;
                if (level < kEndLevel) stage = kOff;
                break;
            default: level = 0.0f; break;
        }
        return level;
    }
    void gateOn() noexcept { stage = kAttack; }  // from the current level
    void gateOff() noexcept { stage = kRelease; }
    void reset() noexcept {
        stage = kOff;
        level = 0.0f;
    }
    void stop() noexcept { stage = kOff; }  // the level falls to 0 at the next tick
    bool isOff() const noexcept { return stage == kOff; }
    int currentStage() const noexcept { return stage; }
    float currentLevel() const noexcept { return level; }

private:
    const EnvelopeCoefficients* coef;
    int stage = kOff;
    float level = 0.0f;
};
