// frame/ParameterSet.cpp: parameter table, display texts, blob writer and reader, refresh.
#include "frame/ParameterSet.h"

#include <cstdio>
#include <cstring>

#include "frame/ByteStream.h"
#include "frame/ParameterBinding.h"

namespace {
// kRecordEnd is 0, so zero bytes read as an end mark.
enum BlobRecord : std::int32_t { kRecordEnd = 0, kRecordName = 1, kRecordParameters = 2 };
// An entry is three 4-byte fields: name hash, name tag and the parameter's value.
constexpr std::int32_t kEntryBytes = 12;  // hash, tag, value
}  // namespace

// strncpy pads a short tag with NULs, and byte 4 ends the string. Bindings start as kMaxParameters
// null entries, so binding() and refreshChanged can index them before createBindings runs.
ParameterSet::ParameterSet(const char* tag, std::int32_t version) : blobVersion(version) {
    std::strncpy(blobTag, tag ? tag : "", 4);
    blobTag[4] = '\0';
    parameters.reserve(kMaxParameters);
    bindings.resize(kMaxParameters);
}

ParameterSet::~ParameterSet() {
    // Bindings first: their ports may still be referenced by listeners being released.
    for (auto& b : bindings) b.reset();
}

// Each byte is added and mixed by a shift-add and an xor-shift, then the whole is mixed three more
// times. An empty name hashes to 0.
std::uint32_t ParameterSet::hashName(const char* name) {
    std::uint32_t h = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) {
        h += *c;
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

// The first two and last two bytes: "Gain" gives 'G' | 'a' << 8 | 'i' << 16 | 'n' << 24. Together
// with the hash it keys a blob entry by name rather than by position.
std::uint32_t ParameterSet::tagName(const char* name) {
    const size_t n = std::strlen(name);
    if (n < 2) return 0;
    const auto byte = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])); };
    return byte(0) | (byte(1) << 8) | (byte(n - 2) << 16) | (byte(n - 1) << 24);
}

void ParameterSet::addParameter(const char* name, float minimum, float maximum, float defaultValue, bool stepped) {
    // The new parameter's index is the count before the push; hashes and tags are filled at that
    // same index.
    const int index = count();
    if (index >= kMaxParameters) return;
    parameters.push_back(std::make_unique<Parameter>(name, minimum, maximum, defaultValue, stepped));
    hashes[index] = hashName(name);
    tags[index] = tagName(name);
}

// Any earlier bindings are replaced; a parameter added after this call gets no binding.
void ParameterSet::createBindings(InstrumentHost* host) {
    for (int i = 0; i < count(); ++i) {
        bindings[static_cast<size_t>(i)] = std::make_unique<ParameterBinding>(*this, parameter(i), i, host);
    }
}

ParameterBinding* ParameterSet::binding(int index) const {
    if (!isValidIndex(index)) return nullptr;
    return bindings[static_cast<size_t>(index)].get();
}

void ParameterSet::smoothingTick() {
    for (auto& p : parameters) p->smoothingTick();
}

void ParameterSet::displayText(int index, char* text, int textSize) const {
    if (!text || textSize <= 0) return;
    if (!isValidIndex(index)) {
        text[0] = '\0';
        return;
    }
    formatValue(index, parameter(index).normalized(), text, textSize);
}

void ParameterSet::formatValue(int index, float x, char* text, int textSize) const {
    if (!text || textSize <= 0) return;
    if (!isValidIndex(index)) {
        text[0] = '\0';
        return;
    }
    const Parameter& p = parameter(index);
    // A stepped parameter shows its rounded integer. A continuous one shows its plain value with
    // three decimals, so 0.5 gives "0.500".
    if (p.isStepped()) {
        std::snprintf(text, static_cast<size_t>(textSize), "%d", p.rounded(x));
    } else {
        std::snprintf(text, static_cast<size_t>(textSize), "%3.3f", p.plain(x));
    }
}

std::int32_t ParameterSet::blobSize() const {
    // For 10 parameters: 4 + 4 + 32 + (8 + 120) + 4 = 172 bytes.
    return 4 + 4 + (8 + kBlobNameBytes) + (8 + kEntryBytes * count()) + 4;
}

