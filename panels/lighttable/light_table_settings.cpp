/*
 * Keeps the light table's settings in one shared record, turns them into level opacities and
 * colours for drawing, and edits the out-of-peg placements tied to its levels. The load fills the
 * record from configuration section "LightTable" and then has the panel create its window; the
 * save deletes that window and writes the record back. Slots 9 down to 0 are the previous
 * neighbours from nearest to farthest, slots 10 to 19 the next ones, so out-of-peg index -k
 * belongs to slot 10 - k and index k to slot 9 + k. Out-of-peg values are read and stored under
 * OutOfPegLock, and linked edits apply the same change to the other enabled levels. Calls to the
 * panel go through gPanel, whose members may be null.
 */
#include "panels/lighttable/light_table_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "config/config_access.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "gui/requester.h"
#include "tools/shapes/out_of_peg_shape.h"

namespace {

const char16_t kSection[] = u"LightTable";
constexpr int32_t kActiveToggle = 120;
constexpr int32_t kNarrowSize = 256; // 255 characters and the terminator
constexpr int32_t kOutOfPegRange = 9; // offsets run from -9 to 9

constexpr uint32_t kInitialPrevColor = 0xff00c000u; // red 0, green 192, blue 0
constexpr uint32_t kInitialNextColor = 0xffff8000u; // red 255, green 128, blue 0

// Starts with null members, so the record can be changed before a panel has installed its
// functions.
cLightTablePanelSeams gPanel;

void RefreshPanel() {
    if (gPanel.refresh != nullptr) {
        gPanel.refresh();
    }
}

int32_t Channel(uint32_t color, int32_t shift) {
    return int32_t((color >> shift) & 0xff);
}

// Each part has to lie in 0..255 already: nothing is masked here, and a larger value would run
// into the neighbouring channel.
uint32_t Pack(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// Moves c towards 255 by e/256 of the remaining distance, rounded down. With c = 192 and e = 230
// this gives 192 + 14490 / 256 = 248. For c in 0..255 and e below 256 the result stays within a
// byte.
int32_t Up(int32_t c, int32_t e) {
    return c + ((255 - c) * e) / 256;
}

// Moves c towards 0 by e/256 of its value; adding 255 before the division rounds the step up. With
// c = 192 and e = 25 the step is 5055 / 256 = 19, which leaves 173. When e is 0 the step is 0, so
// entry 0 of a ramp keeps the side colour.
int32_t Down(int32_t c, int32_t e) {
    return c - (c * e + 255) / 256;
}

// Entries 0 to 9 of a ramp from the side colour: red, green, blue and alpha each moved up or down by i x 25.6 / 256.
void MakeRamp(uint32_t* ramp, uint32_t color, bool redUp, bool greenUp, bool blueUp) {
    const int32_t red = Channel(color, 16);
    const int32_t green = Channel(color, 8);
    const int32_t blue = Channel(color, 0);
    const int32_t alpha = Channel(color, 24);
    for (int32_t i = 0; i < cPanellighttable::kRangeEntries; ++i) {
        // The cast drops the fraction: entry 1 gets 25 and entry 9 gets 230, so the last entry
        // still stops short of the full 256.
        const int32_t e = int32_t(float(i) * 25.6f);
        ramp[i] = Pack(redUp ? Up(red, e) : Down(red, e), greenUp ? Up(green, e) : Down(green, e),
                       blueUp ? Up(blue, e) : Down(blue, e), Up(alpha, e));
    }
}

cWString ColorText(uint32_t color, bool withAlpha) {
    if (withAlpha) {
        return cWString::Format(u"%d %d %d %d", Channel(color, 16), Channel(color, 8), Channel(color, 0),
                                Channel(color, 24));
    }
    // The fourth number is a fixed 255, so the text describes an opaque colour whatever alpha the
    // value carries.
    return cWString::Format(u"%d %d %d 255", Channel(color, 16), Channel(color, 8), Channel(color, 0));
}

cWString Key(const char16_t* format, int32_t index) {
    return cWString::Format(format, index);
}

cWString Read(const cWString& key, const cWString& defaultValue) {
    return GetConfigString(cWString(kSection), key, defaultValue);
}

// The default travels as text and is parsed back by the same ToInt as a stored value.
int32_t ReadInt(const cWString& key, int32_t defaultValue) {
    return Read(key, cWString::Format(u"%d", defaultValue)).ToInt();
}

// A colour text "red green blue alpha" read as a narrow text, packed without clamping.
uint32_t ReadColor(const cWString& key, const cWString& defaultValue) {
    char buffer[kNarrowSize] = {};
    GetConfigStringA(cWString(kSection), key, buffer, defaultValue, kNarrowSize);
    // Parts that sscanf cannot read keep these zeros: a text with three numbers gives alpha 0, an
    // unreadable one gives 0 for the whole colour.
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t alpha = 0;
    std::sscanf(buffer, "%d %d %d %d", &red, &green, &blue, &alpha);
    return Pack(red, green, blue, alpha);
}

void Write(const cWString& key, const cWString& value) {
    SetConfigString(cWString(kSection), key, value);
}

void WriteInt(const cWString& key, int32_t value) {
    Write(key, cWString::Format(u"%d", value));
}

} // namespace

// The side colours must be set before SetInitialRamps, which derives both ramps from them.
cPanellighttable::cPanellighttable() {
    PrevColor = kInitialPrevColor;
    NextColor = kInitialNextColor;
    SetInitialLevels();
    SetInitialRamps();
}

// The window is deleted by the settings save; at the program's exit the toolkit is already gone.
cPanellighttable::~cPanellighttable() = default;

void cPanellighttable::SetInitialLevels() {
    // Percentages rise towards the current image and fall after it: slot 9 and slot 10, the
    // nearest neighbours, both start at 50.
    static constexpr int32_t kPercent[kSlots] = {0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 50, 40, 30, 20, 10, 0, 0, 0, 0, 0};
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        // Slots 7 to 12 are the three nearest neighbours on each side, at 30, 40, 50 and 50, 40,
        // 30 percent.
        LevelOn[slot] = slot >= 7 && slot <= 12 ? 1 : 0;
        LevelPercent[slot] = kPercent[slot];
    }
}

