#include "tools/framework/opacity_map.h"

#include <new>

#include "platform/wide_text.h"

namespace {

cOpacityMap* gCurrent = nullptr;
cOpacityEditorHooks gOpacityEditorHooks;

void TellEditor() {
    if (gOpacityEditorHooks.modesChanged != nullptr) {
        gOpacityEditorHooks.modesChanged();
    }
}

int32_t ReadMode(tConfigFileHandle file, const cWString& section, const char16_t* key) {
    return int32_t(nWideText::ReadLong(GetConfigFileString(file, section, cWString(key), cWString(u"1")).Text()));
}

} // namespace

cOpacityMap* cOpacityMap::Create(const cWString& name) {
    auto* map = new (std::nothrow) cOpacityMap();
    if (map != nullptr) {
        map->mName = name;
    }
    return map;
}

void cOpacityMap::Free(cOpacityMap* map) {
    if (map == nullptr) {
        return;
    }
    if (gCurrent == map) {
        gCurrent = nullptr;
    }
    delete map;
}

cOpacityMap* cOpacityMap::Copy() const {
    cOpacityMap* copy = Create(mName);
    if (copy != nullptr) {
        copy->mXMode = mXMode;
        copy->mYMode = mYMode;
    }
    return copy;
}

void cOpacityMap::Save(tConfigFileHandle file, const cWString& section) const {
    SetConfigFileString(file, section, cWString(u"Statx"), cWString::Format(u"%d", mXMode));
    SetConfigFileString(file, section, cWString(u"Staty"), cWString::Format(u"%d", mYMode));
}

void cOpacityMap::Load(tConfigFileHandle file, const cWString& section) {
    mXMode = ReadMode(file, section, u"Statx");
    mYMode = ReadMode(file, section, u"Staty");
    if (gCurrent == this) {
        TellEditor();
    }
}

void cOpacityMap::MakeCurrent() {
    gCurrent = this;
    TellEditor();
}

cOpacityMap* cOpacityMap::GetCurrent() {
    return gCurrent;
}

int32_t cOpacityMap::GetXMode() {
    return gCurrent != nullptr ? gCurrent->mXMode : 0;
}

int32_t cOpacityMap::GetYMode() {
    return gCurrent != nullptr ? gCurrent->mYMode : 0;
}

void cOpacityMap::SetXMode(int32_t mode) {
    if (gCurrent != nullptr) {
        gCurrent->mXMode = mode;
        TellEditor();
    }
}

void cOpacityMap::SetYMode(int32_t mode) {
    if (gCurrent != nullptr) {
        gCurrent->mYMode = mode;
        TellEditor();
    }
}

cRGBABlock* cOpacityMap::MakePreview(int32_t size) {
    if (gCurrent == nullptr || gOpacityEditorHooks.makePreview == nullptr || size <= 0) {
        return nullptr;
    }
    return gOpacityEditorHooks.makePreview(size);
}

void OpenOpacityEditor() {
    if (gOpacityEditorHooks.open != nullptr) {
        gOpacityEditorHooks.open();
    }
}

void CloseOpacityEditor() {
    if (gOpacityEditorHooks.close != nullptr) {
        gOpacityEditorHooks.close();
    }
}

void SetOpacityEditorHooks(const cOpacityEditorHooks& hooks) {
    gOpacityEditorHooks = hooks;
}

int32_t SampleOpacityCurveX(uint16_t* table, int32_t n) {
    if (gOpacityEditorHooks.sampleCurveX == nullptr || table == nullptr || n <= 0) {
        return 0;
    }
    return gOpacityEditorHooks.sampleCurveX(table, n);
}

int32_t SampleOpacityCurveY(uint16_t* table, int32_t n) {
    if (gOpacityEditorHooks.sampleCurveY == nullptr || table == nullptr || n <= 0) {
        return 0;
    }
    return gOpacityEditorHooks.sampleCurveY(table, n);
}
