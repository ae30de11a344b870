/*
 * Moves the image, the selection and the camera path by the offset kept in the tool's moveX and
 * moveY. The move is set first, by SetOffsetToolMove or by a nudge; OffsetHover then previews it,
 * and the begin, dab and end callbacks apply it, with a kind that says which targets are meant.
 * The live image is rebuilt from the backup image each time, so repeated previews do not add up.
 * The moved selection is built in the selection's display copy and becomes the real mask only in
 * TakeScratch. OffsetNudge runs the whole sequence in one call.
 */
#include "tools/offset/offset_tool.h"

#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "shell/input_queue.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kTextOffsetTool = 23900;
constexpr uint32_t kTextOffsetPlain = 23911;
constexpr uint32_t kTextOffsetWrapped = 23941;
// The undo name of a camera path move.
constexpr uint32_t kTextOffsetUndo = 10085057;
constexpr uint32_t kOffsetModeEntryWord = 0xff000000;

// The two drawing modes: the menu (labels) and the script names, each ended by an empty item.
struct cOffsetModeList {
    cWString plainLabel;
    cWString wrappedLabel;
    cWString plainName{u"plain"};
    cWString wrappedName{u"wrapped"};
    // Writable arrays, because the menu item takes a plain char pointer, to which a string literal
    // does not convert.
    char plainAction[16] = "Drawing Mode 1";
    char wrappedAction[16] = "Drawing Mode 2";
    cAIMenuItem menu[3];
    cAIMenuItem names[3];

    // The items point at the strings and arrays of this same object. A copy of the list would
    // still point into the original, so it must stay where it was built.
    cOffsetModeList()
        : plainLabel(GetLocalizedText(kTextOffsetPlain)), wrappedLabel(GetLocalizedText(kTextOffsetWrapped)) {
        Set(menu[0], &plainLabel, kOffsetModePlain, plainAction);
        Set(menu[1], &wrappedLabel, kOffsetModeWrapped, wrappedAction);
        Set(names[0], &plainName, kOffsetModePlain, nullptr);
        Set(names[1], &wrappedName, kOffsetModeWrapped, nullptr);
    }
    static void Set(cAIMenuItem& item, cWString* label, uint32_t mode, char* action) {
        item.label = label;
        item.labelColor = kOffsetModeEntryWord;
        item.id = int32_t(mode);
        item.actionName = action;
    }
};

// Built on the first call, not at program start, since the constructor asks for localised texts.
// It lives until the program ends, as the tools keep pointers to its arrays.
cOffsetModeList& OffsetModes() {
    static cOffsetModeList modes;
    return modes;
}

// Null without a context or when the active tool is of another kind; the callbacks return early on
// it.
cOffsetTool* OffsetOf(cPaintContext* ctx) {
    return ctx != nullptr ? AsOffsetTool(ctx->tool) : nullptr;
}

bool Wrapped(const cOffsetTool* tool) {
    return tool->drawingMode == kOffsetModeWrapped;
}

// The clip's selection while it restricts painting: the stencil is on and something is selected.
cSelectionMask* ActiveSelection(cPaintContext* ctx) {
    if (ctx->stencilMask == nullptr || ctx->clip == nullptr) {
        return nullptr;
    }
    cSelectionMask* selection = FindSelectionMask(ctx->clip);
    // A mask without samples or with trivial set counts as no selection, and the callers then move
    // the whole image.
    if (selection == nullptr || selection->mask == nullptr || !selection->mask->HasSamples() ||
        selection->trivial != 0) {
        return nullptr;
    }
    return selection;
}

bool ImagesReady(const cPaintContext* ctx) {
    return ctx->backupImage != nullptr && ctx->currentImage != nullptr && ctx->backupImage->HasPixels() &&
           ctx->currentImage->HasPixels();
}

// The live image = the backup moved by (dx, dy); in the wrapped mode also at the eight repeats around, the move not
// reduced first, so that a move beyond the image leaves part of it empty.
void ShiftImage(cPaintContext* ctx, const cOffsetTool* tool) {
    if (!ImagesReady(ctx)) {
        return;
    }
    cRGBABlock* live = ctx->currentImage;
    const cRGBABlock* backup = ctx->backupImage;
    const int32_t w = backup->Width();
    const int32_t h = backup->Height();
    // Cleared first, because the copies need not cover the whole image and the old pixels would
    // show in the gaps.
    live->Clear();
    for (int32_t j = -1; j <= 1; ++j) {
        for (int32_t i = -1; i <= 1; ++i) {
            if ((i == 0 && j == 0) || Wrapped(tool)) {
                // With w = 100 and a wrapped move of 30 the copies start at -70, 30 and 130: the
                // first fills columns 0 to 29 with source columns 70 to 99, the last falls
                // outside. With a move of 150 they start at 50, 150 and 250, and columns 0 to 49
                // stay empty.
                backup->CopyRectClipDst(0, 0, live, tool->moveX + i * w, tool->moveY + j * h, w, h);
            }
        }
    }
}

