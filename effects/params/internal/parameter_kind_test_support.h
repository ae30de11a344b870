#pragma once
// A filter for the tests of the colour, enumeration and group parameters: it numbers key tracks automatically, holds
// its own key list and counts how often an editor's change reached it. Keys are placed with the key list's time, the
// way the key buttons place them.
#include <vector>

#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "foundation/guid.h"

namespace nParameterTest {

class cTestFilter : public nFilterStack::cFilter {
public:
    cTestFilter() : cFilter(nullptr, cWString(u"ParameterTest"), cWString(u"Parameter test"), true) {}

    bool IsInPlace() override { return true; }
    const cGUID& ClassAUID() override {
        static const cGUID id = cGUID::Parse("5b0c2d8e-41a7-4f0e-8d3c-6a1e9f2b7c01");
        return id;
    }
    const cGUID& BinAUID() override {
        static const cGUID id = cGUID::Parse("5b0c2d8e-41a7-4f0e-8d3c-6a1e9f2b7c02");
        return id;
    }
    void ParameterListChanged(nFilterStack::cParameter* parameter) override {
        edited.push_back(parameter);
        cFilter::ParameterListChanged(parameter);
    }

    // Moves the key list to the time and evaluates every track there.
    void At(double time) { KeyList()->SetTime(time, true); }

    std::vector<nFilterStack::cParameter*> edited;
};

// Counts the calls of a parameter's change callback (by argument) and of its value hook.
struct cCallbackCounter {
    int changes0 = 0;
    int changes1 = 0;
    int hooks = 0;

    void Attach(nFilterStack::cParameter& parameter) {
        parameter.SetChangeCallback([this](int32_t argument) { (argument == 0 ? changes0 : changes1) += 1; });
        parameter.SetValueHook([this] { ++hooks; });
    }
};

} // namespace nParameterTest
