// The camera tool's panel in the tools panel: the path menu, the whole-path lock, the timing preview, the
// interpolation mode, the motion blur, the current key's values with their locks and the camera format button.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/camera/camera_path_file.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "foundation/file_path.h"
#include "gui/color_scheme.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/camera/camera_tool.h"
#include "tools/camera/internal/camera_panel.h"
#include "tools/framework/paint_context.h"
#include "tools/panel/tools_panel.h"

using namespace nPanelRows;

// Named rather than anonymous: the tools' sources are compiled together in batches.
namespace nCameraToolPanel {

constexpr uint32_t kTextTitle = 23200;
constexpr uint32_t kTextPath = 9582100;
constexpr uint32_t kHelpPath = 9582200;
constexpr uint32_t kTextLockAll = 9582109;
constexpr uint32_t kHelpLockAll = 9582205;
constexpr uint32_t kTextProfile = 9582110;
constexpr uint32_t kHelpProfile = 9582210;
constexpr uint32_t kTextMode = 9582120;
constexpr uint32_t kHelpMode = 9582220;
constexpr uint32_t kTextBlur = 9582130;
constexpr uint32_t kHelpBlur = 9582230;
constexpr uint32_t kTextFormat = 9582135;
constexpr uint32_t kHelpFormat = 9582235;
// Mode texts by mode 0, 1, 2.
constexpr uint32_t kModeTexts[3] = {9582122, 9582121, 9582123};
constexpr uint32_t kTextReverse = 9582108;
constexpr uint32_t kTextLoad = 9582105;
constexpr uint32_t kTextSave = 9582106;
constexpr uint32_t kTextReset = 9582107;
constexpr uint32_t kTextResetAndFit = 11082107;
// The scheme colours of the timing preview: its ground and the area under the curve.
constexpr int32_t kPreviewGround = 10;
constexpr int32_t kPreviewCurve = 33;
// The toolkit's detail code of an entry reported without a new value.
constexpr int32_t kEntryWithoutValue = 11;

// The rows of the key values: base gadget, label, help and suffix.
struct cKeyRow {
    // Gadget id of the row's lock; the field, adjuster and label follow at base + 1, 2 and 3,
    // which is how LayOut places them and how KeyRowOf finds them again.
    int32_t base;
    uint32_t label;
    uint32_t help;
    // Text id of the unit shown after the number; 0 means the field gets no suffix, as for X and
    // Y.
    uint32_t suffix;
};
// The row index is shared: ChannelLock, Channel and the values and locks arrays in Refresh use the
// same order X, Y, rotation, zoom, and Stepped and Released take row 3 for the zoom. Moving a row
// here means moving it in all of them.
constexpr cKeyRow kKeyRows[4] = {
    {kCameraPanelX, 9582125, 9582225, 0},
    {kCameraPanelY, 9582126, 9582225, 0},
    {kCameraPanelRotation, 9582127, 9582227, kTextDegrees},
    {kCameraPanelZoom, 9582128, 9582228, kTextPercent},
};

// 200 units: rows 16 apart, the preview two rows high, separators 6.
constexpr int32_t kPanelHeight = 200;
constexpr int32_t kTop = 4;
// A row is 15 units high in steps of 16, which leaves one unit between neighbours.
constexpr int32_t kStep = 16;
constexpr int32_t kHeight = 15;
constexpr int32_t kSeparatorStep = 6;
// With the gap of 2 that LayOut adds, the preview takes 32 units, exactly two steps.
constexpr int32_t kPreviewHeight = 30;
// From the left edge of the labels to the right edge of the adjusters, so that full-width gadgets
// line up with both columns.
constexpr int32_t kFullWidth = kSliderX + kSliderWidth - kLabelX;

// The path as it was when an adjuster was pressed.
cCameraPath& Snapshot() {
    // There is one snapshot for the whole program, allocated once and never freed. Pressed fills
    // it and Released reads it, so it is meaningful only between the press and the release of one
    // adjuster.
    static cCameraPath* snapshot = new cCameraPath();
    return *snapshot;
}

// The user data is the context BuildCameraPanel passed to OpenToolSettingsPanel; a panel opened
// with other user data must not reach this cast.
cPaintContext* PanelContext(cAIRequester* panel) {
    return static_cast<cPaintContext*>(cAIRequester::GetUserData(panel));
}

// Looks the tool up through the context on each call instead of keeping a pointer to it, so a
// context that has moved on to another kind of tool gives null here.
cCameraTool* PanelTool(cAIRequester* panel) {
    cPaintContext* ctx = PanelContext(panel);
    return ctx != nullptr ? AsCameraTool(ctx->tool) : nullptr;
}

// No current clip counts as unlocked, so callers that go on to change the path still need a clip
// of their own.
bool Locked() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mCameraPath.mLockAll != 0;
}

