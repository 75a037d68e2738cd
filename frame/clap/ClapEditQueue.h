// frame/clap/ClapEditQueue.h: the editor's gestures on their way to a CLAP host. The editor
// (main thread) adds them; the next process or params flush (audio thread, or main thread while
// inactive; never both at once) takes them out and pushes them as gesture and value events. One
// writer, one reader, no lock, no allocation after construction.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class ClapEditQueue {
public:
    enum class Kind : std::int32_t { Begin, Value, End };
    struct Edit {
        Kind kind = Kind::Value;
        std::int32_t index = 0;
        float normalized = 0.0f;
    };

    static constexpr std::size_t kCapacity = 2048;

    ClapEditQueue() : ring(kCapacity) {}

    // Writer. false when the queue is full: the edit is dropped and lost() turns true.
    bool push(const Edit& edit);
    // Reader. false when empty.
    bool pop(Edit& edit);
    // Reader: whether edits were dropped since the last call (clears the mark). The host then
    // has to read the values again.
    bool takeLost() { return lostEdits.exchange(false, std::memory_order_acq_rel); }

private:
    std::vector<Edit> ring;
    std::atomic<std::size_t> head{0};  // next to read
    std::atomic<std::size_t> tail{0};  // next to write
    std::atomic<bool> lostEdits{false};
};