// The scratch (the selection's display copy) = the selection mask moved by the tool's move.
void ShiftMask(cSelectionMask* selection, const cOffsetTool* tool) {
    // The selection mask is only read here, so the next preview starts again from the unmoved
    // selection.
    if (cMask8Block* scratch = selection->GetDisplayCopy()) {
        selection->mask->PasteAt(scratch, tool->moveX, tool->moveY, Wrapped(tool));
    }
}

// The live image = the backup with the selected pixels cut out and pasted again moved; the scratch gets the moved mask.
void ShiftImageWithSelection(cPaintContext* ctx, cSelectionMask* selection, const cOffsetTool* tool) {
    if (!ImagesReady(ctx)) {
        return;
    }
    // Pixels come from the backup and go to the live image, so the call can be repeated with
    // another move without cutting the selection out twice.
    selection->mask->MoveSelection(selection->GetDisplayCopy(), ctx->backupImage, ctx->currentImage, tool->moveX,
                                   tool->moveY, true, Wrapped(tool), true);
}

// The scratch becomes the selection (one undo step), shown over the whole clip.
void TakeScratch(cPaintContext* ctx, cSelectionMask* selection) {
    // Reads the scratch that a shift has filled before; without one the selection stays as it is.
    cMask8Block* scratch = selection->displayCopy;
    if (scratch == nullptr) {
        return;
    }
    const int32_t w = selection->mask->mWidth;
    const int32_t h = selection->mask->mHeight;
    // The undo step must come before the copy, as it has to record the mask that is about to be
    // overwritten.
    PushSelectionUndo(selection, 0, 0, w, h, 0);
    cMask8Block::CopyRectTo(scratch, 0, 0, selection->mask, 0, 0, w, h);
    selection->MarkChanged(0, 0, w, h);
    // Tested again because an unwrapped move can push the selection out of the clip altogether.
    selection->TestEmpty();
    ctx->RequestRedraw();
}

// The scratch back in step with the selection: the outline shows the selection where it is.
void ResetScratch(cSelectionMask* selection) {
    if (cMask8Block* scratch = selection->GetDisplayCopy()) {
        cMask8Block::CopyRectTo(selection->mask, 0, 0, scratch, 0, 0, selection->mask->mWidth,
                                selection->mask->mHeight);
    }
}

// The camera path's move as one undo step.
class cCameraPathMoveUndo : public cUndoInterface {
public:
    // Keeps the distance instead of the path: a move of (5, -2) is undone by (-5, 2) and redone by
    // (5, -2). The clip is only pointed to, not owned, so it must outlive this step.
    cCameraPathMoveUndo(cMultiProject* clip, int32_t dx, int32_t dy)
        : cUndoInterface(GetLocalizedText(kTextOffsetUndo)), mClip(clip), mDx(dx), mDy(dy) {}
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override {
        mClip->OffsetCameraPath(-mDx, -mDy);
        mClip->SetRedrawPending();
        return 1;
    }
    int32_t Redo() override {
        mClip->OffsetCameraPath(mDx, mDy);
        mClip->SetRedrawPending();
        return 1;
    }

private:
    cMultiProject* mClip;
    int32_t mDx;
    int32_t mDy;
};

void MoveCameraPath(cPaintContext* ctx, const cOffsetTool* tool) {
    if (ctx->clip == nullptr) {
        return;
    }
    auto* undo = new (std::nothrow) cCameraPathMoveUndo(ctx->clip, tool->moveX, tool->moveY);
    // A step that was not pushed has no other owner and is deleted here; a pushed one must not be
    // touched again. If the allocation fails, the path is still moved, just without an undo step.
    if (undo != nullptr && !undo->WasPushed()) {
        delete undo;
    }
    ctx->clip->OffsetCameraPath(tool->moveX, tool->moveY);
    ctx->clip->SetRedrawPending();
}