// Takes y before x, unlike the rectangle it builds, because LayOut varies y on every row and the
// default height suits most of them.
cIntRect At(int32_t y, int32_t x, int32_t width, int32_t height = kHeight) {
    return cIntRect{false, x, y, width, height};
}

// Builds the gadgets from top to bottom with y as a running position. The steps add up to 4 + 16 +
// 6 + 16 + 32 + 16 + 16 + 6 + 4 * 16 + 6 = 182, where the format button starts; it ends at 197,
// inside the 200 of kPanelHeight. A further row needs a larger kPanelHeight. No values are set
// here: Refresh fills them in afterwards.
void LayOut(cAIRequester* panel) {
    int32_t y = kTop;
    panel->AddValueField(kCameraPanelPath, At(y, kLabelX, kFullWidth), Text(kTextPath));
    panel->SetGadgetHelp(kCameraPanelPath, Text(kHelpPath), cWString());
    y += kStep;
    panel->AddSeparator(kCameraPanelSeparator1, 0, At(y, kLabelX, kFullWidth, 2), cWString());
    y += kSeparatorStep;
    panel->AddTextAligned(kCameraPanelLockAllLabel, At(y, kLabelX, kLabelWidth + kButtonWidth), Text(kTextLockAll), 0);
    panel->AddToggleGadget(kCameraPanelLockAll, At(y, kFieldX, kButtonWidth), cWString(), false);
    panel->SetGadgetHelp(kCameraPanelLockAll, Text(kHelpLockAll), cWString());
    y += kStep;
    panel->AddTextAligned(kCameraPanelProfileLabel, At(y, kLabelX, kLabelWidth + kButtonWidth), Text(kTextProfile), 0);
    panel->AddText(kCameraPanelProfile, At(y, kFieldX, kWideWidth, kPreviewHeight), cWString());
    panel->SetGadgetHelp(kCameraPanelProfile, Text(kHelpProfile), cWString());
    y += kPreviewHeight + 2;
    panel->AddTextAligned(kCameraPanelModeLabel, At(y, kLabelX, kLabelWidth + kButtonWidth), Text(kTextMode), 0);
    panel->AddValueField(kCameraPanelMode, At(y, kFieldX, kWideWidth), cWString());
    panel->SetGadgetHelp(kCameraPanelMode, Text(kHelpMode), cWString());
    y += kStep;
    panel->AddTextAligned(kCameraPanelBlurLabel, At(y, kLabelX, kLabelWidth + kButtonWidth), Text(kTextBlur), 0);
    panel->AddStringGadget(kCameraPanelBlur, At(y, kFieldX, kFieldWidth), cWString());
    panel->SetStringGadgetSuffix(kCameraPanelBlur, Text(kTextPercent));
    panel->SetGadgetHelp(kCameraPanelBlur, Text(kHelpBlur), cWString());
    // The adjuster beside the field; it reports a press, any number of value steps and a release,
    // which Pressed, Stepped and Released turn into one undo step.
    panel->AddGadgetKind14(kCameraPanelBlurDrag, At(y, kSliderX, kSliderWidth), cWString());
    y += kStep;
    panel->AddSeparator(kCameraPanelSeparator2, 0, At(y, kLabelX, kFullWidth, 2), cWString());
    y += kSeparatorStep;
    for (const cKeyRow& row : kKeyRows) {
        panel->AddTextAligned(row.base + kCameraPanelLabel, At(y, kLabelX, kLabelWidth), Text(row.label), 0);
        panel->AddStatButton(row.base + kCameraPanelLock, At(y, kButtonX, kButtonWidth), cWString());
        // Image 0 is the open lock and image 1 the shut one, for the unselected and selected state
        // that Refresh sets. An icon that cannot be loaded only leaves its state without a
        // picture.
        if (cRGBABlock* open = LoadIconCopy(cWString(u"Unlock.dip"))) {
            cAIRequester::SetGadgetImage(panel, row.base + kCameraPanelLock, open, 0);
        }
        if (cRGBABlock* shut = LoadIconCopy(cWString(u"Lock.dip"))) {
            cAIRequester::SetGadgetImage(panel, row.base + kCameraPanelLock, shut, 1);
        }
        panel->AddStringGadget(row.base + kCameraPanelField, At(y, kFieldX, kFieldWidth), cWString());
        if (row.suffix != 0) {
            panel->SetStringGadgetSuffix(row.base + kCameraPanelField, Text(row.suffix));
        }
        panel->SetGadgetHelp(row.base + kCameraPanelField, Text(row.help), cWString());
        panel->AddGadgetKind14(row.base + kCameraPanelDrag, At(y, kSliderX, kSliderWidth), cWString());
        y += kStep;
    }
    panel->AddSeparator(kCameraPanelSeparator3, 0, At(y, kLabelX, kFullWidth, 2), cWString());
    y += kSeparatorStep;
    panel->AddActionButton(kCameraPanelFormat, At(y, kLabelX, kFullWidth), Text(kTextFormat));
    panel->SetGadgetHelp(kCameraPanelFormat, Text(kHelpFormat), cWString());
}

