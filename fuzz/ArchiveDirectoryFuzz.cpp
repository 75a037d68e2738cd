// fuzz/ArchiveDirectoryFuzz.cpp: the resource archive's XML directory and the records it
// points into. Input: the directory text, a NUL, then the blob.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "gui/ResourceArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const void* nul = std::memchr(data, 0, size);
    // Input "ab\0xyz" of 6 bytes gives the 2-byte text "ab" and a 3-byte blob; with no NUL the
    // whole input is text and the blob is empty.
    const std::size_t textSize = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
    // Both parts are copied into buffers of their own exact size, so reading past either one
    // leaves its own allocation.
    std::vector<char> text(data, data + textSize);
    std::vector<std::uint8_t> blob(nul ? data + textSize + 1 : data + size, data + size);
    try {
        ResourceArchive archive(text.data(), text.size(), blob.data(), blob.size());
        // The names cover likely resources, a one-letter name and the empty name, so lookups for
        // names that are missing are exercised too.
        for (const char* name : {"background", "knob", "button", "slider", "a", ""}) {
            if (Bitmap* b = archive.loadBitmap(name)) {
                // The addRef and release pair runs the reference count of each object the archive
                // hands out.
                b->addRef();
                b->release();
            }
        }
        for (const char* name : {"arial11", "arial12", "a", ""}) {
            if (BitmapFont* f = archive.loadFont(name)) {
                f->addRef();
                f->release();
            }
        }
    } catch (const std::runtime_error&) {}
    return 0;
}
