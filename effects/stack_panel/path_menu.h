#pragma once
// The path menu of point parameters: a popup with what can be done with a point parameter's motion path as a whole:
// edit it on the canvas, record it from the pointer (the stroke recorder), copy it from another point parameter of
// the stack, save it as a named path or apply a saved one, reset the point, give it constant speed, or delete it.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

class cAIMenu;
class cFilterStack;
class cKeyList;

namespace nFilterStack {
class cParameter;
}

// Item ids of the menu.
inline constexpr int32_t kPathMenuManager = 0;
inline constexpr int32_t kPathMenuEdit = 1;
inline constexpr int32_t kPathMenuRecord = 2;
inline constexpr int32_t kPathMenuReset = 3;
inline constexpr int32_t kPathMenuConstantSpeed = 4;
inline constexpr int32_t kPathMenuDelete = 5;
inline constexpr int32_t kPathMenuTracker = 6;
inline constexpr int32_t kPathMenuFirstCopy = 100000;
inline constexpr int32_t kPathMenuSave = 200001;
inline constexpr int32_t kPathMenuFirstSaved = 200002;

class cPathMenu {
public:
    explicit cPathMenu(cFilterStack* stack) : stack(stack) {}
    virtual ~cPathMenu();

    // Shows the menu for the point parameter at the pointer and carries out the choice. The title is narrow text.
    void Run(const std::string& title, nFilterStack::cParameter* parameter);
    // The popup for the parameter.
    void Build(cAIMenu& menu) const;
    // Carries out a chosen id (a negative one does nothing).
    void Choose(int32_t id, const std::string& title, nFilterStack::cParameter* parameter);

    // A point parameter goes away: the windows and tools bound to its track (the stroke recorder, the pixel tracker,
    // the path tool) close.
    static void ForgetTrack(cKeyList* keyList, int32_t track);

    // The k-th point parameter of the filter at the index, by the menu's walk; null when there is none.
    nFilterStack::cParameter* FindPoint(int32_t filterIndex, int32_t k) const;

    cFilterStack* stack; // not owned
};

// The windows of the animation panels the menu opens. Null members do nothing.
struct cPathMenuHooks {
    void (*openPathManager)() = nullptr;
    // The pixel tracker bound to the track of the key list, titled with the narrow text.
    void (*openPixelTracker)(const std::string& title, cKeyList* keys, int32_t track) = nullptr;
    // A point parameter goes away: a tracker bound to its track closes.
    void (*releasePixelTracker)(cKeyList* keys, int32_t track) = nullptr;
    // The path tool started on the track of the key list, under the narrow title; `moved` after each drag that
    // moved a key.
    void (*startPathTool)(const std::string& title, cKeyList* keys, int32_t track, std::function<void()> moved) =
        nullptr;
    // A point parameter goes away: a path tool running on its track ends.
    void (*releasePathTool)(cKeyList* keys, int32_t track) = nullptr;
};
void SetPathMenuHooks(const cPathMenuHooks& hooks);

// Re-times the keys of a point track so that the path is travelled at constant speed between its first and last key,
// distances measured with y scaled by the pixel aspect. Nothing for fewer than three keys or a path of no length.
void MakePathConstantSpeed(cKeyList* keyList, int32_t track, double pixelAspect);
