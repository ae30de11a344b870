/*
 * Keeps the list of colour palettes behind the colour panel: the built-in tables, palettes
 * imported from files and those stored in the configuration. The list owns the palettes, while a
 * plain pointer marks the current one, so code that empties the list or erases from it must also
 * reset that pointer. Loading settings fills the list, from the configuration or from the built-in
 * tables; saving writes it out and then empties it. Edits go through one store routine, which
 * refreshes the display only while a content area exists.
 */
#include "panels/colour/color_panel_palette.h"

#include <algorithm>
#include <cstdio>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "formats/palette_files.h"
#include "formats/save_settings.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"

namespace {

// This section holds only the last-image values; the palettes, their count, the position and the
// chooser path go under kPickerSection.
const cWString kPaletteSection(u"ColorPanel_Palette");
constexpr uint32_t kTextFirstBuiltIn = 21500; // 21500 .. 21504, one per built-in palette
constexpr uint32_t kTextPaletteFull = 21507;
constexpr uint32_t kTextSavePalette = 21506;
constexpr uint32_t kTextTooManyColours = 9582323;
constexpr uint32_t kTextNoColours = 9582324;

// Asks for a file when a save has no path. While it is null, such a save returns 0.
tPaletteFileChooser gChooser = nullptr;

// The pixel's initialiser runs blue, green, red, alpha, hence the reversed order. Clamping matters
// for numbers read from the configuration: 300, -5, 0 becomes 255, 0, 0.
cRGBAPixel Rgb(int32_t r, int32_t g, int32_t b) {
    return {uint8_t(std::clamp(b, 0, 255)), uint8_t(std::clamp(g, 0, 255)), uint8_t(std::clamp(r, 0, 255)), 255};
}

cRGBAPixel Hex(uint32_t rgb) {
    return Rgb(int32_t(rgb >> 16) & 0xFF, int32_t(rgb >> 8) & 0xFF, int32_t(rgb) & 0xFF);
}

// Linear step from a to b: step 0 gives a, step equal to steps gives b. The subtraction is signed,
// so falling channels work too: from 255 to 0, step 1 of 8 is 255 - 31 = 224.
cRGBAPixel Mix(cRGBAPixel a, cRGBAPixel b, int32_t step, int32_t steps) {
    const auto mix = [&](uint8_t u, uint8_t v) { return int32_t(u) + (int32_t(v) - int32_t(u)) * step / steps; };
    return Rgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

cRGBAPixel Scaled(cRGBAPixel c, int32_t brightness) {
    return Rgb(c.r * brightness / 255, c.g * brightness / 255, c.b * brightness / 255);
}

// A ramp of 16 between two primaries through their secondary: the second channel rises to full, then the first
// falls. Pair 0 is red to green, 1 green to blue, 2 blue to red.
cRGBAPixel HueRamp(int32_t pair, int32_t entry, const int32_t (&rise)[8], const int32_t (&fall)[8]) {
    // Entries 0 to 7 hold the first channel full while the second rises, and 8 to 15 do the
    // reverse. With the tables used here, entries 7 and 8 are both the full secondary, for example
    // yellow for pair 0.
    const int32_t first = entry < 8 ? 255 : fall[entry - 8];
    const int32_t second = entry < 8 ? rise[entry] : 255;
    int32_t channels[3] = {0, 0, 0};
    channels[pair] = first;
    channels[(pair + 1) % 3] = second;
    return Rgb(channels[0], channels[1], channels[2]);
}

constexpr int32_t kRise1[8] = {0x00, 0x3f, 0x5f, 0x7f, 0x9f, 0xbf, 0xdf, 0xff};
constexpr int32_t kFall1[8] = {0xff, 0xbf, 0x9f, 0x7f, 0x5f, 0x3f, 0x1f, 0x00};
constexpr int32_t kRiseEven[8] = {0, 36, 73, 109, 146, 182, 219, 255};
constexpr int32_t kFallEven[8] = {255, 219, 182, 146, 109, 73, 36, 0};

// Table 1: six hue ramps at falling brightness, six rows from a light tint to a dark shade of red, yellow, green,
// cyan, blue and magenta, a yellow-blue-green ramp, browns, and two rows of greys.
cRGBAPixel Table1(int32_t row, int32_t column) {
    // The remainder picks the hue pair and the quotient the brightness: rows 0 to 2 run at 255,
    // rows 3 to 5 repeat them at 191.
    if (row < 6)
        return Scaled(HueRamp(row % 3, column, kRise1, kFall1), 255 - (row / 3) * 64 - (row % 3 == 0 ? 0 : 0));
    // The mask names the channels that carry the main value. Columns 0 to 7 keep those full while
    // the others fall from 0xdc to 0, ending in the pure colour; columns 8 to 15 then darken the
    // main channels alone, from 0xf0 to 0x1e.
    if (row < 12) {
        static constexpr int32_t kMasks[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
        static constexpr int32_t kTintOther[8] = {0xdc, 0xbf, 0x9f, 0x7f, 0x5f, 0x3f, 0x1f, 0x00};
        static constexpr int32_t kShadeMain[8] = {0xf0, 0xbb, 0xa1, 0x87, 0x6c, 0x52, 0x38, 0x1e};
        const int32_t main = column < 8 ? 0xff : kShadeMain[column - 8];
        const int32_t other = column < 8 ? kTintOther[column] : 0;
        const int32_t(&mask)[3] = kMasks[row - 6];
        return Rgb(mask[0] ? main : other, mask[1] ? main : other, mask[2] ? main : other);
    }
    // Column 7 is seven eighths of the way to blue and column 8 already one eighth past it, so
    // pure blue itself is not in the row; column 15 is pure green.
    if (row == 12)
        return column < 8 ? Mix(Hex(0xffff00), Hex(0x0000ff), column, 8)
                          : Mix(Hex(0x0000ff), Hex(0x00ff00), column - 7, 8);
    if (row == 13)
        return Mix(Hex(0xdcbea0), Hex(0x332012), column, 15);
    // Row 14 is white, then 0xef down to 0x7f in steps of 8. Row 15 goes on from 0x77; its last
    // column would be 119 - 120 = -1, which the maximum lifts to black.
    const int32_t grey = row == 14 ? (column == 0 ? 0xff : 0xef - 8 * (column - 1)) : std::max(0, 0x77 - 8 * column);
    return Rgb(grey, grey, grey);
}

// Table 3: two-hue ramps that go round the hue circle: seven rows red to green, eight green to blue, one blue to
// red, each group at falling brightness.
cRGBAPixel Table3(int32_t row, int32_t column) {
    // Brightness drops by 24 a row: 255 to 111 in this group, 255 to 87 in the next. Row 15 stays
    // at full brightness.
    if (row < 7)
        return Scaled(HueRamp(0, column, kRiseEven, kFallEven), 255 - row * 24);
    if (row < 15)
        return Scaled(HueRamp(1, column, kRiseEven, kFallEven), 255 - (row - 7) * 24);
    return HueRamp(2, column, kRiseEven, kFallEven);
}

// Table 4: table 3 in pastel tones.
cRGBAPixel Table4(int32_t row, int32_t column) {
    // Each channel is squeezed from 0..255 into 125..255, so 0 becomes 125 and 255 stays.
    const cRGBAPixel c = Table3(row, column);
    const auto pastel = [](int32_t v) { return 0x7d + v * (0xff - 0x7d) / 255; };
    return Rgb(pastel(c.r), pastel(c.g), pastel(c.b));
}

// Table 2: pastel tint ramps, each row from a pale tint towards a deeper one of a turning hue, and a closing row of
// strong colours and greys.
cRGBAPixel Table2(int32_t row, int32_t column) {
    if (row == 15) {
        static constexpr uint32_t kLast[16] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff,
                                               0xff7f00, 0x7f00ff, 0xffffff, 0xdfdfdf, 0xbfbfbf, 0x9f9f9f,
                                               0x7f7f7f, 0x5f5f5f, 0x3f3f3f, 0x000000};
        return Hex(kLast[column]);
    }
    const cRGBAPixel from = Hex(0xf7f7cf), to = Hex(0xdc8282);
    // Columns 1 to 15 are steps 0 to 14 of one mix, so the last column reaches the deep tint
    // exactly; column 0 is a paler colour outside that mix.
    const cRGBAPixel base = column == 0 ? from : column == 1 ? Hex(0xf0f0a1) : Mix(Hex(0xf0f0a1), to, column - 1, 14);
    const uint8_t channels[3] = {base.r, base.g, base.b};
    // Each row turns the channels round and tints the result.
    const int32_t turn = row % 3, tint = (row / 3) * 6;
    // Row 4, column 0, for example: turn 1 and tint 6 make 247, 247, 207 into 241, 201, 244. The
    // third channel loses only half the tint.
    return Rgb(channels[turn] - tint, channels[(turn + 1) % 3] - tint, channels[(turn + 2) % 3] - tint / 2);
}

cWString Decimal(int32_t value) {
    return cWString::Format(u"%d", value);
}

// The fallback is passed as text because it takes the same path through ToInt as a stored value.
int32_t ReadNumber(const cWString& section, const cWString& key, const cWString& fallback) {
    return GetConfigString(section, key, fallback).ToInt();
}

} // namespace

cRGBAPixel BuiltInPaletteColor(int32_t table, int32_t entry) {
    // The high four bits are the row, the low four the column: entry 0x2A is row 2, column 10. The
    // masks keep both within 0 to 15, which the table arrays rely on.
    const int32_t row = (entry >> 4) & 15, column = entry & 15;
    switch (table) {
    case 1:
        return Table1(row, column);
    case 2:
        return Table2(row, column);
    case 3:
        return Table3(row, column);
    default:
        return Table4(row, column);
    }
}

void cColorPalette::ResetToDefault() {
    for (int32_t i = 0; i < 256; ++i)
        mColors[i] = BuiltInPaletteColor(1, i);
    mCount = 256;
}

// Gives null for an index outside the list, which SetCurrentPalette uses to leave the current
// palette as it is.
cColorPalette* cColorPanelPalette::GetPalette(int32_t index) const {
    return index >= 0 && index < GetPaletteCount() ? mPalettes[size_t(index)].get() : nullptr;
}

// Finds the current palette by address, not by name, since names may repeat. The result is -1 when
// there is no current palette.
int32_t cColorPanelPalette::GetCurrentIndex() const {
    for (int32_t i = 0; i < GetPaletteCount(); ++i)
        if (mPalettes[size_t(i)].get() == mCurrent)
            return i;
    return -1;
}

void cColorPanelPalette::SetCurrentPalette(int32_t index) {
    if (cColorPalette* palette = GetPalette(index))
        mCurrent = palette;
}

// Adds a palette without making it current. The returned pointer stays valid when the list grows,
// because the vector moves only the owning pointers, not the palettes.
cColorPalette* cColorPanelPalette::Append(const cWString& name) {
    mPalettes.push_back(std::make_unique<cColorPalette>(name));
    return mPalettes.back().get();
}

void cColorPanelPalette::EnsureOnePalette() {
    if (!mPalettes.empty())
        return;
    mCurrent = Append(cWString());
    mCurrent->ResetToDefault();
}

cRGBAPixel cColorPanelPalette::GetColor(int32_t index) {
    // A negative index also selects entry 0, so this read changes state. Handling it first leaves
    // only indices from 0 to the count minus one for the last line.
    if (mCurrent != nullptr && index < 0) {
        mCurrent->mCurrentEntry = 0;
        return mCurrent->mColors[0];
    }
    // Without a palette, or past its last entry, the caller gets the edited pen's colour.
    if (mCurrent == nullptr || index >= mCurrent->mCount)
        return *GetEditedPenColor();
    return mCurrent->mColors[index];
}

const cRGBAPixel* cColorPanelPalette::GetColors() const {
    return mCurrent != nullptr ? mCurrent->mColors : nullptr;
}

void cColorPanelPalette::StoreEntry(int32_t index, cRGBAPixel color) {
    if (mCurrent == nullptr || index < 0)
        return;
    color.a = 255;
    // Any index past the end appends directly after the last entry: with 10 colours, index 50
    // fills entry 10. The selection does not move to the appended entry, unlike when an entry is
    // overwritten.
    if (index >= mCurrent->mCount) {
        if (mCurrent->mCount >= kPaletteMaxColors) {
            nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextPaletteFull));
            return;
        }
        mCurrent->mColors[mCurrent->mCount++] = color;
    } else {
        mCurrent->mColors[index] = color;
        SelectCell(index);
    }
    if (mArea != nullptr) {
        UpdatePenColorHSL(nullptr);
        SelectCell(mCurrent->mCurrentEntry);
        UpdateScroller();
        UpdateColorInfoText();
    }
}

