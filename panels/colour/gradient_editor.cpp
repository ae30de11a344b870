#include "panels/colour/gradient_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "effects/values/gradient.h"
#include "effects/values/gradient_file.h"
#include "foundation/file_path.h"
#include "foundation/random.h"
#include "foundation/user_interaction.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/paint_context.h"

namespace {

const cWString kGeGradientSection(u"Gradient");

constexpr uint32_t kGeTextTitle = 21800;
constexpr uint32_t kGeTextLoad = 21810;
constexpr uint32_t kGeTextSave = 21811;
constexpr uint32_t kGeTextDefaults = 21812;
constexpr uint32_t kGeTextName = 21813;
constexpr uint32_t kGeTextCopyOf = 21815;
constexpr uint32_t kGeTextFiles = 21820;
constexpr uint32_t kGeTextNew = 21821;
constexpr uint32_t kGeTextDuplicate = 21822;
constexpr uint32_t kGeTextDelete = 21823;
constexpr uint32_t kGeTextRename = 21824;
constexpr uint32_t kGeTextNoise = 21825;
constexpr uint32_t kGeTextInvert = 21826;
constexpr uint32_t kGeTextAPen = 21827;
constexpr uint32_t kGeTextBPen = 21828;
constexpr uint32_t kGeTextOpacity = 21829;
constexpr uint32_t kGeTextResetMidpoint = 21830;
constexpr uint32_t kGeTextDeleteStop = 21831;
constexpr uint32_t kGeTextPickColor = 21832;
constexpr uint32_t kGeTextFixedColor = 21833;
constexpr uint32_t kGeTextAPenColor = 21834;
constexpr uint32_t kGeTextBPenColor = 21835;
constexpr uint32_t kGeTextSetOpacity = 21836;
constexpr uint32_t kGeTextOpacityQuestion = 21837;
constexpr uint32_t kGeTextDither = 21838;
constexpr uint32_t kGeTextParameterName = 21850;
constexpr uint32_t kGeTextPercent = 1050;
constexpr uint32_t kGeTextCannotRead = 9582320;
constexpr uint32_t kGeTextDamaged = 9582321;

constexpr int32_t kGeRowHeight = 17;
constexpr int32_t kGeRowPitch = 19;
constexpr int32_t kGeStripHeight = 42;
constexpr int32_t kGeStepWidth = 21;
constexpr int32_t kGeWellWidth = 17;
constexpr int32_t kGeLeftButton = 1;
constexpr double kGeStopGap = 0.0001;

// Tool context reasons: the gradient is about to change, and it changed.
constexpr uint32_t kGeGradientChanging = 0x10003;
constexpr uint32_t kGeGradientChanged = 3;

std::vector<std::unique_ptr<cGradient>> gGeLibrary;
cGradient* gGeCurrent = nullptr;
cPanelGradientEditor* gGeShared = nullptr;
std::vector<cPanelGradientEditor*> gGeEditors;
uint32_t gGeUserColor = 0xFFFF0000u;
cWString gGeBrowserPath;
bool gGePanelShown = false;
bool gGeRebuildPending = false;
uint32_t gGeColorBuffer[256] = {};
cRGBAPixel gGeAlphaBuffer[256] = {};

nGradientEditor::cGradientEditorHooks gGeDefaultHooks;
nGradientEditor::cGradientEditorHooks* gGeHooks = &gGeDefaultHooks;

int32_t GeScale() {
    return std::max(UiScale(1), 1);
}

cIntRect GeUnits(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), std::max(height, 1)};
}

uint32_t GePacked(const cRGBAPixel& p) {
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b);
}

uint32_t GeAPen() {
    return GePacked(nGradient::Hooks().GetAPenColor()) | 0xFF000000u;
}

uint32_t GeBPen() {
    return GePacked(nGradient::Hooks().GetBPenColor()) | 0xFF000000u;
}

int32_t GeIndexOf(const cGradient* gradient) {
    for (size_t i = 0; i < gGeLibrary.size(); ++i)
        if (gGeLibrary[i].get() == gradient)
            return int32_t(i);
    return -1;
}

void GeClearGradientList() {
    gGeLibrary.clear();
    gGeCurrent = nullptr;
}

void GeAppendBuiltInList() {
    for (int32_t kind = 1; kind <= 8; ++kind)
        gGeLibrary.push_back(std::make_unique<cGradient>(kind));
}

// The library never goes empty: a default gradient takes the place of the last one.
void GeEnsureOneGradient() {
    if (gGeLibrary.empty())
        gGeLibrary.push_back(std::make_unique<cGradient>(0));
    if (GeIndexOf(gGeCurrent) < 0)
        gGeCurrent = gGeLibrary.front().get();
}

void GeRefreshShared() {
    if (gGeShared == nullptr)
        return;
    gGeShared->SetGradient(gGeCurrent);
    gGeShared->Refresh();
    gGeShared->Rebuild();
}

int32_t GePercent(int32_t alpha) {
    return (alpha * 100 + 127) / 255;
}

int32_t GeAlphaOfPercent(int32_t percent) {
    return (std::clamp(percent, 0, 100) * 255 + 49) / 100;
}

int32_t GeChannel(uint32_t c, int32_t shift) {
    return int32_t((c >> shift) & 0xff);
}

// A menu of the library's names, item id = index.
void GeBuildGradientMenu(cAIMenu& menu) {
    for (size_t i = 0; i < gGeLibrary.size(); ++i)
        menu.AddItem(gGeLibrary[i]->GetName(), int32_t(i), 0, nullptr, nullptr);
}

int64_t GeGradientEditorEvents(cAIRequester* requester, uint32_t code, void* data) {
    auto* editor = static_cast<cPanelGradientEditor*>(cAIRequester::GetUserData(requester));
    return editor != nullptr ? editor->OnEvent(code, data) : 1;
}

int32_t GePickCallback(void* userData, uint32_t color, int32_t state) {
    auto* picked = static_cast<uint32_t*>(userData);
    *picked = color | 0xFF000000u;
    (void)state;
    return 1;
}

// The stop nearest to t within tau: stops 1 .. n-1 first (ties to the lower index), stop 0 only when strictly
// nearer than all of them; -1 for none.
template <typename tPosition> int32_t GeNearestStop(int32_t count, double t, double tau, const tPosition& positionOf) {
    int32_t best = -1;
    double bestDistance = tau;
    for (int32_t i = 1; i < count; ++i) {
        const double d = std::fabs(positionOf(i) - t);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (count > 0 && std::fabs(positionOf(0) - t) < bestDistance)
        best = 0;
    return best;
}

} // namespace

// ---- Interpolation --------------------------------------------------------------------------------------------------

namespace {

int32_t GeInterpolateChannel(double xl, int32_t l, double m, double xr, int32_t r, int32_t mid, double t) {
    if (t <= xl)
        return l;
    if (t >= xr)
        return r;
    if (m == 0.0)
        m = 0.01;
    else if (m == 1.0)
        m = 0.99;
    const double h = (xr - xl) * m;
    if (t < xl + h) {
        const double f = (t - xl) / h;
        return int32_t(l * (1.0 - f) + mid * f);
    }
    const double g = (1.0 - m) * (xr - xl);
    if (t > xr - g) {
        const double f = 1.0 - (xr - t) / g;
        return int32_t(mid * (1.0 - f) + r * f);
    }
    return mid;
}

} // namespace

