// host/Vst3ParameterChanges.h: the parameter queues of one block.
#pragma once

#include <memory>
#include <vector>

#include "host/Vst3HostObject.h"
#include "host/Vst3ParamValueQueue.h"

// Holds the queues for the next block. clear drops every queue, and any pointer handed out earlier
// by getParameterData or addParameterData dies with it.
class Vst3ParameterChanges : public Vst3HostObject<vst3::IParameterChanges> {
public:
    vst3::int32 VST3CALL getParameterCount() override { return static_cast<vst3::int32>(queues.size()); }
    vst3::IParamValueQueue* VST3CALL getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* VST3CALL addParameterData(const vst3::ParamID& id, vst3::int32& index) override;

    void clear() { queues.clear(); }
    void addPoint(vst3::ParamID id, int frameOffset, double value);

private:
    // Each queue lives behind a unique_ptr, so its address stays fixed when the vector reallocates
    // on push_back.
    std::vector<std::unique_ptr<Vst3ParamValueQueue>> queues;
};
