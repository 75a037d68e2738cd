// gui/SharedArtwork.cpp: the process-wide cache of decoded artwork, by kind and name.
#include "gui/SharedArtwork.h"

#include <map>

#include "base/CriticalSection.h"
#include "gui/ArtResampler.h"
#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "gui/ResourceArchive.h"
#include "gui/Zoom.h"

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

std::string SharedArtwork::levelName(const std::string& name, int32_t zoom) {
    return zoom == 100 ? name : name + "@" + std::to_string(zoom);
}

CountedRef<Bitmap> SharedArtwork::bitmap(const std::string& name, int32_t zoom, int32_t frames) {
    if (zoom == 100 || !Zoom::isLevel(zoom)) return bitmap(name);
    const std::string key = levelName(name, zoom);
    return lookUp(cache().bitmaps, key, [&](const ResourceArchive& archive) -> Bitmap* {
        Bitmap* decoded = archive.loadBitmap(key);
        if (!decoded) {
            int32_t w = 0, h = 0;
            const int32_t count = frames > 0 ? frames : 1;
            if (!archive.bitmapSize(name, w, h) || h % count != 0) return nullptr;
            // The source: the smallest drawn level above this one, else the largest below.
            int32_t from = 100;
            for (int32_t level : Zoom::kLevels) {
                int32_t sw = 0, sh = 0;
                if (level == 100 || !archive.bitmapSize(levelName(name, level), sw, sh)) continue;
                if (level > zoom) {
                    from = level;
                    break;
                }
                from = level;
            }
            // Held only while the level is made: an instance pays for the level it shows.
            CountedRef<Bitmap> source = from == 100 ? bitmap(name) : bitmap(levelName(name, from));
            if (!source) return nullptr;
            decoded = ArtResampler::resample(*source, count, Zoom::scale(w, zoom), Zoom::scale(h / count, zoom));
        }
        if (decoded) decoded->shared = true;
        return decoded;
    });
}

CountedRef<BitmapFont> SharedArtwork::font(const std::string& name, int32_t zoom) {
    if (zoom != 100) {
        const ResourceArchive* archive = ResourceArchive::instance();
        if (archive && archive->hasFont(levelName(name, zoom))) return font(levelName(name, zoom));
    }
    return font(name);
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