void cPanellighttable::SetInitialRamps() {
    // The arrays have 20 entries while a ramp fills the first 10; this loop leaves the plain side
    // colour in the rest.
    for (int32_t i = 0; i < kSlots; ++i) {
        PrevRange[i] = PrevColor;
        NextRange[i] = NextColor;
    }
    // The flags choose which channels rise. From the initial colours, entry 9 of the previous side
    // becomes 229 248 0 and entry 9 of the next side 25 242 229.
    MakeRamp(PrevRange, PrevColor, true, true, false);
    MakeRamp(NextRange, NextColor, false, true, true);
}

void cPanellighttable::Activate() {
    Active = 1;
    // The record works without a window, as before the load creates it or after the save deletes
    // it; the flag and the redraw do not depend on it.
    if (Window != nullptr) {
        cAIRequester::SelectGadget(Window, kActiveToggle, true);
    }
    RefreshCurrentImage(true);
}

void cPanellighttable::Deactivate() {
    Active = 0;
    if (Window != nullptr) {
        cAIRequester::SelectGadget(Window, kActiveToggle, false);
    }
    RefreshCurrentImage(true);
}

int32_t cPanellighttable::GetOutOfPeg() {
    return CurrentOutOfPeg;
}

// An offset out of range is moved to the nearest end, so -12 edits -9. The index itself is not
// stored here; the edit that begins is responsible for it.
void cPanellighttable::SetOutOfPeg(int32_t offset) {
    BeginOutOfPegEdit(std::clamp(offset, -kOutOfPegRange, kOutOfPegRange));
}

void cPanellighttable::ResetOutOfPeg() {
    ResetOutOfPegs(*this);
}

