// host/Vst3ParamValueQueue.cpp
#include "host/Vst3ParamValueQueue.h"

using namespace vst3;

// An index out of range returns kInvalidArgument and leaves both outputs untouched.
tresult VST3CALL Vst3ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
}

// The point goes before the first larger offset, or at the end. For example, adding offsets 64, 0,
// 64 leaves two points, at 0 and 64, with 64 holding the later value. Offsets are not checked
// against the block length.
tresult VST3CALL Vst3ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // Kept in offset order; a second point at the same offset replaces the first.
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].first == sampleOffset) {
            points[i].second = value;
            index = static_cast<int32>(i);
            return kResultOk;
        }
        // This is the first point later than the new one, so inserting at i keeps the order. index
        // reports the slot the point ended up in.
        if (points[i].first > sampleOffset) {
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(i), {sampleOffset, value});
            index = static_cast<int32>(i);
            return kResultOk;
        }
    }
    points.emplace_back(sampleOffset, value);
    index = static_cast<int32>(points.size() - 1);
    return kResultOk;
}