uint32_t InterpolateColor(double xl, uint32_t cl, double m, double xr, uint32_t cr, double t) {
    uint32_t result = 0xFF000000u;
    for (const int32_t shift : {16, 8, 0}) {
        const int32_t l = GeChannel(cl, shift);
        const int32_t r = GeChannel(cr, shift);
        const int32_t v = GeInterpolateChannel(xl, l, m, xr, r, (l + r) >> 1, t);
        result |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    return result;
}

int32_t InterpolateAlpha(double xl, int32_t al, double m, double xr, int32_t ar, double t) {
    return GeInterpolateChannel(xl, al, m, xr, ar, (al + ar) / 2, t);
}

// ---- Hooks ----------------------------------------------------------------------------------------------------------

namespace nGradientEditor {

int32_t cGradientEditorHooks::PopupMenu(cAIMenu& menu, int32_t current) {
    return menu.Popup(current);
}

bool cGradientEditorHooks::RequestName(const cWString& title, cWString& text) {
    return RequestString(title, &text) == 0;
}

bool cGradientEditorHooks::RequestPercent(const cWString& title, int32_t& value) {
    return RequestInteger(title, &value, 0, 100) == 0;
}

bool cGradientEditorHooks::PickScreenColor(uint32_t& color) {
    uint32_t picked = color;
    if (TrackPointerUntilClick(GePickCallback, &picked) == 0)
        return false;
    color = picked;
    return true;
}

cGradientEditorHooks& Hooks() {
    return *gGeHooks;
}

void InstallHooks(cGradientEditorHooks* hooks) {
    gGeHooks = hooks != nullptr ? hooks : &gGeDefaultHooks;
}

} // namespace nGradientEditor

// ---- The editor -----------------------------------------------------------------------------------------------------

cPanelGradientEditor::cPanelGradientEditor(cGradient* gradient, bool libraryMode)
    : mGradient(gradient), mLibraryMode(libraryMode), mParameterMode(!libraryMode) {
    mRect.Set(libraryMode ? 0 : 200, libraryMode ? 0 : 200, kGradientEditorMinWidth, kGradientEditorHeight);
    gGeEditors.push_back(this);
}

cPanelGradientEditor::cPanelGradientEditor(cGradient* gradient) : cPanelGradientEditor(gradient, false) {
    Open();
}

cPanelGradientEditor* cPanelGradientEditor::MakeLibraryPanel() {
    return new (std::nothrow) cPanelGradientEditor(nullptr, true);
}

cPanelGradientEditor::~cPanelGradientEditor() {
    gGeEditors.erase(std::remove(gGeEditors.begin(), gGeEditors.end(), this), gGeEditors.end());
    // Deleting the window must not reach an owner that is deleting this editor.
    mOnClosed = nullptr;
    mOnChange = nullptr;
    Close();
    if (gGeShared == this)
        gGeShared = nullptr;
}

void cPanelGradientEditor::SetChangeCallback(tCallback callback, void* data) {
    mOnChange = callback;
    mOnChangeData = data;
}

void cPanelGradientEditor::SetEditDoneCallback(tCallback callback, void* data) {
    mOnEditDone = callback;
    mOnEditDoneData = data;
}

void cPanelGradientEditor::SetClosedCallback(tCallback callback, void* data) {
    mOnClosed = callback;
    mOnClosedData = data;
}

void cPanelGradientEditor::Call(tCallback callback, void* data) {
    if (callback != nullptr)
        callback(data);
}

void cPanelGradientEditor::Open() {
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        cAIRequester::Raise(mWindow, false);
        return;
    }
    if (mGradient == nullptr)
        return;
    constexpr uint32_t kWindowFlags = 0x100040;
    mWindow = CreateRequester(mRect, kWindowFlags, Text(kGeTextTitle), GeGradientEditorEvents);
    if (mWindow == nullptr)
        return;
    cAIRequester::SetUserData(mWindow, this);
    if (mLibraryMode) {
        gGePanelShown = true;
        nGradientEditor::Hooks().PanelShown(true);
    }
    BuildGadgets();
    Rebuild();
}

void cPanelGradientEditor::Close() {
    if (mWindow == nullptr)
        return;
    cAIRequester* window = mWindow;
    if (IsRequesterValid(window))
        cAIRequester::Delete(window);
    mWindow = nullptr;
}

void cPanelGradientEditor::BuildGadgets() {
    cAIRequester& w = *mWindow;
    const int32_t width = mRect.width;
    int32_t columnX[4];
    int32_t columnW[4];
    int32_t x = 0;
    for (int32_t i = 0; i < 4; ++i) {
        columnX[i] = x;
        columnW[i] = SpreadRemainder(width - 9, 4, i);
        x += columnW[i] + 3;
    }
    auto help = [&](int32_t id, uint32_t text, const cWString& second = cWString()) {
        w.SetGadgetHelp(id, Text(text), second);
    };
    // Row 1: the name and the files menu.
    w.AddValueField(kGradientName, GeUnits(0, 0, columnX[3] - 3, kGeRowHeight), cWString());
    help(kGradientName, 21860);
    w.AddValueField(kGradientFiles, GeUnits(columnX[3], 0, columnW[3], kGeRowHeight), Text(kGeTextFiles));
    help(kGradientFiles, 21861);
    // Row 2: new, duplicate, rename, delete.
    const int32_t y2 = kGeRowPitch;
    w.AddDialogButton(kGradientNew, GeUnits(columnX[0], y2, columnW[0], kGeRowHeight), Text(kGeTextNew));
    help(kGradientNew, 21862);
    w.AddDialogButton(kGradientDuplicate, GeUnits(columnX[1], y2, columnW[1], kGeRowHeight), Text(kGeTextDuplicate));
    help(kGradientDuplicate, 21863);
    w.AddDialogButton(kGradientRename, GeUnits(columnX[2], y2, columnW[2], kGeRowHeight), Text(kGeTextRename));
    help(kGradientRename, 21865);
    w.AddActionButton(kGradientDelete, GeUnits(columnX[3], y2, columnW[3], kGeRowHeight), Text(kGeTextDelete));
    help(kGradientDelete, 21864);
    // Rows 3 and 4: noise and dither (library mode), invert.
    const int32_t y3 = 2 * kGeRowPitch;
    const int32_t y4 = 3 * kGeRowPitch;
    if (!mParameterMode) {
        struct {
            int32_t label, step, field;
            uint32_t text, tip;
            int32_t y;
        } rows[] = {{kGradientNoiseLabel, kGradientNoiseStep, kGradientNoiseField, kGeTextNoise, 21866, y3},
                    {kGradientDitherLabel, kGradientDitherStep, kGradientDitherField, kGeTextDither, 21880, y4}};
        for (const auto& row : rows) {
            w.AddTextAligned(row.label, GeUnits(columnX[0], row.y, columnW[0], kGeRowHeight), Text(row.text),
                             kAlignRight);
            w.AddDragButton(row.step,
                            GeUnits(columnX[1] + columnW[1] - kGeStepWidth, row.y, kGeStepWidth, kGeRowHeight),
                            cWString());
            w.AddStringGadget(row.field, GeUnits(columnX[1], row.y, columnW[1] - kGeStepWidth - 2, kGeRowHeight),
                              cWString());
            w.SetStringGadgetSuffix(row.field, Text(kGeTextPercent));
            help(row.field, row.tip);
        }
    }
    w.AddActionButton(kGradientInvert, GeUnits(columnX[2], y3, columnW[2], kGeRowHeight), Text(kGeTextInvert));
    help(kGradientInvert, 21867, cWString(u"InvertGradient"));
    // The separator, the preview and the two strips.
    const int32_t ySeparator = 4 * kGeRowPitch;
    w.AddSeparator(kGradientSeparator, 0, GeUnits(0, ySeparator, width, 2), cWString());
    const int32_t yPreview = ySeparator + 4;
    w.AddArea(kGradientPreview, GeUnits(0, yPreview, width, kGeRowHeight));
    help(kGradientPreview, 21868);
    const int32_t yColor = yPreview + kGeRowPitch;
    w.AddArea(kGradientColorStrip, GeUnits(0, yColor, width, kGeStripHeight));
    w.SetGadgetHoldReport(kGradientColorStrip, true);
    w.SetGadgetRightButton(kGradientColorStrip, true);
    help(kGradientColorStrip, 21869);
    const int32_t yOpacity = yColor + kGeStripHeight + 2;
    w.AddArea(kGradientOpacityStrip, GeUnits(0, yOpacity, width, kGeStripHeight));
    w.SetGadgetHoldReport(kGradientOpacityStrip, true);
    w.SetGadgetRightButton(kGradientOpacityStrip, true);
    help(kGradientOpacityStrip, 21870);
}

