#pragma once
// The options panel of the dab brushes (the airbrush's layout): one row of gadgets for each setting, the connections'
// curve buttons, the spacing and dry switches and the reset button, opened in the tools panel's area. Its events
// write the settings with the panel's limits and rebuild the dab mask and the spacing, so that the next dab follows.
// User-interface thread only.
#include <cstdint>

class cAIRequester;
class cPaintContext;
class cProfile;
class cWString;
struct cBrushTool;

// Gadget ids of the panel, shared by the brushes.
inline constexpr int32_t kBrushPanelDabPreview = 10;
inline constexpr int32_t kBrushPanelProfileImage = 11;
inline constexpr int32_t kBrushPanelAspectField = 15;
inline constexpr int32_t kBrushPanelAspectSlider = 16;
inline constexpr int32_t kBrushPanelAspectConnection = 17;
inline constexpr int32_t kBrushPanelAspectLabel = 18;
inline constexpr int32_t kBrushPanelAngleField = 20;
inline constexpr int32_t kBrushPanelAngleDial = 21;
inline constexpr int32_t kBrushPanelAngleConnection = 22;
inline constexpr int32_t kBrushPanelAngleLabel = 23;
inline constexpr int32_t kBrushPanelSizeField = 25;
inline constexpr int32_t kBrushPanelSizeSlider = 26;
inline constexpr int32_t kBrushPanelSizeConnection = 27;
inline constexpr int32_t kBrushPanelSizeLabel = 28;
inline constexpr int32_t kBrushPanelPowerField = 30;
inline constexpr int32_t kBrushPanelPowerSlider = 31;
inline constexpr int32_t kBrushPanelPowerConnection = 32;
inline constexpr int32_t kBrushPanelPowerLabel = 33;
inline constexpr int32_t kBrushPanelOpacityField = 35;
inline constexpr int32_t kBrushPanelOpacitySlider = 36;
inline constexpr int32_t kBrushPanelOpacityLabel = 37;
inline constexpr int32_t kBrushPanelStepCheck = 40;
inline constexpr int32_t kBrushPanelStepField = 41;
inline constexpr int32_t kBrushPanelStepSlider = 42;
inline constexpr int32_t kBrushPanelStepLabel = 43;
inline constexpr int32_t kBrushPanelDryCheck = 50;
inline constexpr int32_t kBrushPanelDryLabel = 51;
inline constexpr int32_t kBrushPanelGradientCheck = 52;
inline constexpr int32_t kBrushPanelGradientButton = 53;
inline constexpr int32_t kBrushPanelGradientLabel = 54;
inline constexpr int32_t kBrushPanelResetButton = 60;
// The panel's height in interface units.
inline constexpr int32_t kBrushPanelHeight = 254;

// What differs between the dab brushes' panels; a brush points cBrushParams::panelForm at one (null: the airbrush's
// panel). A choice row (a label and a button that pops the choices) may stand above the size row, and the step and
// gradient rows may be numbered otherwise.
struct cBrushPanelForm {
    int32_t height = kBrushPanelHeight;
    // Without them the panel has no opacity row (the rows below move up) or no gradient row, and the row's gadget
    // numbers are not the panel's.
    bool opacityRow = true;
    bool gradientRow = true;
    // How a change of the opacity in the panel refills the brush's opacity table; null: BuildOpacityTable.
    void (*fillOpacityTable)(cBrushTool* brush) = nullptr;
    int32_t choiceLabel = 0; // 0: no choice row
    uint32_t choiceLabelText = 0;
    int32_t choiceButton = 0;
    uint32_t choiceHelp = 0;
    // The press of the choice button: pops the choices and sets the setting.
    void (*choicePressed)(cAIRequester* panel, cBrushTool* brush) = nullptr;
    // The choice button's text for the current setting.
    const cWString& (*choiceText)(const cBrushTool* brush) = nullptr;
    int32_t stepLabel = kBrushPanelStepLabel;
    int32_t stepCheck = kBrushPanelStepCheck;
    int32_t stepField = kBrushPanelStepField;
    int32_t stepSlider = kBrushPanelStepSlider;
    int32_t gradientLabel = kBrushPanelGradientLabel;
    int32_t gradientButton = kBrushPanelGradientButton;
};

// BrushBuildPanel with the form's layout; the form is kept by the brush and must outlive it.
void BuildBrushPanelWithForm(cPaintContext* ctx, const cBrushPanelForm* form);
// The BuildPanel slot of the dab brushes: raises the tools panel when the brush's panel is open; otherwise opens the
// panel in the tools panel, titles it and lays out the gadgets with the brush's values. Nothing more when no panel
// can be opened.
void BrushBuildPanel(cPaintContext* ctx);
// The panel's event handler; the panel's user data is the brush.
int64_t BrushPanelEvent(cAIRequester* panel, uint32_t code, void* data);
// Writes every setting into its gadget of the open panel.
void RefreshBrushPanel(cBrushTool* brush);
// The panel's images, size x size pixels, set into the gadget. The dab preview: the dab of the settings alone, black on
// white, scaled down by the smallest whole factor that fits the current mask into the image. The profile image: the
// curve read from the rim on the left to the centre on the right, black below it. False when nothing could be drawn.
bool DrawDabPreview(cAIRequester* panel, const cBrushTool* brush, int32_t gadget, int32_t size);
bool DrawProfileImage(cAIRequester* panel, const cProfile& profile, int32_t gadget, int32_t size);
// The brush is freed: the panel, when open, is removed and no longer reaches the brush; the shared profile editor lets
// go of it.
void ReleaseBrushPanel(cBrushTool* brush);

// The gradient button's image: while the brush paints with the gradient and the context has a colour ramp, the ramp
// stretched over the button's width on every row, over a checkerboard of black and white 4-pixel squares; otherwise
// the button shows no image. Nothing when the panel is closed.
void RefreshGradientGadget(cBrushTool* brush, const cPaintContext* ctx);
// The brush's profile changed (profile editor, script, presets): the profile image is redrawn when the panel is open,
// the mask rebuilt with all factors 1 and the dab preview redrawn. Takes the brush as the editor's owner pointer.
void BrushProfileChanged(void* brush);

// After the brush's settings were reset: the profile editor is refreshed and the open panel's profile image redrawn.
void RefreshBrushProfile(cBrushTool* brush);
// The radius field and the dab preview of the open panel show the brush's radius; nothing when the panel is closed.
void ShowBrushRadius(cBrushTool* brush);

// What the panel reaches outside the brushes: the shared profile editor (pointed at a profile with the function it
// calls with the owner after every change, and opened), the popup of stored gradients and the actions by name. Every
// default does nothing; the application installs what exists.
struct cBrushPanelHooks {
    void (*retargetProfileEditor)(cProfile* profile, void (*changed)(void* owner), void* owner) = nullptr;
    void (*openProfileEditor)() = nullptr;
    void (*refreshProfileEditor)() = nullptr;
    void (*pickGradientPopup)() = nullptr;
    void (*runAction)(const char* name) = nullptr;
};
void SetBrushPanelHooks(const cBrushPanelHooks& hooks);
// The hooks installed; the other brushes' panels reach the gradient popup and the actions through them.
const cBrushPanelHooks& GetBrushPanelHooks();
