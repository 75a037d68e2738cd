// engine/PolyRenderer.cpp: voice allocation and stealing for the "Poly" play mode.
#include "engine/PolyRenderer.h"

#include <algorithm>

// The front holds the most recently moved voice; a full list ignores the push.
void PolyRenderer::VoiceList::pushFront(int index) {
    if (size >= kMaxVoices) return;
    for (int i = size; i > 0; --i) items[static_cast<std::size_t>(i)] = items[static_cast<std::size_t>(i - 1)];
    items[0] = index;
    ++size;
}

// Removes the first match only and does nothing if the index is absent; a voice sits in a list at
// most once because every move removes before pushing.
void PolyRenderer::VoiceList::remove(int index) {
    for (int i = 0; i < size; ++i) {
        if (items[static_cast<std::size_t>(i)] != index) continue;
        for (int j = i + 1; j < size; ++j) items[static_cast<std::size_t>(j - 1)] = items[static_cast<std::size_t>(j)];
        --size;
        return;
    }
}

PolyRenderer::PolyRenderer(int hostRate, int factor, AbstractVoice* const* voices, int totalVoices, VoicePass* pass)
    : VoiceRenderer(hostRate, factor, voices, totalVoices, kAccumulationSize, pass) {
    // Front insertion in index order leaves voice 0 at the back: it is taken first.
    for (int i = 0; i < activeCount; ++i) released.pushFront(i);
}

// Every voice, active or not, runs at the host rate times the factor, so voices added later need
// no rate change.
void PolyRenderer::setSampleRate(int rate) {
    hostRate = rate;
    for (int i = 0; i < totalVoices; ++i) voice(i)->setRate(rate * factor);
}

void PolyRenderer::setVoiceCount(int n) {
    n = std::clamp(n, 0, totalVoices);
    // Dropped voices leave both lists, so allocate never picks them; added ones are killed and
    // pushed at the released front, so older free voices at the back are taken before them.
    if (n < activeCount) {
        for (int i = n; i < activeCount; ++i) {
            voice(i)->kill();
            playing.remove(i);
            released.remove(i);
        }
    } else {
        for (int i = activeCount; i < n; ++i) {
            voice(i)->kill();
            released.pushFront(i);
        }
    }
    activeCount = n;
}

// Clears the pedal without releasing the voices it was holding; their keys are simply forgotten.
void PolyRenderer::clearControllers() {
    sustain = false;
    sustainedKeys.fill(false);
}

void PolyRenderer::applyEvent(const EngineEvent& e) {
    if (sendChannelController(e)) return;
    switch (e.kind) {
        case EngineEventKind::Note:
            if (e.data1 == -1) {
                allNotesOff();
            } else if (e.data1 >= 0 && e.data1 < 128) {
                if (e.data2 > 0) noteOn(e.data1, e.data2);
                else noteOff(e.data1);
            }
            break;
        case EngineEventKind::KeyPressure:
            if (e.data1 >= 0 && e.data1 < 128) {
                // The pressure is stored per key and sent at once to the voice playing that note,
                // if any.
                notePressure[static_cast<std::size_t>(e.data1)] = e.data2;
                const int v = findVoice(e.data1);
                if (v >= 0) voice(v)->setPressure(scaleController(e.data2));
            }
            break;
        case EngineEventKind::Controller:
            if (e.data1 == 64) setSustain(e.data2 >= 64);
            break;
        default: break;
    }
}

// A released voice still sounding its note counts as well, so a repeated note reuses it rather
// than taking a second voice.
int PolyRenderer::findVoice(int note) const {
    for (int i = 0; i < activeCount; ++i) {
        const AbstractVoice* v = voice(i);
        if (v->noteNumber() == note && v->voiceState() != VoiceState::Free) return i;
    }
    return -1;
}

// Choice order: the note's own voice, then the oldest free voice in the released list (scanned
// from the back), then the oldest released voice even if still ringing, and last the oldest
// playing voice, which is stolen.
int PolyRenderer::allocate(int note) {
    int chosen = findVoice(note);  // a note never sounds twice: retrigger its own voice
    if (chosen < 0) {
        for (int i = released.length() - 1; i >= 0; --i) {
            if (voice(released.at(i))->voiceState() == VoiceState::Free) {
                chosen = released.at(i);
                break;
            }
        }
    }
    if (chosen < 0) {
        if (!released.empty()) chosen = released.back();
        else if (!playing.empty()) chosen = playing.back();
        else return -1;  // no active voice at all
    }
    // The chosen voice becomes the newest playing one, so it is the last to be stolen.
    playing.remove(chosen);
    released.remove(chosen);
    playing.pushFront(chosen);
    return chosen;
}

// Removing from both lists first leaves the voice in exactly one list, whichever it was in before.
void PolyRenderer::moveToReleased(int index) {
    playing.remove(index);
    released.remove(index);
    released.pushFront(index);
}

void PolyRenderer::noteOn(int note, int velocity) {
    // Clearing the flag means the coming pedal-up will not release this fresh press.
    sustainedKeys[static_cast<std::size_t>(note)] = false;  // the key is down again
    const int v = allocate(note);
    if (v < 0) return;
    voice(v)->setGlide(false);
    voice(v)->noteOn(note, velocity);
}

void PolyRenderer::noteOff(int note) {
    const int v = findVoice(note);
    if (v < 0) return;
    // Under the pedal the voice keeps its gate and stays in the playing list; the key is marked
    // for release at pedal-up.
    if (sustain) {
        sustainedKeys[static_cast<std::size_t>(note)] = true;
        return;
    }
    voice(v)->noteOff();
    moveToReleased(v);
}

void PolyRenderer::allNotesOff() {
    for (int i = 0; i < activeCount; ++i) {
        AbstractVoice* v = voice(i);
        // Only gated voices are released and get their wheel, bend and pressure reset; voices
        // already releasing keep theirs.
        if (v->voiceState() != VoiceState::GateOn) continue;
        v->noteOff();
        moveToReleased(i);
        v->setModWheel(0.0f);
        v->setBend(0.0f);
        v->setPressure(0.0f);
    }
    notePressure.fill(0);
    sustainedKeys.fill(false);
}

void PolyRenderer::setSustain(bool down) {
    const bool wasDown = sustain;
    sustain = down;
    // Only a change from down to up does anything; repeated pedal-down or pedal-up messages are
    // ignored.
    if (!wasDown || down) return;
    // Pedal up: the keys let go under the pedal end now, unless pressed again since.
    for (int note = 0; note < 128; ++note) {
        if (!sustainedKeys[static_cast<std::size_t>(note)]) continue;
        sustainedKeys[static_cast<std::size_t>(note)] = false;
        const int v = findVoice(note);
        // Only a voice still gated on that note is released; if it was stolen for another note,
        // findVoice finds none.
        if (v >= 0 && voice(v)->voiceState() == VoiceState::GateOn) {
            voice(v)->noteOff();
            moveToReleased(v);
        }
    }
}
