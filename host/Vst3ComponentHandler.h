// host/Vst3ComponentHandler.h: what the controller tells the host: edits (begin, perform, end)
// and restart requests, recorded in order for the tests. Edits may come from the editor's timer,
// so the record is guarded.
#pragma once

#include <vector>

#include "host/Vst3HostObject.h"

class Vst3ComponentHandler : public Vst3HostObject<vst3::IComponentHandler> {
public:
    enum class EditKind { kBegin, kPerform, kEnd };
    struct Edit {
        EditKind kind;
        vst3::ParamID id;
        double value;
    };

    vst3::tresult VST3CALL beginEdit(vst3::ParamID id) override;
    vst3::tresult VST3CALL performEdit(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::tresult VST3CALL endEdit(vst3::ParamID id) override;
    vst3::tresult VST3CALL restartComponent(vst3::int32 flags) override;

    std::vector<Edit> edits() const;
    std::vector<vst3::int32> restarts() const;
    void clear();

private:
    std::vector<Edit> editLog;
    std::vector<vst3::int32> restartLog;
};