void cPanelGradientEditor::BuildStopRow() {
    if (mWindow == nullptr || mGradient == nullptr)
        return;
    cAIRequester& w = *mWindow;
    w.RemoveGadgetRange(100, 199);
    const int32_t kind = mGradient->GetCurrentKind();
    const int32_t y = mRect.height - kGeRowHeight;
    int32_t right = mRect.width;
    auto place = [&](int32_t width) {
        right -= width;
        const int32_t x = right;
        right -= 2;
        return x;
    };
    if (kind == cGradient::kCurrentColorStop) {
        w.AddActionButton(kGradientStopDelete, GeUnits(place(kGeWellWidth), y, kGeWellWidth, kGeRowHeight),
                          Text(kGeTextDelete));
        w.SetGadgetHelp(kGradientStopDelete, Text(21871), cWString());
        const struct {
            int32_t well, toggle;
            uint32_t caption, wellTip, toggleTip;
        } pens[] = {{kGradientBWell, kGradientBToggle, kGeTextBPen, 21877, 21876},
                    {kGradientAWell, kGradientAToggle, kGeTextAPen, 21875, 21874},
                    {kGradientUserWell, kGradientUserToggle, 0, 21873, 21872}};
        for (const auto& pen : pens) {
            w.AddStatButton(pen.well, GeUnits(place(kGeWellWidth), y, kGeWellWidth, kGeRowHeight),
                            pen.caption != 0 ? Text(pen.caption) : cWString());
            w.SetGadgetHelp(pen.well, Text(pen.wellTip), cWString());
            if (pen.well != kGradientUserWell)
                w.SetGadgetUnselectable(pen.well, true);
            w.AddToggleGadget(pen.toggle, GeUnits(place(kGeStepWidth), y, kGeStepWidth, kGeRowHeight), cWString(),
                              false);
            w.SetGadgetHelp(pen.toggle, Text(pen.toggleTip), cWString());
        }
        w.AddTextAligned(kGradientColorLabel, GeUnits(0, y, right, kGeRowHeight), Text(kGeTextFixedColor), kAlignRight);
        SetWells();
    } else if (kind == cGradient::kCurrentOpacityStop) {
        w.AddActionButton(kGradientStopDelete, GeUnits(place(kGeWellWidth), y, kGeWellWidth, kGeRowHeight),
                          Text(kGeTextDelete));
        w.SetGadgetHelp(kGradientStopDelete, Text(21878), cWString());
        const int32_t stepX = mRect.width - 79;
        w.AddDragButton(kGradientOpacityStep, GeUnits(stepX, y, kGeStepWidth, kGeRowHeight), cWString());
        w.AddStringGadget(kGradientOpacityField, GeUnits(stepX - 40, y, 38, kGeRowHeight), cWString());
        w.SetStringGadgetSuffix(kGradientOpacityField, Text(kGeTextPercent));
        w.SetGadgetHelp(kGradientOpacityField, Text(21879), cWString());
        w.AddTextAligned(kGradientOpacityLabel, GeUnits(0, y, stepX - 42, kGeRowHeight), Text(kGeTextOpacity),
                         kAlignRight);
        const int32_t current = mGradient->GetCurrent();
        if (current >= 0 && current < mGradient->OpacityStopCount())
            cAIRequester::SetStringGadgetText(mWindow, kGradientOpacityField,
                                              Integer(GePercent(mGradient->GetOpacityStop(current).opacity)));
    }
}

void cPanelGradientEditor::SetWells() {
    if (mWindow == nullptr || mGradient == nullptr || mGradient->GetCurrentKind() != cGradient::kCurrentColorStop)
        return;
    const struct {
        int32_t id;
        uint32_t color;
    } wells[] = {{kGradientUserWell, gGeUserColor}, {kGradientAWell, GeAPen()}, {kGradientBWell, GeBPen()}};
    for (const auto& well : wells) {
        int32_t width = 0;
        int32_t height = 0;
        if (cAIRequester::GetGadgetSize(mWindow, well.id, &width, &height) == 0 || width <= 0 || height <= 0)
            continue;
        auto* image = new (std::nothrow) cRGBABlock(width, height);
        if (image == nullptr || !image->HasPixels()) {
            delete image;
            continue;
        }
        const cRGBAPixel fill = ArgbPixel(well.color | 0xFF000000u);
        image->FillRect(0, 0, width - 1, height - 1, &fill);
        cAIRequester::SetGadgetImage(mWindow, well.id, image, 0);
    }
    const int32_t current = mGradient->GetCurrent();
    const int32_t kind = current >= 0 && current < mGradient->ColorStopCount() ? mGradient->GetColorStop(current).kind
                                                                               : cGradient::kStopFixed;
    cAIRequester::SelectGadget(mWindow, kGradientUserToggle, kind == cGradient::kStopFixed);
    cAIRequester::SelectGadget(mWindow, kGradientAToggle, kind == cGradient::kStopAPen);
    cAIRequester::SelectGadget(mWindow, kGradientBToggle, kind == cGradient::kStopBPen);
}

void cPanelGradientEditor::ShowValues() {
    if (mWindow == nullptr || mGradient == nullptr)
        return;
    cWString name = mGradient->GetName();
    if (mParameterMode)
        name = Text(kGeTextParameterName) + u" (" + mGradient->GetName() + u")";
    mWindow->SetGadgetLabel(kGradientName, name);
    if (!mParameterMode) {
        cAIRequester::SetStringGadgetText(mWindow, kGradientNoiseField, Integer(mGradient->GetNoise()));
        cAIRequester::SetStringGadgetText(mWindow, kGradientDitherField, Integer(mGradient->GetDither()));
    }
}

void cPanelGradientEditor::Redraw() {
    if (mWindow == nullptr || mGradient == nullptr)
        return;
    ShowValues();
    DrawColorStrip();
    DrawOpacityStrip();
    DrawPreview();
    Call(mOnChange, mOnChangeData);
}

void cPanelGradientEditor::Rebuild() {
    if (mWindow == nullptr)
        return;
    Redraw();
    BuildStopRow();
}

void cPanelGradientEditor::Refresh() {
    if (mWindow == nullptr) {
        ComputeTables();
        return;
    }
    Redraw();
    SetWells();
}

void cPanelGradientEditor::ComputeTables() {
    if (mGradient == nullptr)
        return;
    ToolContextChanged(kGeGradientChanging);
    mGradient->RefreshPenColors();
    const int32_t colors = mGradient->ColorStopCount();
    const int32_t opacities = mGradient->OpacityStopCount();
    double a = 0.0;
    for (int32_t i = 0; i < 256; ++i, a += 0.00392156862745098) {
        int32_t right = 0;
        while (right < colors && !(mGradient->GetColorStop(right).position > a))
            ++right;
        if (right < colors && right > 0) {
            const cGradientColorStop& l = mGradient->GetColorStop(right - 1);
            const cGradientColorStop& r = mGradient->GetColorStop(right);
            mColorTable[i] = InterpolateColor(l.position, l.color, l.midpoint, r.position, r.color, a);
        } else if (right == 0 && colors > 0) {
            mColorTable[i] = mGradient->GetColorStop(0).color | 0xFF000000u;
        }
        int32_t opacityRight = 0;
        while (opacityRight < opacities && !(mGradient->GetOpacityStop(opacityRight).position > a))
            ++opacityRight;
        if (opacityRight < opacities && opacityRight > 0) {
            const cGradientOpacityStop& l = mGradient->GetOpacityStop(opacityRight - 1);
            const cGradientOpacityStop& r = mGradient->GetOpacityStop(opacityRight);
            const int32_t alpha =
                std::clamp(InterpolateAlpha(l.position, l.opacity, l.midpoint, r.position, r.opacity, a), 0, 255);
            auto times = [alpha](int32_t x) {
                const int32_t v = x * alpha + 128;
                return uint8_t((v + (v >> 8)) >> 8);
            };
            const uint32_t c = mColorTable[i];
            mAlphaTable[i] =
                cRGBAPixel{times(GeChannel(c, 0)), times(GeChannel(c, 8)), times(GeChannel(c, 16)), uint8_t(alpha)};
        }
    }
    ToolContextChanged(kGeGradientChanged);
}