bool cPanellighttable::IsEffective() const {
    if (Active == 0) {
        return false;
    }
    for (const uint8_t on : LevelOn) {
        if (on != 0) {
            return true;
        }
    }
    return false;
}

// k counts away from the current image, so k = 0 is slot 9. A level at 50 percent under a master
// opacity of 100 gives 50 x 100 x 0.0001 = 0.5.
float cPanellighttable::GetPrevLevelOpacity(int32_t k) const {
    if (k < 0 || k > 9 || LevelOn[9 - k] == 0) {
        return 0.0f;
    }
    return float(int64_t(LevelPercent[9 - k]) * Opacity) * 0.0001f;
}

float cPanellighttable::GetNextLevelOpacity(int32_t k) const {
    // The next side runs upwards from slot 10, where the previous side runs downwards from slot 9.
    if (k < 0 || k > 9 || LevelOn[10 + k] == 0) {
        return 0.0f;
    }
    return float(int64_t(LevelPercent[10 + k]) * Opacity) * 0.0001f;
}

// Callers count d from 1, so the nearest level takes entry 1 and levels 9 and 10 share entry 9; a
// d of 0 or less gets entry 0. Outside Range mode the side colour is returned even in Image mode,
// so a caller has to look at the mode itself.
uint32_t cPanellighttable::GetPrevLevelColor(int32_t d) const {
    if (PrevMode == int32_t(eLightTableColorMode::Range)) {
        return PrevRange[d < 9 ? (d < 0 ? 0 : d) : 9];
    }
    return PrevColor;
}

uint32_t cPanellighttable::GetNextLevelColor(int32_t d) const {
    if (NextMode == int32_t(eLightTableColorMode::Range)) {
        return NextRange[d < 9 ? (d < 0 ? 0 : d) : 9];
    }
    return NextColor;
}

// The list is a snapshot of slot numbers: pass it to DisableLevels and later to EnableLevels to
// bring back the same selection, with the percentages untouched.
std::vector<int32_t> cPanellighttable::GetEnabledLevels() const {
    std::vector<int32_t> levels;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (LevelOn[slot] != 0) {
            levels.push_back(slot);
        }
    }
    return levels;
}

void cPanellighttable::DisableLevels(const std::vector<int32_t>& levels) {
    for (const int32_t slot : levels) {
        if (slot >= 0 && slot < kSlots) {
            LevelOn[slot] = 0;
        }
    }
}

void cPanellighttable::EnableLevels(const std::vector<int32_t>& levels) {
    for (const int32_t slot : levels) {
        if (slot >= 0 && slot < kSlots) {
            LevelOn[slot] = 1;
        }
    }
}

void cPanellighttable::LinkLevels(int32_t slot) {
    if (Link == 0) {
        RefreshPanel();
        return;
    }
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    // The two sides are separate: an edit in slots 0 to 9 leaves the percentages of slots 10 to 19
    // alone, and the reverse.
    const int32_t first = slot < 10 ? 0 : 10;
    int32_t a = -1;
    int32_t b = -1;
    for (int32_t k = first; k < first + 10; ++k) {
        if (LevelOn[k] != 0) {
            if (a < 0) {
                a = k;
            }
            b = k;
        }
    }
    // Equal ends mean that one level is on, or none with both still at -1; leaving here keeps -1
    // from being used as an index below.
    if (a == b) {
        return;
    }
    const int32_t va = LevelPercent[a];
    const int32_t vs = LevelPercent[slot];
    const int32_t vb = LevelPercent[b];
    // Interpolates from the first enabled level to the edited one. With slots 5 to 9 on, slot 5 at
    // 10 and slot 8 set to 70, slot 6 becomes 30 and slot 7 becomes 50. When slot is a or lower
    // the loop does not run, so the divisor is never 0.
    for (int32_t k = a + 1; k < slot; ++k) {
        if (LevelOn[k] != 0) {
            LevelPercent[k] = va + int32_t(std::trunc((double(vs - va) / (slot - a)) * (k - a)));
        }
    }
    // The same line from the edited level to the last enabled one; with slot at b or beyond there
    // is nothing to fill and no division.
    for (int32_t k = slot + 1; k < b; ++k) {
        if (LevelOn[k] != 0) {
            LevelPercent[k] = vs + int32_t(std::trunc((double(vb - vs) / (b - slot)) * (k - slot)));
        }
    }
    RefreshPanel();
}

