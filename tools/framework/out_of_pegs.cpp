#include "tools/framework/out_of_pegs.h"

#include <cmath>
#include <numbers>

#include "config/config_access.h"
#include "foundation/wide_string.h"

namespace {

const char16_t kOutOfPegsSection[] = u"OutOfPegs";

int32_t ReadPegsSetting(const char16_t* key, int32_t current) {
    return GetConfigString(cWString(kOutOfPegsSection), cWString(key), cWString::Format(u"%d", current)).ToInt();
}

void WritePegsSetting(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kOutOfPegsSection), cWString(key), cWString::Format(u"%d", value));
}

} // namespace

void cOutOfPegPlacement::SetAngle(double radians) {
    double theta = std::fmod(radians, 2.0 * std::numbers::pi);
    if (theta < -std::numbers::pi)
        theta += 2.0 * std::numbers::pi;
    if (theta > std::numbers::pi)
        theta -= 2.0 * std::numbers::pi;
    angle = theta;
}

void cOutOfPegPlacement::SetZoom(double factor) {
    zoom = factor > 0.01 ? factor : 0.01;
}

bool cOutOfPegPlacement::IsDisplaced() const {
    return x != 0.0 || y != 0.0 || angle != 0.0 || zoom != 1.0;
}

cOutOfPegs::cValue cOutOfPegs::GetValue(int32_t key, bool* found) const {
    const cEntry* entry = Find(key);
    if (found != nullptr)
        *found = entry != nullptr;
    return entry != nullptr ? entry->Value() : cValue();
}

void cOutOfPegs::SetValue(int32_t key, const cValue& value) {
    Set(key, value);
}

void cOutOfPegs::RemoveValue(int32_t key) {
    Remove(key);
}

void cOutOfPegs::RemoveAll() {
    Clear();
}

void cOutOfPegs::LoadSettings() {
    SetPegsBarType(ReadPegsSetting(u"OOPPegsBarBar", mBarType));
    SetPegsBarPosition(ReadPegsSetting(u"OOPPegsBarPosition", mBarPosition));
}

void cOutOfPegs::SaveSettings() const {
    WritePegsSetting(u"OOPPegsBarBar", mBarType);
    WritePegsSetting(u"OOPPegsBarPosition", mBarPosition);
}

cOutOfPegs& GetOutOfPegs() {
    static cOutOfPegs store;
    return store;
}