double cPanelGradientEditor::StripPosition(double x, int32_t width) const {
    if (width <= 2)
        return 0.0;
    return std::clamp((x - 1.0) / double(width - 2), 0.0, 1.0);
}

void cPanelGradientEditor::DrawStrip(bool opacity) {
    const int32_t id = opacity ? kGradientOpacityStrip : kGradientColorStrip;
    int32_t width = 0;
    int32_t height = 0;
    if (mWindow == nullptr || mGradient == nullptr || cAIRequester::GetGadgetSize(mWindow, id, &width, &height) == 0 ||
        width <= 4 || height <= 4)
        return;
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return;
    }
    const int32_t s = GeScale();
    const cRGBAPixel grey{128, 128, 128, 255};
    const cRGBAPixel black{0, 0, 0, 255};
    const cRGBAPixel white{255, 255, 255, 255};
    image->FillRect(0, 0, width - 1, height - 1, &grey);
    mGradient->RefreshPenColors();
    // The bar: a black frame from row 6u to 24u, the colours inside it.
    const int32_t barTop = 6 * s;
    const int32_t barBottom = std::min(25 * s - 1, height - 1);
    image->FillRect(0, barTop, width - 1, barBottom, &black);
    const int32_t inner = width - 2 * s;
    const int32_t colors = mGradient->ColorStopCount();
    for (int32_t i = 0; i < inner && colors > 0; ++i) {
        const double q = double(i) / double(inner);
        int32_t right = 0;
        while (right < colors && !(mGradient->GetColorStop(right).position > q))
            ++right;
        uint32_t c;
        if (right == 0)
            c = mGradient->GetColorStop(0).color;
        else if (right == colors)
            c = mGradient->GetColorStop(colors - 1).color;
        else {
            const cGradientColorStop& l = mGradient->GetColorStop(right - 1);
            const cGradientColorStop& r = mGradient->GetColorStop(right);
            c = InterpolateColor(l.position, l.color, l.midpoint, r.position, r.color, q);
        }
        const cRGBAPixel p = ArgbPixel(c | 0xFF000000u);
        image->FillRect(s + i, barTop + s, s + i, barBottom - s, &p);
    }
    // The markers: stops below the bar, midpoints above it; the selected one filled white.
    const int32_t selectedStop =
        mGradient->GetCurrentKind() == (opacity ? cGradient::kCurrentOpacityStop : cGradient::kCurrentColorStop)
            ? mGradient->GetCurrent()
            : -1;
    const int32_t selectedMid =
        mGradient->GetCurrentKind() == (opacity ? cGradient::kCurrentOpacityMidpoint : cGradient::kCurrentColorMidpoint)
            ? mGradient->GetCurrent()
            : -1;
    const int32_t count = opacity ? mGradient->OpacityStopCount() : colors;
    auto positionOf = [&](int32_t i) {
        return opacity ? mGradient->GetOpacityStop(i).position : mGradient->GetColorStop(i).position;
    };
    auto midpointOf = [&](int32_t i) {
        return opacity ? mGradient->GetOpacityStop(i).midpoint : mGradient->GetColorStop(i).midpoint;
    };
    auto clip = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel& p) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width - 1);
        y1 = std::min(y1, height - 1);
        if (x0 <= x1 && y0 <= y1)
            image->FillRect(x0, y0, x1, y1, &p);
    };
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = int32_t(width * positionOf(i) - 0.5);
        // The triangle pointing up to row 25u, then the box of the stop's colour in white and black frames.
        for (int32_t row = 0; row <= 5 * s; ++row) {
            const int32_t half = row;
            const int32_t y = 25 * s + row;
            clip(x - half, y, x + half, y, black);
            if (i == selectedStop && half > s)
                clip(x - half + s, y, x + half - s, y, white);
        }
        cRGBAPixel fill;
        if (opacity) {
            const uint8_t a = uint8_t(std::clamp(mGradient->GetOpacityStop(i).opacity, 0, 255));
            fill = cRGBAPixel{a, a, a, 255};
        } else {
            fill = ArgbPixel(mGradient->GetColorStop(i).color | 0xFF000000u);
        }
        clip(x - 5 * s, 30 * s, x + 5 * s, 37 * s, black);
        clip(x - 4 * s, 31 * s, x + 4 * s, 36 * s, white);
        clip(x - 3 * s, 32 * s, x + 3 * s, 35 * s, fill);
        if (i + 1 < count) {
            const double p = positionOf(i) + (positionOf(i + 1) - positionOf(i)) * midpointOf(i);
            const int32_t mx = int32_t(width * p - 0.5);
            for (int32_t row = 0; row <= 5 * s; ++row) {
                const int32_t half = 5 * s - row;
                clip(mx - half, row, mx + half, row, black);
                if (i == selectedMid && half > s)
                    clip(mx - half + s, row, mx + half - s, row, white);
            }
        }
    }
    cAIRequester::SetGadgetImage(mWindow, id, image, 0);
    mWindow->RedrawGadget(id);
}

void cPanelGradientEditor::DrawColorStrip() {
    DrawStrip(false);
}

void cPanelGradientEditor::DrawOpacityStrip() {
    DrawStrip(true);
}

void cPanelGradientEditor::DrawPreview() {
    ComputeTables();
    int32_t width = 0;
    int32_t height = 0;
    if (mWindow == nullptr || mGradient == nullptr ||
        cAIRequester::GetGadgetSize(mWindow, kGradientPreview, &width, &height) == 0 || width <= 3 || height <= 3)
        return;
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return;
    }
    const cRGBAPixel clear{0, 0, 0, 0};
    image->FillRect(0, 0, width - 1, height - 1, &clear);
    const int32_t noise = std::clamp(mGradient->GetNoise(), 0, 100);
    const int32_t dither = std::clamp(mGradient->GetDither(), 0, 100);
    for (int32_t row = 1; row <= height - 3; ++row) {
        for (int32_t j = 0; j <= width - 3; ++j) {
            int32_t k = j * 256 / (width - 2);
            if (noise > 0) {
                const int32_t spread = noise * 256 / 100;
                if (spread > 0)
                    k = RuntimeRand() % spread + k - spread / 2;
                if (k < 0)
                    k = -k;
                if (k >= 256)
                    k = 511 - k;
                k = std::clamp(k, 0, 255);
            }
            cRGBAPixel p = mAlphaTable[k];
            if (dither > 0 && p.a > 0) {
                const int32_t h = int32_t(dither * p.a * 0.01);
                if (h > 0) {
                    const int32_t r = RuntimeRand() % (h + 1) - (h >> 1);
                    p.r = uint8_t(std::clamp(p.r + r, 0, int32_t(p.a)));
                    p.g = uint8_t(std::clamp(p.g + r, 0, int32_t(p.a)));
                    p.b = uint8_t(std::clamp(p.b + r, 0, int32_t(p.a)));
                }
            }
            // Over the checkerboard of 6-pixel squares, black first.
            const bool dark = ((j + 1) / 6 + row / 6) % 2 == 0;
            const int32_t board = dark ? 0 : 255;
            auto over = [&](uint8_t v) { return uint8_t(v + int32_t(board * (255 - p.a) / 255)); };
            image->Pixels()[size_t(row) * size_t(width) + size_t(j + 1)] =
                cRGBAPixel{over(p.b), over(p.g), over(p.r), 255};
        }
    }
    const cRGBAPixel black{0, 0, 0, 255};
    image->FillRect(0, 0, width - 1, 0, &black);
    image->FillRect(0, height - 1, width - 1, height - 1, &black);
    image->FillRect(0, 0, 0, height - 1, &black);
    image->FillRect(width - 1, 0, width - 1, height - 1, &black);
    cAIRequester::SetGadgetImage(mWindow, kGradientPreview, image, 0);
    mWindow->RedrawGadget(kGradientPreview);
}

