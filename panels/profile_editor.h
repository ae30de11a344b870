#pragma once
// The profile curve editor: a small window in which the user shapes a profile curve (a function on 0 to 1 given by
// control points) in place. A press in the curve area takes the nearest point within 15 pixels or adds one; a drag
// moves it (the end points only up and down, the others between their neighbours); a release far outside the area
// deletes an inner point. Buttons mirror the curve either way and delete the current point. The owner hears of every
// change, of the end of each edit and of the window's closing through callbacks.
//
// One editor, the global profile editor, is shared by the brushes, which point it at their own profile. User-interface
// thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cAIRequester;
class cProfile;
class cRGBABlock;

// Gadgets of the editor's window.
inline constexpr int32_t kProfileEditorCurve = 1;
inline constexpr int32_t kProfileEditorMirrorX = 2;
inline constexpr int32_t kProfileEditorMirrorY = 3;
inline constexpr int32_t kProfileEditorMode = 4;
inline constexpr int32_t kProfileEditorDelete = 5;
inline constexpr int32_t kProfileEditorPresets = 6;
// Items of the preset menu: load, save, reset, add as preset; apply preset i at 1000 + i, delete it at 2000 + i.
inline constexpr int32_t kPresetMenuLoad = 1;
inline constexpr int32_t kPresetMenuSave = 2;
inline constexpr int32_t kPresetMenuReset = 3;
inline constexpr int32_t kPresetMenuAdd = 10;
inline constexpr int32_t kPresetMenuApply = 1000;
inline constexpr int32_t kPresetMenuDelete = 2000;

class cPanelProfileEditor {
public:
    using tCallback = void (*)(void* data);

    // A closed editor of the profile (not owned), at 200, 200 with 286 x 191 interface units.
    cPanelProfileEditor(const cWString& name, cProfile* profile);
    virtual ~cPanelProfileEditor();
    cPanelProfileEditor(const cPanelProfileEditor&) = delete;
    cPanelProfileEditor& operator=(const cPanelProfileEditor&) = delete;

    void SetOnChange(tCallback callback, void* data);
    void SetOnEditEnd(tCallback callback, void* data);
    void SetOnClose(tCallback callback, void* data);
    // A different name is stored and, with the window open, shown in its title after text 22614.
    void SetName(const cWString& name);
    void SetProfile(cProfile* profile) { mProfile = profile; }
    cProfile* GetProfile() const { return mProfile; }

    // Raises the open window; else, with a profile, builds it at (x, y) in interface units with the stored size.
    void Open(int32_t x, int32_t y);
    void Reopen();
    // Opens the window 10 pixels right of a screen point (in pixels), its place taken in interface units.
    void OpenAt(int32_t screenX, int32_t screenY);
    // Deletes the window; true when it was open.
    bool Close();
    bool IsOpen() const;
    // With the window open: the grid and the curve drawn afresh, then the change callback (not while redrawing).
    void Redraw();
    void RedrawQuiet();
    void UpdateModeLabel();

    cAIRequester* GetRequester() const { return mRequester; }
    const cIntRect& GetRect() const { return mRect; }
    void SetRect(const cIntRect& rect) { mRect = rect; }
    // The preset menu at the pointer, then its choice carried out.
    void ShowPresetMenu();
    // Carries out an item of the preset menu; file items take the file (the chooser's answer), the add item the
    // preset's name. False when nothing changed.
    bool RunPresetItem(int32_t item, const char* file, const cWString& name);
    int64_t OnEvent(uint32_t code, void* data);

private:
    void Build();
    void DrawCurveImage();
    // The point within 15 pixels of the area position, the nearest (the first of equals); -1 for none.
    int32_t PointNear(double x, double y, int32_t width, int32_t height) const;
    bool CurveSize(int32_t* width, int32_t* height) const;
    void Call(tCallback callback, void* data);

    cProfile* mProfile;
    cAIRequester* mRequester = nullptr;
    cIntRect mRect;
    tCallback mOnChange = nullptr;
    void* mOnChangeData = nullptr;
    tCallback mOnEditEnd = nullptr;
    void* mOnEditEndData = nullptr;
    tCallback mOnClose = nullptr;
    void* mOnCloseData = nullptr;
    cWString mName;
    double mGrabX = 0.0;
    double mGrabY = 0.0;
    bool mBusy = false;
};

// The global profile editor: made at start-up without a profile, deleted at the end of the run.
void CreateGlobalProfileEditor();
void DeleteGlobalProfileEditor();
cPanelProfileEditor* GetGlobalProfileEditor();
// When the global editor exists and the profile, hook or data differ: they are stored, and with the window open its
// title becomes the profile's name and it redraws. The hook is called with its data after every change of the curve.
void RetargetProfileEditor(cProfile* profile, void (*hook)(void* data), void* data);
// Opens the global editor at its stored place, or raises it; closes its window.
void OpenProfileEditor();
void CloseProfileEditor();
// When the global editor is open: it redraws, then the owner hook runs.
void NotifyProfileChanged();
