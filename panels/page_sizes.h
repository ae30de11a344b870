#pragma once
#include <cstdint>
#include <string>

#include "foundation/pointer_array.h"

// One picture-size preset of the size menus: a name and the camera values it stands for.
class cConfigPageSize {
public:
    virtual ~cConfigPageSize();

    // Whether the preset stands for exactly these camera values (reals compared exactly, the aspect in the panels'
    // form).
    bool Matches(int32_t cameraWidth, int32_t cameraHeight, double rate, double aspect, int32_t field) const {
        return width == cameraWidth && height == cameraHeight && frameRate == rate && pixelAspect == aspect &&
               fieldMode == field;
    }

    std::string name;
    int32_t width = 720;
    int32_t height = 576;
    double frameRate = 25.0;
    double pixelAspect = 1.0;
    int32_t fieldMode = 0; // the clip's field order value
};

// The presets the size menus offer, rebuilt on each call: the screen, the clipboard's image, the custom brush and
// (with includeProject) the current project, where each exists, then the presets of the installed "pagesize.conf".
// The list and its entries stay valid until the next call, which deletes them.
const cPointerArray& GetPageSizes(bool includeProject);
inline cConfigPageSize* PageSizeAt(const cPointerArray& list, int32_t index) {
    return static_cast<cConfigPageSize*>(list[index]);
}

// The presets of a "pagesize.conf" text, in file order, appended to the list (entries owned by the caller).
void ReadPageSizePresets(const std::string& path, cPointerArray& list);