void cPanellighttable::Reset() {
    Active = 1;
    Opacity = 100;
    Link = 0;
    PrevMode = int32_t(eLightTableColorMode::Color);
    NextMode = int32_t(eLightTableColorMode::Color);
    PrevColor = kInitialPrevColor;
    NextColor = kInitialNextColor;
    Front = 0;
    Interval = int32_t(eLightTableInterval::Instance);
    MarkColor = 0;
    LinkAllOutOfPegs = 0;
    OutOfPegAntiAliasing = 0;
    // Runs after the colours above are back, because the ramps are computed from them.
    SetInitialLevels();
    SetInitialRamps();
    // The edit ends before the values are removed, which also leaves CurrentOutOfPeg at 0.
    if (CurrentOutOfPeg != 0) {
        RestorePreviousTool();
    }
    {
        // The block limits the lock to the removal, so the refreshes and redraws below run without
        // holding it.
        nOS::cProcessLockGuard hold(OutOfPegLock);
        GetOutOfPegs().RemoveAll();
    }
    RefreshPanel();
    RefreshCurrentImage(true);
    RefreshPanel();
    RefreshCurrentImage(true);
}

// Built on the first call and shared by the whole program; the reference stays valid until the
// program exits.
cPanellighttable& GetLightTableSettings() {
    static cPanellighttable settings;
    return settings;
}

std::vector<cLightTablePreset>& LightTablePresets() {
    static std::vector<cLightTablePreset> presets;
    return presets;
}

// Expects the record as constructed, since level and ramp defaults are taken from its present
// values, and is meant to run once: presets are appended, so a second call would list them twice.
// Panel functions have to be installed beforehand for the window to be created.
void LoadLightTableSettings() {
    cPanellighttable& s = GetLightTableSettings();
    s.PrevColor = ReadColor(cWString(u"PrevColor"), cWString(u"0 192 0 255"));
    s.NextColor = ReadColor(cWString(u"NextColor"), cWString(u"255 128 0 255"));
    // Despite the key's name the value is a colour mode, not a flag: the default 1 is Color and 2
    // is Range.
    s.PrevMode = Read(cWString(u"UsePrevColor"), cWString(u"1")).ToInt();
    s.NextMode = Read(cWString(u"UseNextColor"), cWString(u"1")).ToInt();
    s.Front = Read(cWString(u"Front"), cWString(u"0")).ToInt() != 0 ? 1 : 0;
    // With no stored key Link comes out on, while the constructor and Reset leave it off.
    s.Link = Read(cWString(u"Link"), cWString(u"1")).ToInt() != 0 ? 1 : 0;
    s.Active = Read(cWString(u"LTActive"), cWString(u"1")).ToInt() != 0 ? 1 : 0;
    s.Opacity = std::clamp(Read(cWString(u"LTOpacity"), cWString(u"100")).ToInt(), 0, 100);
    // Here just the value 1 switches the option on; for Front, Link and LTActive above any
    // non-zero number does.
    s.LinkAllOutOfPegs = Read(cWString(u"OOPLinkAllKeys"), cWString(u"0")).ToInt() == 1 ? 1 : 0;
    s.OutOfPegAntiAliasing = Read(cWString(u"OOPAntiAliasing"), cWString(u"0")).ToInt() == 1 ? 1 : 0;
    GetOutOfPegs().LoadSettings();
    for (int32_t slot = 0; slot < cPanellighttable::kSlots; ++slot) {
        s.LevelPercent[slot] = std::clamp(ReadInt(Key(u"IntEntries%d", slot), s.LevelPercent[slot]), 0, 100);
        s.LevelOn[slot] = ReadInt(Key(u"BoolEntries%d", slot), s.LevelOn[slot] != 0 ? 1 : 0) != 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < cPanellighttable::kRangeEntries; ++i) {
        // The default is the ramp built from the initial side colour, not from the PrevColor
        // loaded above: a stored side colour does not recompute its ramp.
        s.PrevRange[i] = ReadColor(Key(u"PrevRange%d", i), ColorText(s.PrevRange[i], false));
        s.NextRange[i] = ReadColor(Key(u"NextRange%d", i), ColorText(s.NextRange[i], false));
    }
    // Each preset takes a key at least: a count beyond the keys of the section names none that is stored.
    const int32_t count =
        std::min(Read(cWString(u"BinCount"), cWString(u"0")).ToInt(), CountConfigSectionKeys(cWString(kSection)));
    // A negative count simply loads no preset. Numbers have at least two digits, so the first
    // preset is read from BinName00 and BinData00.
    for (int32_t i = 0; i < count; ++i) {
        LightTablePresets().push_back(
            cLightTablePreset{Read(Key(u"BinName%02d", i), cWString()), Read(Key(u"BinData%02d", i), cWString())});
    }
    s.Interval = ReadInt(cWString(u"Interval"), s.Interval);
    s.MarkColor = ReadInt(cWString(u"MarkColor"), s.MarkColor);
    char max[kNarrowSize] = {};
    GetConfigStringA(cWString(kSection), cWString(u"Max"), max, cWString(u"ON"), kNarrowSize);
    // Upper and lower case are alike; any text other than "on" leaves the panel collapsed.
    s.Expanded = strcasecmp(max, "ON") == 0 ? 1 : 0;
    // Comes last so that the window is created from a fully loaded record.
    if (gPanel.createWindow != nullptr) {
        gPanel.createWindow();
    }
}

