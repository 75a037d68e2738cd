// gui/ResourceArchive.cpp: directory parsing and record decoding.
#include "gui/ResourceArchive.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include <zlib.h>

#include "base/Resources.h"
#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "tinyxml2.h"

namespace {
// One archive is shared process-wide: openArchive replaces it, closeArchive deletes it, and
// instance returns it or null.
ResourceArchive* openInstance = nullptr;

bool nameIs(const tinyxml2::XMLElement* e, const std::string& name) {
    const char* attr = e->Attribute("name");
    // Compares by length, then by bytes; an element without a name attribute never matches.
    return attr && std::strlen(attr) == name.size() && std::memcmp(attr, name.data(), name.size()) == 0;
}
// TinyXML-2 resolves each name and value in place the first time it is read. Reading every one
// once here makes later lookups true reads, so instances opening their editors on different
// threads can share the archive without a lock.
void resolveStrings(const tinyxml2::XMLNode* node) {
    // Siblings are walked in a loop and children by recursion, so the recursion depth follows the
    // nesting depth of the document.
    for (; node; node = node->NextSibling()) {
        (void)node->Value();
        if (const tinyxml2::XMLElement* e = node->ToElement()) {
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                (void)a->Name();
                (void)a->Value();
            }
        }
        resolveStrings(node->FirstChild());
    }
}
}  // namespace

ResourceArchive::ResourceArchive(const char* directory, size_t directorySize, const uint8_t* blob_, size_t blobSize_)
    : document(new tinyxml2::XMLDocument()),
      blob(blob_),
      blobSize(blobSize_) {
    // A missing or unparsable directory throws, so a constructed archive always has a parsed
    // document.
    if (!directory || document->Parse(directory, directorySize) != tinyxml2::XML_SUCCESS || document->Error()) {
        throw std::runtime_error("resource directory does not parse");
    }
    // All strings are resolved once, here, before the archive is published through openInstance.
    resolveStrings(document->FirstChild());
    // Without a <resource> element root stays null, and every lookup then finds nothing.
    root = document->FirstChildElement("resource");
}

ResourceArchive::~ResourceArchive() = default;

void ResourceArchive::openArchive(int directoryId, int dataId) {
    const uint8_t* directory = nullptr;
    const uint8_t* data = nullptr;
    size_t directorySize = 0, dataSize = 0;
    // Both resources must be present. If either is missing, the current archive is closed as well
    // before throwing, so instance() returns null afterwards.
    if (!findResource("xRes", directoryId, &directory, &directorySize) ||
        !findResource("xDat", dataId, &data, &dataSize)) {
        closeArchive();
        throw std::runtime_error("resource archive not embedded");
    }
    openArchive(reinterpret_cast<const char*>(directory), directorySize, data, dataSize);
}

void ResourceArchive::openArchive(const char* directory, size_t directorySize, const uint8_t* blob, size_t blobSize) {
    // The old archive is closed first, so if the constructor throws, no archive remains open.
    closeArchive();
    openInstance = new ResourceArchive(directory, directorySize, blob, blobSize);
}

void ResourceArchive::closeArchive() {
    delete openInstance;
    openInstance = nullptr;
}

ResourceArchive* ResourceArchive::instance() {
    return openInstance;
}

const tinyxml2::XMLElement* ResourceArchive::findRecord(const char* kind, const std::string& name) const {
    if (!root) return nullptr;
    // Direct children of root are scanned linearly, and the first record matching both kind and
    // name wins.
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), kind) == 0 && nameIs(e, name)) return e;
    }
    return nullptr;
}

ResourceArchive::Table ResourceArchive::blobRange(const tinyxml2::XMLElement* e) const {
    const int64_t offset = e->Int64Attribute("offset", 0);
    const int64_t size = e->Int64Attribute("size", 0);
    // The check compares size with blobSize - offset rather than computing offset + size, which
    // could overflow: with blobSize 100, offset 90 and size 20 gives 20 > 10, which is refused.
    // Any failure returns an empty Table with null data.
    if (!blob || offset < 0 || size < 0 || offset > static_cast<int64_t>(blobSize) ||
        size > static_cast<int64_t>(blobSize) - offset) {
        return Table();
    }
    return Table(blob + offset, static_cast<size_t>(size));
}

