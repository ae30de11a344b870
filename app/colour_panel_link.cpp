/*
 * Adapts the colour panels' hook interfaces to the application's own functions, so panel code
 * reaches pens, menus, files and layers without calling the application directly. Each adapter
 * class has one object at namespace scope, and InstallColorPanelLink hands out their addresses
 * along with two plain function pointers. After that, control comes in from the panels through
 * virtual calls, most of which forward straight on. The adapters hold no data members; what lasts
 * between calls is the file browser kept by each file question.
 */
#include "app/colour_panel_link.h"

#include "app/file_questions.h"
#include "app/pen_colors.h"
#include "app/tool_seams.h"
#include "document/layer.h"
#include "document/layer_scribbles.h"
#include "document/multi_project.h"
#include "formats/palette_reduction.h"
#include "gui/file_browser.h"
#include "mainwindow/brush_color_actions.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/pen_commands.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_palette.h"
#include "panels/colour/color_sub_panels.h"
#include "panels/colour/current_color.h"
#include "panels/colour/gradient_editor.h"
#include "panels/colour/palette_commands.h"
#include "panels/colour/palette_entry_points.h"
#include "panels/colour/color_variation.h"
#include "panels/custom/custom_panel.h"
#include "panels/tool/coordinates_panel.h"

namespace {

class cApplicationPens : public nCurrentColor::cPenColorHooks {
public:
    // Returns a writable pointer, so a write through it does not pass through the two setters
    // below.
    cRGBAPixel* PenColorAddress(int32_t pen) override { return GetPenColorStorage(pen); }
    // The leading :: here and in the overrides below is needed: without it the name would find the
    // member itself and the call would recurse without end.
    void SetAPenColor(cRGBAPixel color) override { ::SetAPenColor(color); }
    void SetBPenColor(cRGBAPixel color) override { ::SetBPenColor(color); }
    void SwapABPen() override { ::SwapABPen(); }
    void ShowColorHistoryPopup() override { ::ShowColorHistoryPopup(); }
    void UpdateCoordinatesPanel(double x, double y, cRGBAPixel color) override {
        // Packs alpha into the top byte, then red, green and blue: opaque red (255, 0, 0, 255)
        // becomes 0xffff0000. The casts come before the shifts because an 8-bit alpha promoted to
        // int could overflow when shifted by 24.
        const uint32_t argb =
            (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
        ::UpdateCoordinatesPanel(x, y, 1, argb);
    }
    void ClearBrushFeedbackRect() override {
        auto& framework = nToolFramework::Hooks();
        cShape* shape = framework.GetCurrentShape();
        // With no current shape there is no tool to ask, and the rectangle is left as it is. It is
        // also left alone for tools numbered kFirstInternalToolKind or higher.
        cTool* tool = shape != nullptr ? framework.GetShapeContextTool(shape) : nullptr;
        if (tool != nullptr &&
            framework.GetKindNumber(framework.GetToolKind(tool)) < nToolFramework::kFirstInternalToolKind)
            framework.ClearFeedbackRect();
    }
};
cApplicationPens gPens;

class cApplicationColorPanel : public nColorPanel::cColorPanelHooks {
public:
    void SetColorPanelButton(bool on) override {
        if (on)
            nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelPalette);
        else
            nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelPalette);
    }
};
cApplicationColorPanel gPanel;

// The gradient editor's file question (".grd" files) and its tool-bar button.
class cApplicationGradientEditor : public nGradientEditor::cGradientEditorHooks {
public:
    bool ChooseFile(const cWString& title, bool save, cWString& path) override {
        static constexpr char16_t kFilters[] = u"Gradients\0*.grd\0";
        // Made at the first question and never deleted, so loading and saving gradients share one
        // browser for the whole run.
        static cFileBrowser* browser = new cFileBrowser();
        return AskPathThroughBrowser(*browser, save, title, kFilters, path);
    }
    void PanelShown(bool shown) override {
        if (shown)
            nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelGradient);
        else
            nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelGradient);
    }
};
cApplicationGradientEditor gGradientEditor;

// The palette panel's sources in the program: the file question, the colour history and the current Scribbles layer.
class cApplicationPalettePanel : public nColorPanelPalette::cPalettePanelHooks {
public:
    bool ChooseOpenFile(const cWString& title, cWString& path) override {
        // The embedded null separates the label from its pattern; the literal's own terminator
        // after the written one ends the list with two nulls.
        static constexpr char16_t kFilters[] = u"All files\0*.*\0";
        static cFileBrowser* browser = new cFileBrowser();
        return AskPathThroughBrowser(*browser, false, title, kFilters, path);
    }
    void GetColorHistory(std::vector<cRGBAPixel>& colors) override { colors = ::GetColorHistory(); }
    bool GetScribbleLayerColors(cWString& name, std::vector<cRGBAPixel>& colors) override {
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
        // The type is tested before the colours are asked for. On this early return both output
        // arguments keep what the caller had in them.
        if (layer == nullptr || layer->mType != cLayer::kTypeScribbles || layer->GetScribblesColors() == nullptr)
            return false;
        name = layer->mName;
        colors.clear();
        for (const cScribblesColor& entry : *layer->GetScribblesColors()) {
            const uint32_t c = entry.mColor;
            // The lowest byte becomes the first component, the reverse of the packing used for the
            // coordinates panel: 0x00332211 gives 0x11, 0x22, 0x33. The top byte is ignored and
            // alpha is set to 255.
            colors.push_back(cRGBAPixel{uint8_t(c & 0xff), uint8_t((c >> 8) & 0xff), uint8_t((c >> 16) & 0xff), 255});
        }
        return true;
    }
    void NewCustomPanelFromColors(const uint32_t* colors, int32_t count) override {
        MakeCustomPanelFromColors(colors, count);
    }
};
cApplicationPalettePanel gPalettePanel;

// The colour variation swatches' menu makes a custom panel of their colours.
class cApplicationVariation : public nColorVariation::cVariationHooks {
public:
    void NewCustomPanelFromColors(const uint32_t* colors, int32_t count) override {
        MakeCustomPanelFromColors(colors, count);
    }
};
cApplicationVariation gVariation;

// The palette store's file chooser: its own browser in save mode, from the last place chosen.
bool ChoosePaletteFile(const cWString& title, cWString& path) {
    static constexpr char16_t kFilters[] = u"All files\0*.*\0";
    static cFileBrowser* browser = new cFileBrowser();
    return AskPathThroughBrowser(*browser, true, title, kFilters, path);
}

// The paletted savers' "user" table: the first 256 slots of the current palette.
const cRGBAPixel* CurrentPaletteColors() {
    // Looks the palette up at each call and returns the store's own pointer, not a copy.
    return GetPalettePanel().GetColors();
}

} // namespace

void InstallColorPanelLink() {
    nCurrentColor::InstallHooks(&gPens);
    nColorPanel::InstallHooks(&gPanel);
    RegisterBuiltInColorSubPanels();
    InstallPenCommands();
    // The same object answers CurrentPaletteColors, so the palette commands and the paletted
    // savers work on one palette.
    nColorPanelPalette::InstallStore(&GetPalettePanel());
    SetCurrentPaletteHook(&CurrentPaletteColors);
    SetPaletteFileChooser(&ChoosePaletteFile);
    InstallPaletteCommands();
    nGradientEditor::InstallHooks(&gGradientEditor);
    nColorPanelPalette::InstallPanelHooks(&gPalettePanel);
    nColorVariation::InstallHooks(&gVariation);
    InstallGradientCommands();
}