// The preview of the move, under the tool lock: shown through the feedback rectangle, then the live image is the
// backup again.
void OffsetHover(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    // Checked before the lock is taken, so the early return has nothing to unlock.
    cOffsetTool* tool = OffsetOf(ctx);
    if (tool == nullptr) {
        return;
    }
    LockTools();
    cSelectionMask* selection = ActiveSelection(ctx);
    // With an active selection as a target the image moves only inside it, or just the mask moves
    // if the image is not a target. If the selection is not a target, the whole image moves even
    // though something is selected.
    if (selection != nullptr && tool->selection != 0) {
        if (tool->image != 0) {
            ShiftImageWithSelection(ctx, selection, tool);
        } else {
            ShiftMask(selection, tool);
        }
        ctx->RequestRedraw();
    } else if (tool->image != 0) {
        ShiftImage(ctx, tool);
    }
    ctx->SetFeedbackRect(0, 0, ctx->width, ctx->height);
    // Must follow the feedback call, which shows the moved pixels. Without it the preview would
    // remain in the live image as if the move had been applied.
    if (ImagesReady(ctx)) {
        cRGBABlock::CopyPixelsTo(ctx->backupImage, ctx->currentImage);
    }
    UnlockTools();
}

void OffsetBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t kind) {
    (void)sample;
    cOffsetTool* tool = OffsetOf(ctx);
    if (tool == nullptr) {
        return;
    }
    cSelectionMask* selection = ActiveSelection(ctx);
    if (selection != nullptr && tool->selection != 0) {
        // A preview may have left the moved mask in the scratch; the stroke starts again from the
        // real selection.
        ResetScratch(selection);
        if (kind != kOffsetApplyImage) {
            ctx->RequestRedraw();
        }
    }
}

void MoveCameraOrShow(cPaintContext* ctx, const cOffsetTool* tool, int32_t kind);

// The kind splits the work. kOffsetApplyImage changes the image and leaves the selection mask
// alone, kOffsetApplySelectionAndCamera changes the mask and the camera path but not the image,
// and kOffsetApplyNudge does image and mask together. What is really moved also depends on the
// tool's three target switches.
void OffsetDab(cPaintContext* ctx, const cPenEvent& sample, int32_t kind) {
    (void)sample;
    cOffsetTool* tool = OffsetOf(ctx);
    if (tool == nullptr) {
        return;
    }
    cSelectionMask* selection = ActiveSelection(ctx);
    const bool selectionMoves = selection != nullptr && tool->selection != 0;
    if (selectionMoves && tool->image != 0 && kind != kOffsetApplySelectionAndCamera) {
        ShiftImageWithSelection(ctx, selection, tool);
        ctx->AddDirtyArea(0, 0, ctx->width, ctx->height);
        if (kind == kOffsetApplyImage || kind == kOffsetApplyNudge) {
            // ShiftImageWithSelection has already put the moved mask into the scratch, so a nudge
            // can take it over directly. For kOffsetApplyImage the selection stays unmoved.
            if (kind == kOffsetApplyNudge) {
                TakeScratch(ctx, selection);
            }
            ctx->AddDirtyRect(0, 0, ctx->width, ctx->height);
            return;
        }
    } else if (tool->image != 0 && kind != kOffsetApplySelectionAndCamera) {
        ShiftImage(ctx, tool);
        MoveCameraOrShow(ctx, tool, kind);
        return;
    }
    // Comes here for the selection and camera kind, when the image is not a target, or after a
    // combined shift of a kind that did not return above. The mask is shifted from the unmoved
    // selection, so doing it after a combined shift does not move it twice.
    if (selectionMoves && kind != kOffsetApplyImage) {
        ShiftMask(selection, tool);
        TakeScratch(ctx, selection);
    }
    MoveCameraOrShow(ctx, tool, kind);
}

void MoveCameraOrShow(cPaintContext* ctx, const cOffsetTool* tool, int32_t kind) {
    // No other kind moves the path, so a nudge leaves it in place even with the camera switched
    // on.
    if (tool->camera != 0 && kind == kOffsetApplySelectionAndCamera) {
        MoveCameraPath(ctx, tool);
    }
    ctx->AddDirtyRect(0, 0, ctx->width, ctx->height);
}

void OffsetEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t kind) {
    (void)sample;
    cOffsetTool* tool = OffsetOf(ctx);
    if (tool == nullptr) {
        return;
    }
    if (ActiveSelection(ctx) != nullptr && tool->selection != 0 && kind != kOffsetApplyImage) {
        ctx->RequestRedraw();
    }
    // The selection and camera kind has not touched the image, so there is nothing to commit for
    // it.
    if (tool->image != 0 && kind != kOffsetApplySelectionAndCamera) {
        CommitMainDirtyRegion(ctx);
    }
}