bool cPanelGradientEditor::PickUserColor() {
    uint32_t picked = gGeUserColor;
    if (!nGradientEditor::Hooks().PickScreenColor(picked))
        return false;
    gGeUserColor = picked | 0xFF000000u;
    return true;
}

void cPanelGradientEditor::PressStrip(bool opacity, double x, double y, int32_t button) {
    if (mGradient == nullptr)
        return;
    const int32_t id = opacity ? kGradientOpacityStrip : kGradientColorStrip;
    int32_t width = 0;
    int32_t height = 0;
    if (mWindow == nullptr || cAIRequester::GetGadgetSize(mWindow, id, &width, &height) == 0)
        width = UiScale(mRect.width);
    const int32_t s = GeScale();
    const double tau = 9.0 / double(std::max(mRect.width, 1));
    const double t = StripPosition(x, width);
    cGradient& g = *mGradient;
    const int32_t count = opacity ? g.OpacityStopCount() : g.ColorStopCount();
    auto positionOf = [&](int32_t i) { return opacity ? g.GetOpacityStop(i).position : g.GetColorStop(i).position; };
    auto midpointOf = [&](int32_t i) { return opacity ? g.GetOpacityStop(i).midpoint : g.GetColorStop(i).midpoint; };
    const int32_t stopKind = opacity ? cGradient::kCurrentOpacityStop : cGradient::kCurrentColorStop;
    if (y < 6 * s) {
        int32_t hit = -1;
        double best = tau;
        for (int32_t i = 0; i + 1 < count; ++i) {
            const double m = positionOf(i) + (positionOf(i + 1) - positionOf(i)) * midpointOf(i);
            const double d = std::fabs(m - t);
            if (d < best) {
                best = d;
                hit = i;
            }
        }
        if (hit >= 0) {
            const int32_t midKind = opacity ? cGradient::kCurrentOpacityMidpoint : cGradient::kCurrentColorMidpoint;
            if (button == kGeLeftButton) {
                g.Select(midKind, hit);
            } else {
                cAIMenu menu;
                menu.AddItem(Text(kGeTextResetMidpoint), 0, 0, nullptr, nullptr);
                if (nGradientEditor::Hooks().PopupMenu(menu, 0) == 0) {
                    g.Select(midKind, hit);
                    if (opacity)
                        g.OpacityStopAt(hit).midpoint = 0.5;
                    else
                        g.ColorStopAt(hit).midpoint = 0.5;
                }
            }
        }
    } else if (y > 25 * s) {
        const int32_t hit = GeNearestStop(count, t, tau, positionOf);
        if (button == kGeLeftButton) {
            if (hit >= 0)
                g.Select(stopKind, hit);
            else if (opacity)
                g.SetOpacityStop(t, 255);
            else
                g.SetColorStop(t, GeAPen());
        } else if (hit >= 0) {
            if (opacity)
                OpacityStopMenu(hit);
            else
                ColorStopMenu(hit);
        }
    }
    if (!opacity) {
        const int32_t kind = g.GetCurrentKind();
        const int32_t current = g.GetCurrent();
        if ((kind == cGradient::kCurrentColorStop || kind == cGradient::kCurrentColorMidpoint) && current >= 0 &&
            current < g.ColorStopCount() && g.GetColorStop(current).kind == cGradient::kStopFixed)
            gGeUserColor = g.GetColorStop(current).color | 0xFF000000u;
    }
    Rebuild();
}

void cPanelGradientEditor::ColorStopMenu(int32_t stop) {
    cGradient& g = *mGradient;
    const int32_t kind = g.GetColorStop(stop).kind;
    cAIMenu menu;
    menu.AddItem(Text(kGeTextDeleteStop), 0, 0, nullptr, nullptr);
    menu.AddItem(Text(kGeTextPickColor), 1, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kGeTextFixedColor), 2, kind == cGradient::kStopFixed ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(kGeTextAPenColor), 3, kind == cGradient::kStopAPen ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(kGeTextBPenColor), 4, kind == cGradient::kStopBPen ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = nGradientEditor::Hooks().PopupMenu(menu, 2);
    if (chosen < 0)
        return;
    g.Select(cGradient::kCurrentColorStop, stop);
    cGradientColorStop& s = g.ColorStopAt(stop);
    switch (chosen) {
    case 0:
        g.DeleteCurrentColorStop();
        break;
    case 1:
        s.kind = cGradient::kStopFixed;
        if (PickUserColor())
            s.color = gGeUserColor;
        break;
    case 2:
        s.kind = cGradient::kStopFixed;
        s.color = gGeUserColor;
        break;
    case 3:
        s.kind = cGradient::kStopAPen;
        break;
    case 4:
        s.kind = cGradient::kStopBPen;
        break;
    default:
        break;
    }
}

void cPanelGradientEditor::OpacityStopMenu(int32_t stop) {
    cGradient& g = *mGradient;
    cAIMenu menu;
    menu.AddItem(Text(kGeTextDeleteStop), 0, 0, nullptr, nullptr);
    menu.AddItem(Text(kGeTextSetOpacity), 1, 0, nullptr, nullptr);
    const int32_t chosen = nGradientEditor::Hooks().PopupMenu(menu, 0);
    if (chosen < 0)
        return;
    g.Select(cGradient::kCurrentOpacityStop, stop);
    if (chosen == 0) {
        g.DeleteCurrentOpacityStop();
    } else if (chosen == 1) {
        int32_t percent = GePercent(g.GetOpacityStop(stop).opacity);
        if (nGradientEditor::Hooks().RequestPercent(Text(kGeTextOpacityQuestion), percent))
            g.OpacityStopAt(stop).opacity = GeAlphaOfPercent(percent);
    }
}

void cPanelGradientEditor::DragStrip(bool opacity, double x) {
    if (mGradient == nullptr)
        return;
    const int32_t id = opacity ? kGradientOpacityStrip : kGradientColorStrip;
    int32_t width = 0;
    int32_t height = 0;
    if (mWindow == nullptr || cAIRequester::GetGadgetSize(mWindow, id, &width, &height) == 0)
        width = UiScale(mRect.width);
    const double t = StripPosition(x, width);
    cGradient& g = *mGradient;
    const int32_t kind = g.GetCurrentKind();
    const int32_t i = g.GetCurrent();
    const int32_t count = opacity ? g.OpacityStopCount() : g.ColorStopCount();
    auto position = [&](int32_t k) -> double& {
        return opacity ? g.OpacityStopAt(k).position : g.ColorStopAt(k).position;
    };
    const bool stop = kind == (opacity ? cGradient::kCurrentOpacityStop : cGradient::kCurrentColorStop);
    const bool mid = kind == (opacity ? cGradient::kCurrentOpacityMidpoint : cGradient::kCurrentColorMidpoint);
    if (stop && i > 0 && i < count - 1) {
        position(i) = std::clamp(t, position(i - 1) + kGeStopGap, position(i + 1) - kGeStopGap);
    } else if (mid && i >= 0 && i < count - 1) {
        const double left = position(i);
        const double right = position(i + 1);
        if (right > left) {
            const double m = (std::clamp(t, left, right) - left) / (right - left);
            if (opacity)
                g.OpacityStopAt(i).midpoint = m;
            else
                g.ColorStopAt(i).midpoint = m;
        }
    }
    Redraw();
}