std::int32_t ParameterSet::writeBlob(std::uint8_t* destination, std::int64_t capacity) const {
    // A null destination gets capacity 0, so the writes only advance the position that is returned
    // as the length.
    ByteStream out = ByteStream::writer(destination, destination ? capacity : 0);
    out.writeBytes(blobTag, 4);
    out.writeInt32(blobVersion);
    out.writeInt32(kRecordName);
    out.writeInt32(kBlobNameBytes);
    char name[kBlobNameBytes] = {};
    // Only 23 of up to 31 name characters fit. The zero fill keeps the payload NUL-terminated.
    for (int i = 0; i < kBlobNameBytes - 1 && programName[i]; ++i) name[i] = programName[i];
    out.writeBytes(name, kBlobNameBytes);
    out.writeInt32(kRecordParameters);
    out.writeInt32(kEntryBytes * count());
    for (int i = 0; i < count(); ++i) {
        out.writeUint32(hashes[i]);
        out.writeUint32(tags[i]);
        parameter(i).writeValue(out);
    }
    out.writeInt32(kRecordEnd);
    return static_cast<std::int32_t>(out.position());
}

void ParameterSet::readBlob(const std::uint8_t* data, std::int64_t size) {
    // The version stays -1 when the tag does not match. It is recorded even for a version this set
    // rejects, so callers can see what was offered.
    lastReadVersion = -1;
    ByteStream in = ByteStream::reader(data, size);
    char tag[5] = {};
    for (int i = 0; i < 4; ++i) tag[i] = static_cast<char>(in.readByte());
    if (std::strcmp(tag, blobTag) != 0) return;
    const std::int32_t version = in.readInt32();
    lastReadVersion = version;
    // A blob newer than blobVersion changes nothing.
    if (version < 0 || version > blobVersion) return;
    for (;;) {
        const std::int32_t type = in.readInt32();
        if (type == kRecordEnd) return;
        bool ok;
        if (type == kRecordName) {
            ok = readNameRecord(in);
        } else if (type == kRecordParameters) {
            ok = readParameterRecord(in);
        } else {
            // Unknown record types are skipped by their length.
            const std::int32_t length = in.readInt32();
            ok = length >= 0;
            in.skip(length);
        }
        // A negative length would step backwards and could loop for ever; a stream at its end
        // reads type 0 next and ends the loop by itself.
        if (!ok) return;
    }
}

bool ParameterSet::readNameRecord(ByteStream& in) {
    const std::int32_t length = in.readInt32();
    if (length < 0) return false;
    char name[kBlobNameBytes] = {};
    const std::int64_t start = in.position();
    // Bytes past 23 are not copied, and the skip below moves the stream to the record's end.
    for (std::int32_t i = 0; i < length && i < kBlobNameBytes - 1; ++i) {
        name[i] = static_cast<char>(in.readByte());
    }
    setProgramName(name);  // ends at the first NUL
    in.skip(start + length - in.position());
    return true;
}

bool ParameterSet::readParameterRecord(ByteStream& in) {
    const std::int32_t length = in.readInt32();
    if (length < 0) return false;
    const std::int64_t start = in.position();
    // Entries past the end would read as hash 0 and tag 0, which match nothing: stop there.
    std::int64_t entries = length / kEntryBytes;
    // Example: a length of 120 (10 entries) with 50 bytes remaining reads only 4 entries.
    const std::int64_t available = in.remaining() / kEntryBytes;
    if (entries > available) entries = available;
    for (std::int64_t e = 0; e < entries; ++e) {
        const std::uint32_t hash = in.readUint32();
        const std::uint32_t tag = in.readUint32();
        int found = -1;
        // Matching by hash and tag makes entry order irrelevant. A parameter with no entry keeps
        // its current value, and an entry matching no parameter has its 4-byte value skipped.
        for (int i = 0; i < count(); ++i) {
            if (hashes[i] == hash && tags[i] == tag) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            parameter(found).readValue(in);
        } else {
            in.skip(4);
        }
    }
    // Honour the record's length even when it is not a whole number of entries.
    in.skip(start + length - in.position());
    return true;
}

void ParameterSet::setProgramName(const char* name) {
    // Clearing first leaves an empty name for a null input.
    std::memset(programName, 0, sizeof programName);
    if (!name) return;
    for (int i = 0; i < kProgramNameSize - 1 && name[i]; ++i) programName[i] = name[i];
}

void ParameterSet::refreshChanged() {
    for (int i = 0; i < count(); ++i) {
        ParameterBinding* b = bindings[static_cast<size_t>(i)].get();
        if (!b) continue;
        bool changed = false;
        // Only a change that pollChange reports leads to notifying that parameter's binding.
        parameter(i).pollChange(changed);
        if (changed) b->notifyAll();
    }
}
