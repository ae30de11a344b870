#pragma once
// A filter for the tests of the parameter kinds: it numbers key tracks automatically, holds its own key list and
// counts how often an editor's change reached it. Keys are placed with the key list's time, the way the key buttons
// place them. Then helpers the kinds' tests share.
#include <gtest/gtest.h>

#include <vector>

#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_test_support.h"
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

// While it lives, every change report of the parameter's key list refreshes the parameter, as an owner that follows
// the tracks would: a refresh in the middle of a write of several tracks shows whether it reads a mix of old and new
// parts of the value.
class cRefreshOnKeyChange {
public:
    explicit cRefreshOnKeyChange(nFilterStack::cParameter& parameter) : mKeys(parameter.Filter()->KeyList()) {
        sRefreshed = &parameter;
        mKeys->changeHook = &RefreshParameter;
    }
    ~cRefreshOnKeyChange() {
        mKeys->changeHook = nullptr;
        sRefreshed = nullptr;
    }
    cRefreshOnKeyChange(const cRefreshOnKeyChange&) = delete;
    cRefreshOnKeyChange& operator=(const cRefreshOnKeyChange&) = delete;

private:
    static void RefreshParameter(cKeyList* list, int32_t id) {
        (void)list;
        (void)id;
        if (sRefreshed != nullptr) {
            sRefreshed->Refresh();
        }
    }

    static inline nFilterStack::cParameter* sRefreshed = nullptr;
    cKeyList* mKeys;
};

// The keys of a parameter whose first value was just set. Not animated: the key button refuses, and the last value is
// set without a key or a track. Animated: keys at frames 1 and 10 hold the first and the last value, two keys on each
// of the parameter's tracks.
template <class P, class T>
void KeyFirstAndLast(cTestFilter& filter, P& parameter, const T& first, const T& last, bool notAnimated) {
    if (notAnimated) {
        EXPECT_EQ(parameter.ToggleKey(), nFilterStack::kKeyStateNone);
        parameter.SetValue(last);
        EXPECT_EQ(parameter.KeyCount(), 0);
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
        return;
    }
    KeyAt(parameter, 1.0, first);
    KeyAt(parameter, 10.0, last);
    EXPECT_EQ(parameter.KeyState(), nFilterStack::kKeyStateAtKey);
    const cValueArray<int32_t> ids = parameter.KeyTrackIds();
    for (int32_t i = 0; i < ids.Count(); ++i) {
        EXPECT_EQ(filter.KeyList()->KeyCount(ids[i]), 2) << i;
    }
}

// The value a parameter evaluates at the time between a snapshot and a restore; the restore brings back the value
// held before.
template <class P> auto EvaluatedInSnapshot(P& parameter, double time) {
    const auto before = parameter.Value();
    parameter.SnapshotValue(1, 10);
    parameter.EvaluateAt(time, time);
    const auto evaluated = parameter.Value();
    parameter.RestoreValue(1, 10);
    EXPECT_EQ(parameter.Value(), before);
    return evaluated;
}

} // namespace nParameterTest