void cPanelGradientEditor::ChooseFromMenu() {
    cAIMenu menu;
    GeBuildGradientMenu(menu);
    const int32_t chosen = nGradientEditor::Hooks().PopupMenu(menu, mLibraryMode ? GeIndexOf(mGradient) : -1);
    if (chosen < 0 || chosen >= int32_t(gGeLibrary.size()))
        return;
    if (mLibraryMode) {
        gGeCurrent = gGeLibrary[size_t(chosen)].get();
        mGradient = gGeCurrent;
    } else {
        *mGradient = *gGeLibrary[size_t(chosen)];
    }
    Rebuild();
}

void cPanelGradientEditor::FilesMenu() {
    cAIMenu menu;
    menu.AddItem(Text(kGeTextLoad), 0, 0, "LoadGradient", nullptr);
    menu.AddItem(Text(kGeTextSave), 1, 0, "SaveGradient", nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kGeTextDefaults), 3, 0, "DefaultGradient", nullptr);
    const int32_t chosen = nGradientEditor::Hooks().PopupMenu(menu, 0);
    if (chosen == 0) {
        cWString path = gGeBrowserPath;
        if (nGradientEditor::Hooks().ChooseFile(Text(kGeTextLoad), false, path)) {
            gGeBrowserPath = path;
            LoadGradientFromFile(cFilePath(path), mGradient);
        }
        Rebuild();
    } else if (chosen == 1) {
        cWString path = gGeBrowserPath;
        if (nGradientEditor::Hooks().ChooseFile(Text(kGeTextSave), true, path)) {
            gGeBrowserPath = path;
            mGradient->ExportToFile(cFilePath(path));
        }
    } else if (chosen == 3) {
        GeClearGradientList();
        GeAppendBuiltInList();
        gGeCurrent = gGeLibrary.front().get();
        if (mLibraryMode)
            mGradient = gGeCurrent;
        if (gGeShared != nullptr && gGeShared != this)
            gGeShared->SetGradient(gGeCurrent);
        Rebuild();
    }
}

void cPanelGradientEditor::Pressed(int32_t gadget, int32_t button, double x, double y) {
    switch (gadget) {
    case kGradientName:
        ChooseFromMenu();
        break;
    case kGradientFiles:
        FilesMenu();
        break;
    case kGradientColorStrip:
        PressStrip(false, x, y, button);
        break;
    case kGradientOpacityStrip:
        PressStrip(true, x, y, button);
        break;
    default:
        break;
    }
}

void cPanelGradientEditor::Released(int32_t gadget) {
    cGradient& g = *mGradient;
    const int32_t current = g.GetCurrent();
    const bool colorStop =
        g.GetCurrentKind() == cGradient::kCurrentColorStop && current >= 0 && current < g.ColorStopCount();
    switch (gadget) {
    case kGradientNew: {
        cWString name;
        if (!nGradientEditor::Hooks().RequestName(Text(kGeTextName), name))
            break;
        if (mLibraryMode) {
            gGeLibrary.push_back(std::make_unique<cGradient>(0));
            gGeCurrent = gGeLibrary.back().get();
            mGradient = gGeCurrent;
        } else {
            g = cGradient(0);
        }
        mGradient->SetName(name);
        Rebuild();
        break;
    }
    case kGradientDuplicate: {
        std::unique_ptr<cGradient> copy(g.Clone());
        copy->SetName(Text(kGeTextCopyOf) + g.GetName());
        gGeLibrary.push_back(std::move(copy));
        Rebuild();
        break;
    }
    case kGradientDelete:
        if (mLibraryMode) {
            const int32_t index = GeIndexOf(mGradient);
            if (index >= 0)
                gGeLibrary.erase(gGeLibrary.begin() + index);
            gGeCurrent = nullptr;
            if (gGeLibrary.empty())
                gGeLibrary.push_back(std::make_unique<cGradient>(0));
            gGeCurrent = gGeLibrary.front().get();
            mGradient = gGeCurrent;
        } else {
            const cWString name = g.GetName();
            g = cGradient(0);
        }
        Rebuild();
        break;
    case kGradientRename: {
        cWString name = g.GetName();
        if (nGradientEditor::Hooks().RequestName(Text(kGeTextName), name)) {
            g.SetName(name);
            ShowValues();
        }
        break;
    }
    case kGradientInvert:
        g.Reverse();
        Rebuild();
        break;
    case kGradientNoiseField:
    case kGradientDitherField: {
        const int32_t value = std::clamp(int32_t(cAIRequester::GetGadgetText(mWindow, gadget).ToInt()), 0, 100);
        if (gadget == kGradientNoiseField)
            g.SetNoise(value);
        else
            g.SetDither(value);
        Redraw();
        break;
    }
    case kGradientStopDelete:
        if (g.GetCurrentKind() == cGradient::kCurrentColorStop) {
            const int32_t before = g.ColorStopCount();
            g.DeleteCurrentColorStop();
            if (g.ColorStopCount() < before)
                g.Select(cGradient::kCurrentColorStop, std::max(current - 1, 0));
        } else if (g.GetCurrentKind() == cGradient::kCurrentOpacityStop) {
            const int32_t before = g.OpacityStopCount();
            g.DeleteCurrentOpacityStop();
            if (g.OpacityStopCount() < before)
                g.Select(cGradient::kCurrentOpacityStop, std::max(current - 1, 0));
        }
        Rebuild();
        break;
    case kGradientUserWell:
        PickUserColor();
        if (colorStop && g.GetColorStop(current).kind == cGradient::kStopFixed)
            g.ColorStopAt(current).color = gGeUserColor;
        Rebuild();
        break;
    case kGradientOpacityField:
        if (g.GetCurrentKind() == cGradient::kCurrentOpacityStop && current >= 0 && current < g.OpacityStopCount()) {
            const int32_t percent = std::clamp(int32_t(cAIRequester::GetGadgetText(mWindow, gadget).ToInt()), 0, 100);
            g.OpacityStopAt(current).opacity = GeAlphaOfPercent(percent);
            cAIRequester::SetStringGadgetText(mWindow, kGradientOpacityField,
                                              Integer(GePercent(g.GetOpacityStop(current).opacity)));
        }
        Rebuild();
        break;
    case kGradientUserToggle:
    case kGradientAToggle:
    case kGradientBToggle:
        if (colorStop) {
            cGradientColorStop& stop = g.ColorStopAt(current);
            stop.kind = gadget == kGradientUserToggle
                            ? cGradient::kStopFixed
                            : (gadget == kGradientAToggle ? cGradient::kStopAPen : cGradient::kStopBPen);
            if (stop.kind == cGradient::kStopFixed)
                stop.color = gGeUserColor;
        }
        SetWells();
        Rebuild();
        break;
    default:
        return;
    }
}

void cPanelGradientEditor::Stepped(int32_t gadget, int32_t steps) {
    cGradient& g = *mGradient;
    if (gadget == kGradientNoiseStep) {
        g.SetNoise(std::clamp(g.GetNoise() + steps, 0, 100));
    } else if (gadget == kGradientDitherStep) {
        g.SetDither(std::clamp(g.GetDither() + steps, 0, 100));
    } else if (gadget == kGradientOpacityStep) {
        const int32_t current = g.GetCurrent();
        if (g.GetCurrentKind() != cGradient::kCurrentOpacityStop || current < 0 || current >= g.OpacityStopCount())
            return;
        int32_t& alpha = g.OpacityStopAt(current).opacity;
        alpha = std::clamp(alpha - int32_t(steps * -2.55), 0, 255);
        cAIRequester::SetStringGadgetText(mWindow, kGradientOpacityField, Integer(GePercent(alpha)));
    } else {
        return;
    }
    Redraw();
}