// Ignored: the pen colours, the gradient, the spare image and the healing source; everything else drops the move's
// scratch and shows the clip as it is.
void OffsetContextChanged(cPaintContext* ctx, uint32_t reason) {
    // Dropping the kContextBefore bit treats the notice before a change like the one after it.
    const uint32_t plain = reason & ~kContextBefore;
    if (plain == kContextAPenColour || plain == kContextBPenColour || plain == kContextGradient ||
        plain == kContextSpareImage || plain == kContextHealingSource) {
        return;
    }
    ctx->RequestRedraw();
    CommitMainDirtyRegion(ctx);
    if (ctx->clip != nullptr) {
        // Looks the mask up directly instead of through ActiveSelection, so that the scratch is
        // reset even while the stencil is off. Without a display copy there is nothing to reset.
        if (cSelectionMask* selection = FindSelectionMask(ctx->clip);
            selection != nullptr && selection->mask != nullptr && selection->displayCopy != nullptr) {
            ResetScratch(selection);
        }
    }
}

// One move at once: the selection's scratch made ready, the move set and applied, shown and kept in the backup.
void OffsetNudge(cPaintContext* ctx, uint32_t directions, int32_t amount) {
    cOffsetTool* tool = OffsetOf(ctx);
    if (tool == nullptr) {
        return;
    }
    cSelectionMask* selection = ActiveSelection(ctx);
    if (selection != nullptr && tool->selection != 0) {
        ResetScratch(selection);
        ctx->RequestRedraw();
    }
    // Right wins over left and down over up if both bits are set. Up and left together with an
    // amount of 1 give (-1, -1). The values replace the tool's earlier move and remain set
    // afterwards.
    tool->moveX = (directions & kToolNudgeRight) != 0 ? amount : (directions & kToolNudgeLeft) != 0 ? -amount : 0;
    tool->moveY = (directions & kToolNudgeDown) != 0 ? amount : (directions & kToolNudgeUp) != 0 ? -amount : 0;
    // The image and the selection change as one undo step.
    const int32_t grouped = BeginUndoGroup();
    // TakeScratch records the old selection during this call and SaveImageForUndo follows below;
    // both must stay between the begin and the end of the group to be undone together.
    OffsetDab(ctx, cPenEvent(), kOffsetApplyNudge);
    ctx->FlushDirtyRect();
    if (selection != nullptr && tool->selection != 0) {
        ctx->RequestRedraw();
    }
    // The moved image is committed first and saved for undo after that; a nudge of the selection
    // alone skips both.
    if (tool->image != 0) {
        CommitMainDirtyRegion(ctx);
        if (ctx->clip != nullptr) {
            cMultiProject::SaveImageForUndo(ctx->clip);
        }
    }
    // The group is closed only if the call above reported one as opened.
    if (grouped != 0) {
        EndUndoGroup(GetLocalizedText(kTextOffsetUndo));
    }
}

// The size steps: a pixel up or left, down or right.
void OffsetIncrease(cPaintContext* ctx, int32_t flag) {
    // A nonzero flag picks the vertical axis, so this gives moveY = -1, and a zero flag gives
    // moveX = -1.
    OffsetNudge(ctx, flag != 0 ? kToolNudgeUp : kToolNudgeLeft, 1);
}

void OffsetDecrease(cPaintContext* ctx, int32_t flag) {
    OffsetNudge(ctx, flag != 0 ? kToolNudgeDown : kToolNudgeRight, 1);
}

// Does nothing, since the shift functions already write the finished result into the live image.
void OffsetCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)ctx;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

// Writes the three targets and the mode as decimal text. The current move is not part of a preset.
int32_t OffsetSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cOffsetTool*>(base);
    SetConfigFileString(file, section, cWString(u"image"), cWString::Format(u"%d", tool->image));
    SetConfigFileString(file, section, cWString(u"selection"), cWString::Format(u"%d", tool->selection));
    SetConfigFileString(file, section, cWString(u"camera"), cWString::Format(u"%d", tool->camera));
    SetConfigFileString(file, section, cWString(u"mode"), cWString::Format(u"%d", int32_t(tool->drawingMode)));
    return 1;
}

// The current value is handed over as the default text, so a key the section lacks leaves the
// setting as it was.
int32_t ReadPresetInteger(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t current) {
    return GetConfigFileString(file, section, cWString(key), cWString::Format(u"%d", current)).ToInt();
}

