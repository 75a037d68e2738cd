// frame/vst3/Vst3EventReader.cpp
#include "frame/vst3/Vst3EventReader.h"

#include <algorithm>
#include <cmath>

using namespace vst3;

namespace {
// Maps a normalized value onto 0..top by rounding. Values at or below zero, including NaN, give 0,
// and values at or above one give top. For example, 0.5 with top 127 gives lround(63.5) = 64.
std::int32_t scaled(double value, std::int32_t top) {
    if (!(value > 0.0)) return 0;  // NaN too
    if (value >= 1.0) return top;
    return static_cast<std::int32_t>(std::lround(value * top));
}
}  // namespace

// The event buffer and queue cursors are sized once here, so begin and next never allocate on the
// audio thread. controllerValues is the caller's array, with one slot per mapped controller, and
// takeFromQueue writes into it.
Vst3EventReader::Vst3EventReader(const Vst3ParameterMap& map, std::int32_t programCount,
                                 std::atomic<double>* controllerValues)
    : map(map),
      programCount(programCount),
      controllerValues(controllerValues),
      buffer(kEventCapacity),
      queues(kQueueCapacity) {}

// Resets every cursor for one block and must run before the first next of that block. A negative
// block length becomes zero, and a null event list or change set counts as empty. Null queues and
// empty queues are skipped, and queues beyond kQueueCapacity are left unread.
void Vst3EventReader::begin(IEventList* eventList, IParameterChanges* changes, std::int32_t blockFrames,
                            std::int32_t currentProgram) {
    frames = std::max(blockFrames, 0);
    program = currentProgram;
    list = eventList;
    listCount = list ? std::max(list->getEventCount(), 0) : 0;
    listNext = 0;
    listLastFrame = 0;
    queueCount = 0;
    const std::int32_t changeCount = changes ? changes->getParameterCount() : 0;
    for (std::int32_t i = 0; i < changeCount && queueCount < kQueueCapacity; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        const std::int32_t points = queue->getPointCount();
        if (points <= 0) continue;
        queues[static_cast<std::size_t>(queueCount++)] = QueueCursor{queue, queue->getParameterId(), points, 0, 0};
    }
    filled = 0;
    pieceCount = 0;
    carried = 0;
    exhausted = false;
}

// Keeps an offset inside the block and never earlier than floor, so one source's frames never go
// backwards. With frames 64 and floor 10, an offset of 100 gives 63 and an offset of 5 gives 10.
std::int32_t Vst3EventReader::clampFrame(std::int32_t offset, std::int32_t floor) const {
    const std::int32_t last = frames > 0 ? frames - 1 : 0;
    return std::max(std::min(offset, last), std::max(floor, 0));
}

// Peeks at the frame of the list's next readable event without consuming it. Returns -1 when none
// is left.
std::int32_t Vst3EventReader::listFrame() {
    while (listNext < listCount) {
        Event e{};
        if (list->getEvent(listNext, e) == kResultOk) return clampFrame(e.sampleOffset, listLastFrame);
        ++listNext;  // an event the host cannot give is skipped
    }
    return -1;
}

// Does the same peek for one queue's next readable point.
std::int32_t Vst3EventReader::queueFrame(QueueCursor& q) {
    while (q.next < q.points) {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (q.queue->getPoint(q.next, offset, value) == kResultOk) return clampFrame(offset, q.lastFrame);
        ++q.next;
    }
    return -1;
}

// Consumes the event listFrame just peeked. It returns false when the instrument has no use for
// it: a pitch outside 0..127 or an unhandled type. The event is still consumed and is dropped.
// Channels are clamped into 0..15.
bool Vst3EventReader::takeFromList(InstrumentEvent& out) {
    Event e{};
    list->getEvent(listNext++, e);
    const std::int32_t frame = clampFrame(e.sampleOffset, listLastFrame);
    listLastFrame = frame;
    switch (e.type) {
        case Event::kNoteOnEvent: {
            if (e.noteOn.pitch < 0 || e.noteOn.pitch > 127) return false;
            const float v = e.noteOn.velocity;
            std::int32_t velocity = scaled(v, 127);
            // For example, a velocity of 0.003 scales to 0 and is raised to 1 here.
            if (velocity == 0 && v > 0.0f) velocity = 1;  // a soft note stays a note
            out = InstrumentEvent::noteOn(frame, e.noteOn.pitch, velocity, std::clamp<int>(e.noteOn.channel, 0, 15),
                                          e.noteOn.noteId);
            return true;
        }
        case Event::kNoteOffEvent:
            if (e.noteOff.pitch < 0 || e.noteOff.pitch > 127) return false;
            out = InstrumentEvent::noteOff(frame, e.noteOff.pitch, std::clamp<int>(e.noteOff.channel, 0, 15),
                                           e.noteOff.noteId);
            return true;
        case Event::kPolyPressureEvent:
            if (e.polyPressure.pitch < 0 || e.polyPressure.pitch > 127) return false;
            out = InstrumentEvent::midi(frame, InstrumentEventType::KeyPressure, e.polyPressure.pitch,
                                        scaled(e.polyPressure.pressure, 127),
                                        std::clamp<int>(e.polyPressure.channel, 0, 15));
            return true;
        default: return false;  // SysEx, note expression, chords and scales: nothing the instrument reads
    }
}

