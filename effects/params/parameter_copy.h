#pragma once
// Copying one parameter onto another of the same kind with its animation: the value, then every key track both
// have (the destination's keys replaced).
#include "effects/params/parameter.h"

namespace nFilterStack {

// The source's key tracks onto the destination's, track by track for the tracks both have; the destination is then
// refreshed. Nothing when either has no filter with a key list.
void CopyParameterKeys(cParameter* destination, cParameter* source);

// The value and the keys, when both are of the kind; false (nothing copied) otherwise.
template <class tParameter> bool CopyParameterWithKeys(cParameter* destination, cParameter* source) {
    auto* to = dynamic_cast<tParameter*>(destination);
    auto* from = dynamic_cast<tParameter*>(source);
    if (to == nullptr || from == nullptr)
        return false;
    to->SetValue(from->Value());
    CopyParameterKeys(to, from);
    return true;
}

} // namespace nFilterStack
