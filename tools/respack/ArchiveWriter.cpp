// tools/respack/ArchiveWriter.cpp: directory text and blob layout.
#include "ArchiveWriter.h"

#include <stdexcept>

#include <zlib.h>

namespace {
// Names and numbers only ever reach here, but an ampersand or quote must not break the XML.
std::string escaped(const std::string& text) {
    // Apostrophes are left as they are, because every attribute value is written inside double
    // quotes.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}
}  // namespace

void ArchiveWriter::beginRecord(const std::string& kind, const Attributes& attributes) {
    // Records cannot nest, so a second beginRecord before endRecord throws logic_error.
    if (!openKind.empty()) throw std::logic_error("record " + openKind + " still open");
    std::string line = "    <" + kind;
    // Only the values are escaped; the attribute names are written as given.
    for (const auto& a : attributes) line += " " + a.first + "=\"" + escaped(a.second) + "\"";
    lines.push_back(line + ">");
    openKind = kind;
}

void ArchiveWriter::reference(const std::string& name, size_t size, const std::string& extra) {
    // The offset is the blob's current size, so the reference must be written before the bytes are
    // appended, as both add methods do; after a 100-byte table, the next offset is 100.
    if (openKind.empty()) throw std::logic_error("table " + name + " outside a record");
    lines.push_back("        <binary_reference name=\"" + escaped(name) + "\" offset=\"" + std::to_string(data.size()) +
                    "\" size=\"" + std::to_string(size) + "\"" + extra + "/>");
}

void ArchiveWriter::addTable(const std::string& name, const std::vector<uint8_t>& bytes) {
    reference(name, bytes.size(), "");
    data.insert(data.end(), bytes.begin(), bytes.end());
}

void ArchiveWriter::addCompressedTable(const std::string& name, const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst-case size, compress2 replaces size with the actual length, and
    // resize then trims the buffer to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("table " + name + " does not compress");
    }
    packed.resize(size);
    // size is the packed length that lies in the blob, and raw_size is the original length.
    reference(name + "_z", packed.size(), " raw_size=\"" + std::to_string(bytes.size()) + "\"");
    data.insert(data.end(), packed.begin(), packed.end());
}

void ArchiveWriter::endRecord() {
    // Clearing openKind lets the next beginRecord start.
    lines.push_back("    </" + openKind + ">");
    openKind.clear();
}

std::string ArchiveWriter::directory() const {
    std::string text = "<?xml version=\"1.0\" standalone=\"no\"?>\r\n<resource>\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    text += "</resource>\r\n";
    // The NUL is pushed into the string, so its size counts it.
    text.push_back('\0');
    return text;
}
