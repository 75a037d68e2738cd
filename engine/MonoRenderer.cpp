// engine/MonoRenderer.cpp: key table, note selection, unison and chord voices.
#include "engine/MonoRenderer.h"

#include <algorithm>

// Every key starts up (-1); the stamps that endOfBatch compares begin at 1, so an untouched key is
// never chosen.
MonoRenderer::MonoRenderer(int hostRate, int factor, AbstractVoice* const* voices, int totalVoices, VoicePass* pass)
    : VoiceRenderer(hostRate, factor, voices, totalVoices, kAccumulationSize, pass) {
    pressStamp.fill(-1);
}

// The span between the old and new count is killed either way: shrinking from 4 to 2 kills voices
// 2 and 3, and growing from 2 to 4 kills them too, so newly added voices start from silence.
void MonoRenderer::setVoiceCount(int n) {
    n = std::clamp(n, 0, totalVoices);
    const int from = std::min(n, activeCount), to = std::max(n, activeCount);
    for (int i = from; i < to; ++i) voice(i)->kill();
    activeCount = n;
    if (n == 0) {
        // Keys still down in the table would otherwise come back as the current note when the
        // mode returns, and a legato move onto stopped envelopes would stay silent.
        pressStamp.fill(-1);
        currentNote = -1;
    }
}

void MonoRenderer::clearControllers() {
    sustain = false;
}

void MonoRenderer::setChordOffsets(const std::int32_t* offsets) {
    for (int i = 0; i < kChordVoices; ++i) {
        chordOffsets[static_cast<std::size_t>(i)] = offsets[i];
        // A slot switched off here is skipped by endOfBatch, which would never release that voice,
        // so a voice whose gate is on is let go now.
        if (offsets[i] < -36 && i < totalVoices && voice(i)->voiceState() == VoiceState::GateOn) voice(i)->noteOff();
    }
    chordMode = true;
}

void MonoRenderer::clearChordOffsets() {
    if (chordMode) {
        // Voice 0 is left alone: without a chord it keeps playing the note itself.
        for (int i = 1; i < kChordVoices && i < totalVoices; ++i)
            if (voice(i)->voiceState() == VoiceState::GateOn) voice(i)->noteOff();
    }
    chordMode = false;
    chordOffsets.fill(0);
}

void MonoRenderer::applyEvent(const EngineEvent& e) {
    if (sendChannelController(e)) return;
    switch (e.kind) {
        case EngineEventKind::Note:
            // Note events only change the key table; the note to play is picked once per batch in
            // endOfBatch, so several presses in one batch end in a single retrigger.
            if (e.data1 == -1) {
                allNotesOff();
                notesInBatch = true;
            } else if (e.data1 >= 0 && e.data1 < 128) {
                const std::size_t note = static_cast<std::size_t>(e.data1);
                if (e.data2 > 0) {
                    pressStamp[note] = nextStamp++;
                    keyVelocity[note] = e.data2;
                } else {
                    pressStamp[note] = -1;
                }
                notesInBatch = true;
            }
            break;
        case EngineEventKind::Controller:
            if (e.data1 == 64) sustain = e.data2 >= 64;
            break;
        default:  // key pressure has no meaning with one note
            break;
    }
}

void MonoRenderer::allNotesOff() {
    for (int i = 0; i < activeCount; ++i)
        if (voice(i)->voiceState() == VoiceState::GateOn) voice(i)->noteOff();
    for (int i = 0; i < totalVoices; ++i) {
        voice(i)->setModWheel(0.0f);
        voice(i)->setBend(0.0f);
        voice(i)->setPressure(0.0f);
    }
    pressStamp.fill(-1);
}

void MonoRenderer::endOfBatch() {
    if (!notesInBatch) return;
    notesInBatch = false;

    int selected = -1;
    std::int32_t newest = 0;
    // Last-note priority: the highest stamp is the most recent press still down. Example: press 60
    // (stamp 1), press 64 (stamp 2), release 64, and 60 is chosen again; with every key up,
    // selected stays -1.
    for (int note = 0; note < 128; ++note) {
        if (pressStamp[static_cast<std::size_t>(note)] > newest) {
            newest = pressStamp[static_cast<std::size_t>(note)];
            selected = note;
        }
    }
    // Pressing the sounding note again in a batch leaves it as the selection, so it is not
    // retriggered.
    if (selected == currentNote) return;

    // Fingered glide applies only when moving from a note already held, not on a first press.
    const bool glide = glideMode == kGlideAlways || (glideMode == kGlideFingered && currentNote != -1);
    const int velocity = selected >= 0 ? keyVelocity[static_cast<std::size_t>(selected)] : 0;
    for (int k = 0; k < activeCount; ++k) {
        AbstractVoice* v = voice(k);
        if (selected == -1) {
            v->noteOff();
            continue;
        }
        v->setGlide(glide);
        int note = selected;
        if (chordMode) {
            // Voices past the six chord slots count as switched off and stay silent.
            const std::int32_t offset = k < kChordVoices ? chordOffsets[static_cast<std::size_t>(k)] : kChordSlotOff;
            if (offset < -36) continue;
            note += offset;
        }
        // Legato needs a note already sounding; from silence the envelopes start afresh.
        if (currentNote != -1 && legato) v->legatoNote(note, velocity);
        else v->noteOn(note, velocity);
    }
    currentNote = selected;
}