void SaveLightTableSettings() {
    cPanellighttable& s = GetLightTableSettings();
    if (s.Window != nullptr) {
        cAIRequester::Delete(s.Window);
        // Clearing the pointer keeps a later Activate or Deactivate from selecting a gadget in the
        // deleted window.
        s.Window = nullptr;
    }
    Write(cWString(u"Max"), cWString(s.Expanded != 0 ? u"ON" : u"OFF"));
    Write(cWString(u"PrevColor"), ColorText(s.PrevColor, true));
    Write(cWString(u"NextColor"), ColorText(s.NextColor, true));
    WriteInt(cWString(u"UsePrevColor"), s.PrevMode);
    WriteInt(cWString(u"UseNextColor"), s.NextMode);
    WriteInt(cWString(u"Link"), s.Link);
    WriteInt(cWString(u"Front"), s.Front);
    WriteInt(cWString(u"LTActive"), s.Active);
    WriteInt(cWString(u"LTOpacity"), s.Opacity);
    WriteInt(cWString(u"Interval"), s.Interval);
    WriteInt(cWString(u"MarkColor"), s.MarkColor);
    Write(cWString(u"OOPLinkAllKeys"), cWString(s.LinkAllOutOfPegs != 0 ? u"1" : u"0"));
    Write(cWString(u"OOPAntiAliasing"), cWString(s.OutOfPegAntiAliasing != 0 ? u"1" : u"0"));
    GetOutOfPegs().SaveSettings();
    for (int32_t slot = 0; slot < cPanellighttable::kSlots; ++slot) {
        WriteInt(Key(u"BoolEntries%d", slot), s.LevelOn[slot]);
        WriteInt(Key(u"IntEntries%d", slot), s.LevelPercent[slot]);
    }
    const std::vector<cLightTablePreset>& presets = LightTablePresets();
    // The load reads no further than this count, so preset keys with higher numbers left by a
    // longer list are not removed here.
    WriteInt(cWString(u"BinCount"), int32_t(presets.size()));
    for (size_t i = 0; i < presets.size(); ++i) {
        Write(Key(u"BinName%02d", int32_t(i)), presets[i].name);
        Write(Key(u"BinData%02d", int32_t(i)), presets[i].text);
    }
    for (int32_t i = 0; i < cPanellighttable::kRangeEntries; ++i) {
        // Ramp entries are stored with alpha 255, unlike the side colours above, so an entry's own
        // alpha does not survive a save and load.
        Write(Key(u"PrevRange%d", i), ColorText(s.PrevRange[i], false));
        Write(Key(u"NextRange%d", i), ColorText(s.NextRange[i], false));
    }
}

