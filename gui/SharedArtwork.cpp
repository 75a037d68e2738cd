// gui/SharedArtwork.cpp: the process-wide cache of decoded artwork, by kind and name.
#include "gui/SharedArtwork.h"

#include <map>

#include "base/CriticalSection.h"
#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "gui/ResourceArchive.h"

namespace {
// Uncounted pointers: an entry lives exactly as long as its object. Built on first use and
// never destroyed, so that artwork released during process exit still finds its cache.
struct Cache {
    CriticalSection lock;
    std::map<std::string, Bitmap*> bitmaps;
    std::map<std::string, BitmapFont*> fonts;
    int64_t decodes = 0;
};

Cache& cache() {
    static Cache* const instance = new Cache();
    return *instance;
}

// The cached object if someone still holds it (a reference is taken for the caller), else a
// fresh decode from the archive (marked shared by `decode`), entered in place of any entry whose
// object is being deleted.
// Decoding under the lock means a record is decoded once even when instances are being built
// on several threads at the same moment.
template <typename T, typename Decode>
CountedRef<T> lookUp(std::map<std::string, T*>& entries, const std::string& name, Decode decode) {
    Cache& c = cache();
    ScopedLock hold(c.lock);
    auto it = entries.find(name);
    if (it != entries.end() && it->second->addRefIfHeld()) return CountedRef<T>::adopt(it->second);
    const ResourceArchive* archive = ResourceArchive::instance();
    T* decoded = archive && !name.empty() ? decode(*archive) : nullptr;
    if (!decoded) return CountedRef<T>();
    ++c.decodes;
    decoded->addRef();
    entries[name] = decoded;
    return CountedRef<T>::adopt(decoded);
}

template <typename T>
void eraseEntry(std::map<std::string, T*>& entries, const T* object) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->second == object) {
            entries.erase(it);
            return;
        }
    }
}
}  // namespace

CountedRef<Bitmap> SharedArtwork::bitmap(const std::string& name) {
    return lookUp(cache().bitmaps, name, [&](const ResourceArchive& archive) {
        Bitmap* decoded = archive.loadBitmap(name);
        if (decoded) decoded->shared = true;
        return decoded;
    });
}

CountedRef<BitmapFont> SharedArtwork::font(const std::string& name) {
    return lookUp(cache().fonts, name, [&](const ResourceArchive& archive) {
        BitmapFont* decoded = archive.loadFont(name);
        if (decoded) decoded->shared = true;
        return decoded;
    });
}

int64_t SharedArtwork::decodeCount() {
    Cache& c = cache();
    ScopedLock hold(c.lock);
    return c.decodes;
}

int32_t SharedArtwork::liveCount() {
    Cache& c = cache();
    ScopedLock hold(c.lock);
    return static_cast<int32_t>(c.bitmaps.size() + c.fonts.size());
}

void SharedArtwork::forget(const Bitmap* bitmap) {
    Cache& c = cache();
    ScopedLock hold(c.lock);
    eraseEntry(c.bitmaps, bitmap);
}

void SharedArtwork::forget(const BitmapFont* font) {
    Cache& c = cache();
    ScopedLock hold(c.lock);
    eraseEntry(c.fonts, font);
}
