/*
 * Stores a slate's settings as a flat group of keys in one section of a configuration file, and
 * converts the band thickness between the stored ratio and a whole percentage. Load and Save build
 * their keys the same way from the caller's prefix, so several slates can share a section under
 * different prefixes. Load falls back on the object's present values, so its result depends on
 * what the slate held before the call.
 */
#include "formats/slate.h"

#include <algorithm>

#include "foundation/config_file.h"

namespace {

// The suffixes begin with an underscore, so the prefix needs none at its end: "export" and
// "_ratio" give "export_ratio".
cWString SlateKeyName(const cWString& prefix, const char16_t* suffix) {
    cWString key(prefix);
    key += cWString(suffix);
    return key;
}

} // namespace

cSlate::cSlate() = default;
cSlate::~cSlate() = default;
cSlate::cSlate(const cSlate& other) = default;
cSlate& cSlate::operator=(const cSlate& other) = default;

void cSlate::SetSizePercent(int32_t percent) {
    // 0 percent is stored as 0.01 and 75 percent as 0.4. SetRatio and Load store a ratio as given,
    // without these limits.
    mRatio = std::clamp(percent * 0.01, kSlateMinRatio, kSlateMaxRatio);
}

int32_t cSlate::GetSizePercent() const {
    // The cast drops the fraction: a ratio of 0.125 reads as 12.
    return int32_t(mRatio * 100.0);
}

void cSlate::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    const auto key = [&prefix](const char16_t* suffix) { return SlateKeyName(prefix, suffix); };
    mVisible = file.GetBool(section, key(u"_visible"), mVisible);
    mLayout = file.GetInt(section, key(u"_layout"), mLayout);
    mRatio = file.GetDouble(section, key(u"_ratio"), mRatio);
    // The font's name, character set and style are read first and then set together.
    const cWString fontName = file.GetString(section, key(u"_fontinfo_name"), mFontInfo.mFaceName);
    // Goes through uint32_t to mirror Save, which writes the signed value as unsigned: -1 is
    // stored as 4294967295 and comes back here as -1. The style below takes the same route.
    const auto charset =
        int32_t(uint32_t(file.GetUInt64(section, key(u"_fontinfo_charset"), uint32_t(mFontInfo.mCharset))));
    const auto style =
        int32_t(uint32_t(file.GetUInt64(section, key(u"_fontinfo_style"), uint32_t(mFontInfo.mStyleFlags))));
    // Replaced only after the three reads, since each of them takes its fallback from the old font
    // info.
    mFontInfo = nWindowingSystem::cVectorialFontInfo(fontName, charset, style);
    mTextColor = file.GetColor(section, key(u"_colortext"), mTextColor);
    mBackgroundColor = file.GetColor(section, key(u"_colorbg"), mBackgroundColor);
    mTitleVisible = file.GetBool(section, key(u"_titlevisible"), mTitleVisible);
    mTitleParts = file.GetInt(section, key(u"_titlevalue"), mTitleParts);
    mFrameVisible = file.GetBool(section, key(u"_framevisible"), mFrameVisible);
    mDateVisible = file.GetBool(section, key(u"_datevisible"), mDateVisible);
    mDateFormat = file.GetInt(section, key(u"_datevalue"), mDateFormat);
    mLogoVisible = file.GetBool(section, key(u"_logovisible"), mLogoVisible);
    mLogoPath = file.GetPath(section, key(u"_logovalue"), mLogoPath);
    mAuthorVisible = file.GetBool(section, key(u"_authorvisible"), mAuthorVisible);
    mAuthorText = file.GetString(section, key(u"_authorvalue"), mAuthorText);
}

void cSlate::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    const auto key = [&prefix](const char16_t* suffix) { return SlateKeyName(prefix, suffix); };
    // The suffixes and value types here must match those in Load; a key renamed on one side only
    // would leave that setting at its fallback on the next load.
    file.SetBool(section, key(u"_visible"), mVisible);
    file.SetInt(section, key(u"_layout"), mLayout);
    file.SetDouble(section, key(u"_ratio"), mRatio);
    file.SetString(section, key(u"_fontinfo_name"), mFontInfo.mFaceName);
    file.SetUInt64(section, key(u"_fontinfo_charset"), uint32_t(mFontInfo.mCharset));
    file.SetUInt64(section, key(u"_fontinfo_style"), uint32_t(mFontInfo.mStyleFlags));
    file.SetColor(section, key(u"_colortext"), mTextColor);
    file.SetColor(section, key(u"_colorbg"), mBackgroundColor);
    file.SetBool(section, key(u"_titlevisible"), mTitleVisible);
    file.SetInt(section, key(u"_titlevalue"), mTitleParts);
    file.SetBool(section, key(u"_framevisible"), mFrameVisible);
    file.SetBool(section, key(u"_datevisible"), mDateVisible);
    file.SetInt(section, key(u"_datevalue"), mDateFormat);
    file.SetBool(section, key(u"_logovisible"), mLogoVisible);
    // A path of no components would read "/"; it is kept as an empty text, which reads back as no components.
    if (mLogoPath.GetComponentCount() == 0) {
        file.SetString(section, key(u"_logovalue"), u"");
    } else {
        file.SetPath(section, key(u"_logovalue"), mLogoPath);
    }
    file.SetBool(section, key(u"_authorvisible"), mAuthorVisible);
    file.SetString(section, key(u"_authorvalue"), mAuthorText);
}