int64_t cPanelGradientEditor::OnEvent(uint32_t code, void* data) {
    switch (code) {
    case kEventCreated:
        if (mLibraryMode) {
            gGePanelShown = true;
            nGradientEditor::Hooks().PanelShown(true);
        }
        return 1;
    case kEventDeleted:
        if (mWindow != nullptr) {
            mRect.x = mWindow->mX / GeScale();
            mRect.y = mWindow->mY / GeScale();
        }
        mWindow = nullptr;
        if (gGeRebuildPending) {
            gGeRebuildPending = false;
            Open();
            return 1;
        }
        Call(mOnClosed, mOnClosedData);
        if (mLibraryMode) {
            gGePanelShown = false;
            nGradientEditor::Hooks().PanelShown(false);
        }
        return 1;
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            mRect.x = rect->x / GeScale();
            mRect.y = rect->y / GeScale();
            mRect.width = std::max(rect->width / GeScale(), kGradientEditorMinWidth);
            gGeRebuildPending = true;
            Close();
        }
        return 1;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            if (change->gadget == kGradientNoiseField || change->gadget == kGradientDitherField ||
                change->gadget == kGradientOpacityField)
                KeepDigits(change->text);
        }
        return 1;
    case 107:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            rect->width = std::max(rect->width, UiScale(kGradientEditorMinWidth));
            rect->height = UiScale(mRect.height);
        }
        return 1;
    default:
        break;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || mGradient == nullptr)
        return 1;
    if (code == kEventPressed) {
        Pressed(pointer->gadget, pointer->buttons, pointer->x, pointer->y);
    } else if (code == kEventHeld) {
        if (pointer->gadget == kGradientColorStrip || pointer->gadget == kGradientOpacityStrip)
            DragStrip(pointer->gadget == kGradientOpacityStrip, pointer->x);
    } else if (code == kEventReleased) {
        Released(pointer->gadget);
        if (mWindow != nullptr) {
            Call(mOnEditDone, mOnEditDoneData);
            ComputeTables();
        }
    } else if (code == kEventDragStep) {
        Stepped(pointer->gadget, pointer->value);
    }
    return 1;
}

// ---- The library ----------------------------------------------------------------------------------------------------

namespace {

int32_t GeReadInt(const cWString& key, const cWString& fallback) {
    return GetConfigString(kGeGradientSection, key, fallback).ToInt();
}

} // namespace

void LoadGradientSettings() {
    if (gGeShared == nullptr)
        gGeShared = cPanelGradientEditor::MakeLibraryPanel();
    if (gGeShared == nullptr)
        return;
    cIntRect rect = gGeShared->GetRect();
    // A stored width is held to what a window may have (4096, as the custom panels hold theirs), and a place to the
    // screen it is moved back onto below: 2147483647 overflowed the sizes on the screen.
    rect.width = std::clamp(GeReadInt(u"WIN_W", Integer(rect.width)), kGradientEditorMinWidth,
                            std::max(kGradientEditorMinWidth, 4096));
    rect.height = kGradientEditorHeight;
    int32_t px = 0;
    int32_t py = 0;
    GetPopupPosition(px, py, UiScale(rect.width), UiScale(rect.height));
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(&screenX, &screenY, &screenWidth, &screenHeight);
    rect.x = std::min(GeReadInt(u"WIN_X", Integer(px / GeScale())), std::max(screenWidth / GeScale(), 0));
    if (rect.x < 0)
        rect.x = 10;
    else if (screenWidth > 0 && UiScale(rect.x + rect.width) > screenWidth)
        rect.x = screenWidth / GeScale() - rect.width;
    rect.y = std::min(GeReadInt(u"WIN_Y", Integer(py / GeScale())), std::max(screenHeight / GeScale(), 0));
    if (rect.y < 0)
        rect.y = 10;
    else if (screenHeight > 0 && UiScale(rect.y + rect.height) > screenHeight)
        rect.y = screenHeight / GeScale() - rect.height;
    gGeShared->SetRect(rect);
    gGeBrowserPath = GetConfigString(kGeGradientSection, u"Path", cWString());
    int red = 255, green = 0, blue = 0;
    char text[256] = {};
    GetConfigStringA(kGeGradientSection, u"Color", text, u"255 0 0", int32_t(sizeof(text)));
    std::sscanf(text, "%d %d %d", &red, &green, &blue);
    gGeUserColor = 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
    GeClearGradientList();
    // At most as many as the library could sensibly hold: a damaged count must not make millions of gradients.
    const int32_t count = std::min(GeReadInt(u"NumGradient", u"0"), 10000);
    cConfigFileInterface* file = GetConfigFile(nullptr);
    for (int32_t i = 0; i < count && file != nullptr; ++i) {
        auto gradient = std::make_unique<cGradient>();
        gradient->Load(*file, cWString::Format(u"Gradient %d", i), cWString(), cWString(u"Default"));
        // A stored gradient that cannot be drawn is left out (the rest of the library stays).
        if (IsUsableGradient(*gradient))
            gGeLibrary.push_back(std::move(gradient));
    }
    if (gGeLibrary.empty())
        GeAppendBuiltInList();
    // A position past the list takes the last gradient.
    const int32_t position = std::clamp(GeReadInt(u"PosGradient", u"0"), 0, int32_t(gGeLibrary.size()) - 1);
    gGeCurrent = gGeLibrary[size_t(position)].get();
    gGeShared->SetGradient(gGeCurrent);
    if (GetConfigString(kGeGradientSection, u"Display", u"OFF").CompareNoCase(cWString(u"ON")) == 0) {
        gGeShared->Open();
        gGePanelShown = gGeShared->GetWindow() != nullptr;
    } else {
        gGeShared->ComputeTables();
        gGePanelShown = false;
    }
}

void SaveGradientSettings() {
    if (gGeShared == nullptr)
        return;
    cIntRect rect = gGeShared->GetRect();
    const bool open = gGeShared->GetWindow() != nullptr;
    SetConfigString(kGeGradientSection, u"Display", open ? u"ON" : u"OFF");
    if (open) {
        rect.x = gGeShared->GetWindow()->mX / GeScale();
        rect.y = gGeShared->GetWindow()->mY / GeScale();
        gGeShared->Close();
    }
    SetConfigString(kGeGradientSection, u"WIN_X", Integer(rect.x));
    SetConfigString(kGeGradientSection, u"WIN_Y", Integer(rect.y));
    SetConfigString(kGeGradientSection, u"WIN_W", Integer(rect.width));
    SetConfigString(kGeGradientSection, u"Path", gGeBrowserPath);
    SetConfigString(kGeGradientSection, u"Color",
                    cWString::Format(u"%d %d %d", GeChannel(gGeUserColor, 16), GeChannel(gGeUserColor, 8),
                                     GeChannel(gGeUserColor, 0)));
    SetConfigString(kGeGradientSection, u"NumGradient", Integer(int32_t(gGeLibrary.size())));
    SetConfigString(kGeGradientSection, u"PosGradient", Integer(std::max(GeIndexOf(gGeCurrent), 0)));
    if (cConfigFileInterface* file = GetConfigFile(nullptr)) {
        for (size_t i = 0; i < gGeLibrary.size(); ++i)
            gGeLibrary[i]->Save(*file, cWString::Format(u"Gradient %d", int32_t(i)), cWString());
    }
    GeClearGradientList();
    cPanelGradientEditor* shared = gGeShared;
    gGeShared = nullptr;
    delete shared;
    gGePanelShown = false;
}

cPanelGradientEditor* GetSharedGradientPanel() {
    return gGeShared;
}

const std::vector<std::unique_ptr<cGradient>>& GetGradientList() {
    return gGeLibrary;
}

cGradient* GetCurrentGradient() {
    return gGeShared != nullptr ? gGeCurrent : nullptr;
}