ResourceArchive::Table ResourceArchive::readTable(const tinyxml2::XMLElement* record, const char* tableName) const {
    // A table is stored either raw under its own name or deflated under the name plus "_z".
    const std::string deflatedName = std::string(tableName) + "_z";
    for (const tinyxml2::XMLElement* e = record->FirstChildElement("binary_reference"); e;
         e = e->NextSiblingElement("binary_reference")) {
        // Among the binary_reference children, whichever of the two forms comes first is used.
        if (nameIs(e, tableName)) return blobRange(e);
        if (!nameIs(e, deflatedName)) continue;
        const Table packed = blobRange(e);
        // raw_size defaults to -1, so a deflated table without it is refused.
        const int64_t rawSize = e->Int64Attribute("raw_size", -1);
        // Deflate never shrinks data by more than 1032 to 1: a larger claim is damage, and is
        // refused before it can ask for an absurd allocation.
        if (!packed.data || rawSize <= 0 || rawSize / 1032 > static_cast<int64_t>(packed.size) ||
            packed.size > static_cast<size_t>(std::numeric_limits<uLong>::max()) ||
            static_cast<uint64_t>(rawSize) > std::numeric_limits<uLongf>::max() ||
            static_cast<uint64_t>(rawSize) > std::numeric_limits<size_t>::max()) {
            // Sizes that do not fit zlib's uLong or uLongf, or size_t, are refused as well,
            // because the casts below would otherwise truncate them.
            return Table();
        }
        Table table;
        try {
            // A failed allocation returns an empty table instead of letting bad_alloc escape.
            table.inflated.resize(static_cast<size_t>(rawSize));
        } catch (const std::bad_alloc&) {
            return Table();
        }
        // On input, produced is the buffer's capacity; on output, it is the number of bytes
        // uncompress wrote.
        uLongf produced = static_cast<uLongf>(rawSize);
        // A truncated or corrupt stream fails here (zlib checks the stream's own checksum), and so
        // does one holding more or fewer bytes than the record declares.
        if (uncompress(table.inflated.data(), &produced, packed.data, static_cast<uLong>(packed.size)) != Z_OK ||
            produced != static_cast<uLongf>(rawSize)) {
            return Table();
        }
        // An inflated table points into its own buffer, whereas a raw table points into the blob.
        table.data = table.inflated.data();
        table.size = table.inflated.size();
        return table;
    }
    // When neither form of the name is present, the result is an empty table.
    return Table();
}

Bitmap* ResourceArchive::loadBitmap(const std::string& name) const {
    const tinyxml2::XMLElement* record = findRecord("bitmap", name);
    if (!record) return nullptr;
    // bitdepth defaults to 0 when the attribute is absent.
    const int32_t depth = record->IntAttribute("bitdepth", 0);
    const Table pixels = readTable(record, "pixel_data");
    if (!pixels.data) return nullptr;
    Table palette;
    // Only 8-bit bitmaps need a palette, and a missing palette fails the whole load.
    if (depth == 8) {
        palette = readTable(record, "palette_data");
        if (!palette.data) return nullptr;
    }
    // Decodes straight from the blob: the tables need no intermediate copy.
    return Bitmap::fromArchiveData(depth, record->IntAttribute("width", 0), record->IntAttribute("height", 0),
                                   pixels.data, pixels.size, palette.data, palette.size);
}

BitmapFont* ResourceArchive::loadFont(const std::string& name) const {
    const tinyxml2::XMLElement* record = findRecord("font", name);
    if (!record) return nullptr;
    const Table pixels = readTable(record, "pixel_data");
    const Table widths = readTable(record, "glyph_widths_table");
    const Table advances = readTable(record, "advances_table");
    const Table kerning = readTable(record, "kerning_table");
    // A font loads only when all four tables are present and decode.
    if (!pixels.data || !widths.data || !advances.data || !kerning.data) return nullptr;
    return BitmapFont::fromArchiveData(record->IntAttribute("bitmap_width", 0),
                                       record->IntAttribute("bitmap_height", 0), pixels.data, pixels.size, widths.data,
                                       widths.size, advances.data, advances.size, kerning.data, kerning.size);
}

bool ResourceArchive::bitmapSize(const std::string& name, int32_t& width, int32_t& height) const {
    const tinyxml2::XMLElement* record = findRecord("bitmap", name);
    if (!record) return false;
    width = record->IntAttribute("width", 0);
    height = record->IntAttribute("height", 0);
    // A record with a non-positive size returns false, although width and height have already been
    // written.
    return width > 0 && height > 0;
}

bool ResourceArchive::hasFont(const std::string& name) const {
    // Checks only that the record exists; its tables are not read.
    return findRecord("font", name) != nullptr;
}
