// frame/vst3/Vst3Factory.cpp
#include "frame/vst3/Vst3Factory.h"

#include <cstring>

#include "frame/vst3/Vst3Text.h"

using namespace vst3;

// The four accepted ids all return the IPluginFactory3 pointer, since that interface extends
// IPluginFactory2, IPluginFactory and FUnknown in turn; the added reference is the caller's to
// release.
tresult VST3CALL Vst3Factory::queryInterface(const TUID interfaceId, void** obj) {
    if (!obj) return kInvalidArgument;
    if (sameUid(interfaceId, FUnknown::iid) || sameUid(interfaceId, IPluginFactory::iid) ||
        sameUid(interfaceId, IPluginFactory2::iid) || sameUid(interfaceId, IPluginFactory3::iid)) {
        *obj = static_cast<IPluginFactory3*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult VST3CALL Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
    if (!info) return kInvalidArgument;
    // Zeroing first leaves every field that is not written below empty and NUL-filled.
    std::memset(info, 0, sizeof *info);
    copyAscii(config.vendor, info->vendor, sizeof info->vendor);
    copyAscii(config.url, info->url, sizeof info->url);
    copyAscii(config.email, info->email, sizeof info->email);
    // kUnicode tells the host it may ask for the UTF-16 class info through getClassInfoUnicode.
    info->flags = kUnicode;
    return kResultOk;
}

tresult VST3CALL Vst3Factory::getClassInfo(int32 index, PClassInfo* info) {
    // countClasses reports one class, so index 0 is the only valid one.
    if (!info || index != 0) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    // The class id is copied byte for byte, 16 bytes, the size of a VST 3 class id.
    std::memcpy(info->cid, config.classId.bytes, 16);
    info->cardinality = kManyInstances;
    copyAscii(kVstAudioEffectClass, info->category, sizeof info->category);
    copyAscii(config.name, info->name, sizeof info->name);
    return kResultOk;
}

tresult VST3CALL Vst3Factory::getClassInfo2(int32 index, PClassInfo2* info) {
    if (!info || index != 0) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, config.classId.bytes, 16);
    info->cardinality = kManyInstances;
    copyAscii(kVstAudioEffectClass, info->category, sizeof info->category);
    copyAscii(config.name, info->name, sizeof info->name);
    // Zero flags means the host treats the processor and controller as one class rather than two
    // separate ones.
    info->classFlags = 0;  // one object: the parts cannot run apart
    copyAscii(config.subCategories, info->subCategories, sizeof info->subCategories);
    copyAscii(config.vendor, info->vendor, sizeof info->vendor);
    copyAscii(config.version, info->version, sizeof info->version);
    copyAscii(kVstVersionString, info->sdkVersion, sizeof info->sdkVersion);
    return kResultOk;
}

tresult VST3CALL Vst3Factory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    if (!info || index != 0) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, config.classId.bytes, 16);
    info->cardinality = kManyInstances;
    copyAscii(kVstAudioEffectClass, info->category, sizeof info->category);
    // The UTF-16 fields take 64 units each, NUL included; longer texts are cut there by
    // copyToUtf16.
    copyToUtf16(config.name, info->name, 64);
    info->classFlags = 0;
    copyAscii(config.subCategories, info->subCategories, sizeof info->subCategories);
    copyToUtf16(config.vendor, info->vendor, 64);
    copyToUtf16(config.version, info->version, 64);
    copyToUtf16(kVstVersionString, info->sdkVersion, 64);
    return kResultOk;
}

tresult VST3CALL Vst3Factory::createInstance(FIDString classId, FIDString interfaceId, void** obj) {
    // The out pointer is cleared before any check can fail, so every error return leaves it null.
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    // A wrong class id or a null interface id is rejected before a component is built.
    if (!sameUid(classId, config.classId) || !interfaceId) return kNoInterface;
    Vst3Component* component = Vst3Component::create(config.create, config.descriptor);
    if (!component) return kOutOfMemory;
    // The component answers for its own interfaces; an unknown interface id makes this fail and
    // leaves obj null.
    const tresult result = component->queryInterface(interfaceId, obj);
    component->release();  // the answer holds the one reference left, or nothing does
    return result;
}
