// engine/AbstractVoice.cpp: the pair entry point; the vector path lives in Voice.
#include "engine/AbstractVoice.h"

#include "engine/Voice.h"

void AbstractVoice::renderPair(AbstractVoice& a, float* outA, AbstractVoice& b, float* outB, int n,
                               const float* ext) {
    // Once per pair and control block; voices of other kinds (test doubles) render one by one.
    auto* voiceA = dynamic_cast<Voice*>(&a);
    auto* voiceB = dynamic_cast<Voice*>(&b);
    if (voiceA && voiceB) {
        Voice::renderPaired(*voiceA, outA, *voiceB, outB, n, ext);
        return;
    }
    a.render(outA, n, ext);
    b.render(outB, n, ext);
}