void RefreshLightTablePanel() {
    RefreshPanel();
}

void LighttableActivate() {
    // The check avoids a redraw of the current image when the light table is already on.
    if (GetLightTableSettings().Active == 0) {
        GetLightTableSettings().Activate();
    }
}

void LighttableInactivate() {
    if (GetLightTableSettings().Active != 0) {
        GetLightTableSettings().Deactivate();
    }
}

void LighttableToggle() {
    if (GetLightTableSettings().Active != 0) {
        GetLightTableSettings().Deactivate();
    } else {
        GetLightTableSettings().Activate();
    }
}

void OutOfPegReset() {
    ResetOutOfPegs(GetLightTableSettings());
}

void OutOfPegNext() {
    SelectNextOutOfPeg(GetLightTableSettings());
}

void OutOfPegPrev() {
    SelectPrevOutOfPeg(GetLightTableSettings());
}

// The placement is returned by value, so the caller changes its own copy and must hand it to
// StoreOutOfPegValue for the change to count.
cOutOfPegPlacement GetOutOfPegValue(cPanellighttable& record, int32_t index, bool* found) {
    nOS::cProcessLockGuard hold(record.OutOfPegLock);
    return GetOutOfPegs().GetValue(index, found);
}

void StoreOutOfPegValue(cPanellighttable& record, int32_t index, const cOutOfPegPlacement& value) {
    nOS::cProcessLockGuard hold(record.OutOfPegLock);
    GetOutOfPegs().SetValue(index, value);
}

void RemoveOutOfPegValue(cPanellighttable& record, int32_t index) {
    nOS::cProcessLockGuard hold(record.OutOfPegLock);
    GetOutOfPegs().RemoveValue(index);
}

int32_t GetCurrentOutOfPeg(cPanellighttable& record) {
    return record.CurrentOutOfPeg;
}

// Records which value is being edited and updates the buttons; it does not start or end an edit on
// the canvas.
void SetCurrentOutOfPeg(cPanellighttable& record, int32_t index) {
    record.CurrentOutOfPeg = index;
    RefreshOutOfPegButtons(record);
}

namespace {

// The indices of the enabled levels other than the edited one: k with slot 9 + k on, -k with slot 10 - k on.
std::vector<int32_t> OtherEnabledLevels(const cPanellighttable& record, int32_t index) {
    std::vector<int32_t> others;
    // Goes outwards with both sides in turn. With the initial levels and index 1 edited, the
    // result is -1, 2, -2, 3, -3. Index 0, the image itself, is never listed, so it does not
    // follow a linked edit; when it is the edited one, every enabled level follows.
    for (int32_t k = 1; k <= 10; ++k) {
        if (k != index && record.LevelOn[9 + k] != 0) {
            others.push_back(k);
        }
        if (-k != index && record.LevelOn[10 - k] != 0) {
            others.push_back(-k);
        }
    }
    return others;
}

} // namespace

// Linked levels receive the same shift rather than the same position, so their distances from each
// other are kept.
void TranslateOutOfPeg(cPanellighttable& record, int32_t index, double dx, double dy) {
    cOutOfPegPlacement value = GetOutOfPegValue(record, index, nullptr);
    value.SetPosition(value.x + dx, value.y + dy);
    StoreOutOfPegValue(record, index, value);
    if (record.LinkAllOutOfPegs == 0) {
        return;
    }
    for (const int32_t other : OtherEnabledLevels(record, index)) {
        cOutOfPegPlacement v = GetOutOfPegValue(record, other, nullptr);
        v.SetPosition(v.x + dx, v.y + dy);
        StoreOutOfPegValue(record, other, v);
    }
}