void cColorPanelPalette::SetColorRGB(int32_t index, int32_t red, int32_t green, int32_t blue) {
    StoreEntry(index, Rgb(red, green, blue));
}

// Any pen number other than 1 reads pen 0.
void cColorPanelPalette::SetColorFromPen(int32_t index, int32_t pen) {
    StoreEntry(index, *nCurrentColor::Hooks().PenColorAddress(pen == 1 ? 1 : 0));
}

void cColorPanelPalette::SelectPenColorEntry() {
    if (mCurrent == nullptr)
        return;
    const cRGBAPixel pen = *nCurrentColor::Hooks().PenColorAddress(0);
    // Compares with pen 0, whichever pen is being edited. The first of several equal entries wins,
    // and -1 remains when none matches.
    mCurrent->mCurrentEntry = -1;
    for (int32_t i = 0; i < mCurrent->mCount; ++i)
        if (mCurrent->mColors[i] == pen) {
            mCurrent->mCurrentEntry = i;
            return;
        }
}

void cColorPanelPalette::BuildDefaultPalettes() {
    for (int32_t table = 1; table <= 5; ++table) {
        cColorPalette* palette =
            Append(nBase::nUserInteraction::LocalizedText(kTextFirstBuiltIn + uint32_t(table - 1)));
        // Table 5 is a plain grey ramp made here, as BuiltInPaletteColor would answer 5 with table
        // 4.
        for (int32_t i = 0; i < 256; ++i)
            palette->mColors[i] = table == 5 ? Rgb(i, i, i) : BuiltInPaletteColor(table, i);
        palette->mCount = 256;
    }
    // The first of the five just added becomes current, even if the list already held others.
    mCurrent = mPalettes[mPalettes.size() - 5].get();
}

