#pragma once
// The path manager: a small window with four pages over the key-framer paths. Paths chooses the current path and
// duplicates, renames, deletes, reverses or evens it; Average makes a new path from two to four paths; Smooth makes a
// new smoothed path from one; Scale scales a path's positions. Its file menu loads and saves path files and exports
// motion files. The paths and the window's state survive sessions in the section "PathManager" and the sections
// "KeyFramerPath_%d". User-interface thread only.
#include <cstdint>

class cAIRequester;
class cKeyFramerPath;

// Gadgets.
inline constexpr int32_t kPathManagerMenu = 1;
inline constexpr int32_t kPathManagerTabs = 10;
inline constexpr int32_t kPathManagerCurrent = 101;
inline constexpr int32_t kPathManagerReverse = 102;
inline constexpr int32_t kPathManagerDelete = 103;
inline constexpr int32_t kPathManagerDuplicate = 104;
inline constexpr int32_t kPathManagerRename = 105;
inline constexpr int32_t kPathManagerEvenSpeed = 106;
inline constexpr int32_t kPathManagerAverageSlot = 201; // 201, 203, 205, 207
inline constexpr int32_t kPathManagerAverage = 210;
inline constexpr int32_t kPathManagerSmoothSource = 301;
inline constexpr int32_t kPathManagerSmoothWidth = 303;
inline constexpr int32_t kPathManagerSmooth = 306;
inline constexpr int32_t kPathManagerScaleTarget = 401;
inline constexpr int32_t kPathManagerScaleX = 403; // 403, 405, 407
inline constexpr int32_t kPathManagerScale = 410;
// Items of the file menu.
inline constexpr int32_t kPathManagerLoadItem = 11;
inline constexpr int32_t kPathManagerSaveItem = 12;
inline constexpr int32_t kPathManagerExportItem = 30;

void OpenPathManager(bool withMenuRow);
void ClosePathManager();
void TogglePathManager();
cAIRequester* GetPathManagerWindow();
// Start-up and finish: the paths and the window's state from and into the configuration set.
void LoadPathManagerSettings();
void SavePathManagerSettings();
// Installs what the path list and the path menu call of the manager.
void InstallPathManager();
// Lets the owner hear of the window opening (true) and closing (false): the main menu's check mark.
void SetPathManagerListener(void (*listener)(bool shown));

// The page shown (0 Paths, 1 Average, 2 Smooth, 3 Scale) and the choices of the pages.
int32_t GetPathManagerPage();
void SetPathManagerPage(int32_t page);
void SetPathManagerAverageSource(int32_t slot, cKeyFramerPath* path);
void SetPathManagerSmoothSource(cKeyFramerPath* path);
void SetPathManagerScaleTarget(cKeyFramerPath* path);
void SetPathManagerSmoothWidth(int32_t width);
void SetPathManagerScale(double x, double y, double z);
// Carries out a page's button (what a release of its gadget does).
void PressPathManagerButton(int32_t gadget);
// Runs one item of the file menu on the file (the browser's answer); false when nothing was done.
bool RunPathManagerFileItem(int32_t item, const char* file);
// Event 503: one fresh path named after text 29230 replaces every path.
void ResetPathManager();
