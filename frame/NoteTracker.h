// frame/NoteTracker.h: the notes the instrument was given and has not yet reported ended, so that
// hosts that follow notes (by key, channel and their own note id) learn when each one is over.
#pragma once

#include <array>
#include <cstdint>

#include "frame/NoteEnd.h"

// Audio thread only; a fixed table, never allocates. A note ends once it is released (note off,
// all notes off) and its key no longer sounds on any voice.
class NoteTracker {
public:
    static constexpr int kCapacity = 128;  // notes beyond this are not followed (none reported)

    // noteId may be -1.
    void noteOn(std::int32_t key, std::int32_t channel, std::int32_t noteId);
    // Releases the note with that id when it is given (>= 0), else every note on that key and
    // channel.
    void noteOff(std::int32_t key, std::int32_t channel, std::int32_t noteId);
    void releaseAll();

    // Moves the ended notes into out (at most capacity - count more, at frame), dropping them
    // here; sounding(key) answers whether a voice still plays the key. count is updated.
    template <typename Sounding>
    void collect(Sounding sounding, std::int32_t frame, NoteEnd* out, std::int32_t capacity, std::int32_t& count) {
        for (int i = 0; i < used;) {
            Entry& e = entries[static_cast<std::size_t>(i)];
            if (!e.released || sounding(e.key)) {
                ++i;
                continue;
            }
            if (out && count < capacity) {
                out[count++] =
                    NoteEnd{frame, static_cast<std::int16_t>(e.channel), static_cast<std::int16_t>(e.key), e.noteId};
            } else if (out) {
                return;  // the list is full: the rest wait for the next block
            }
            entries[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(--used)];
        }
    }

    int size() const { return used; }

private:
    struct Entry {
        std::int32_t key;
        std::int32_t channel;
        std::int32_t noteId;
        bool released;
    };
    std::array<Entry, kCapacity> entries{};
    int used = 0;
};