void cColorPanelPalette::ResetPalettes() {
    // Clearing destroys the palettes, so the current pointer is dropped before the new ones are
    // built.
    mPalettes.clear();
    mCurrent = nullptr;
    BuildDefaultPalettes();
}

cFilePath cColorPanelPalette::PaletteFolder() {
    cFilePath folder = cConfigManager::Get()->GetInstallFolder();
    folder.AppendComponent(u"palette");
    folder.AppendComponent(u"bin");
    return folder;
}

// A path containing the palette folder keeps its subfolders; any other is cut to its file name.
// With the folder /app/palette/bin, /app/palette/bin/warm/reds.pal becomes warm/reds.
cWString cColorPanelPalette::MakePaletteName(const cWString& path) {
    cWString name = path;
    const cWString folder = PaletteFolder().GetText();
    const int32_t at = folder.IsEmpty() ? -1 : name.Find(folder);
    if (at >= 0) {
        const cWString rest = cWString(name.Text(), at) + cWString(name.Text() + at + folder.Length());
        name = cWString();
        // Drops one separator left at the front after the cut and turns backslashes into slashes.
        for (int32_t i = 0; i < rest.Length(); ++i)
            if (i > 0 || (rest[i] != u'/' && rest[i] != u'\\'))
                name += rest[i] == u'\\' ? u'/' : rest[i];
    } else {
        int32_t start = 0;
        for (int32_t i = 0; i < name.Length(); ++i)
            if (name[i] == u'/' || name[i] == u'\\' || name[i] == u':')
                start = i + 1;
        name = cWString(name.Text() + start);
    }
    // An extension of up to four characters goes.
    for (int32_t i = name.Length() - 1; i >= 0 && i >= name.Length() - 5; --i)
        if (name[i] == u'.') {
            // A name that is nothing but an extension, such as .pal or warm/.pal, stays whole. The
            // loop stops at the last dot, so a.b.c becomes a.b.
            if (i > 0 && name[i - 1] != u'/')
                name = cWString(name.Text(), i);
            break;
        }
    return name;
}

