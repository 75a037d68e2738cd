// host/Vst3ParameterChanges.cpp
#include "host/Vst3ParameterChanges.h"

using namespace vst3;

IParamValueQueue* VST3CALL Vst3ParameterChanges::getParameterData(int32 index) {
    // An index out of range gives null instead of an error code.
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return queues[static_cast<size_t>(index)].get();
}

// Each parameter id gets one queue. Asking again for a known id returns its existing queue and
// index, so all points for a parameter collect in the same queue.
IParamValueQueue* VST3CALL Vst3ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    for (size_t i = 0; i < queues.size(); ++i) {
        if (queues[i]->getParameterId() == id) {
            index = static_cast<int32>(i);
            return queues[i].get();
        }
    }
    queues.push_back(std::make_unique<Vst3ParamValueQueue>(id));
    index = static_cast<int32>(queues.size() - 1);
    return queues.back().get();
}

void Vst3ParameterChanges::addPoint(ParamID id, int frameOffset, double value) {
    int32 index = 0;
    // index first receives the queue's position and then the point's position; the caller needs
    // neither.
    addParameterData(id, index)->addPoint(frameOffset, value, index);
}