// Shows two decimals, so the field may hold less precision than the path: a key at 12.345 is kept
// as it is and only displayed rounded.
void ShowValue(cAIRequester* panel, int32_t id, double value) {
    cAIRequester::SetStringGadgetText(panel, id, cWString::Format(u"%.2f", value));
}

// Paints the timing curve as a filled area, one table sample for each pixel column, and gives the
// picture to the preview gadget. It runs on every Refresh, so the picture is made anew each time
// from the current scheme colours and interface scale.
void DrawPreview(cAIRequester* panel, const cCameraPath& path) {
    // At least two columns, so that the width - 1 handed to EvaluateTable16 is never 0, and at
    // least one row.
    const int32_t width = std::max(UiScale(kWideWidth), 2);
    const int32_t height = std::max(UiScale(kPreviewHeight), 1);
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    // Without memory for the picture or its pixels the gadget keeps what it showed before; the
    // rest of the panel is unaffected.
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return;
    }
    const cRGBAPixel ground = ArgbPixel(GetSchemeColor(kPreviewGround));
    const cRGBAPixel curve = ArgbPixel(GetSchemeColor(kPreviewCurve));
    for (int32_t i = 0; i < width * height; ++i) {
        image->Pixels()[i] = ground;
    }
    std::vector<uint16_t> samples(size_t(width) + 2, 0);
    CameraPathProfile(path).EvaluateTable16(samples.data(), double(width - 1));
    for (int32_t i = 0; i < width; ++i) {
        // The first filled row. Sample 65535 gives 0, a full column; sample 0 gives the height, an
        // empty one. With height 30 and sample 32768 it is 32767 * 30 / 65535 = 14.99, cut to 14,
        // so rows 14 to 29 are filled.
        const int32_t top = int32_t((65535 - samples[size_t(i)]) * height * (1.0 / 65535));
        // The table is laid out from the right: sample 0 lands in the last column and sample width
        // - 1 in column 0.
        const int32_t x = width - 1 - i;
        for (int32_t y = std::max(top, 0); y < height; ++y) {
            image->Pixels()[y * width + x] = curve;
        }
    }
    cAIRequester::SetGadgetImage(panel, kCameraPanelProfile, image, 0);
}

