#pragma once
// A filter with a key list of its own for the parameter tests, and helpers that put keys on a parameter's track.
#include <cstdint>

#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "foundation/guid.h"

namespace nParameterTest {

class cKeyedFilter : public nFilterStack::cFilter {
public:
    cKeyedFilter() : cFilter(nullptr, cWString(u"ParamTest"), cWString(u"Parameter test"), false) {}

    bool IsInPlace() override { return true; }
    const cGUID& ClassAUID() override { return mId; }
    const cGUID& BinAUID() override { return mId; }
    void ParameterListChanged(nFilterStack::cParameter* parameter) override {
        ++listChanges;
        lastChanged = parameter;
    }

    int32_t listChanges = 0;
    nFilterStack::cParameter* lastChanged = nullptr;

private:
    cGUID mId;
};

// Moves the key list to the time and lets the parameter read its tracks there.
inline void GoTo(nFilterStack::cParameter& parameter, double time) {
    parameter.Filter()->KeyList()->SetTime(time, true);
    parameter.Refresh();
}

// A key holding the value at the time: a parameter that has keys stores it when set, one without gets its first
// key from the key button.
template <class P, class T> void KeyAt(P& parameter, double time, const T& value) {
    GoTo(parameter, time);
    parameter.SetValue(value);
    if (parameter.KeyState() != nFilterStack::kKeyStateAtKey) {
        parameter.ToggleKey();
    }
}

// Records where the parameters moved the document.
struct cTimeRecorder {
    cTimeRecorder() {
        moves = 0;
        nFilterStack::InstallAnimationTimeHook(&Record);
    }
    ~cTimeRecorder() { nFilterStack::InstallAnimationTimeHook(nullptr); }
    static double Record(double time) {
        ++moves;
        last = time;
        return time;
    }
    static inline int32_t moves = 0;
    static inline double last = 0.0;
};

} // namespace nParameterTest
