// host/Vst3ParamValueQueue.h: one parameter's points in a block (offset, normalised value).
#pragma once

#include <utility>
#include <vector>

#include "host/Vst3HostObject.h"

// A single parameter's queue for one block. The id is fixed at construction, and addPoint keeps
// the points sorted by offset with at most one point per offset.
class Vst3ParamValueQueue : public Vst3HostObject<vst3::IParamValueQueue> {
public:
    explicit Vst3ParamValueQueue(vst3::ParamID id) : id(id) {}

    vst3::ParamID VST3CALL getParameterId() override { return id; }
    vst3::int32 VST3CALL getPointCount() override { return static_cast<vst3::int32>(points.size()); }
    vst3::tresult VST3CALL getPoint(vst3::int32 index, vst3::int32& sampleOffset, vst3::ParamValue& value) override;
    vst3::tresult VST3CALL addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32& index) override;

private:
    vst3::ParamID id;
    // Each pair holds a sample offset inside the block and a normalised value.
    std::vector<std::pair<vst3::int32, vst3::ParamValue>> points;
};