// Brings every gadget into line with the current clip's path. It returns at once when the panel is
// closed or there is no clip, so Changed and the menu entries may call it whether or not a panel
// is open.
void Refresh(cCameraTool* tool) {
    if (tool == nullptr || !PanelOpen(tool->panel)) {
        return;
    }
    cAIRequester* panel = tool->panel;
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    // A copy, so that all gadgets show one state even if closing the timing editor below runs code
    // that touches the clip's path.
    const cCameraPath path = clip->mCameraPath;
    const bool locked = path.mLockAll != 0;
    cAIRequester::SelectGadget(panel, kCameraPanelLockAll, locked);
    // A locked path may not stay open in the timing editor. The tool's pointer is cleared before
    // the editor is closed, so that code called back from the closing finds no open editor and
    // does not close it a second time. The closing is also reported here, because the default hook
    // reports nothing; with a hook that does, the report arrives twice.
    if (locked && tool->profileEditor != nullptr) {
        void* editor = tool->profileEditor;
        tool->profileEditor = nullptr;
        nCameraToolHooks::Hooks().CloseProfileEditor(editor);
        CameraProfileEditorClosed();
    }
    // Shown when no key is current: the middle of the project, no rotation and 100 per cent. For a
    // project of 320 by 256 that is 160 and 128.
    double values[4] = {0.0, 0.0, 0.0, 100.0};
    if (path.mEditedPoint >= 0 && size_t(path.mEditedPoint) < path.mPoints.size()) {
        const cPlacement& key = path.mPoints[size_t(path.mEditedPoint)];
        values[0] = key.x;
        values[1] = key.y;
        values[2] = key.rotation;
        // The path keeps the zoom as a factor and the panel shows per cent: 1.5 appears as 150.00.
        // Released divides by 100 again.
        values[3] = key.zoom * 100.0;
    } else if (const cStoryboard* document = GetCurrentStoryboard()) {
        values[0] = document->GetWidth() * 0.5;
        values[1] = document->GetHeight() * 0.5;
    }
    const uint8_t locks[4] = {path.mXLock, path.mYLock, path.mRotationLock, path.mZoomLock};
    for (int32_t i = 0; i < 4; ++i) {
        ShowValue(panel, kKeyRows[i].base + kCameraPanelField, values[i]);
        cAIRequester::SelectGadget(panel, kKeyRows[i].base + kCameraPanelLock, locks[i] != 0);
        // Only the whole-path lock makes a field read-only. A channel's own lock is shown by its
        // button and checked when a value is entered or stepped.
        cAIRequester::SetStringGadgetReadOnly(panel, kKeyRows[i].base + kCameraPanelField, locked);
    }
    ShowValue(panel, kCameraPanelBlur, path.mMotionBlur * 100.0);
    cAIRequester::SetStringGadgetReadOnly(panel, kCameraPanelBlur, locked);
    // A mode outside 0 to 2 must not index kModeTexts; it is shown as three stars and left
    // unchanged in the path.
    panel->SetGadgetLabel(kCameraPanelMode,
                          path.mMode >= 0 && path.mMode <= 2 ? Text(kModeTexts[path.mMode]) : cWString(u"***"));
    DrawPreview(panel, path);
}

// The common end of an edit: the clip is marked for redrawing and the panel rereads the path. It
// records no undo step; the caller has done that already, or leaves it to the release of the
// adjuster.
void Changed(cMultiProject* clip, cCameraTool* tool) {
    clip->SetRedrawPending();
    Refresh(tool);
}

void Refuse() {
    PlayFeedbackSound(0);
}

// The key row of a gadget (0 to 3) and its part, or -1.
int32_t KeyRowOf(int32_t gadget, int32_t& part) {
    for (int32_t i = 0; i < 4; ++i) {
        // The bases are 20, 24, 28 and 32, so the four ranges touch without overlapping: gadget 30
        // is row 2, part 2, the adjuster of the rotation.
        if (gadget >= kKeyRows[i].base && gadget < kKeyRows[i].base + 4) {
            part = gadget - kKeyRows[i].base;
            return i;
        }
    }
    part = -1;
    return -1;
}

// Gives a reference into the path passed in, so writing through it changes that path, be it the
// clip's own or a copy. Any row other than 0 to 2 ends at the zoom, including -1, so callers must
// have checked the row first.
uint8_t& ChannelLock(cCameraPath& path, int32_t row) {
    switch (row) {
    case 0:
        return path.mXLock;
    case 1:
        return path.mYLock;
    case 2:
        return path.mRotationLock;
    default:
        return path.mZoomLock;
    }
}

// The same row order and the same rule for the default as ChannelLock. The zoom comes back as a
// factor, not in per cent.
double& Channel(cPlacement& key, int32_t row) {
    switch (row) {
    case 0:
        return key.x;
    case 1:
        return key.y;
    case 2:
        return key.rotation;
    default:
        return key.zoom;
    }
}

// Null when the index is -1 or past the last key. The pointer leads into the vector of the path
// passed in, so it is lost as soon as that vector grows or is replaced.
cPlacement* CurrentKeyOf(cCameraPath& path) {
    if (path.mEditedPoint < 0 || size_t(path.mEditedPoint) >= path.mPoints.size()) {
        return nullptr;
    }
    return &path.mPoints[size_t(path.mEditedPoint)];
}

