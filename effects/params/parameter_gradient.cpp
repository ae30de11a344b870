/*
 * Holds a gradient as a parameter that is edited whole; its key methods either do nothing or
 * report the present key state. News of a change takes one of two paths, chosen by the animation
 * flag: NotifyValueChanged speaks for a parameter that is not animated, the setters for one whose
 * flag is clear. The constructor and destructor keep a shared list of live parameters, which
 * RefreshPenColours walks to recolour them and tell their listeners.
 */
#include "effects/params/parameter_gradient.h"

#include <algorithm>
#include <vector>

#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

// Not owned: each parameter adds itself when made and removes itself when destroyed.
std::vector<cParameterGradient*>& LiveGradients() {
    // Being static inside the function, the list is built on first use, so a parameter constructed
    // during program start-up finds it ready.
    static std::vector<cParameterGradient*> list;
    return list;
}

} // namespace

cParameterGradient::cParameterGradient(cFilter* filter, const cWString& name, const cGradient& gradient,
                                       bool notAnimated, int32_t unused, int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cGradient>(filter, name, kParameterTypeGradient, notAnimated, unused, editorStyle, label,
                                  cWString(), gradient, cGradient(0)) {
    AddKeyTrackId(0, kCounterKindPlain);
    LiveGradients().push_back(this);
}

cParameterGradient::~cParameterGradient() {
    std::vector<cParameterGradient*>& list = LiveGradients();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool cParameterGradient::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    mValue.Load(file, section, prefix, cWString(u"Default"));
    // SetValue gets a copy, so that its argument is not the very member it assigns. It also tells
    // the listeners of the gradient just read.
    SetValue(cGradient(mValue));
    return cParameter::Load(file, section, prefix);
}

bool cParameterGradient::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    mValue.Save(file, section, prefix);
    return cParameter::Save(file, section, prefix);
}

void cParameterGradient::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

int32_t cParameterGradient::ToggleKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return KeyState();
}

void cParameterGradient::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterGradient::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        NotifyChanged(0);
        CallValueHook();
    }
}

void cParameterGradient::SetValueNoKey(const cGradient& value, tPassThrough a) {
    cSimpleParameter<cGradient>::SetValueNoKey(value, a);
    if (IsAnimated())
        NotifyChanged(0);
}

void cParameterGradient::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

void cParameterGradient::RefreshPenColours() {
    // A listener may destroy gradient parameters (an editor closing its filter): each one is looked up again by its
    // place, and one that went away is not visited.
    std::vector<cParameterGradient*>& list = LiveGradients();
    // The loop runs over a copy, so a listener that adds or destroys parameters cannot invalidate
    // the iteration. A gradient added meanwhile is not visited in this pass.
    const std::vector<cParameterGradient*> visiting = list;
    for (cParameterGradient* parameter : visiting) {
        // Only the pointer's value is compared here; nothing is read through it until the live
        // list confirms it.
        if (std::find(list.begin(), list.end(), parameter) == list.end()) {
            continue;
        }
        parameter->mValue.RefreshPenColors();
        parameter->NotifyChanged(0);
        parameter->CallValueHook();
    }
}

int32_t cParameterGradient::LiveCount() {
    return int32_t(LiveGradients().size());
}

} // namespace nFilterStack
