#pragma once
// cv_cmd runs a command text once, or once per frame of a scope of the current layer; cv_runscript starts a script
// file; cv_selectshapetool ends a script that waits for canvas input.
#include <cstdint>

#include "script/command_dispatcher.h"

void CvCmd(cCommandContext& context, const cWString& arguments);
void CvRunScript(cCommandContext& context, const cWString& arguments);
void CvSelectShapeTool(cCommandContext& context, const cWString& arguments);

// The frame scopes of cv_cmd, in the order their words are tested.
enum eCommandScope : int32_t {
    kCommandScopeNone = -1,
    kCommandScopeHeads = 0,
    kCommandScopeExposures = 1,
    kCommandScopeLayerHeads = 2,
    kCommandScopeImage = 3,
    kCommandScopeSelection = 4,
    kCommandScopeLayer = 5,
};
// The scope the first word of text names (compared without case on its leading characters), with the text after that
// word and its blanks in rest; kCommandScopeNone (rest = text) when it names none.
eCommandScope ParseCommandScope(const cWString& text, cWString& rest);

// The timeline's image selection, which the timeline installs when it exists. Without it there is no image
// selection and clearing the selection does nothing.
struct cCommandRepeatSeams {
    // The image selection clamped to the current layer (cleared when wholly outside it): true with its first and
    // last frame, false when there is none.
    bool (*getImageSelection)(int32_t& first, int32_t& last) = nullptr;
    // Ends the current selection (selection kind 0).
    void (*clearSelection)() = nullptr;
};
void SetCommandRepeatSeams(const cCommandRepeatSeams& seams);
