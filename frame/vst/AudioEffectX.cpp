// frame/vst/AudioEffectX.cpp: the extended opcodes and their defaults.
#include "frame/vst/AudioEffectX.h"

#include "frame/vst/HostText.h"

AudioEffectX::AudioEffectX(vst::HostCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams) {}

std::int32_t AudioEffectX::getPlugCategory() {
    // Answers the synth category only when isSynth has set the flag; otherwise the category is
    // unknown.
    return (cEffect.flags & vst::kFlagIsSynth) ? vst::kPlugCategorySynth : vst::kPlugCategoryUnknown;
}

void AudioEffectX::wantEvents(std::int32_t filter) {
    // The filter goes to the host as the value argument; the default is 1.
    callHost(vst::kHostWantMidi, 0, filter);
}

// False when the host answers 0 or there is no host.
bool AudioEffectX::updateDisplay() {
    return callHost(vst::kHostUpdateDisplay) != 0;
}

bool AudioEffectX::ioChanged() {
    return callHost(vst::kHostIoChanged) != 0;
}

vst::intptr AudioEffectX::dispatcher(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) {
    using namespace vst;
    char text[kScratchTextBytes] = {};
    // Answers 1 and copies the text only when the getter reported an answer and the host gave a
    // buffer; otherwise it answers 0 and copies nothing.
    const auto answerText = [&](bool answered, int capacity) -> intptr {
        if (!answered || !ptr) return 0;
        copyText(static_cast<char*>(ptr), text, capacity);
        return 1;
    };
    switch (opcode) {
        // A null event list is answered 0 without calling processEvents.
        case kEffProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case kEffCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
        case kEffGetProgramNameIndexed:
            // The host's value is the category and its index is the program, so the two swap
            // places in the call.
            return answerText(getProgramNameIndexed(static_cast<std::int32_t>(value), index, text), kProgramNameBytes);
        case kEffGetInputProperties:
            return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case kEffGetOutputProperties:
            return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case kEffGetPlugCategory: return getPlugCategory();
        // The block size comes in value and the rate in opt.
        case kEffSetBlockSizeAndSampleRate: setBlockSizeAndSampleRate(static_cast<std::int32_t>(value), opt); return 0;
        case kEffGetEffectName: return answerText(getEffectName(text), kEffectNameBytes);
        case kEffGetVendorString: return answerText(getVendorString(text), kVendorTextBytes);
        case kEffGetProductString: return answerText(getProductString(text), kVendorTextBytes);
        case kEffGetVendorVersion: return getVendorVersion();
        case kEffCanDo: return ptr ? canDo(static_cast<const char*>(ptr)) : 0;
        case kEffGetTailSize: return getTailSize();
        case kEffGetVstVersion: return getVstVersion();
        case kEffVendorSpecific: return vendorSpecific(index, value, ptr, opt);
        // Everything else falls through to the base dispatcher, so the program, editor, chunk and
        // close opcodes are still handled there.
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
