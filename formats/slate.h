#pragma once
// The slate: information bars (title, frame number, date, logo, author) burnt into rendered frames when footage is
// exported. The program keeps one program-wide slate with the export footage settings; every other frame source
// gets a default one, which is off.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/outline_font.h"

class cConfigFileInterface;

// Layouts of a slate.
inline constexpr int32_t kSlateLayoutBorder = 1;  // bands around the picture, which is scaled inside them
inline constexpr int32_t kSlateLayoutOverlay = 2; // a box behind each text, over the picture

// Parts of the slate's title.
inline constexpr int32_t kSlateTitleProject = 1;   // the project document's title
inline constexpr int32_t kSlateTitleClipName = 2;  // the clip's name
inline constexpr int32_t kSlateTitleClipCount = 4; // the clip's number and the clip count

// Date formats of the slate: day first (and any other value), month first, year first.
inline constexpr int32_t kSlateDateDayFirst = 0;
inline constexpr int32_t kSlateDateMonthFirst = 1;
inline constexpr int32_t kSlateDateYearFirst = 2;

// The limits of the band thickness, as a part of the frame's smaller side, that the size percentage allows.
inline constexpr double kSlateMinRatio = 0.01;
inline constexpr double kSlateMaxRatio = 0.4;

class cSlate {
public:
    cSlate();
    virtual ~cSlate();
    cSlate(const cSlate& other);
    cSlate& operator=(const cSlate& other);

    // Every field from the key made of the prefix and the field's suffix ("_visible", "_layout", ...); a missing key
    // keeps the present value, a malformed number reads as 0. Save writes them under the same keys.
    void Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    void Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    // The band thickness as a whole percentage of the frame's smaller side: set clamped to 1..40 (as a ratio,
    // 0.01..0.4), read truncated.
    void SetSizePercent(int32_t percent);
    int32_t GetSizePercent() const;

    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible) { mVisible = visible; }
    int32_t GetLayout() const { return mLayout; }
    void SetLayout(int32_t layout) { mLayout = layout; }
    double GetRatio() const { return mRatio; }
    void SetRatio(double ratio) { mRatio = ratio; }
    const nWindowingSystem::cVectorialFontInfo& GetFontInfo() const { return mFontInfo; }
    void SetFontInfo(const nWindowingSystem::cVectorialFontInfo& fontInfo) { mFontInfo = fontInfo; }
    uint32_t GetTextColor() const { return mTextColor; } // ARGB
    void SetTextColor(uint32_t color) { mTextColor = color; }
    uint32_t GetBackgroundColor() const { return mBackgroundColor; } // ARGB: the bands and the text boxes
    void SetBackgroundColor(uint32_t color) { mBackgroundColor = color; }
    bool IsTitleVisible() const { return mTitleVisible; }
    void SetTitleVisible(bool visible) { mTitleVisible = visible; }
    int32_t GetTitleParts() const { return mTitleParts; } // kSlateTitle... bits
    void SetTitleParts(int32_t parts) { mTitleParts = parts; }
    bool IsFrameVisible() const { return mFrameVisible; }
    void SetFrameVisible(bool visible) { mFrameVisible = visible; }
    bool IsDateVisible() const { return mDateVisible; }
    void SetDateVisible(bool visible) { mDateVisible = visible; }
    int32_t GetDateFormat() const { return mDateFormat; } // kSlateDate...
    void SetDateFormat(int32_t format) { mDateFormat = format; }
    bool IsLogoVisible() const { return mLogoVisible; }
    void SetLogoVisible(bool visible) { mLogoVisible = visible; }
    const cFilePath& GetLogoPath() const { return mLogoPath; } // empty: the built-in logo
    void SetLogoPath(const cFilePath& path) { mLogoPath = path; }
    bool IsAuthorVisible() const { return mAuthorVisible; }
    void SetAuthorVisible(bool visible) { mAuthorVisible = visible; }
    const cWString& GetAuthorText() const { return mAuthorText; } // empty: the project document's author
    void SetAuthorText(const cWString& text) { mAuthorText = text; }

private:
    bool mVisible = false;
    int32_t mLayout = kSlateLayoutOverlay;
    double mRatio = 0.1;
    nWindowingSystem::cVectorialFontInfo mFontInfo;
    uint32_t mTextColor = 0xFFFFFFFF;
    uint32_t mBackgroundColor = 0xFF000000;
    bool mTitleVisible = true;
    int32_t mTitleParts = kSlateTitleProject | kSlateTitleClipName | kSlateTitleClipCount;
    bool mFrameVisible = true;
    bool mDateVisible = true;
    int32_t mDateFormat = kSlateDateDayFirst;
    bool mLogoVisible = true;
    cFilePath mLogoPath;
    bool mAuthorVisible = true;
    cWString mAuthorText;
};
