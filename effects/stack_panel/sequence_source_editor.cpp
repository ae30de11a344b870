/*
 * Edits an image sequence source: a menu picks its kind, a file chooser its path, and an optional
 * row its handle, which can also be placed by hand on the canvas. ChooseSource and ChooseHandle
 * work on a copy of the parameter's value and write it back when the choice is complete. For a
 * handle placed by hand, the editor pushes a canvas context that keeps its own copy, draws it and
 * reports press, drag, release or cancel to OnHandle. Only the release stores the source. The
 * context calls back into the editor, so the editor must end it before its gadgets or itself go
 * away.
 */
#include "effects/stack_panel/sequence_source_editor.h"

#include <memory>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "effects/params/parameter_sequence_source.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "foundation/wide_string.h"
#include "gui/file_browser.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace nFilterStack {

using nEditorGadgets::Span;
using nHierarchicalGUI::cGUIContext;

namespace {

constexpr int32_t kSequenceRowStep = 19;
constexpr uint32_t kHandleFrameColor = 0xffffffffu;
constexpr uint32_t kHandleCrossColor = 0xffff0000u;
constexpr double kHandleCrossReach = 100000.0;

int32_t TakeSequenceId(cGUIContext& context) {
    const int32_t id = context.GadgetId();
    context.AddGadgetIds(1);
    return id;
}

// The size of the current clip (0 x 0 without one).
void ClipSize(double* width, double* height) {
    // Without a clip the centre becomes (0, 0), so the handle context still works, with the
    // picture centred on the origin.
    const cMultiProject* clip = GetCurrentProject();
    *width = clip != nullptr ? clip->mWidth : 0.0;
    *height = clip != nullptr ? clip->mHeight : 0.0;
}

} // namespace

uint32_t HandleKindText(int32_t kind) {
    // Indexed by handle kind, not by menu row, and the ids are not in ascending order. A kind
    // outside 0 to 9 gets the text of kind 0.
    static constexpr uint32_t kTexts[10] = {25710, 25711, 25712, 25714, 25713, 25719, 25715, 25716, 25717, 25718};
    return kind >= 0 && kind < 10 ? kTexts[kind] : kTexts[0];
}

// ---- The handle context ---------------------------------------------------------------------------------------------

cSetHandleMetaContext::cSetHandleMetaContext(cFilter* filter, cParameterSequenceSourceDefaultGUI* editor,
                                             const cSequenceSource& value, tHandleCallback onHandle)
    : cMetaHudContext(filter), mEditor(editor), mSource(value), mOriginalSource(value), mOnHandle(std::move(onHandle)) {
    // The preview state is remembered before it is switched on, so the destructor can put it back.
    // Without a panel it is recorded as off.
    cStackGUI* panel = cStackGUI::Current();
    mSavedPreview = panel != nullptr && panel->IsPreviewOn() ? 1 : 0;
    if (panel != nullptr)
        panel->SetPreview(true);
}

cSetHandleMetaContext::~cSetHandleMetaContext() {
    // Taken off by the panel (the preview going off, another context), the preview is the panel's business.
    if (mEndedByEditor != 0)
        if (cStackGUI* panel = cStackGUI::Current())
            panel->SetPreview(mSavedPreview != 0);
}

void cSetHandleMetaContext::Cancel() {
    if (!mOnHandle)
        return;
    // Once: the context may be told more than once on its way out (replaced, then detached).
    const tHandleCallback onHandle = std::move(mOnHandle);
    // Emptied explicitly, so the test above holds on a second call whatever the move left behind.
    // It happens before the callback runs, because that call may lead back here.
    mOnHandle = nullptr;
    // Reports the source as it was at construction, without the positions tried since.
    onHandle(cSequenceSource(mOriginalSource), kHandleCancel);
}

void cSetHandleMetaContext::Detach(cMetaContext* next) {
    (void)next;
    // Every detach ends as a cancel, including the one that follows a release. By then the editor
    // has stored the value, and its cancel branch stores nothing, so the result stands.
    Cancel();
}