bool cColorPanelPalette::ImportPaletteFile(const cFilePath& path, const cWString& prefix, bool makeCurrent) {
    // The buffer has room for 1024 colours.
    cRGBABlock buffer(16, 64);
    const int32_t count = buffer.HasPixels() ? LoadPaletteFromImageFile(path, &buffer) : 0;
    // A file that gives nothing, or more colours than a palette holds, is refused and named.
    if (count <= 0 || count > kPaletteMaxColors) {
        nBase::nUserInteraction::WarningDefaultButton(
            cWString::Format(nBase::nUserInteraction::LocalizedText(count <= 0 ? kTextNoColours : kTextTooManyColours)
                                 .Text(),
                             path.GetText().Text()));
        return false;
    }
    // The palette is added only after the count has passed, so a refused file leaves the list and
    // the current palette unchanged.
    cColorPalette* palette = Append(cWString());
    palette->mCount = count;
    for (int32_t i = 0; i < palette->mCount; ++i) {
        palette->mColors[i] = buffer.Pixels()[i];
        palette->mColors[i].a = 255;
    }
    // With a prefix, the name has the form that RemoveFilePalette searches for; the two must stay
    // alike.
    palette->mName = prefix.IsEmpty() ? MakePaletteName(path.GetText()) : prefix + u"/" + path.GetFileName();
    if (makeCurrent)
        mCurrent = palette;
    return true;
}

