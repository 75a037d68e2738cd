// frame/vst3/Vst3EventReader.h: one process call's input, the event list and the parameter
// queues, merged into the instrument's events in frame order, handed over in pieces of at most
// kEventCapacity events. Queue points become changes at their own frames (sample-accurate);
// points of the controller parameters become MIDI controllers, bend and pressure; the program
// parameter a program change, only when it names another program than the current one (hosts
// repeat values).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "frame/InstrumentEvent.h"
#include "frame/vst3/Vst3Abi.h"
#include "frame/vst3/Vst3ParameterMap.h"

class Vst3EventReader {
public:
    static constexpr std::int32_t kEventCapacity = 1024;
    // Queues read per block; a host sends at most one per parameter.
    static constexpr std::int32_t kQueueCapacity = 512;

    // UI thread: everything is allocated here. controllerValues holds the map's controller slots,
    // the reader stores the last value of each as it passes.
    Vst3EventReader(const Vst3ParameterMap& map, std::int32_t programCount, std::atomic<double>* controllerValues);

    // Audio thread, from here on. Starts a block of frames (>= 0); the lists may be null.
    void begin(vst3::IEventList* list, vst3::IParameterChanges* changes, std::int32_t frames,
               std::int32_t currentProgram);
    // Collects the events from frame start on: returns the end of the piece they belong to
    // (start <= end <= frames); events() holds count() of them, frames relative to start. A piece
    // with end == start takes events only.
    std::int32_t next(std::int32_t start);
    bool finished() const { return exhausted && carried == 0; }
    const InstrumentEvent* events() const { return buffer.data(); }
    std::int32_t count() const { return pieceCount; }

private:
    struct QueueCursor {
        vst3::IParamValueQueue* queue;
        vst3::ParamID id;
        std::int32_t points;
        std::int32_t next;
        std::int32_t lastFrame;
    };

    // The frame of the next item of each source, or -1 when it has none.
    std::int32_t listFrame();
    std::int32_t queueFrame(QueueCursor& q);
    std::int32_t clampFrame(std::int32_t offset, std::int32_t floor) const;
    // Takes the next item of a source; true when it gave an event.
    bool takeFromList(InstrumentEvent& out);
    bool takeFromQueue(QueueCursor& q, InstrumentEvent& out);

    const Vst3ParameterMap& map;
    std::int32_t programCount;
    std::atomic<double>* controllerValues;
    std::vector<InstrumentEvent> buffer;
    std::vector<QueueCursor> queues;
    std::int32_t queueCount = 0;
    vst3::IEventList* list = nullptr;
    std::int32_t listCount = 0;
    std::int32_t listNext = 0;
    std::int32_t listLastFrame = 0;
    std::int32_t frames = 0;
    std::int32_t program = 0;
    std::int32_t filled = 0;      // events in the buffer
    std::int32_t pieceCount = 0;  // of them, the ones in the current piece
    std::int32_t carried = 0;     // left at the buffer's end for the next piece
    bool exhausted = true;
};