// Reads the leading number and ignores what follows it. Empty text or text such as "abc" gives 0,
// and so do infinity and not-a-number, which would otherwise get into the path.
double FieldNumber(cAIRequester* panel, int32_t id) {
    const cNarrowText text(cAIRequester::GetGadgetText(panel, id));
    const double value = std::strtod(text.Data(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

void PopModeMenu(cAIRequester* panel, cCameraTool* tool, cMultiProject* clip) {
    if (Locked()) {
        Refuse();
        return;
    }
    cAIMenu menu;
    const int32_t mode = clip->mCameraPath.mMode;
    // The entry ids are the mode numbers themselves, so the choice can be stored without
    // translation.
    for (int32_t i = 0; i < 3; ++i) {
        menu.AddItem(Text(kModeTexts[i]), i, i == mode ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(mode);
    // A result outside 0 to 2 and the mode already set both leave the path alone and record no
    // undo step.
    if (chosen >= 0 && chosen <= 2 && chosen != mode) {
        cCameraPath after = clip->mCameraPath;
        after.mMode = chosen;
        RecordCameraPathChange(after);
        Changed(clip, tool);
    }
}

// Asks nothing about the whole-path lock: these entries also act on a locked path. The entry ids
// start at 1, so a result of 0 or less means that nothing was chosen.
void PopPathMenu(cAIRequester* panel, cCameraTool* tool) {
    cAIMenu menu;
    menu.AddItem(Text(kTextReverse), kCameraMenuReverse, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kTextLoad), kCameraMenuLoad, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextSave), kCameraMenuSave, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kTextReset), kCameraMenuReset, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextResetAndFit), kCameraMenuResetAndFit, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    if (chosen > 0) {
        RunCameraPathMenuEntry(tool, chosen);
    }
}

// The file chooser of the path menu, made on first use and kept for the run.
bool ChoosePathFile(int32_t mode, cFilePath& chosen) {
    static cFileBrowser* browser = nullptr;
    if (browser == nullptr) {
        browser = new (std::nothrow) cFileBrowser();
        if (browser == nullptr) {
            return false;
        }
        // The configured folder is read only when the browser is made; later calls use the same
        // browser object again.
        browser->SetDirectory(GetConfigString(cWString(u"Camera"), cWString(u"Path"), cWString()));
        browser->SetPattern(cWString(u"*.cpt"), cWString(u"*.cpt"));
    }
    // Mode 1 is passed for loading and 0 for saving. When the user gives up, chosen is left
    // untouched.
    if (!browser->Run(mode)) {
        return false;
    }
    chosen = cFilePath(browser->GetPath());
    return true;
}

// Runs while the user types, before any value is taken over: it only filters the text, so
// "-1a2.5b" becomes "-12.5". On a locked path the text is left unfiltered and the refusal is
// sounded.
void TextTyped(void* data) {
    auto* change = static_cast<cStringChangeRecord*>(data);
    if (change == nullptr) {
        return;
    }
    int32_t part = -1;
    const bool valueField =
        change->gadget == kCameraPanelBlur || (KeyRowOf(change->gadget, part) >= 0 && part == kCameraPanelField);
    if (!valueField) {
        return;
    }
    if (Locked()) {
        Refuse();
        return;
    }
    KeepSignedReal(change->text);
}

// Menus open on the press, while buttons and fields act on the release. For an adjuster the press
// only stores the path as it is, the state Released later records as the one to undo to. Without
// this the step would lead back to the start of an earlier drag.
void Pressed(cAIRequester* panel, cCameraTool* tool, cMultiProject* clip, int32_t gadget) {
    int32_t part = -1;
    if (gadget == kCameraPanelPath) {
        PopPathMenu(panel, tool);
    } else if (gadget == kCameraPanelMode) {
        PopModeMenu(panel, tool, clip);
    } else if (gadget == kCameraPanelBlurDrag || (KeyRowOf(gadget, part) >= 0 && part == kCameraPanelDrag)) {
        if (Locked()) {
            Refuse();
            return;
        }
        Snapshot() = clip->mCameraPath;
    }
}

// Changes the clip's own path at once, so that the picture follows the drag, and records nothing;
// the undo step is made on the release. The channel lock is tested here and not on the press.
void Stepped(cCameraTool* tool, cMultiProject* clip, int32_t gadget, int32_t steps) {
    cCameraPath& path = clip->mCameraPath;
    if (path.mLockAll != 0) {
        return;
    }
    int32_t part = -1;
    if (gadget == kCameraPanelBlurDrag) {
        // The limit applies at each event, so steps beyond an end are lost: 0.95 plus 10 steps
        // stops at 1.0, and 10 steps back give 0.9.
        path.mMotionBlur = std::clamp(path.mMotionBlur + steps * 0.01, 0.0, 1.0);
    } else if (const int32_t row = KeyRowOf(gadget, part); row >= 0 && part == kCameraPanelDrag) {
        cPlacement* key = CurrentKeyOf(path);
        if (key == nullptr || ChannelLock(path, row) != 0) {
            return;
        }
        // One step is a whole pixel or degree, but 0.001 for the zoom, so 10 steps change it by 1
        // per cent.
        Channel(*key, row) += row == 3 ? steps * 0.001 : double(steps);
    } else {
        return;
    }
    Changed(clip, tool);
}

void Released(cAIRequester* panel, cCameraTool* tool, cMultiProject* clip, const cAIPointerEvent& pointer) {
    const int32_t gadget = pointer.gadget;
    cCameraPath& path = clip->mCameraPath;
    const bool locked = path.mLockAll != 0;
    int32_t part = -1;
    const int32_t row = KeyRowOf(gadget, part);
    if (gadget == kCameraPanelLockAll) {
        // The one change made directly and without an undo step. It is not subject to the lock
        // test either, or a locked path could never be unlocked from here.
        path.mLockAll = path.mLockAll != 0 ? 0 : 1;
    } else if (gadget == kCameraPanelProfile) {
        if (locked) {
            Refuse();
        } else {
            OpenCameraProfileEditor(tool);
        }
    } else if (gadget == kCameraPanelBlur) {
        if (locked) {
            Refuse();
        } else if (pointer.value != kEntryWithoutValue) {
            // Per cent to fraction, held to 0 to 1: a typed 150 is stored as 1, and the refresh
            // below then puts 100.00 in the field.
            const double blur = std::clamp(FieldNumber(panel, gadget) * 0.01, 0.0, 1.0);
            if (blur != path.mMotionBlur) {
                cCameraPath after = path;
                after.mMotionBlur = blur;
                RecordCameraPathChange(after);
            }
        }
    } else if (row >= 0 && part == kCameraPanelField) {
        if (locked) {
            Refuse();
        } else if (pointer.value != kEntryWithoutValue && CurrentKeyOf(path) != nullptr &&
                   ChannelLock(path, row) == 0) {
            // The edit goes into a copy, so the clip's path still holds the old state when
            // RecordCameraPathChange is called. A value equal to the stored one records nothing.
            cCameraPath after = path;
            double& value = Channel(*CurrentKeyOf(after), row);
            const double typed = FieldNumber(panel, gadget) * (row == 3 ? 0.01 : 1.0);
            if (typed != value) {
                value = typed;
                RecordCameraPathChange(after);
            }
        }
    } else if (row >= 0 && part == kCameraPanelLock) {
        if (locked) {
            Refuse();
        } else {
            cCameraPath after = path;
            uint8_t& lock = ChannelLock(after, row);
            lock = lock != 0 ? 0 : 1;
            RecordCameraPathChange(after);
        }
    } else if (gadget == kCameraPanelBlurDrag || (row >= 0 && part == kCameraPanelDrag)) {
        // The steps have already changed the path, so both states are passed: the snapshot from
        // the press and the path as it is now. A drag that changed nothing, such as one on a
        // locked channel, still records a step.
        if (!locked) {
            RecordCameraPathChange(Snapshot(), path);
        }
    } else if (gadget == kCameraPanelFormat) {
        nCameraToolHooks::Hooks().OpenCameraFormatDialog();
    }
    // The clip is asked for again, because a dialog or editor opened above may have left another
    // one current. The refresh also follows refused entries, which puts the stored values back
    // into the fields.
    if (cMultiProject* current = GetCurrentProject()) {
        Changed(current, tool);
    }
}

} // namespace nCameraToolPanel

using nCameraToolPanel::Changed;
using nCameraToolPanel::Refresh;

void BuildCameraPanel(cPaintContext* ctx) {
    cCameraTool* tool = ctx != nullptr ? AsCameraTool(ctx->tool) : nullptr;
    // A panel that is already open is raised instead of being built twice.
    if (tool == nullptr || RaiseOpenPanel(tool->panel)) {
        return;
    }
    cAIRequester* panel = OpenToolSettingsPanel(nCameraToolPanel::kPanelHeight, CameraPanelEvent, ctx);
    if (panel == nullptr) {
        return;
    }
    cAIRequester::SetTitle(panel, cWString::Format(u"%ls : %ls", GetLocalizedText(nCameraToolPanel::kTextTitle).Text(),
                                                   GetToolDisplayName(tool).Text()));
    // Must be set before Refresh, which does nothing while the tool has no open panel.
    tool->panel = panel;
    nCameraToolPanel::LayOut(panel);
    Refresh(tool);
}

void RefreshCameraToolPanel(cPaintContext* ctx) {
    if (ctx != nullptr) {
        Refresh(AsCameraTool(ctx->tool));
    }
}

void RunCameraPathMenuEntry(cCameraTool* tool, int32_t id) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    // The entries work on a copy and share the recording at the end. Load and save return before
    // it: LoadCameraPathFrom makes its own undo step, and saving leaves the path as it is.
    cCameraPath after = clip->mCameraPath;
    switch (id) {
    case kCameraMenuReverse:
        // Only the keys change places. The index of the current key stays, so with two keys and
        // index 1 the former first key becomes the current one.
        std::reverse(after.mPoints.begin(), after.mPoints.end());
        break;
    case kCameraMenuLoad: {
        cFilePath chosen;
        if (nCameraToolPanel::ChoosePathFile(1, chosen)) {
            LoadCameraPathFrom(tool, chosen);
        }
        return;
    }
    case kCameraMenuSave: {
        cFilePath chosen;
        if (nCameraToolPanel::ChoosePathFile(0, chosen)) {
            SaveCameraPathTo(chosen);
        }
        return;
    }
    case kCameraMenuReset:
        after.Reset();
        break;
    case kCameraMenuResetAndFit: {
        after.Reset();
        cStoryboard* document = GetCurrentStoryboard();
        // The document's camera size, or the clip's own size when there is none. The lower bound
        // of 1 keeps the divisions below from dividing by 0.
        const double cameraWidth = document != nullptr && document->GetCamera().width > 0
                                       ? document->GetCamera().width
                                       : double(std::max(clip->mWidth, 1));
        const double cameraHeight = document != nullptr && document->GetCamera().height > 0
                                        ? document->GetCamera().height
                                        : double(std::max(clip->mHeight, 1));
        for (cPlacement& key : after.mPoints) {
            key.x = double(clip->mWidth / 2);
            key.y = double(clip->mHeight / 2);
            key.rotation = 0.0;
            // The smaller ratio decides, so that both sides fit: a clip of 320 by 256 and a camera
            // of 80 by 128 give 4 and 2, hence zoom 2.
            key.zoom = std::min(clip->mHeight / cameraHeight, clip->mWidth / cameraWidth);
        }
        break;
    }
    default:
        return;
    }
    RecordCameraPathChange(after);
    Changed(clip, tool);
}

