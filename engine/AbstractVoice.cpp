// engine/AbstractVoice.cpp: the pair entry point; the vector path lives in Voice.
#include "engine/AbstractVoice.h"

void AbstractVoice::renderPair(AbstractVoice& a, float* outA, AbstractVoice& b, float* outB, int n,
                               const float* ext) {
    a.render(outA, n, ext);
    b.render(outB, n, ext);
}