void RotateOutOfPeg(cPanellighttable& record, int32_t index, double radians) {
    cOutOfPegPlacement value = GetOutOfPegValue(record, index, nullptr);
    value.SetAngle(value.angle + radians);
    StoreOutOfPegValue(record, index, value);
    if (record.LinkAllOutOfPegs == 0) {
        return;
    }
    // The edited value's position is the pivot for the linked levels.
    const double px = value.x;
    const double py = value.y;
    for (const int32_t other : OtherEnabledLevels(record, index)) {
        cOutOfPegPlacement v = GetOutOfPegValue(record, other, nullptr);
        v.SetAngle(v.angle + radians);
        // A level lying exactly on the pivot has no direction to turn in; just its angle changes.
        if (v.x != px || v.y != py) {
            const double d = std::hypot(v.x - px, v.y - py);
            const double phi = std::atan2(v.y - py, v.x - px);
            // The position turns by minus radians in atan2's sense while the angle grows by
            // radians. Around a pivot at 0, 0 a quarter turn takes a value from 10, 0 to 0, -10.
            v.SetPosition(px + d * std::cos(phi - radians), py + d * std::sin(phi - radians));
        }
        StoreOutOfPegValue(record, other, v);
    }
}

void ScaleOutOfPeg(cPanellighttable& record, int32_t index, double factor) {
    cOutOfPegPlacement value = GetOutOfPegValue(record, index, nullptr);
    value.SetZoom(value.zoom * factor);
    StoreOutOfPegValue(record, index, value);
    if (record.LinkAllOutOfPegs == 0) {
        return;
    }
    const double px = value.x;
    const double py = value.y;
    for (const int32_t other : OtherEnabledLevels(record, index)) {
        cOutOfPegPlacement v = GetOutOfPegValue(record, other, nullptr);
        v.SetZoom(v.zoom * factor);
        if (v.x != px || v.y != py) {
            // Distances from the pivot scale with the zoom: with the pivot at 10, 10 and factor
            // 0.5, a value at 30, 10 moves to 20, 10.
            v.SetPosition(px + (v.x - px) * factor, py + (v.y - py) * factor);
        }
        StoreOutOfPegValue(record, other, v);
    }
}

void BeginOutOfPegEdit(int32_t index) {
    CreateOutOfPegShape(index);
}

void RestorePreviousTool() {
    EndOutOfPegShape();
    // Without an out-of-peg shape (the edit never reached the canvas) the record forgets the index itself.
    cPanellighttable& record = GetLightTableSettings();
    // Tested after the shape has ended, so an index already cleared by then does not refresh the
    // buttons a second time.
    if (record.CurrentOutOfPeg != 0) {
        SetCurrentOutOfPeg(record, 0);
    }
}

void RefreshOutOfPegShape(bool start) {
    ReloadOutOfPegShape(start);
}

// Steps through the 19 indices in a ring: 9 + 1 exceeds the range and continues at -9, and 0 is
// passed on like any other index.
void SelectNextOutOfPeg(cPanellighttable& record) {
    const int32_t index = record.CurrentOutOfPeg + 1;
    BeginOutOfPegEdit(index > kOutOfPegRange ? -kOutOfPegRange : index);
}

void SelectPrevOutOfPeg(cPanellighttable& record) {
    const int32_t index = record.CurrentOutOfPeg - 1;
    BeginOutOfPegEdit(index < -kOutOfPegRange ? kOutOfPegRange : index);
}

void ResetOutOfPegs(cPanellighttable& record) {
    if (record.CurrentOutOfPeg != 0) {
        RestorePreviousTool();
    }
    {
        nOS::cProcessLockGuard hold(record.OutOfPegLock);
        GetOutOfPegs().RemoveAll();
    }
    RefreshPanel();
    RefreshCurrentImage(true);
    RefreshOutOfPegButtons(record);
}

