// dsp/Routing.h: the five orders (the Routing parameter) in which a voice applies its filters
// A and B and its shaper to the mixed signal.
#pragma once

#include <cstdint>

class LadderFilter;
class Shaper;

// One voice's filter/shaper stage. work holds the second branch of the parallel orders and
// must have room for count floats.
struct RoutingVoice {
    LadderFilter& filterA;  // F1...
    LadderFilter& filterB;  // F2...
    const Shaper& shaper;
    float* work;
};

class Routing {
public:
    enum Order : std::int32_t {
        kASB = 0,          // "A->S->B"
        kSAB = 1,          // "S->A->B"
        kABS = 2,          // "A->B->S"
        kSParallelAB = 3,  // "S->(A+B)"
        kParallelABS = 4,  // "(A+B)->S"
    };

    // Audio thread. Processes buffer in place; count may be 0; orders outside 0..4 are clamped.
    static void process(std::int32_t order, float* buffer, const RoutingVoice& voice, int count) noexcept;
    // Two voices sharing all parameters: the filters run as pairs (LadderFilter::processPair),
    // the shaper once per voice.
    static void processPair(std::int32_t order, float* bufferA, const RoutingVoice& voiceA,
                            float* bufferB, const RoutingVoice& voiceB, int count) noexcept;
};
