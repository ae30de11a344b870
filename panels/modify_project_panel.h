#pragma once
// The modify-project panel: the camera settings of an open project (size, frame rate, pixel aspect, field order, a
// turn by quarters) changed into a converted copy of it, which becomes the current project; the project it was made
// from is closed only on request. The options of the conversion and the window's place are kept in the section
// "ModifyProject" of the configuration set. User-interface thread only.
#include <cstdint>
#include <string>

class cAIRequester;
class cRGBABlock;
class cStoryboard;

// The state of one run of the panel.
struct ModifyProjectPanel {
    cStoryboard* document = nullptr;    // the project being modified; not owned
    int32_t duration = 1;               // frames of the project, at least 1
    cAIRequester* window = nullptr;     // while it is open
    int32_t previewFrame = 0;           // storyboard frame shown in the preview
    int32_t previewField = 0;           // of an interlaced project: 0 the first field, 1 the second
    cRGBABlock* previewImage = nullptr; // the rendered preview frame at the project's size; owned
    bool result = false;                // set when OK made the copy
    int32_t width = 1;                  // the new size before the turn
    int32_t height = 1;
    int32_t fieldOrder = 0;
    double frameRate = 24.0;
    double pixelAspect = 1.0; // as the project stores it; shown and typed as 1 / pixelAspect
    int32_t rotation = 0;     // -180, -90, 0, 90 or 180
    bool keepAspect = true;
    bool stretchImage = true;
    bool correctAspect = true;
    bool stretchToProjectRate = true;
    bool timeInterpolation = false;
    bool removeProject = false;
};

// Runs the panel modally on the project; true when a modified copy took its place.
bool RunModifyProjectPanel(cStoryboard* document);

// The parts of a run, for the run itself and its tests.
// Fills the record from the project and the stored options (the window is not made).
void InitModifyProjectPanel(ModifyProjectPanel& panel, cStoryboard* document);
// Makes the window for the record and shows the record in it; false when it cannot be made.
bool OpenModifyProjectPanel(ModifyProjectPanel& panel);
// Makes the converted copy current (closing the project it was made from on request); true on success.
bool ApplyModifyProject(ModifyProjectPanel& panel);
// Shows every value of the record in the window.
void UpdateModifyProjectPanel(ModifyProjectPanel& panel);
// The event handler of the window.
int64_t ModifyProjectCallback(ModifyProjectPanel& panel, uint32_t code, void* data);
// With keep aspect, the other side follows a changed width (or height) in the project's own proportions.
void KeepAspectAdjust(ModifyProjectPanel& panel, bool widthChanged);
// The rotation a typed number of degrees stands for: whole quarter turns toward zero, within -180 ... 180.
int32_t ModifyProjectRotation(int32_t degrees);
// The name of the first page-size preset the record's values match, '/' shown as a blank; empty when none does.
std::string FindModifyProjectPreset(const ModifyProjectPanel& panel);
class cConfigPageSize;
bool MatchesModifyProjectPreset(const ModifyProjectPanel& panel, const cConfigPageSize& preset);
// What a choice in one of the menus (the preset, frame-rate, pixel-aspect or field-order field) does.
void ChooseModifyProjectMenuItem(ModifyProjectPanel& panel, int32_t gadget, int32_t id);
void LoadModifyProjectSettings(ModifyProjectPanel& panel);
void SaveModifyProjectSettings(const ModifyProjectPanel& panel);

// Gadgets of the window.
inline constexpr int32_t kModifyProjectInfo = 1;
inline constexpr int32_t kModifyProjectNewSize = 2;
inline constexpr int32_t kModifyProjectPreset = 5;
inline constexpr int32_t kModifyProjectKeepAspect = 8;
inline constexpr int32_t kModifyProjectWidth = 10;
inline constexpr int32_t kModifyProjectWidthDrag = 11;
inline constexpr int32_t kModifyProjectHeight = 13;
inline constexpr int32_t kModifyProjectHeightDrag = 14;
inline constexpr int32_t kModifyProjectRate = 16;
inline constexpr int32_t kModifyProjectRateMenu = 17;
inline constexpr int32_t kModifyProjectAspect = 19;
inline constexpr int32_t kModifyProjectAspectMenu = 20;
inline constexpr int32_t kModifyProjectFieldMenu = 22;
inline constexpr int32_t kModifyProjectRotation = 24;
inline constexpr int32_t kModifyProjectRotationDrag = 25;
inline constexpr int32_t kModifyProjectOk = 30;
inline constexpr int32_t kModifyProjectCancel = 31;
inline constexpr int32_t kModifyProjectStretchImage = 34;
inline constexpr int32_t kModifyProjectCorrectAspect = 36;
inline constexpr int32_t kModifyProjectStretchRate = 38;
inline constexpr int32_t kModifyProjectInterpolate = 40;
inline constexpr int32_t kModifyProjectRemove = 42;
inline constexpr int32_t kModifyProjectPreview = 43;
inline constexpr int32_t kModifyProjectFrame = 44;
inline constexpr int32_t kModifyProjectSlider = 45;