void cSetHandleMetaContext::OnMouseEvent(cPenEvent& event, cHudContext& overlay) {
    (void)overlay;
    // mHeld turns the plain button state into phases: the first event with the button down is a
    // press, later ones are drags, and the first with it up is a release. Movement without a press
    // is ignored.
    const bool down = (event.buttons & kMetaFirstButton) != 0;
    int32_t phase = kHandlePress;
    if (mHeld == 0) {
        if (!down)
            return;
        mHeld = 1;
    } else if (down) {
        phase = kHandleDrag;
    } else {
        mHeld = 0;
        phase = kHandleRelease;
    }
    if (!mOnHandle)
        return;
    // Converts the clip position into one measured from the picture's top left corner. With a clip
    // 1920 wide, a picture 200 wide and the pointer at x = 1000, the handle is at 1000 - 960 + 100
    // = 140. A release sets the position too, so the last point counts.
    double clipWidth = 0.0;
    double clipHeight = 0.0;
    ClipSize(&clipWidth, &clipHeight);
    // The picture is taken as centred on the clip.
    mSource.SetHotSpot(event.x - clipWidth / 2.0 + mSource.GetWidth() / 2.0,
                       event.y - clipHeight / 2.0 + mSource.GetHeight() / 2.0);
    Redraw();
    // Last: a release ends the context, which may be deleted before the call returns.
    const tHandleCallback onHandle = mOnHandle;
    // The source goes out as a copy for the same reason: the reference the callback receives must
    // not point into a context that may be deleted during the call.
    onHandle(cSequenceSource(mSource), phase);
}

void cSetHandleMetaContext::Draw(cHudContext& overlay) {
    double clipWidth = 0.0;
    double clipHeight = 0.0;
    ClipSize(&clipWidth, &clipHeight);
    const double w = mSource.GetWidth();
    const double h = mSource.GetHeight();
    // Must use the same centring as OnMouseEvent, or the cross would leave the pointer. With a
    // clip 1920 wide and a picture 200 wide, left is 860, and a handle at 140 is drawn at x =
    // 1000.
    const double left = clipWidth / 2.0 - w / 2.0;
    const double right = clipWidth / 2.0 + w / 2.0;
    const double top = clipHeight / 2.0 - h / 2.0;
    const double bottom = clipHeight / 2.0 + h / 2.0;
    const cPoint2D topLeft{left, top};
    const cPoint2D topRight{right, top};
    const cPoint2D bottomRight{right, bottom};
    const cPoint2D bottomLeft{left, bottom};
    // A source without a first frame still gets its outline and cross, so the handle can be placed
    // regardless.
    if (const cRGBABlock* picture = mSource.GetFrame(0))
        overlay.DrawWarpedImage(*picture, topLeft, topRight, bottomRight, bottomLeft, 1.0);
    const cHudStyle frame(kHandleFrameColor);
    overlay.DrawLine(topLeft, topRight, frame);
    overlay.DrawLine(topRight, bottomRight, frame);
    overlay.DrawLine(bottomRight, bottomLeft, frame);
    overlay.DrawLine(bottomLeft, topLeft, frame);
    double hx = 0.0;
    double hy = 0.0;
    double third = 0.0;
    mSource.GetHotSpot(hx, hy, third);
    const cHudStyle cross(kHandleCrossColor);
    // The lines extend far beyond the picture on both sides, so the cross stays visible when the
    // handle lies outside the frame.
    overlay.DrawLine(cPoint2D{left + hx, -kHandleCrossReach}, cPoint2D{left + hx, kHandleCrossReach}, cross);
    overlay.DrawLine(cPoint2D{-kHandleCrossReach, top + hy}, cPoint2D{kHandleCrossReach, top + hy}, cross);
}

// ---- The editor -----------------------------------------------------------------------------------------------------

