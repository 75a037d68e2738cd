// frame/ParameterSet.h: the ordered table of parameters, their blob format and the plug-in's
// one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CriticalSection.h"
#include "frame/Parameter.h"

class InstrumentHost;
class ByteStream;
class ParameterBinding;

class ParameterSet {
public:
    static constexpr int kMaxParameters = 256;
    static constexpr int kHashTableSize = 1024;
    static constexpr int kProgramNameSize = 32;  // 31 characters and the NUL
    static constexpr int kBlobNameBytes = 24;    // name record payload: 23 characters and a NUL

    // tag: up to four characters opening every blob. version: written, and the highest read.
    ParameterSet(const char* blobTag, std::int32_t blobVersion);
    ParameterSet(const ParameterSet&) = delete;
    ParameterSet& operator=(const ParameterSet&) = delete;
    virtual ~ParameterSet();

    // Construction only. name has at least two characters; defaultValue is normalized. Beyond
    // kMaxParameters the call is ignored.
    virtual void addParameter(const char* name, float minimum, float maximum, float defaultValue, bool stepped);
    // Null for an index without a binding (or outside the table).
    virtual ParameterBinding* binding(int index) const;
    // Audio thread, lock held: advances every continuous parameter's engine value once.
    virtual void smoothingTick();
    // Any thread, no lock. text receives at most textSize bytes, NUL included.
    virtual void displayText(int index, char* text, int textSize) const;
    virtual void formatValue(int index, float x, char* text, int textSize) const;
    // Blob length in bytes: tag, version, name record, parameter record, end mark.
    virtual std::int32_t blobSize() const;
    // Writes the live state as a blob into destination (capacity bytes; null only measures).
    // Returns the blob length; a destination too small receives a truncated blob.
    virtual std::int32_t writeBlob(std::uint8_t* destination, std::int64_t capacity) const;
    // Loads what the blob holds; never reads outside [data, data + size).
    virtual void readBlob(const std::uint8_t* data, std::int64_t size);
    // Record readers, called after the record type: each reads its length and payload.
    // They answer false when the record is malformed (negative length) and reading must stop.
    virtual bool readNameRecord(ByteStream& in);
    virtual bool readParameterRecord(ByteStream& in);

    // Creates one binding per parameter; editor writes are reported to host (may be null).
    void createBindings(InstrumentHost* host);

    int count() const { return static_cast<int>(parameters.size()); }
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }
    // index must be valid.
    Parameter& parameter(int index) { return *parameters[static_cast<size_t>(index)]; }
    const Parameter& parameter(int index) const { return *parameters[static_cast<size_t>(index)]; }
    // Engine reads (lock held during a render). index must be valid.
    float engineReal(int index) const { return parameter(index).engineReal(); }
    std::int32_t engineInteger(int index) const { return parameter(index).engineInteger(); }

    std::uint32_t nameHash(int index) const { return hashes[index]; }
    std::uint32_t nameTag(int index) const { return tags[index]; }
    static std::uint32_t hashName(const char* name);
    static std::uint32_t tagName(const char* name);

    void lock() { section.lock(); }
    void unlock() { section.unlock(); }
    CriticalSection& getLock() { return section; }

    const char* getProgramName() const { return programName; }
    // Keeps at most 31 characters.
    void setProgramName(const char* name);

    // UI thread: notifies the binding of every parameter whose change the editor has not seen.
    void refreshChanged();

    std::int32_t getBlobVersion() const { return blobVersion; }
    std::int32_t getLastReadVersion() const { return lastReadVersion; }
    const char* getBlobTag() const { return blobTag; }

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
    char programName[kProgramNameSize] = {};
    char blobTag[5] = {};
    std::vector<std::unique_ptr<ParameterBinding>> bindings;  // kMaxParameters entries
    std::int32_t blobVersion;
    std::int32_t lastReadVersion = -1;
    CriticalSection section;
    std::uint32_t hashes[kHashTableSize] = {};
    std::uint32_t tags[kHashTableSize] = {};
};
