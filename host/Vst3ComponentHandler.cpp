// host/Vst3ComponentHandler.cpp
#include "host/Vst3ComponentHandler.h"

using namespace vst3;

// Each edit call appends one entry in arrival order and reports success. Begin and end entries
// carry a value of 0.
tresult VST3CALL Vst3ComponentHandler::beginEdit(ParamID id) {
    editLog.push_back({EditKind::kBegin, id, 0.0});
    return kResultOk;
}

tresult VST3CALL Vst3ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
    editLog.push_back({EditKind::kPerform, id, valueNormalized});
    return kResultOk;
}

tresult VST3CALL Vst3ComponentHandler::endEdit(ParamID id) {
    editLog.push_back({EditKind::kEnd, id, 0.0});
    return kResultOk;
}

// Each restart request is logged once, with its flags as passed.
tresult VST3CALL Vst3ComponentHandler::restartComponent(int32 flags) {
    restartLog.push_back(flags);
    return kResultOk;
}

// Returns by value, so later edits do not change a list the caller already holds.
std::vector<Vst3ComponentHandler::Edit> Vst3ComponentHandler::edits() const {
    return editLog;
}

std::vector<int32> Vst3ComponentHandler::restarts() const {
    return restartLog;
}

void Vst3ComponentHandler::clear() {
    editLog.clear();
    restartLog.clear();
}