cParameterSequenceSourceDefaultGUI::cParameterSequenceSourceDefaultGUI(cGroupGUI* group,
                                                                       cParameterSequenceSource* parameter,
                                                                       int32_t showHandleRow)
    : cSimpleParameterGUI<cSequenceSource>(group, parameter), mSequence(parameter),
      mShowHandleRow(showHandleRow != 0 ? 1 : 0) {}

cParameterSequenceSourceDefaultGUI::~cParameterSequenceSourceDefaultGUI() {
    // The context's callback captures this editor; left on the canvas, it would call into a
    // destroyed object.
    EndHandleContext();
}

void cParameterSequenceSourceDefaultGUI::EndHandleContext() {
    cSetHandleMetaContext* context = mHandleContext;
    if (context == nullptr)
        return;
    // Marked before the pop, because the context's destructor checks how it was ended to decide
    // whether to restore the preview, and the pop may already delete it.
    context->EndByEditor();
    // The pop detaches the context, which reports a cancel (clearing the field); the preview tool deletes it.
    PopCanvasContext(context);
    mHandleContext = nullptr;
}

// The set of rows depends on the source type at this moment. A later change to or from a file
// therefore needs a new layout; Update only refreshes rows that exist.
void cParameterSequenceSourceDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const cWString help = HelpText();
    const int32_t y = context.Y();
    const int32_t c0 = context.Column(0);
    const int32_t c3 = context.Column(3);
    const int32_t c5 = context.Column(5);
    const cSequenceSource* value = mSequence->ValueAddress();

    mSeparatorId = AddKeySeparator(context, kSequenceSourceHeightNoHandle);
    int32_t row = y + kEditorRowOffset;
    mSourceButtonId = TakeSequenceId(context);
    window->AddValueField(mSourceButtonId, Span(c3, c5 - kEditorValueGap, row, kEditorControlHeight), cWString());
    window->SetGadgetLabelAlign(mSourceButtonId, 1, value->GetName());
    window->SetGadgetHelp(mSourceButtonId, help, cWString());
    mLabelId = AddNameLabel(context, c0, row, c3 - kEditorValueGap);

    if (value->Type() == cSequenceSource::kTypeFile) {
        row += kSequenceRowStep;
        mBrowseButtonId = TakeSequenceId(context);
        window->AddDialogButton(mBrowseButtonId, Span(c3, c5 - kEditorValueGap, row, kEditorControlHeight),
                                GetLocalizedText(kTextBrowse));
        window->SetGadgetHelp(mBrowseButtonId, help, cWString());
        row += kSequenceRowStep;
        mPathFieldId = TakeSequenceId(context);
        window->AddStringGadget(mPathFieldId, Span(c3, c5 - kEditorValueGap, row, kEditorControlHeight),
                                value->FileName());
        // The path is shown for reading only; it changes through the file chooser.
        cAIRequester::SetStringGadgetReadOnly(window, mPathFieldId, true);
        window->SetGadgetHelp(mPathFieldId, help, cWString());
    }
    if (mShowHandleRow != 0) {
        row += kSequenceRowStep;
        mHandleButtonId = TakeSequenceId(context);
        window->AddValueField(mHandleButtonId, Span(c3, c5 - kEditorValueGap, row, kEditorControlHeight), cWString());
        window->SetGadgetHelp(mHandleButtonId, help, cWString());
        // Called once the button's id is set, since RefreshHandleButton does nothing while it is
        // -1.
        RefreshHandleButton();
        mHandleLabelId = TakeSequenceId(context);
        window->AddTextAligned(mHandleLabelId, Span(c0, c3 - kEditorValueGap, row, kEditorControlHeight),
                               GetLocalizedText(kTextHandleLabel), 2);
        window->SetGadgetHelp(mHandleLabelId, help, cWString());
    }
    context.AddY(mShowHandleRow != 0 ? kSequenceSourceHeight : kSequenceSourceHeightNoHandle);
}

void cParameterSequenceSourceDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    // A handle still being placed is cancelled along with the row that started it.
    EndHandleContext();
    for (int32_t* id : {&mLabelId, &mSourceButtonId, &mBrowseButtonId, &mPathFieldId, &mHandleButtonId, &mHandleLabelId,
                        &mSeparatorId})
        RemoveGadgetId(context, *id);
    // Has to make the same choice as CreateGadgets, or the editors below would be reckoned from a
    // different position.
    context.AddY(mShowHandleRow != 0 ? kSequenceSourceHeight : kSequenceSourceHeightNoHandle);
}

void cParameterSequenceSourceDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cSequenceSource>::Update(reason);
    if (Window() != nullptr && mSourceButtonId != -1)
        Window()->SetGadgetLabelAlign(mSourceButtonId, 1, mSequence->ValueAddress()->GetName());
    if (Window() != nullptr && mPathFieldId != -1)
        cAIRequester::SetStringGadgetText(Window(), mPathFieldId, mSequence->ValueAddress()->FileName());
    RefreshHandleButton();
}

void cParameterSequenceSourceDefaultGUI::RefreshHandleButton() {
    if (Window() != nullptr && mHandleButtonId != -1)
        Window()->SetGadgetLabelAlign(mHandleButtonId, 1,
                                      GetLocalizedText(HandleKindText(mSequence->ValueAddress()->HotSpotMode())));
}

// Returns false when the chooser is dismissed and leaves path untouched, so callers can drop the
// whole operation. The chooser is started from the current file name.
bool cParameterSequenceSourceDefaultGUI::ChooseFile(const cSequenceSource& value, cWString* path) {
    cFileBrowser chooser = cFileBrowser::cFileBrowserAtDrive();
    chooser.SetTitle(GetLocalizedText(kTextChooseImageFile));
    chooser.SetDirectory(value.FileName());
    if (!chooser.Run(1))
        return false;
    *path = chooser.GetPath();
    return true;
}

// Returns whether the parameter was written; callers rebuild the layout only in that case.
bool cParameterSequenceSourceDefaultGUI::Store(const cSequenceSource& value) {
    // The entry already chosen is no change (and no step of the panel's history).
    if (value == *mSequence->ValueAddress())
        return false;
    mSequence->SetValueNoKey(value);
    return true;
}

void cParameterSequenceSourceDefaultGUI::ChooseSource() {
    cSequenceSource value = mSequence->Value();
    std::unique_ptr<cAIMenu> menu(cSequenceSource::BuildMenu(value.Type()));
    // The current entry under the pointer: the spot or the file entry; a clip's entry sits in the submenu.
    const int32_t chosen = menu->Popup(value.Type() == cSequenceSource::kTypeFile ? 1 : 0);
    // The menu is destroyed before a chooser or a question can open.
    menu.reset();
    if (chosen < 0)
        return;
    if (chosen == cSequenceSource::kTypeFile) {
        cWString path;
        if (!ChooseFile(value, &path))
            return;
        // Only type and path change; the clip and layer ids are carried over. Picking the same
        // file again gives an equal value, so Store refuses it and no layout follows.
        value.Set(cSequenceSource::kTypeFile, value.ClipId(), value.LayerId(), path, false);
        if (Store(value))
            Relayout();
        return;
    }
    if (chosen >= cSequenceSource::kTypeClip && chosen <= cSequenceSource::kTypeClipEnd) {
        // A clip never saved asks first; declining keeps the source.
        if (!value.SelectType(chosen, false))
            return;
        if (Store(value))
            Relayout();
        return;
    }
    // Noted before Set overwrites the type, as it decides below whether file rows have to be
    // removed.
    const bool wasFile = value.Type() == cSequenceSource::kTypeFile;
    value.Set(chosen, value.ClipId(), value.LayerId(), value.FileName(), false);
    if (!Store(value))
        return;
    Update(0);
    // The file rows go with the file source.
    if (wasFile)
        Relayout();
}

