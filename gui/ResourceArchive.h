// gui/ResourceArchive.h: the pictures and fonts embedded in the library: an XML directory and a
// data blob, decoded on request into fresh Bitmap and BitmapFont objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Bitmap;
class BitmapFont;

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

// One archive per loaded library, opened at load and closed at unload. Lookups run on the GUI
// thread; the archive is read-only once open and needs no lock. Decoding never reads outside
// the blob: a record with a missing table, or one whose offset and size reach past the blob's
// end, decodes to null like an unknown name. Any table may instead be stored deflated (a zlib
// stream) as "NAME_z" with its inflated size in "raw_size"; it is inflated while the record
// decodes, and one that does not inflate to exactly that size decodes to null the same way.
class ResourceArchive {
public:
    // Parses `directory` (XML text; a terminating NUL may be included in the size) and keeps a
    // pointer to the blob, which must stay valid while the archive is open. Throws
    // std::runtime_error when the text does not parse.
    ResourceArchive(const char* directory, size_t directorySize, const uint8_t* blob, size_t blobSize);
    ~ResourceArchive();
    ResourceArchive(const ResourceArchive&) = delete;
    ResourceArchive& operator=(const ResourceArchive&) = delete;

    // Loader thread, at library load. Finds the directory (type "xRes") and the blob (type
    // "xDat") among the library's embedded resources by their ids (101 and 102) and makes
    // them the process-wide archive. Throws std::runtime_error when either is missing or the
    // directory does not parse; the slot then stays empty.
    static void openArchive(int directoryId, int dataId);
    // The same from two byte ranges already at hand (a build embedding them by other means).
    static void openArchive(const char* directory, size_t directorySize, const uint8_t* blob, size_t blobSize);
    // Library unload. Safe when nothing is open, or when opening failed.
    static void closeArchive();
    // The open archive, or null before open and after close.
    static ResourceArchive* instance();

    // GUI thread. A newly decoded object with reference count 0 (the caller owns it), or null
    // when no record of that kind has exactly this name (case-sensitive) or it does not decode.
    Bitmap* loadBitmap(const std::string& name) const;
    BitmapFont* loadFont(const std::string& name) const;
    // The size a bitmap record declares, without decoding it; false when there is no such record
    // or its size is not positive.
    bool bitmapSize(const std::string& name, int32_t& width, int32_t& height) const;
    bool hasFont(const std::string& name) const;

private:
    // Move-only: data may point into `inflated`.
    struct Table {
        const uint8_t* data = nullptr;
        size_t size = 0;
        std::vector<uint8_t> inflated;  // the bytes of a deflated table

        Table() = default;
        Table(const uint8_t* data_, size_t size_) : data(data_), size(size_) {}
        Table(Table&&) = default;
        Table& operator=(Table&&) = default;
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;
    };
    const tinyxml2::XMLElement* findRecord(const char* kind, const std::string& name) const;
    // The table's bytes inside the blob, or inflated from "tableName_z"; data is null when it is
    // missing, out of range or does not inflate.
    Table readTable(const tinyxml2::XMLElement* record, const char* tableName) const;
    // The blob range a "binary_reference" element names; null when out of range.
    Table blobRange(const tinyxml2::XMLElement* reference) const;

    std::unique_ptr<tinyxml2::XMLDocument> document;
    const tinyxml2::XMLElement* root = nullptr;  // the "resource" element, or null
    const uint8_t* blob = nullptr;               // not owned
    size_t blobSize = 0;
};
