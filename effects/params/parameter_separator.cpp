/*
 * Lets a filter handle a dividing line like any other parameter: the methods for refreshing,
 * keying, notifying, evaluating and restoring are all empty, as there is no value behind them to
 * read or change.
 */
#include "effects/params/parameter_separator.h"

namespace nFilterStack {

cParameterSeparator::cParameterSeparator(cFilter* filter, int32_t editorStyle)
    : cParameter(filter, cWString(), kParameterTypeSeparator, true, 0, editorStyle, cWString(), cWString()) {
    // Number 0 of the plain counter kind is registered, yet no track follows, because
    // SetKeyTrackIds ignores the ids.
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterSeparator::~cParameterSeparator() = default;

void cParameterSeparator::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterSeparator::Refresh() {}

void cParameterSeparator::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterSeparator::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterSeparator::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

void cParameterSeparator::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

void cParameterSeparator::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

} // namespace nFilterStack
