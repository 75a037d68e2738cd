// tools/render/FxFile.cpp: reads and writes program and bank files; all header fields big-endian.
#include "tools/render/FxFile.h"

#include <algorithm>
#include <cstring>

#include "plugin/FxFormat.h"

namespace {

// Packs four characters into a word with the first as the high byte, so "ABCD" becomes 0x41424344.
// This matches how readU32 reads the header.
constexpr std::uint32_t tag(const char (&t)[5]) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

constexpr std::uint32_t kChunkMagic = tag(FxFormat::kFileMagic);
constexpr std::uint32_t kProgramParams = tag(FxFormat::kProgramValues);
constexpr std::uint32_t kProgramChunk = tag(FxFormat::kProgramChunk);
constexpr std::uint32_t kBankParams = tag(FxFormat::kBankValues);
constexpr std::uint32_t kBankChunk = tag(FxFormat::kBankChunk);
constexpr std::size_t kNameSize = 28;
// The 56 bytes are 8 for magic and size, 20 for kind, format version, id, plug-in version and
// count, then the 28-byte name.
constexpr std::size_t kProgramHeaderSize = 56;  // up to the values or the chunk size
constexpr std::size_t kBankHeaderSize = FxFormat::kBankHeaderBytes;
// Caps a header's count at 1048576, so a damaged count cannot request a huge parameter or program
// list.
constexpr std::int32_t kMaxCount = 1 << 20;

// Reads high byte first on every host: bytes 00 00 01 02 give 258.
std::uint32_t readU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A float is stored as its bit pattern in big-endian order; memcpy moves the bits without a
// pointer cast.
void appendFloat(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    appendU32(out, bits);
}

float floatAt(const std::uint8_t* p) {
    const std::uint32_t bits = readU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Parses the record that starts at data[0] and holds size bytes; used for files and bank entries.
// A bank entry may only be a program: a bank inside a bank would let a file nest records deeper
// than the stack.
bool parseRecord(const std::uint8_t* data, std::size_t size, FxPreset& preset, std::size_t& used, std::string& error,
                 bool programOnly = false) {
    // Magic and size are read before anything else, so at least 8 bytes must be present.
    if (size < 8 || readU32(data) != kChunkMagic) {
        error = "no CcnK header";
        return false;
    }
    const std::uint32_t byteSize = readU32(data + 4);
    // size is at least 8 here, so size − 8 cannot wrap. used becomes the record's full length even
    // if a later check fails.
    if (byteSize > size - 8) {
        error = "the file is truncated";
        return false;
    }
    const std::size_t end = 8 + std::size_t{byteSize};
    used = end;
    // 28 bytes reach through the count field; anything shorter cannot hold the common header.
    if (end < 28) {
        error = "the header is truncated";
        return false;
    }
    const std::uint32_t kind = readU32(data + 8);
    preset = FxPreset{};
    const std::int32_t formatVersion = static_cast<std::int32_t>(readU32(data + 12));
    preset.fxId = static_cast<std::int32_t>(readU32(data + 16));
    preset.fxVersion = static_cast<std::int32_t>(readU32(data + 20));
    preset.count = static_cast<std::int32_t>(readU32(data + 24));
    if (preset.count < 0 || preset.count > kMaxCount) {
        error = "the header gives an impossible count";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(preset.count);
    if (kind == kProgramParams || kind == kProgramChunk) {
        if (end < kProgramHeaderSize) {
            error = "the program header is truncated";
            return false;
        }
        const char* name = reinterpret_cast<const char*>(data + 28);
        // The name field need not end in a zero, because strnlen stops after 28 bytes.
        preset.name.assign(name, strnlen(name, kNameSize));
        preset.opaque = kind == kProgramChunk;
    } else if ((kind == kBankParams || kind == kBankChunk) && !programOnly) {
        if (end < kBankHeaderSize) {
            error = "the bank header is truncated";
            return false;
        }
        preset.bank = true;
        preset.opaque = kind == kBankChunk;
        // Only format version 2 or later stores the current program; older banks keep FxPreset's
        // default.
        if (formatVersion >= 2) preset.currentProgram = static_cast<std::int32_t>(readU32(data + 28));
    } else {
        error = "unknown content type (not FxCk, FPCh, FxBk or FBCh)";
        return false;
    }
    std::size_t pos = preset.bank ? kBankHeaderSize : kProgramHeaderSize;
    if (preset.opaque) {
        // Testing end − pos < 4 first keeps end − pos − 4 from wrapping. The chunk must lie wholly
        // inside this record.
        if (end - pos < 4 || readU32(data + pos) > end - pos - 4) {
            error = "the chunk runs past the end of the file";
            return false;
        }
        const std::size_t chunkSize = readU32(data + pos);
        preset.chunk.assign(data + pos + 4, data + pos + 4 + chunkSize);
    } else if (!preset.bank) {
        // Dividing instead of multiplying count by 4 avoids overflow. For example, 10 bytes left
        // hold 2 values, so a count of 3 fails.
        if ((end - pos) / 4 < count) {
            error = "the parameter values run past the end of the file";
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) preset.params.push_back(floatAt(data + pos + 4 * i));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            FxPreset program;
            std::size_t programSize = 0;
            // Each entry is parsed within the bytes left in this bank and must be a value program,
            // not a chunk. Its programSize moves pos to the next entry.
            if (!parseRecord(data + pos, end - pos, program, programSize, error, true) || program.opaque) {
                error = "bank program " + std::to_string(i + 1) + " is damaged" + (error.empty() ? "" : ": " + error);
                return false;
            }
            preset.programs.push_back(std::move(program));
            pos += programSize;
        }
    }
    return true;
}

}  // namespace

// Bytes after the first record are ignored, since used is never compared with the input size.
bool FxFile::parse(const std::vector<std::uint8_t>& bytes, FxPreset& preset, std::string& error) {
    std::size_t used = 0;
    error.clear();
    return parseRecord(bytes.data(), bytes.size(), preset, used, error);
}

// The size field is written as 0 first and patched at the end. Nested programs and chunks make the
// length known only once the record is complete.
std::vector<std::uint8_t> FxFile::build(const FxPreset& preset) {
    std::vector<std::uint8_t> out;
    appendU32(out, kChunkMagic);
    appendU32(out, 0);  // byte size, filled in below
    if (preset.bank) {
        appendU32(out, preset.opaque ? kBankChunk : kBankParams);
        appendU32(out, 2);  // format version 2 carries the current program
        appendU32(out, static_cast<std::uint32_t>(preset.fxId));
        appendU32(out, static_cast<std::uint32_t>(preset.fxVersion));
        // An opaque bank keeps the count it was given; a value bank counts its programs.
        const auto count = preset.opaque ? preset.count : static_cast<std::int32_t>(preset.programs.size());
        appendU32(out, static_cast<std::uint32_t>(count));
        appendU32(out, static_cast<std::uint32_t>(preset.currentProgram));
        // The eight words written so far are padded with zeros up to the bank header size.
        out.resize(kBankHeaderSize, 0);
        if (preset.opaque) {
            appendU32(out, static_cast<std::uint32_t>(preset.chunk.size()));
            out.insert(out.end(), preset.chunk.begin(), preset.chunk.end());
        } else {
            for (const FxPreset& program : preset.programs) {
                const auto bytes = build(program);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        }
    } else {
        appendU32(out, preset.opaque ? kProgramChunk : kProgramParams);
        appendU32(out, 1);
        appendU32(out, static_cast<std::uint32_t>(preset.fxId));
        appendU32(out, static_cast<std::uint32_t>(preset.fxVersion));
        const auto count = preset.opaque ? preset.count : static_cast<std::int32_t>(preset.params.size());
        appendU32(out, static_cast<std::uint32_t>(count));
        const std::size_t nameAt = out.size();
        out.resize(nameAt + kNameSize, 0);
        // At most 27 name bytes are copied, so the zero-filled 28-byte field always ends in a
        // zero: a 30-character name is cut to 27.
        std::memcpy(out.data() + nameAt, preset.name.data(), std::min(preset.name.size(), kNameSize - 1));
        if (preset.opaque) {
            appendU32(out, static_cast<std::uint32_t>(preset.chunk.size()));
            out.insert(out.end(), preset.chunk.begin(), preset.chunk.end());
        } else {
            for (float v : preset.params) appendFloat(out, v);
        }
    }
    // byteSize leaves out the magic and the size field itself, and is stored high byte first like
    // the other fields.
    const auto byteSize = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(byteSize >> (24 - 8 * i));
    return out;
}