int32_t GetCurrentGradientIndex() {
    return GeIndexOf(gGeCurrent);
}

uint32_t GetGradientUserColor() {
    return gGeUserColor;
}

bool IsGradientPanelShown() {
    return gGePanelShown;
}

void OpenGradientPanel() {
    if (gGeShared == nullptr) {
        gGeShared = cPanelGradientEditor::MakeLibraryPanel();
        if (gGeShared == nullptr)
            return;
        GeEnsureOneGradient();
        gGeShared->SetGradient(gGeCurrent);
    }
    gGeShared->Open();
}

int32_t CloseGradientPanel() {
    if (gGeShared == nullptr)
        return 0;
    gGeShared->Close();
    return 1;
}

void SelectGradient(int32_t index) {
    if (gGeShared == nullptr || gGeLibrary.empty())
        return;
    gGeCurrent = gGeLibrary[size_t(std::clamp(index, 0, int32_t(gGeLibrary.size()) - 1))].get();
    GeRefreshShared();
}

void SelectNextGradient() {
    if (gGeShared == nullptr || gGeLibrary.empty())
        return;
    const int32_t next = GeIndexOf(gGeCurrent) + 1;
    SelectGradient(next >= int32_t(gGeLibrary.size()) ? 0 : next);
}

void SelectPreviousGradient() {
    if (gGeShared == nullptr || gGeLibrary.empty())
        return;
    const int32_t previous = GeIndexOf(gGeCurrent) - 1;
    SelectGradient(previous < 0 ? int32_t(gGeLibrary.size()) - 1 : previous);
}

bool LoadGradientFromFile(const cFilePath& path, cGradient* gradient) {
    if (gradient == nullptr)
        return false;
    const int32_t result = ReadGradientFile(path, gradient);
    if (result == kGradientFileRead)
        return true;
    nBase::nUserInteraction::WarningDefaultButton(cWString::Format(
        nBase::nUserInteraction::LocalizedText(result == kGradientFileMissing ? kGeTextCannotRead : kGeTextDamaged)
            .Text(),
        path.GetText().Text()));
    return false;
}

void LoadCurrentGradient() {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return;
    cWString path = gGeBrowserPath;
    if (!nGradientEditor::Hooks().ChooseFile(Text(kGeTextLoad), false, path))
        return;
    gGeBrowserPath = path;
    if (LoadGradientFromFile(cFilePath(path), gGeCurrent))
        GeRefreshShared();
}

void SaveCurrentGradient() {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return;
    cWString path = gGeBrowserPath;
    if (!nGradientEditor::Hooks().ChooseFile(Text(kGeTextSave), true, path))
        return;
    gGeBrowserPath = path;
    gGeCurrent->ExportToFile(cFilePath(path));
}

void ResetGradientList() {
    if (gGeShared == nullptr)
        return;
    GeClearGradientList();
    GeAppendBuiltInList();
    gGeCurrent = gGeLibrary.front().get();
    GeRefreshShared();
}

void InvertCurrentGradient() {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return;
    gGeCurrent->Reverse();
    GeRefreshShared();
}

void ChooseCurrentGradient() {
    if (gGeShared == nullptr || gGeLibrary.empty())
        return;
    cAIMenu menu;
    GeBuildGradientMenu(menu);
    const int32_t chosen = nGradientEditor::Hooks().PopupMenu(menu, GeIndexOf(gGeCurrent));
    if (chosen >= 0 && chosen < int32_t(gGeLibrary.size()))
        SelectGradient(chosen);
}

const uint32_t* GetGradientColorTable() {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return nullptr;
    gGeCurrent->EvaluateTable(gGeColorBuffer, nullptr, 256);
    for (uint32_t& c : gGeColorBuffer)
        c |= 0xFF000000u;
    return gGeColorBuffer;
}

const cRGBAPixel* GetGradientAlphaTable() {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return nullptr;
    gGeCurrent->EvaluateTable(nullptr, gGeAlphaBuffer, 256);
    return gGeAlphaBuffer;
}

int32_t GetGradientNoise() {
    return gGeShared != nullptr && gGeCurrent != nullptr ? gGeCurrent->GetNoise() : 0;
}

int32_t GetGradientDither() {
    return gGeShared != nullptr && gGeCurrent != nullptr ? gGeCurrent->GetDither() : 0;
}

void RefreshGradientEditors() {
    for (cPanelGradientEditor* editor : std::vector<cPanelGradientEditor*>(gGeEditors)) {
        if (editor->GetWindow() == nullptr)
            editor->ComputeTables();
        else
            editor->Refresh();
    }
}

cRGBAPixel SampleGradient(double index) {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return cRGBAPixel{0, 0, 0, 0};
    cRGBAPixel table[256];
    gGeCurrent->EvaluateTable(nullptr, table, 256);
    // Written this way round a NaN reads entry 0.
    const double clamped = index > 0.0 ? std::min(index, 255.0) : 0.0;
    return table[int32_t(clamped)];
}

void SetRangeColor(double position, uint32_t color) {
    if (gGeShared == nullptr || gGeCurrent == nullptr || !(position >= 0.0))
        return;
    gGeCurrent->SetColorStop(position, color | 0xFF000000u);
    gGeCurrent->SetOpacityStop(position, int32_t(color >> 24));
    GeRefreshShared();
}

void ClearRange() {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return;
    gGeCurrent->Reset();
    GeRefreshShared();
}

int32_t SetRangeNoise(int32_t value) {
    if (gGeShared == nullptr || gGeCurrent == nullptr)
        return 0;
    const int32_t previous = gGeCurrent->GetNoise();
    // The preview and the tools look noise up within their tables: it is kept to 0 .. 100.
    gGeCurrent->SetNoise(std::clamp(value, 0, 100));
    GeRefreshShared();
    return previous;
}

// ---- The range commands ---------------------------------------------------------------------------------------------

namespace {

// The table colour with its colours divided by the alpha when the alpha is neither 0 nor 255.
cRGBAPixel GeStraight(cRGBAPixel p) {
    if (p.a != 0 && p.a != 255) {
        p.r = uint8_t(std::min(p.r * 255 / p.a, 255));
        p.g = uint8_t(std::min(p.g * 255 / p.a, 255));
        p.b = uint8_t(std::min(p.b * 255 / p.a, 255));
    }
    return p;
}

// cv_rangegrab index: "R G B A" of the range's table entry.
void CvRangeGrab(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const cRGBAPixel p = GeStraight(SampleGradient(CommandRealArgs[0]));
    AppendCommandResult(context, cWString::Format(u"%d %d %d %d", p.r, p.g, p.b, p.a));
}

// cv_rangeset p r g b a: a colour and an opacity point at p / 15; answers p and the table colour there before.
void CvRangeSet(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 5);
    const double p = CommandRealArgs[0];
    const cRGBAPixel before = SampleGradient(p * 15.9375);
    auto byte = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    const uint32_t color = (byte(CommandIntArgs[4]) << 24) | (byte(CommandIntArgs[1]) << 16) |
                           (byte(CommandIntArgs[2]) << 8) | byte(CommandIntArgs[3]);
    SetRangeColor(p / 15.0, color);
    AppendCommandResult(context, cWString::Format(u"%f %d %d %d %d", p, before.r, before.g, before.b, before.a));
}

void CvRangeClear(cCommandContext& context, const cWString& arguments) {
    (void)context;
    (void)arguments;
    ClearRange();
}

void CvRangeNoise(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    AppendCommandResult(context, Integer(SetRangeNoise(CommandIntArgs[0])));
}

} // namespace

void InstallGradientCommands() {
    SetCommandHandler("cv_rangegrab", CvRangeGrab);
    SetCommandHandler("cv_rangeset", CvRangeSet);
    SetCommandHandler("cv_rangeclear", CvRangeClear);
    SetCommandHandler("cv_rangenoise", CvRangeNoise);
}
