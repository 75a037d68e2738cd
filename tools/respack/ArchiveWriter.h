// tools/respack/ArchiveWriter.h: collects records into the archive's XML directory and data blob.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Tables are appended to the blob in the order they are added; each record lists its tables as
// "binary_reference" elements with their offset and size. The directory text has CR LF line
// ends and ends with a NUL byte, as the library expects it. A deflated table is named with a
// "_z" suffix and carries its inflated size as "raw_size"; the library inflates it on decoding.
class ArchiveWriter {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // kind is "bitmap" or "font"; attributes in the order they should appear.
    void beginRecord(const std::string& kind, const Attributes& attributes);
    void addTable(const std::string& name, const std::vector<uint8_t>& bytes);
    // Stored as NAME_z: a zlib stream at a fixed level, so that packing twice gives the same bytes.
    void addCompressedTable(const std::string& name, const std::vector<uint8_t>& bytes);
    void endRecord();

    std::string directory() const;  // includes the terminating NUL
    const std::vector<uint8_t>& blob() const { return data; }

private:
    void reference(const std::string& name, size_t size, const std::string& extra);

    std::vector<std::string> lines;  // without line ends
    std::string openKind;
    std::vector<uint8_t> data;
};
