#pragma once
// Peg-hole registration: the artist frames the two peg holes of the current (reference) image with two boxes and gives
// each a search zone; every image to be treated is searched for both holes by template matching (a whole-pixel search
// over the zone, then a sixteenth-of-a-pixel refinement), and mapped by the rotation, uniform scale and translation
// that carries its two found holes onto the reference holes. The program-wide registration object holds the settings
// (stored in section "PegHolesRegistration"), the panel window and the zone editor, a temporary canvas tool that
// drags the boxes and zones. Both searches run on the worker pool; everything else on the user-interface thread.
#include <cstdint>
#include <memory>

#include "foundation/parallel.h"
#include "foundation/process_lock.h"

class cAIRequester;
class cRGBABlock;
class cWString;

// One search result: the distance (-1: none yet) and the window's centre.
struct cPegHoleMatch {
    double score = -1.0;
    double x = 0.0;
    double y = 0.0;
};

class cPanelPegHolesRegistration : public nOS::cParallelProcess {
public:
    cPanelPegHolesRegistration() = default;
    ~cPanelPegHolesRegistration() override;

    // Both searches over SearchImage with the templates; the results are left in Fine1 and Fine2.
    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

    cAIRequester* window = nullptr;
    double X1 = 100.0, Y1 = 20.0;
    double X2 = 500.0, Y2 = 20.0;
    int32_t W = 140, H = 60;
    double SearchX1 = 0, SearchY1 = 0;
    double SearchX2 = 0, SearchY2 = 0;
    int32_t SearchW = 120, SearchH = 40;
    std::unique_ptr<cRGBABlock> Template1;
    std::unique_ptr<cRGBABlock> Template2;
    const cRGBABlock* SearchImage = nullptr;
    int32_t Phase = 0;
    nOS::cProcessLock Lock;
    cPegHoleMatch Coarse1, Fine1, Coarse2, Fine2;
    int32_t Mode = 0; // 0 the current layer, 1 the selected layers, 2 all layers; not stored
};

cPanelPegHolesRegistration& GetPegHolesRegistration();

// The sum over the template's pixels and their four bytes of the squared differences to the image's window whose
// top-left corner is (x, y), each row summed in integers, the rows in single precision. The window lies inside.
float PegHoleTemplateDistance(const cRGBABlock& pattern, const cRGBABlock& image, int32_t x, int32_t y);
// The w x h window of the image whose top-left corner is the fractional (fx, fy), bilinear (truncated) into out (of
// that size); false when it does not lie inside (fx < 0, fy < 0, fx + w >= width or fy + h >= height).
bool ResamplePegHoleWindow(const cRGBABlock& image, double fx, double fy, cRGBABlock& out);
// The whole-pixel search of rows first .. last of the zone around the centre, and the refinement of vertical steps
// first .. last (within -15 .. 15) around a whole-pixel centre.
cPegHoleMatch FindPegHoleCoarse(const cPanelPegHolesRegistration& r, const cRGBABlock& pattern, const cRGBABlock& image,
                                double cx, double cy, int32_t first, int32_t last);
cPegHoleMatch FindPegHoleFine(const cPanelPegHolesRegistration& r, const cRGBABlock& pattern, const cRGBABlock& image,
                              double cx, double cy, int32_t first, int32_t last);
// Registers the image in place by the holes found in it; false when it is left unchanged (holes found at the reference
// positions, or found holes that coincide).
bool RegisterPegHoleImage(cPanelPegHolesRegistration& r, cRGBABlock& image);

// Cuts the templates from the current image and registers the images chosen by Mode (of the layer, or its selected
// range) as one undo step; an empty hole box refuses with the warning sound.
void ApplyPegHolesRegistration();
// Moves the boxes and zones inside the current clip, each zone containing its box.
void FitPegHoleZones();

// The setters of the panel, the zone editor and the script: sizes clamped to 10 .. 500, then fitted, shown in the
// panel's entries and redrawn while the zone editor runs.
void SetPegHoleWidth(int32_t value);
void SetPegHoleHeight(int32_t value);
void SetPegHoleSearchWidth(int32_t value);
void SetPegHoleSearchHeight(int32_t value);
void SetPegHoleCenter1(double x, double y);
void SetPegHoleCenter2(double x, double y);
void SetPegHoleSearchOffset1(double x, double y);
void SetPegHoleSearchOffset2(double x, double y);

// The settings before any change in the form the script command answers, then the keyword pairs of the words
// applied ("w", "h", "c1", "c2", "sw", "sh", "so1", "so2" and their long forms).
cWString SetPegHolesFromWords(const cWString& arguments);

// After a setter: the panel's entry (5, 7, 11 or 13; 0 for none) shows the value, and the clip is redrawn while the
// zone editor runs.
void PegHolesSettingChanged(int32_t entry, int32_t value);

// Start-up reads the settings and makes the closed window; the end of the run writes them and deletes the window.
void LoadPegHolesSettings();
void SavePegHolesSettings();
// The actions OpenPegHolesRegistration, ClosePegHolesRegistration and TogglePegHolesRegistration.
void OpenPegHolesRegistration();
void ClosePegHolesRegistration();
void TogglePegHolesRegistration();
bool IsPegHolesRegistrationOpen();
// The zone editor on the canvas: started and ended by the panel's button; true while it runs.
void StartPegHoleZoneEditor();
void EndPegHoleZoneEditor();
bool IsPegHoleZoneEditorRunning();
// Registers cv_pegholesset and cv_pegholesapply.
void InstallPegHolesCommands();
