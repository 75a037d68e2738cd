// host/ClapEventCapture.cpp
#include "host/ClapEventCapture.h"

#include <cstring>

// ctx points back at this object, so the static tryPush can reach its slots; copying is deleted,
// which keeps that pointer right.
ClapEventCapture::ClapEventCapture(std::size_t capacity) : slots(capacity) {
    view.ctx = this;
    view.tryPush = &tryPush;
}

const clap::EventHeader* ClapEventCapture::at(std::uint32_t index) const {
    // Indexes past the captured count give null rather than bytes left in an unused slot.
    if (index >= used) return nullptr;
    return reinterpret_cast<const clap::EventHeader*>(slots[index].bytes);
}

bool CLAPCALL ClapEventCapture::tryPush(const clap::OutputEvents* list, const clap::EventHeader* event) {
    auto* self = static_cast<ClapEventCapture*>(list->ctx);
    // A null event, a record under a header or over one 64-byte slot, or a full capture: counted
    // as refused, nothing stored.
    if (!event || event->size < sizeof(clap::EventHeader) || event->size > sizeof(Slot) ||
        self->used == self->slots.size()) {
        ++self->refusedCount;
        return false;
    }
    std::memcpy(self->slots[self->used++].bytes, event, event->size);
    return true;
}
