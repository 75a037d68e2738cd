// frame/ValuePort.h: a parameter's normalized value as the editor's ValueSource.
#pragma once

#include "base/ValueSource.h"

class ParameterBinding;

class ValuePort : public ValueSource {
public:
    explicit ValuePort(ParameterBinding& binding) : binding(binding) {}
    // UI thread: stores with changeSeen set, notifies the binding's ports, informs the host.
    void setValue(float value) override;
    // Marks the current value as seen by the editor.
    float getValue() const override;
    // UI thread: a control's gesture on the parameter starts or ends; the host is told.
    void beginEdit() override;
    void endEdit() override;

private:
    ParameterBinding& binding;
};
