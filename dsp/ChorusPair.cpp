// dsp/ChorusPair.cpp: the two chorus units and their fixed lengths.
#include "dsp/ChorusPair.h"

// Each side has its own averaging lengths, so delay ranges differ; the right LFO starts at 2^31,
// half a cycle after the left.
ChorusPair::ChorusPair() : left(68, 230, 0u), right(83, 247, 0x80000000u) {}

void ChorusPair::changeSampleRate(int32_t rateHz) {
    left.changeSampleRate(rateHz);
    right.changeSampleRate(rateHz);
}

void ChorusPair::setRate(float hz) {
    left.setRate(hz);
    right.setRate(hz);
}

void ChorusPair::setDepth(float d) {
    left.setDepth(d);
    right.setDepth(d);
}

void ChorusPair::processBlock(float* leftInOut, float* rightInOut, int count) noexcept {
    left.processBlock(leftInOut, leftInOut, count);
    right.processBlock(rightInOut, rightInOut, count);
}
