// frame/vst/AudioEffect.cpp: the effect record's C entry points and the base dispatcher.
#include "frame/vst/AudioEffect.h"

#include <cstring>

#include "frame/vst/AEffEditor.h"
#include "frame/vst/HostText.h"

namespace {

// The dispatcher runs before the delete, so the plug-in still gets close() while it exists. After
// kEffClose the answer is 1, whatever close returned.
vst::intptr VSTCALL dispatchEntry(vst::AEffect* e, std::int32_t opcode, std::int32_t index, vst::intptr value,
                                  void* ptr, float opt) {
    AudioEffect* plugin = AudioEffect::fromEffect(e);
    if (!plugin) return 0;
    const vst::intptr result = plugin->dispatcher(opcode, index, value, ptr, opt);
    if (opcode == vst::kEffClose) {
        // The record lives inside the object: clear it so a stray late call finds nothing.
        e->object = nullptr;
        delete plugin;
        return 1;
    }
    return result;
}

// With no object behind the record, nothing runs and the outputs are left as they are.
void VSTCALL processEntry(vst::AEffect* e, float** in, float** out, std::int32_t frames) {
    if (AudioEffect* plugin = AudioEffect::fromEffect(e)) plugin->process(in, out, frames);
}

void VSTCALL processReplacingEntry(vst::AEffect* e, float** in, float** out, std::int32_t frames) {
    if (AudioEffect* plugin = AudioEffect::fromEffect(e)) plugin->processReplacing(in, out, frames);
}

void VSTCALL setParameterEntry(vst::AEffect* e, std::int32_t index, float value) {
    if (AudioEffect* plugin = AudioEffect::fromEffect(e)) plugin->setParameter(index, value);
}

// Answers 0 when the record has no object.
float VSTCALL getParameterEntry(vst::AEffect* e, std::int32_t index) {
    AudioEffect* plugin = AudioEffect::fromEffect(e);
    return plugin ? plugin->getParameter(index) : 0.0f;
}

}  // namespace

// Zeroing the record first leaves flags, initialDelay and any entry not set below at zero.
// Subclasses change the one input and two outputs through the set-up helpers.
AudioEffect::AudioEffect(vst::HostCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams)
    : audioMaster(audioMaster),
      numPrograms(numPrograms),
      numParams(numParams) {
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = vst::kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = vst::fourCc('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
}

// Only an editor still attached is deleted; one detached with setEditor(nullptr) stays with
// whoever holds it.
AudioEffect::~AudioEffect() {
    delete editor;
}

// The object field holds the this set in the constructor, so the cast back to AudioEffect is only
// valid for records made here.
AudioEffect* AudioEffect::fromEffect(vst::AEffect* effect) {
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

void AudioEffect::setEditor(AEffEditor* e) {
    // The editor being detached is not touched: its owner may have deleted it already.
    editor = e;
    // The has-editor flag follows whether an editor is attached, so hosts offer an editor only
    // when one is there.
    setFlag(vst::kFlagHasEditor, e != nullptr);
}

vst::intptr AudioEffect::callHost(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) {
    // The host gets this plug-in's own record, so it knows which instance is calling.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// The value is stored before the host is told, so a host that reads getParameter during the
// callback sees the new value.
void AudioEffect::setParameterAutomated(std::int32_t index, float value) {
    setParameter(index, value);
    callHost(vst::kHostAutomate, index, 0, nullptr, value);
}

vst::intptr AudioEffect::dispatcher(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) {
    using namespace vst;
    // The zeroed scratch gives an empty string when a getter writes nothing.
    char text[kScratchTextBytes] = {};
    // Text answers go through a large scratch buffer and reach the host cut to its size.
    const auto answerText = [&](int capacity) {
        if (ptr) copyText(static_cast<char*>(ptr), text, capacity);
    };
    switch (opcode) {
        case kEffOpen: open(); return 0;
        case kEffClose: close(); return 0;
        case kEffSetProgram:
            // An out-of-range program is dropped and the answer is still 0; with numPrograms 128,
            // value 128 changes nothing.
            if (value >= 0 && value < numPrograms) setProgram(static_cast<std::int32_t>(value));
            return 0;
        case kEffGetProgram: return getProgram();
        case kEffSetProgramName:
            if (ptr) {
                // setProgramName gets the writable scratch copy, not the host's pointer.
                copyText(text, static_cast<const char*>(ptr), kScratchTextBytes);
                setProgramName(text);
            }
            return 0;
        case kEffGetProgramName:
            getProgramName(text);
            answerText(kProgramNameBytes);
            return 0;
        case kEffGetParamLabel:
            getParameterLabel(index, text);
            answerText(kParamTextBytes);
            return 0;
        case kEffGetParamDisplay:
            getParameterDisplay(index, text);
            answerText(kParamTextBytes);
            return 0;
        case kEffGetParamName:
            getParameterName(index, text);
            answerText(kParamTextBytes);
            return 0;
        // getVu in 0..1 is scaled and truncated; for example, 0.5 gives 16383.
        case kEffGetVu: return static_cast<intptr>(getVu() * 32767.0f);
        case kEffSetSampleRate: setSampleRate(opt); return 0;
        case kEffSetBlockSize: setBlockSize(static_cast<std::int32_t>(value)); return 0;
        case kEffMainsChanged:
            // A nonzero value means the host switched processing on (resume), and zero means off
            // (suspend).
            if (value) resume();
            else suspend();
            return 0;
        case kEffEditGetRect:
            // getRect stores a pointer to the editor's rectangle through ptr; without an editor or
            // a ptr the answer is 0.
            if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
            return 0;
        // Fails with 0 when no editor is attached.
        case kEffEditOpen: return editor && editor->open(ptr) ? 1 : 0;
        case kEffEditClose:
            if (editor) editor->close();
            return 0;
        case kEffEditIdle:
            if (editor) editor->idle();
            return 0;
        // Answers a fixed four-character code, whatever the arguments.
        case kEffIdentify: return fourCc('N', 'v', 'E', 'f');
        // A nonzero index asks for a single program's chunk rather than the bank. The answer is
        // the size from getChunk, and getChunk stores the data pointer through ptr.
        case kEffGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case kEffSetChunk: return setChunk(ptr, static_cast<std::int32_t>(value), index != 0);
        // Opcodes not handled here are answered 0.
        default: return 0;
    }
}