int32_t OffsetLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cOffsetTool*>(base);
    // The target switches are taken as read, since they are only tested against 0.
    tool->image = ReadPresetInteger(file, section, u"image", tool->image);
    tool->selection = ReadPresetInteger(file, section, u"selection", tool->selection);
    tool->camera = ReadPresetInteger(file, section, u"camera", tool->camera);
    const int32_t mode = ReadPresetInteger(file, section, u"mode", int32_t(tool->drawingMode));
    // Only the tool's two modes are taken.
    if (mode == int32_t(kOffsetModePlain) || mode == int32_t(kOffsetModeWrapped)) {
        tool->drawingMode = uint32_t(mode);
    }
    return 1;
}

cTool* OffsetClone(const cTool* tool) {
    (void)tool;
    return NewOffsetTool();
}

void OffsetFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cOffsetTool*>(base);
    if (tool->panel != nullptr) {
        cAIRequester* panel = tool->panel;
        // Cleared before closing, so that code run by the close finds no panel on the tool and
        // cannot close it a second time.
        tool->panel = nullptr;
        CloseOffsetPanel(panel);
    }
    // The name has to be released while the tool still exists.
    ReleaseToolDisplayName(tool);
    delete tool;
}

void OffsetBuildPanel(cPaintContext* ctx) {
    if (cOffsetTool* tool = OffsetOf(ctx)) {
        BuildOffsetPanel(tool);
    }
}

cTool* MakeOffsetTool() {
    return NewOffsetTool();
}

} // namespace

cTool* NewOffsetTool() {
    auto* tool = new (std::nothrow) cOffsetTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    // The base is set up before the callbacks and defaults below, so that these have the last
    // word. A failed allocation has already returned null.
    InitToolBase(tool);
    // This pointer also identifies the tool: AsOffsetTool compares it before casting, so it must
    // not be replaced on a living tool.
    tool->Free = OffsetFree;
    tool->BuildPanel = OffsetBuildPanel;
    tool->SavePreset = OffsetSavePreset;
    tool->LoadPreset = OffsetLoadPreset;
    tool->Clone = OffsetClone;
    tool->IncreaseParameter = OffsetIncrease;
    tool->DecreaseParameter = OffsetDecrease;
    tool->CompositeRegion = OffsetCompositeRegion;
    tool->Hover = OffsetHover;
    tool->BeginStroke = OffsetBeginStroke;
    tool->Dab = OffsetDab;
    tool->EndStroke = OffsetEndStroke;
    tool->ContextChanged = OffsetContextChanged;
    tool->Nudge = OffsetNudge;
    cOffsetModeList& modes = OffsetModes();
    tool->modeList = modes.menu;
    tool->modeList2 = modes.names;
    tool->drawingMode = kOffsetModePlain;
    tool->panel = nullptr;
    // A new tool moves the image and the selection but not the camera path, unwrapped and by
    // nothing until a move is set.
    tool->image = 1;
    tool->selection = 1;
    tool->camera = 0;
    tool->moveX = 0;
    tool->moveY = 0;
    SetToolDisplayName(tool, GetLocalizedText(kTextOffsetTool));
    return tool;
}

// The cast is valid because NewOffsetTool is what sets this Free function; null and tools of other
// kinds give null.
cOffsetTool* AsOffsetTool(cTool* tool) {
    return tool != nullptr && tool->Free == OffsetFree ? static_cast<cOffsetTool*>(tool) : nullptr;
}

void RegisterOffsetTool() {
    RegisterToolFactory(kToolKindPanning, MakeOffsetTool);
}

bool GetOffsetToolCameraTarget(cPaintContext* ctx) {
    const cOffsetTool* tool = OffsetOf(ctx);
    return tool != nullptr && tool->camera != 0;
}

bool GetOffsetToolSelectionTarget(cPaintContext* ctx) {
    const cOffsetTool* tool = OffsetOf(ctx);
    return tool != nullptr && tool->selection != 0;
}

// Writes both outputs in every case, with 0 when another tool is active, so callers need not
// initialise them.
void GetOffsetToolMove(cPaintContext* ctx, int32_t& dx, int32_t& dy) {
    const cOffsetTool* tool = OffsetOf(ctx);
    dx = tool != nullptr ? tool->moveX : 0;
    dy = tool != nullptr ? tool->moveY : 0;
}

// Only stores the move; nothing shifts until a hover or dab reads it. With another tool active the
// values are dropped.
void SetOffsetToolMove(cPaintContext* ctx, int32_t dx, int32_t dy) {
    if (cOffsetTool* tool = OffsetOf(ctx)) {
        tool->moveX = dx;
        tool->moveY = dy;
    }
}
