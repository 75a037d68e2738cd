// engine/VoiceRenderer.cpp: the block frame and the control-block voice pass.
#include "engine/VoiceRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Member order matters: totalVoices is clamped to 0..kMaxVoices before activeCount and the pointer
// copy read it. The accumulation size is raised to at least factor + kControlBlock, so a pass of
// one host frame always fits. A null pass falls back to the member that renders each voice on its
// own.
VoiceRenderer::VoiceRenderer(int hostRate, int factor, AbstractVoice* const* voiceArray, int totalVoices,
                             int accumulationSize, VoicePass* voicePass)
    : hostRate(hostRate),
      factor(factor),
      totalVoices(std::clamp(totalVoices, 0, kMaxVoices)),
      activeCount(this->totalVoices),
      voices(voiceArray, voiceArray + this->totalVoices),
      accumulationSize(std::max(accumulationSize, factor + kControlBlock)),
      pass(voicePass ? voicePass : &separately) {
    reservePass(kInitialPassFrames);
}

void VoiceRenderer::reservePass(int frames) {
    // The product is taken in 64 bits so a large frame count cannot overflow before the cap. For
    // example, factor 2 and 1200 frames want 2432 samples, then are capped at accumulationSize.
    const std::int64_t wanted = static_cast<std::int64_t>(factor) * std::max(frames, 1) + kControlBlock;
    const int samples = static_cast<int>(std::min<std::int64_t>(wanted, accumulationSize));
    if (samples <= static_cast<int>(accL.size())) return;
    accL.resize(static_cast<std::size_t>(samples), 0.0f);
    accR.resize(static_cast<std::size_t>(samples), 0.0f);
}

float VoiceRenderer::scaleBend(std::int32_t value) {
    // Mapping 8191 to 8192 makes full bend up exactly 1.0, matching -8192 giving exactly -1.0.
    if (value == 8191) value = 8192;
    return static_cast<float>(value) / 8192.0f;
}

float VoiceRenderer::scaleController(std::int32_t value) {
    return static_cast<float>(value) / 127.0f;
}

bool VoiceRenderer::sendChannelController(const EngineEvent& e) {
    switch (e.kind) {
        case EngineEventKind::PitchBend: {
            const float bend = scaleBend(e.data1);
            for (int i = 0; i < totalVoices; ++i) voice(i)->setBend(bend);
            return true;
        }
        case EngineEventKind::ChannelPressure: {
            const float pressure = scaleController(e.data1);
            for (int i = 0; i < totalVoices; ++i) voice(i)->setPressure(pressure);
            return true;
        }
        case EngineEventKind::ModWheel: {
            const float modWheel = scaleController(e.data1);
            for (int i = 0; i < totalVoices; ++i) voice(i)->setModWheel(modWheel);
            return true;
        }
        default: return false;
    }
}

void VoiceRenderer::renderVoices(EngineEventSource& events, float* dstL, float* dstR, const float* extIn, int count,
                                 int frameBase, bool lastPiece) {
    // The do-while runs one pass even when count is 0. That pass renders nothing, but if it is the
    // last piece it still drains the pending events.
    if (count < 0) return;
    // The accumulation buffers hold one pass plus the control block that may run past its end;
    // longer blocks go through in several passes, which renders the same samples.
    const int maxFrames = maxFramesPerPass();
    int done = 0;
    do {
        // For example, count 3000 with maxFrames 1200 gives passes of 1200, 1200 and 600 frames.
        // Offsets are in doubled-rate samples, and only the final pass can be the last piece.
        const int n = std::min(count - done, maxFrames);
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(done) * factor;
        renderPass(events, dstL + offset, dstR + offset, extIn ? extIn + offset : nullptr, n, frameBase + done,
                   lastPiece && done + n == count);
        done += n;
    } while (done < count);
}

void VoiceRenderer::renderPass(EngineEventSource& events, float* dstL, float* dstR, const float* extIn, int count,
                               int frameBase, bool lastPiece) {
    const int end = factor * count;
    // Samples rendered past the previous end already sit at accL[0..leftover), so rendering
    // resumes after them.
    int pos = leftover;
    while (pos < end) {
        // The limit is the block's first host frame. With factor 2 and pos 64, events at frames
        // 0..31 apply before this block.
        drainEvents(events, pos / factor, frameBase);
        pass->advanceSharedState();
        renderControlBlock(pos, extIn ? extIn + pos : nullptr);
        pos += kControlBlock;
    }
    std::memcpy(dstL, accL.data(), sizeof(float) * static_cast<std::size_t>(end));
    std::memcpy(dstR, accR.data(), sizeof(float) * static_cast<std::size_t>(end));
    // Blocks step by 32, so leftover ends in 0..31. For example, factor 2 and count 1201 give end
    // 2402 and pos 2432, leaving 30 samples. These are moved to the buffer front for the next
    // pass.
    leftover = pos - end;
    std::memmove(accL.data(), accL.data() + end, sizeof(float) * static_cast<std::size_t>(leftover));
    std::memmove(accR.data(), accR.data() + end, sizeof(float) * static_cast<std::size_t>(leftover));
    // Everything left in the host block belongs before the next control block. A piece of a
    // longer block leaves them to the next piece, whose first control block takes them with
    // the same rule as within a pass.
    if (lastPiece) drainEvents(events, pos / factor + 1, frameBase);
}

void VoiceRenderer::drainEvents(EngineEventSource& events, std::int32_t limit, int frameBase) {
    bool any = false;
    std::int32_t time = 0;
    // Offsets relative to the piece.
    while (events.nextTime(time) && time - frameBase < limit) {
        applyEvent(events.take());
        any = true;
    }
    // endOfBatch runs only when at least one event was taken.
    if (any) endOfBatch();
}

void VoiceRenderer::renderControlBlock(int pos, const float* ext) {
    // The block is zeroed first because addVoice adds into it.
    std::fill_n(accL.data() + pos, kControlBlock, 0.0f);
    std::fill_n(accR.data() + pos, kControlBlock, 0.0f);
    int sounding[kMaxVoices];
    float* outs[kMaxVoices];
    int m = 0;
    // Only the first activeCount voices are visited. Free voices tick and get no scratch row.
    for (int i = 0; i < activeCount; ++i) {
        AbstractVoice* v = voice(i);
        if (v->voiceState() == VoiceState::Free) {
            v->idleTick();
            continue;
        }
        sounding[m] = i;
        outs[m] = scratch[m];
        ++m;
    }
    if (m == 0) return;
    // sounding holds indices into the full voice array, and outs[j] is the row for sounding[j].
    pass->renderSounding(voices.data(), sounding, m, outs, kControlBlock, ext);
    for (int j = 0; j < m; ++j) addVoice(*voice(sounding[j]), outs[j], pos);
}

void VoiceRenderer::addVoice(const AbstractVoice& v, const float* samples, int pos) {
    // Equal-power pan: a centred voice reaches each side at sqrt(0.5).
    const float p = std::clamp(v.pan(), -1.0f, 1.0f);
    // For a hard-left voice, p = -1 gives b = 0, so the left gain is 1 and the right gain is 0.
    const float b = (p + 1.0f) * 0.5f;
    const float gainL = std::sqrt(1.0f - b);
    const float gainR = std::sqrt(b);
    float* __restrict left = accL.data() + pos;  // distinct buffers: the loop vectorises
    float* __restrict right = accR.data() + pos;
    for (int k = 0; k < kControlBlock; ++k) {
        left[k] += gainL * samples[k];
        right[k] += gainR * samples[k];
    }
}
