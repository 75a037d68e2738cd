// frame/NoteTracker.cpp: following notes from their start to their release.
#include "frame/NoteTracker.h"

void NoteTracker::noteOn(std::int32_t key, std::int32_t channel, std::int32_t noteId) {
    // A note that arrives when the table is full is never tracked, so its end is never reported.
    if (used == kCapacity) return;
    entries[static_cast<std::size_t>(used++)] = Entry{key, channel, noteId, false};
}

void NoteTracker::noteOff(std::int32_t key, std::int32_t channel, std::int32_t noteId) {
    for (int i = 0; i < used; ++i) {
        Entry& e = entries[static_cast<std::size_t>(i)];
        // A note id overrides key and channel. Without one, every entry on that key and channel is
        // released, duplicates included.
        const bool match = noteId >= 0 ? e.noteId == noteId : (e.key == key && e.channel == channel);
        if (match) e.released = true;
    }
}

void NoteTracker::releaseAll() {
    // Entries are only marked here; collect removes them once their key no longer sounds.
    for (int i = 0; i < used; ++i) entries[static_cast<std::size_t>(i)].released = true;
}
