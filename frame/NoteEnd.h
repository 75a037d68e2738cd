// frame/NoteEnd.h: a note whose last voice has finished its release, as a process call reports
// it back to formats whose hosts track notes (they free per-note state on it).
#pragma once

#include <cstdint>

struct NoteEnd {
    std::int32_t frame = 0;    // in the block that reported it
    std::int16_t channel = 0;  // as the note-on gave them
    std::int16_t key = 0;
    std::int32_t noteId = -1;  // -1 when the note-on carried none
};