// Active is not examined here, so the caller decides whether the light table applies at all. When
// the result is false, out is left unchanged.
bool FindOutOfPegForFrame(cPanellighttable& record, const cMultiProject* clip, const cLayer* layer, int32_t base,
                          int32_t frame, cOutOfPegPlacement& out) {
    if (clip == nullptr || layer == nullptr)
        return false;
    // Pairs a frame with the out-of-peg index of the level that shows it.
    struct cListed {
        int32_t frame;
        int32_t index;
    };
    std::vector<cListed> listed;
    // Each side walked as the compositor walks it; a level counts when it is on, shows something and its frame lies
    // on the layer.
    auto walk = [&](bool next) {
        // Each step starts from the neighbour found by the previous one, and a side ends at the
        // first step that finds none.
        int32_t g = base;
        for (int32_t k = 1; k <= 10; ++k) {
            if (!StepLightTableNeighbour(clip, layer, record.Interval, uint32_t(record.MarkColor), next, g, g))
                return;
            const int32_t slot = next ? 9 + k : 10 - k;
            // A level that is off or has no opacity is left out but still stepped past, so farther
            // levels keep their numbers. With base 12 and previous neighbours 10 and 8, frame 8 is
            // index -2 in slot 8 even when slot 9 is off.
            if (record.LevelOn[slot] != 0 && record.LevelPercent[slot] * record.Opacity != 0 &&
                !layer->IsOutside(g))
                listed.push_back({g, next ? k : -k});
        }
    };
    walk(false);
    listed.push_back({base, 0});
    walk(true);
    // The base entry is always present, so fewer than two entries means that no level counts.
    if (listed.size() < 2)
        return false;
    // The first match wins, in the order previous side from the nearest outwards, base, next side.
    for (const cListed& entry : listed)
        if (entry.frame == frame) {
            out = GetOutOfPegValue(record, entry.index, nullptr);
            return true;
        }
    return false;
}

void RefreshOutOfPegButtons(cPanellighttable& record) {
    (void)record;
    if (gPanel.refreshOutOfPegButtons != nullptr) {
        gPanel.refreshOutOfPegButtons();
    }
}

cOutOfPegs::cValue cLightTableOutOfPegLink::GetOutOfPeg(int32_t key, bool* found) {
    return GetOutOfPegValue(GetLightTableSettings(), key, found);
}

// Writes this one value even when LinkAllOutOfPegs is on; the move, turn and zoom calls below are
// the ones that carry the other levels along.
void cLightTableOutOfPegLink::SetOutOfPeg(int32_t key, const cOutOfPegs::cValue& placement) {
    StoreOutOfPegValue(GetLightTableSettings(), key, placement);
}

void cLightTableOutOfPegLink::MoveOutOfPeg(int32_t key, double dx, double dy) {
    TranslateOutOfPeg(GetLightTableSettings(), key, dx, dy);
}

// The leading :: is needed because this method has the same name as the free function and would
// otherwise hide it.
void cLightTableOutOfPegLink::RotateOutOfPeg(int32_t key, double radians) {
    ::RotateOutOfPeg(GetLightTableSettings(), key, radians);
}

void cLightTableOutOfPegLink::ZoomOutOfPeg(int32_t key, double factor) {
    ScaleOutOfPeg(GetLightTableSettings(), key, factor);
}

int32_t cLightTableOutOfPegLink::GetCurrentOutOfPegKey() {
    return GetCurrentOutOfPeg(GetLightTableSettings());
}

// Also refreshes the panel's out-of-peg buttons, through SetCurrentOutOfPeg.
void cLightTableOutOfPegLink::SetCurrentOutOfPegKey(int32_t key) {
    SetCurrentOutOfPeg(GetLightTableSettings(), key);
}

void cLightTableOutOfPegLink::RefreshOutOfPegGadgets() {
    RefreshOutOfPegButtons(GetLightTableSettings());
}

// Replaces the whole set, so a member left null switches that call off. Install it before
// LoadLightTableSettings, which is where createWindow is called.
void SetLightTablePanelSeams(const cLightTablePanelSeams& seams) {
    gPanel = seams;
}