int64_t CameraPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cCameraTool* tool = nCameraToolPanel::PanelTool(panel);
    cMultiProject* clip = GetCurrentProject();
    if (tool == nullptr) {
        return 1;
    }
    // Valid only for the pressed, step and released events; an edited field sends another record,
    // so that case passes data on as it came.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        // The editor is closed before the panel is forgotten, with the tool's pointer cleared
        // first as in Refresh. This case needs no clip, so it also works after the last document
        // has gone.
        if (tool->profileEditor != nullptr) {
            void* editor = tool->profileEditor;
            tool->profileEditor = nullptr;
            nCameraToolHooks::Hooks().CloseProfileEditor(editor);
            CameraProfileEditorClosed();
        }
        ForgetPanel(panel, tool->panel);
        return 1;
    case kEventFieldEdited:
        nCameraToolPanel::TextTyped(data);
        return 1;
    case kEventPressed:
        if (pointer != nullptr && clip != nullptr) {
            nCameraToolPanel::Pressed(panel, tool, clip, pointer->gadget);
        }
        return 1;
    case kEventValueStep:
        if (pointer != nullptr && clip != nullptr) {
            nCameraToolPanel::Stepped(tool, clip, pointer->gadget, pointer->value);
        }
        return 1;
    case kEventReleased:
        if (pointer != nullptr && clip != nullptr) {
            nCameraToolPanel::Released(panel, tool, clip, *pointer);
        }
        return 1;
    default:
        return 1;
    }
}
