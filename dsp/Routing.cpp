// dsp/Routing.cpp: the filter/shaper orders for one voice and for a voice pair.
#include "dsp/Routing.h"

#include <algorithm>

#include "dsp/LadderFilter.h"
#include "dsp/Shaper.h"

namespace {

void sumInto(float* buffer, const float* other, int count) {
    for (int i = 0; i < count; ++i) buffer[i] += other[i];
}

}  // namespace

void Routing::process(std::int32_t order, float* buffer, const RoutingVoice& voice, int count) noexcept {
    const int n = std::max(count, 0);
    switch (std::clamp<std::int32_t>(order, kASB, kParallelABS)) {
    case kASB:
        voice.filterA.processBlock(buffer, count);
        voice.shaper.processBlock(buffer, count);
        voice.filterB.processBlock(buffer, count);
        break;
    case kSAB:
        voice.shaper.processBlock(buffer, count);
        voice.filterA.processBlock(buffer, count);
        voice.filterB.processBlock(buffer, count);
        break;
    case kABS:
        voice.filterA.processBlock(buffer, count);
        voice.filterB.processBlock(buffer, count);
        voice.shaper.processBlock(buffer, count);
        break;
    case kSParallelAB:
        voice.shaper.processBlock(buffer, count);
        std::copy(buffer, buffer + n, voice.work);
        voice.filterA.processBlock(buffer, count);
        voice.filterB.processBlock(voice.work, count);
        sumInto(buffer, voice.work, n);
        break;
    case kParallelABS:
        std::copy(buffer, buffer + n, voice.work);
        voice.filterA.processBlock(buffer, count);
        voice.filterB.processBlock(voice.work, count);
        sumInto(buffer, voice.work, n);
        voice.shaper.processBlock(buffer, count);
        break;
    }
}

void Routing::processPair(std::int32_t order, float* bufferA, const RoutingVoice& voiceA,
                          float* bufferB, const RoutingVoice& voiceB, int count) noexcept {
    const int n = std::max(count, 0);
    auto filtersA = [&](float* a, float* b) { LadderFilter::processPair(a, voiceA.filterA, b, voiceB.filterA, count); };
    auto filtersB = [&](float* a, float* b) { LadderFilter::processPair(a, voiceA.filterB, b, voiceB.filterB, count); };
    auto shapers = [&] {
        voiceA.shaper.processBlock(bufferA, count);
        voiceB.shaper.processBlock(bufferB, count);
    };
    auto split = [&] {
        std::copy(bufferA, bufferA + n, voiceA.work);
        std::copy(bufferB, bufferB + n, voiceB.work);
    };
    auto sum = [&] {
        sumInto(bufferA, voiceA.work, n);
        sumInto(bufferB, voiceB.work, n);
    };
    switch (std::clamp<std::int32_t>(order, kASB, kParallelABS)) {
    case kASB:
        filtersA(bufferA, bufferB);
        shapers();
        filtersB(bufferA, bufferB);
        break;
    case kSAB:
        shapers();
        filtersA(bufferA, bufferB);
        filtersB(bufferA, bufferB);
        break;
    case kABS:
        filtersA(bufferA, bufferB);
        filtersB(bufferA, bufferB);
        shapers();
        break;
    case kSParallelAB:
        shapers();
        split();
        filtersA(bufferA, bufferB);
        filtersB(voiceA.work, voiceB.work);
        sum();
        break;
    case kParallelABS:
        split();
        filtersA(bufferA, bufferB);
        filtersB(voiceA.work, voiceB.work);
        sum();
        shapers();
        break;
    }
}
