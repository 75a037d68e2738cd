// engine/SharedVoiceState.cpp: the control block's shared work: envelope coefficients and LFOs.
#include "engine/SharedVoiceState.h"

#include <cmath>

#include "engine/BlockCoefficient.h"
#include "engine/Lfo.h"

namespace {

bool sameTimes(const EnvelopeTimes& a, const EnvelopeTimes& b) {
    return a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain && a.release == b.release;
}

float lfoFrequency(float r) {
    return 5.0f * std::pow(10.0f, r);
}

}  // namespace

SharedVoiceState::SharedVoiceState(Lfo& vibrato, Lfo& lfo, VoiceParams& voiceParams)
    : vibratoLfo(vibrato),
      mainLfo(lfo),
      params(voiceParams) {}

// Recomputes c only when the times, the rate or the step changed since `from` was taken (the
// same inputs give the same coefficients; NaN times never compare equal, so they recompute).
void SharedVoiceState::updateEnvelope(EnvelopeCoefficients& c, const EnvelopeTimes& t, EnvelopeMemo& from) noexcept {
    if (from.valid && sameTimes(from.times, t) && from.rate == c.rate && from.step == c.step) {
        c.attack = from.attack, c.decay = from.decay, c.release = from.release;
        c.sustain = t.sustain;
        return;
    }
    const double blocksPerSecond = static_cast<double>(c.rate) * c.step;
    c.attack = BlockCoefficient::forBlocks(blocksPerSecond * std::pow(10.0, t.attack));
    c.decay = BlockCoefficient::forBlocks(blocksPerSecond * std::pow(10.0, t.decay));
    c.release = BlockCoefficient::forBlocks(blocksPerSecond * std::pow(10.0, t.release));
    c.sustain = t.sustain;
    from = {t, c.rate, c.step, c.attack, c.decay, c.release, true};
}

void SharedVoiceState::advanceBlock() noexcept {
    VoiceParams& p = params;
    updateEnvelope(p.ampEnvCoef, p.ampEnvTimes, envelopeMemo[0]);
    updateEnvelope(p.filterEnvCoef, p.filterEnvTimes, envelopeMemo[1]);
    updateEnvelope(p.modEnvCoef, p.modEnvTimes, envelopeMemo[2]);
    vibratoLfo.setFrequency(vibratoHz.of(p.vibRate, lfoFrequency));
    vibratoLfo.setWave(Lfo::kTriangle);
    vibratoLfo.tick();
    mainLfo.setFrequency(lfoHz.of(p.lfoRate, lfoFrequency));
    mainLfo.setWave(p.lfoWave);
    mainLfo.tick();
}