// Consumes one queue point. A NaN value is dropped. Other values are clamped to 0..1 and routed by
// the kind the parameter map gives the id.
bool Vst3EventReader::takeFromQueue(QueueCursor& q, InstrumentEvent& out) {
    int32 offset = 0;
    ParamValue value = 0.0;
    q.queue->getPoint(q.next++, offset, value);
    const std::int32_t frame = clampFrame(offset, q.lastFrame);
    q.lastFrame = frame;
    if (std::isnan(value)) return false;
    value = std::clamp(value, 0.0, 1.0);
    switch (map.kindOf(q.id)) {
        case Vst3ParameterMap::Kind::Instrument:
            out = InstrumentEvent::parameterChange(frame, map.indexOf(q.id), static_cast<float>(value));
            return true;
        case Vst3ParameterMap::Kind::Controller: {
            const int slot = Vst3ParameterMap::controllerSlot(q.id);
            // Records the latest value in the caller's array; relaxed order, since only the value
            // itself is stored.
            controllerValues[slot].store(value, std::memory_order_relaxed);
            const CtrlNumber number = Vst3ParameterMap::kControllers[slot];
            // Pitch bend is scaled to 0..16383 and centred on 8192. So 0 gives -8192, 0.5 gives 0,
            // and 1.0 gives 8191.
            if (number == kPitchBend)
                out = InstrumentEvent::midi(frame, InstrumentEventType::PitchBend, 0,
                                            std::min(scaled(value, 16383) - 8192, 8191));
            else if (number == kAfterTouch)
                out = InstrumentEvent::midi(frame, InstrumentEventType::ChannelPressure, 0, scaled(value, 127));
            else out = InstrumentEvent::midi(frame, InstrumentEventType::Controller, number, scaled(value, 127));
            return true;
        }
        case Vst3ParameterMap::Kind::Program: {
            // With 8 programs, 0.5 scales to lround(3.5) = 4. A point naming the current program
            // is dropped, so repeated points do not resend the change.
            const std::int32_t target = scaled(value, std::max(programCount - 1, 0));
            if (target == program) return false;
            program = target;
            out = InstrumentEvent::midi(frame, InstrumentEventType::ProgramChange, target, 0);
            return true;
        }
        default: return false;
    }
}

// Merges the list and the queues in frame order into the next piece of the block, starting at
// start. Returns the piece's end frame; the piece's events get frames relative to start. Call it
// again with the returned end until it returns the block length.
std::int32_t Vst3EventReader::next(std::int32_t start) {
    // Events left over from the last piece move to the front.
    if (carried > 0) std::copy(buffer.begin() + (filled - carried), buffer.begin() + filled, buffer.begin());
    filled = carried;
    carried = 0;
    std::int32_t end = frames;
    while (!exhausted) {
        // The source whose next item comes first; on equal frames queues go first, so a note
        // sounds with the values set at its own frame.
        std::int32_t best = listFrame();
        int from = -1;  // -1: the event list, else a queue
        for (std::int32_t i = 0; i < queueCount; ++i) {
            const std::int32_t f = queueFrame(queues[static_cast<std::size_t>(i)]);
            if (f >= 0 && (best < 0 || f < best || (f == best && from < 0))) {
                best = f;
                from = i;
            }
        }
        // No source has anything left, so the piece runs to the block's end.
        if (best < 0) {
            exhausted = true;
            break;
        }
        // When the buffer is full, the frame of the first unread item ends the piece. It is kept
        // at or after start so the piece is never negative.
        if (filled == kEventCapacity) {
            end = std::max(best, start);
            break;
        }
        InstrumentEvent& slot = buffer[static_cast<std::size_t>(filled)];
        const bool taken = from < 0 ? takeFromList(slot) : takeFromQueue(queues[static_cast<std::size_t>(from)], slot);
        if (taken) ++filled;
    }
    // Events at the piece's end frame belong to the next piece, unless the piece is empty.
    pieceCount = filled;
    // Example: with start 0, end 40 and events at 10, 40 and 40, pieceCount becomes 1 and carried
    // becomes 2. When end equals start nothing is trimmed, so a full buffer of events at one frame
    // is delivered rather than carried again.
    if (end > start) {
        while (pieceCount > 0 && buffer[static_cast<std::size_t>(pieceCount - 1)].frame >= end) --pieceCount;
    }
    carried = filled - pieceCount;
    for (std::int32_t i = 0; i < pieceCount; ++i) buffer[static_cast<std::size_t>(i)].frame -= start;
    return end;
}
