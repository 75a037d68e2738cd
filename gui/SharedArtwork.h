// gui/SharedArtwork.h: the archive's pictures and fonts decoded once per process and shared by
// every panel, control and view that shows them.
#pragma once

#include <cstdint>
#include <string>

#include "base/CountedRef.h"

class Bitmap;
class BitmapFont;

// A record is decoded from the open ResourceArchive on its first request and handed out as a
// counted reference; later requests get the same object for as long as anyone holds it. The
// last holder's release deletes it and removes it from the cache, so the next request decodes
// again. Shared bitmaps are read-only (Bitmap::isShared); draw on a copy. Any thread: lookups
// and releases may come from instances built and destroyed on different threads. What is held
// outlives the archive's closing (the objects own their bytes); the cache does not tell one
// archive from the next, so a record held across a close and a reopen is the first archive's.
class SharedArtwork {
public:
    // Empty when no archive is open or it has no such record (or the record does not decode).
    static CountedRef<Bitmap> bitmap(const std::string& name);
    static CountedRef<BitmapFont> font(const std::string& name);

    // The picture at a zoom level (Zoom::kLevels), `frames` frames stacked top to bottom, each
    // frame the 100 % frame's size at the level. A set drawn for the level ("name@200") is
    // decoded; any other level is resampled from the next larger drawn set (the largest one when
    // none is larger), and only the result stays held. Cached under "name@level" like any other.
    static CountedRef<Bitmap> bitmap(const std::string& name, int32_t zoom, int32_t frames);
    // The font rendered for the level ("name@150"), or the 100 % font when the archive has none.
    static CountedRef<BitmapFont> font(const std::string& name, int32_t zoom);
    // The archive's record name of a level: name itself at 100 %, else "name@level".
    static std::string levelName(const std::string& name, int32_t zoom);

    // Records decoded by this cache since the process started (both kinds).
    static int64_t decodeCount();
    // Pictures and fonts currently held by someone.
    static int32_t liveCount();

private:
    friend class Bitmap;
    friend class BitmapFont;
    // Called from the destructors of shared objects.
    static void forget(const Bitmap* bitmap);
    static void forget(const BitmapFont* font);
};
