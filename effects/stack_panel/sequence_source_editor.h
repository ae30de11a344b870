#pragma once
// The editor of a sequence source in the effect-stack panel: the sprite picture a particle or flare filter draws and
// its handle, the point of the picture pinned to the filter's position. A source button chooses the soft spot, an
// image file (then a browse button and the file's path follow) or an open clip; unless the editor style says
// otherwise, a handle button places the handle at the centre, a corner or the middle of a side of the picture, or by
// hand on the canvas: the handle context then shows the picture centred on the clip with a red cross at the handle,
// and a click or drag on the canvas places it (stored on the release). No key buttons: the kind is never animated.
#include <cstdint>
#include <functional>

#include "effects/manipulators/meta_context.h"
#include "effects/stack_panel/parameter_editor.h"
#include "effects/values/sequence_source.h"

namespace nFilterStack {

class cParameterSequenceSource;
class cParameterSequenceSourceDefaultGUI;

// Heights of the editor with and without the handle row.
constexpr int32_t kSequenceSourceHeight = 76;
constexpr int32_t kSequenceSourceHeightNoHandle = 57;
// The editor style without the handle row.
constexpr int32_t kSequenceSourceStyleNoHandle = 44;
// Localised texts.
constexpr uint32_t kTextHandleLabel = 25720;
constexpr uint32_t kTextBrowse = 25721;
constexpr uint32_t kTextChooseImageFile = 25898;
// The handle kinds in the order of the handle menu.
constexpr int32_t kHandleMenuKinds[10] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 5};
// The localised text of a handle kind (kind 0's for any other).
uint32_t HandleKindText(int32_t kind);

// Phases the handle context reports.
constexpr int32_t kHandlePress = 0;
constexpr int32_t kHandleDrag = 1;
constexpr int32_t kHandleRelease = 2;
constexpr int32_t kHandleCancel = 3;
using tHandleCallback = std::function<void(const cSequenceSource& source, int32_t phase)>;

// The canvas context of a handle placed by hand. It works on a copy of the value: a press, the moves with the button
// held and the release put the handle under the pointer (the picture taken as centred on the current clip) and report
// the copy; it is given back unchanged with phase 3 when the context is abandoned (the tool leaves, another context
// replaces it, the preview takes it off). The preview is switched on while it lives; when its editor ends it (a
// release stored, the editor's gadgets removed) the preview returns to the state it had before.
class cSetHandleMetaContext : public cMetaHudContext {
public:
    cSetHandleMetaContext(cFilter* filter, cParameterSequenceSourceDefaultGUI* editor, const cSequenceSource& value,
                          tHandleCallback onHandle);
    ~cSetHandleMetaContext() override;

    void OnMouseEvent(cPenEvent& event, cHudContext& overlay) override;
    void Draw(cHudContext& overlay) override;
    void OnToolLeave() override { Cancel(); }
    void Abort() override { Cancel(); }
    void Replace() override { Cancel(); }
    void Detach(cMetaContext* next) override;
    void Attach() override {}
    // Gives the original value back with phase 3 (once).
    void Cancel() override;

    // The editor ends the context itself: the preview goes back to its former state when it is deleted.
    void EndByEditor() { mEndedByEditor = 1; }

    cParameterSequenceSourceDefaultGUI* Editor() const { return mEditor; }
    const cSequenceSource& Source() const { return mSource; }
    bool IsHeld() const { return mHeld != 0; }

private:
    cParameterSequenceSourceDefaultGUI* mEditor;
    cSequenceSource mSource;
    cSequenceSource mOriginalSource;
    tHandleCallback mOnHandle;
    uint8_t mHeld = 0;
    uint8_t mSavedPreview = 0;
    uint8_t mEndedByEditor = 0;
};

class cParameterSequenceSourceDefaultGUI : public cSimpleParameterGUI<cSequenceSource> {
public:
    // showHandleRow: 0 for editor style 44, else 1 (the factory's extra argument).
    cParameterSequenceSourceDefaultGUI(cGroupGUI* group, cParameterSequenceSource* parameter, int32_t showHandleRow);
    ~cParameterSequenceSourceDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t LabelId() const { return mLabelId; }
    int32_t SourceButtonId() const { return mSourceButtonId; }
    int32_t BrowseButtonId() const { return mBrowseButtonId; }
    int32_t PathFieldId() const { return mPathFieldId; }
    int32_t HandleButtonId() const { return mHandleButtonId; }
    int32_t HandleLabelId() const { return mHandleLabelId; }
    bool ShowsHandleRow() const { return mShowHandleRow != 0; }
    // The open handle context (owned by the preview tool while it is on the canvas), or null.
    cSetHandleMetaContext* HandleContext() const { return mHandleContext; }

private:
    // What the handle context reports.
    void OnHandle(const cSequenceSource& source, int32_t phase);
    // Takes an open handle context off the canvas (nothing stored).
    void EndHandleContext();
    void RefreshHandleButton();
    // The file chooser for an image file, starting at the value's file; true with the path when confirmed.
    static bool ChooseFile(const cSequenceSource& value, cWString* path);
    void ChooseSource();
    void ChooseHandle();
    // Stores a value that differs from the parameter's; false when it is the same.
    bool Store(const cSequenceSource& value);

    cParameterSequenceSource* mSequence;
    int32_t mLabelId = -1;
    int32_t mSourceButtonId = -1;
    int32_t mBrowseButtonId = -1;
    int32_t mPathFieldId = -1;
    int32_t mHandleButtonId = -1;
    int32_t mHandleLabelId = -1;
    int32_t mSeparatorId = -1;
    uint8_t mShowHandleRow;
    cSetHandleMetaContext* mHandleContext = nullptr;
};

// Registers the editor with the editor factory.
void RegisterSequenceSourceGUI();

} // namespace nFilterStack