bool cColorPanelPalette::LoadPaletteFile(const cFilePath& path) {
    if (!ImportPaletteFile(path, cWString(), true))
        return false;
    // The list goes back to its top, and the pen's entry must be found before SelectCell is given
    // it.
    mFirstVisible = 0;
    SelectPenColorEntry();
    if (mArea != nullptr) {
        SelectCell(mCurrent->mCurrentEntry);
        UpdateScroller();
        UpdateColorInfoText();
    }
    return true;
}

// Returns 1 only when the file was written; a cancelled chooser, a declined overwrite and a failed
// write all give 0.
int32_t cColorPanelPalette::SavePaletteFile(const cFilePath& path) {
    cFilePath target = path;
    if (path.GetComponentCount() == 0) {
        cWString chosen = mChooserPath;
        if (gChooser == nullptr || !gChooser(nBase::nUserInteraction::LocalizedText(kTextSavePalette), chosen))
            return 0;
        // The path is remembered only once the chooser has accepted it, and SaveSettings stores it
        // for the next session.
        mChooserPath = chosen;
        target = cFilePath(chosen);
    }
    if (target.GetComponentCount() == 0)
        return 0;
    // The extension is set before the overwrite question, so that the question concerns the file
    // that will really be written.
    target.SetExtension(u".pal");
    // An existing file is replaced only when the user agrees.
    if (ConfirmOverwrite(target))
        return 0;
    // A file that cannot be written fails the save (the writer has shown why), so that a script learns of it.
    if (mCurrent != nullptr)
        return WritePaletteTextFile(target.GetNarrowText(), mCurrent->mColors, mCurrent->mCount) != 0 ? 1 : 0;
    return WritePaletteTextFile(target.GetNarrowText(), nullptr, 0) != 0 ? 1 : 0;
}

void cColorPanelPalette::RemoveFilePalette(const cFilePath& path, const cWString& prefix) {
    const cWString name = prefix + u"/" + path.GetFileName();
    for (size_t i = 0; i < mPalettes.size(); ++i) {
        if (mPalettes[i]->mName != name)
            continue;
        // This must be noted before the erase, which destroys the palette. If another palette is
        // current, its pointer stays valid.
        const bool wasCurrent = mPalettes[i].get() == mCurrent;
        mPalettes.erase(mPalettes.begin() + std::ptrdiff_t(i));
        if (wasCurrent)
            mCurrent = mPalettes.empty() ? nullptr : mPalettes.front().get();
        EnsureOnePalette();
        return;
    }
}