void cParameterSequenceSourceDefaultGUI::ChooseHandle() {
    const int32_t current = mSequence->ValueAddress()->HotSpotMode();
    cAIMenu menu;
    int32_t currentRow = 0;
    // Rows follow kHandleMenuKinds while the item code is the kind itself. Popup takes a row and
    // returns a code, so the current row is tracked separately; it stays 0 if the current kind is
    // not in the list.
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t kind = kHandleMenuKinds[i];
        menu.AddItem(GetLocalizedText(HandleKindText(kind)), kind,
                     (kind == current ? kMenuItemMarked : 0u) | kMenuItemNoSplit, nullptr, nullptr);
        if (kind == current)
            currentRow = i;
    }
    const int32_t chosen = menu.Popup(currentRow);
    if (chosen >= 0) {
        cSequenceSource value = mSequence->Value();
        value.SetHotSpotMode(chosen);
        // The user kind is not stored yet: it needs a position, so the value goes to the canvas
        // context and reaches the parameter on release. If a context is already active, choosing
        // it again changes nothing.
        if (chosen != cSequenceSource::kHotSpotUser) {
            Store(value);
        } else if (mHandleContext == nullptr) {
            auto* context = new cSetHandleMetaContext(
                mSequence->Filter(), this, value,
                [this](const cSequenceSource& source, int32_t phase) { OnHandle(source, phase); });
            // Set before the push, so that a cancel reported during it clears the field instead of
            // being overwritten afterwards.
            mHandleContext = context;
            if (!PushCanvasContext(context))
                mHandleContext = nullptr;
        }
    }
    // Shows the stored kind, so the button keeps its old text while a position is still being
    // picked.
    RefreshHandleButton();
}

void cParameterSequenceSourceDefaultGUI::OnHandle(const cSequenceSource& source, int32_t phase) {
    if (phase == kHandleCancel) {
        // Taken off the canvas: nothing is stored (the preview tool deletes the context).
        mHandleContext = nullptr;
        return;
    }
    // Press and drag need nothing here, as the context redraws its own copy.
    if (phase != kHandleRelease)
        return;
    cSetHandleMetaContext* context = mHandleContext;
    // Stored before the pop, whose detach reports a cancel back into this method. That nested call
    // only clears the field and returns, so the value is kept.
    mSequence->SetValueNoKey(source);
    if (context != nullptr) {
        context->EndByEditor();
        mHandleContext = nullptr;
        PopCanvasContext(context);
    }
    RefreshHandleButton();
}

int32_t cParameterSequenceSourceDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // The id >= 0 tests below matter because rows that were not built have the id -1, which an
    // event without a gadget could otherwise match.
    const int32_t id = EventGadget(data);
    if (id >= 0 && code == kEditorEventPressed && id == mSourceButtonId) {
        ChooseSource();
        return 1;
    }
    if (id >= 0 && code == kEditorEventReleased && id == mBrowseButtonId) {
        cSequenceSource value = mSequence->Value();
        cWString path;
        if (ChooseFile(value, &path)) {
            // The source already has the file type when this button exists, so the rows stay the
            // same and Update is enough to show the new path.
            value.Set(value.Type(), value.ClipId(), value.LayerId(), path, false);
            mSequence->SetValueNoKey(value);
            Update(0);
        }
        // The event counts as handled even if the chooser was dismissed.
        return 1;
    }
    if (id >= 0 && code == kEditorEventPressed && id == mHandleButtonId) {
        ChooseHandle();
        return 1;
    }
    return cSimpleParameterGUI<cSequenceSource>::HandleEvent(window, code, data);
}

void RegisterSequenceSourceGUI() {
    RegisterParameterGUIClass<cParameterSequenceSourceDefaultGUI, cParameterSequenceSource>(
        "cParameterSequenceSourceDefaultGUI");
}

} // namespace nFilterStack