void cColorPanelPalette::LoadSettings() {
    // The values already held serve as fallbacks, so a missing key leaves them unchanged.
    mLastImagePath = GetConfigString(kPaletteSection, u"LastImagePath", mLastImagePath);
    mLastImageAlphaMode = ReadNumber(kPaletteSection, u"LastImageAlphaMode", Decimal(mLastImageAlphaMode));
    mLastImageObjectId.FromString(
        GetConfigString(kPaletteSection, u"LastImageObjectId", mLastImageObjectId.ToString()));
    mChooserPath = GetConfigString(kPickerSection, u"Path", cWString());
    const int32_t position = ReadNumber(kPickerSection, u"PosPalette", u"0");
    // A stored count is clipped to the entries the section holds: each palette takes a key at least.
    const int32_t stored =
        std::min(ReadNumber(kPickerSection, u"NumPalette", u"0"), CountConfigSectionKeys(kPickerSection));
    mPalettes.clear();
    mCurrent = nullptr;
    if (stored > 0) {
        for (int32_t p = 0; p < stored; ++p) {
            cColorPalette* palette = Append(GetConfigString(kPickerSection, cWString::Format(u"P%d Name", p), u""));
            palette->mCount = std::clamp(ReadNumber(kPickerSection, cWString::Format(u"P%d NumColor", p), u"0"), 0,
                                         kPaletteMaxColors);
            palette->mSizeMultiplier = ReadNumber(kPickerSection, cWString::Format(u"P%d SizeMultiplier", p), u"1");
            for (int32_t i = 0; i < palette->mCount; ++i) {
                char text[256] = {};
                GetConfigStringA(kPickerSection, cWString::Format(u"P%d Col%d", p, i), text, u"0 0 0",
                                 int32_t(sizeof(text)));
                // Starting from zero gives a colour text with too few numbers a defined result:
                // "12 40" reads as 12, 40, 0.
                int red = 0, green = 0, blue = 0;
                std::sscanf(text, "%d %d %d", &red, &green, &blue);
                palette->mColors[i] = Rgb(red, green, blue);
            }
        }
        // A position outside the list makes the first palette current.
        mCurrent = mPalettes[size_t(position >= 0 && position < stored ? position : 0)].get();
    } else {
        BuildDefaultPalettes();
    }
    SelectPenColorEntry();
}

void cColorPanelPalette::SaveSettings() {
    SetConfigString(kPaletteSection, u"LastImagePath", mLastImagePath);
    SetConfigString(kPaletteSection, u"LastImageAlphaMode", Decimal(mLastImageAlphaMode));
    SetConfigString(kPaletteSection, u"LastImageObjectId", mLastImageObjectId.ToString());
    SetConfigString(kPickerSection, u"Path", mChooserPath);
    SetConfigString(kPickerSection, u"NumPalette", Decimal(GetPaletteCount()));
    // With no current palette the index is -1, which is stored as position 0.
    SetConfigString(kPickerSection, u"PosPalette", Decimal(std::max(GetCurrentIndex(), 0)));
    for (int32_t p = 0; p < GetPaletteCount(); ++p) {
        const cColorPalette& palette = *mPalettes[size_t(p)];
        SetConfigString(kPickerSection, cWString::Format(u"P%d Name", p), palette.mName);
        SetConfigString(kPickerSection, cWString::Format(u"P%d NumColor", p), Decimal(palette.mCount));
        SetConfigString(kPickerSection, cWString::Format(u"P%d SizeMultiplier", p), Decimal(palette.mSizeMultiplier));
        for (int32_t i = 0; i < palette.mCount; ++i) {
            const cRGBAPixel c = palette.mColors[i];
            // Red, green and blue are written in the order LoadSettings scans them. Alpha is not
            // stored; loaded colours come back with 255.
            SetConfigString(kPickerSection, cWString::Format(u"P%d Col%d", p, i),
                            cWString::Format(u"%d %d %d", c.r, c.g, c.b));
        }
    }
    // Saving ends by releasing the palettes, so the panel has no current palette until
    // LoadSettings or another method fills the list again.
    mPalettes.clear();
    mCurrent = nullptr;
}

void SetPaletteFileChooser(tPaletteFileChooser chooser) {
    gChooser = chooser;
}

// The one panel object is created on the first call and shared by later callers.
cColorPanelPalette& GetPalettePanel() {
    static cColorPanelPalette panel;
    return panel;
}
