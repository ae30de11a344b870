// The multi-plane camera's import of planes: a first requester chooses between the project's clips and the current
// clip's layers, a second lists them with a tick, a colour swatch and a depth each; every ticked row becomes a plane.
#include <algorithm>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "effects/motion/multi_plane_camera_filter.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kImportFlags = 0x2000014;
constexpr int32_t kImportWidth = 286;
constexpr int32_t kImportLine = 19;
constexpr int32_t kImportOk = 1;
constexpr int32_t kImportCancel = 2;
constexpr int32_t kChoiceClips = 20;
constexpr int32_t kChoiceLayers = 22;
// Row r of the list owns the ids from kRowBase + 100 * r: offset 0 is the check box, 1 the swatch,
// 2 the name, 3 the "Z:" label, 4 the depth field and 5 its stepper. So 334 is the depth field of
// row 2.
constexpr int32_t kRowBase = 130;
constexpr uint32_t kImportTextEdited = 106;
constexpr uint32_t kImportStep = 212;
constexpr uint32_t kImportPressed = 200;
constexpr uint32_t kImportReleased = 201;
constexpr uint32_t kImportTyped = 230;

// The remembered choice, for the rest of the run.
int32_t gImportChoice = kChoiceClips;

constexpr uint32_t kImportColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFF00u};

// What the dialog and the two callbacks share. It lives on the stack of RunImportDialog. The
// result is 1 for OK, -1 for cancel and stays 0 if the requester ends without either; only 1 lets
// the import go on.
struct cImportRun {
    cFSFMultiPlaneCamera* filter = nullptr;
    int32_t result = 0;
    std::vector<cFSFMultiPlaneCamera::cImportRow> rows;
};

// Points at a local of the running RunImportDialog, so each way out of that method has to put the
// previous value back.
cImportRun* gImportRun = nullptr;

// Splits a localised text at its line breaks. The last piece is appended even when empty, so the
// list has at least one line, and the requesters size themselves by that count.
cWStringList ImportLines(uint32_t text) {
    cWStringList lines;
    const cWString whole = GetLocalizedText(text);
    cWString line;
    for (int32_t i = 0; i < whole.Length(); ++i) {
        if (whole[i] == u'\n') {
            lines.Append(line);
            line = cWString();
        } else {
            line += cWString(std::u16string(1, whole[i]).c_str());
        }
    }
    lines.Append(line);
    return lines;
}

// The result is stored before the modal loop is told to end, because RunImportDialog reads it once
// the loop has returned.
void EndImport(cAIRequester* window, int32_t result) {
    if (gImportRun != nullptr)
        gImportRun->result = result;
    cAIRequester::EndModal(window);
}

// Gives the first character of the typed text; without data or text it returns false and leaves
// the key untouched.
bool TypedKey(void* data, char16_t& key) {
    const auto* typed = static_cast<const cAITypedText*>(data);
    if (typed == nullptr || typed->text.IsEmpty())
        return false;
    key = typed->text[0];
    return true;
}

// Events that come while no user data is set, such as during the building of the requester or its
// deletion, are answered without being handled.
int64_t ImportChoiceCallback(cAIRequester* window, uint32_t code, void* data) {
    if (cAIRequester::GetUserData(window) == nullptr)
        return 1;
    char16_t key = 0;
    // The toolkit tells a click on a choice or a button by its release event.
    if (code == kImportReleased) {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        const int32_t gadget = pointer != nullptr ? pointer->gadget : 0;
        if (gadget == kChoiceClips || gadget == kChoiceLayers) {
            // Stored at the click and not at OK, so the choice is remembered even if the requester
            // is then cancelled.
            gImportChoice = gadget;
            cAIRequester::SelectGadget(window, kChoiceClips, gImportChoice == kChoiceClips);
            cAIRequester::SelectGadget(window, kChoiceLayers, gImportChoice == kChoiceLayers);
        } else if (gadget == kImportOk) {
            EndImport(window, 1);
        } else if (gadget == kImportCancel) {
            EndImport(window, -1);
        }
    } else if (code == kImportTyped && TypedKey(data, key)) {
        // 13 is Return and 27 is Escape; they end the requester as OK and Cancel do.
        if (key == 13)
            EndImport(window, 1);
        else if (key == 27)
            EndImport(window, -1);
    }
    return 1;
}

// The row's swatch follows the screen colour under the pointer until a click: the left button keeps the colour, any
// other button cancels the pick (the caller puts the previous colour back).
struct cSwatchPick {
    cAIRequester* window;
    int32_t row;
    uint32_t colour;
};

// State 0 only previews the colour on the swatch, state 2 gives up the pick, and any other state
// also stores the colour in the row.
int32_t FollowSwatch(void* user, uint32_t colour, int32_t state) {
    auto* pick = static_cast<cSwatchPick*>(user);
    if (state == 2)
        return 0;
    // The top byte is forced to full opacity, like the starting colours in kImportColours.
    const uint32_t opaque = colour | 0xFF000000u;
    pick->window->SetGadgetColor(kRowBase + 100 * pick->row + 1, opaque, 0);
    if (state != 0 && gImportRun != nullptr)
        gImportRun->rows[size_t(pick->row)].colour = opaque;
    return 1;
}

int64_t ImportRowsCallback(cAIRequester* window, uint32_t code, void* data) {
    if (cAIRequester::GetUserData(window) == nullptr || gImportRun == nullptr)
        return 1;
    std::vector<cFSFMultiPlaneCamera::cImportRow>& rows = gImportRun->rows;
    // Turns a gadget id back into its row, or -1 if it isn't the gadget with that offset. For 334
    // and offset 4, 200 / 100 gives row 2 with no remainder; with offset 0 the remainder is 4, so
    // the answer is -1. Ids beyond the last row give -1 too.
    auto rowOf = [&](int32_t gadget, int32_t offset) {
        const int32_t row = (gadget - kRowBase - offset) / 100;
        return gadget >= kRowBase && (gadget - kRowBase - offset) % 100 == 0 && row < int32_t(rows.size()) ? row : -1;
    };
    // Typed and stepped depths live only in the gadget's text until the requester is confirmed;
    // the row's own depth is out of date until then.
    auto depthOf = [&](int32_t row) {
        return cAIRequester::GetGadgetText(window, kRowBase + 100 * row + 4).ToDouble();
    };
    char16_t key = 0;
    if (code == kImportTextEdited) {
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr && rowOf(change->gadget, 4) >= 0)
            KeepSignedReal(change->text);
    } else if (code == kImportPressed) {
        // The swatch is a text, which tells its press (and its release, after the pick): the press starts the pick.
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (const int32_t swatch = pointer != nullptr ? rowOf(pointer->gadget, 1) : -1; swatch >= 0) {
            // Kept because the preview repaints the swatch before anything is decided: a cancelled
            // pick has to restore the gadget as well as the row.
            const uint32_t before = rows[size_t(swatch)].colour;
            cSwatchPick pick{window, swatch, before};
            if (TrackPointerUntilClick(FollowSwatch, &pick) == 0) {
                rows[size_t(swatch)].colour = before;
                window->SetGadgetColor(pointer->gadget, before, 0);
            }
        }
    } else if (code == kImportStep) {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        // The step is added to whatever the field holds now and written back as a whole number, so
        // 12.4 stepped by 1 becomes 13.
        if (const int32_t row = pointer != nullptr ? rowOf(pointer->gadget, 5) : -1; row >= 0)
            cAIRequester::SetStringGadgetText(window, kRowBase + 100 * row + 4,
                                              cWString::Format(u"%0.0f", depthOf(row) + pointer->value));
    } else if (code == kImportReleased) {
        // A click on a check box or a button comes as its release.
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            return 1;
        if (const int32_t row = rowOf(pointer->gadget, 0); row >= 0) {
            // The row holds the tick and the check box is set to match it, so the two can't drift
            // apart.
            rows[size_t(row)].ticked = !rows[size_t(row)].ticked;
            cAIRequester::SelectGadget(window, pointer->gadget, rows[size_t(row)].ticked);
        } else if (pointer->gadget == kImportOk) {
            // The depths have to be read before the requester ends, since RunImportRequester
            // deletes the window and its texts before the rows are used. Return does the same
            // below.
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i].depth = depthOf(int32_t(i));
            EndImport(window, 1);
        } else if (pointer->gadget == kImportCancel) {
            EndImport(window, -1);
        }
    } else if (code == kImportTyped && TypedKey(data, key)) {
        if (key == 13) {
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i].depth = depthOf(int32_t(i));
            EndImport(window, 1);
        } else if (key == 27) {
            EndImport(window, -1);
        }
    }
    return 1;
}

// Runs the requester modally and deletes it.
void RunImportRequester(cAIRequester* window, cFSFMultiPlaneCamera* filter) {
    cAIRequester::SetUserData(window, filter);
    // Noted before the loop, as the window may be gone afterwards. A valid window with another
    // serial is a different one at the same address and mustn't be deleted here.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial) {
        // Cleared first so that a callback during the deletion returns at once.
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
}

// The ids count up from 10, so at most ten lines fit before they reach kChoiceClips.
void AddTextLines(cAIRequester* window, const cWStringList& lines, int32_t y) {
    for (int32_t i = 0; i < lines.Count(); ++i)
        window->AddText(10 + i, cIntRect{false, 8, y + kImportLine * i, kImportWidth - 16, kImportLine}, lines[i]);
}

// The cancel button starts at 188 and is 90 wide, which leaves the same margin of 8 on the right
// as OK has on the left.
void AddButtons(cAIRequester* window, int32_t y, uint32_t okText) {
    window->AddActionButton(kImportOk, cIntRect{false, 8, y, 90, 17}, GetLocalizedText(okText));
    window->AddActionButton(kImportCancel, cIntRect{false, kImportWidth - 98, y, 90, 17}, GetLocalizedText(1006));
}

} // namespace

// Runs the two requesters one after the other. The filter gets its planes only after the second is
// confirmed, so cancelling either leaves the planes as they were.
void cFSFMultiPlaneCamera::RunImportDialog() {
    cImportRun run;
    run.filter = this;
    cImportRun* outer = gImportRun;
    gImportRun = &run;
    // The choice.
    const cWStringList choiceLines = ImportLines(44851);
    // With two lines of text the height is 110: the radio buttons start at 42 and 61, and the
    // buttons at 86 end at 103.
    cAIRequester* choice = CreateRequester(cIntRect{false, 0, 0, kImportWidth, kImportLine * choiceLines.Count() + 72},
                                           kImportFlags, GetLocalizedText(44850), ImportChoiceCallback);
    if (choice == nullptr) {
        gImportRun = outer;
        return;
    }
    AddTextLines(choice, choiceLines, 4);
    const int32_t toggles = 4 + kImportLine * choiceLines.Count();
    choice->AddRadioButton(kChoiceClips, cIntRect{false, 8, toggles, kImportWidth - 16, 17}, GetLocalizedText(44852),
                           gImportChoice == kChoiceClips);
    choice->AddRadioButton(kChoiceLayers, cIntRect{false, 8, toggles + 19, kImportWidth - 16, 17},
                           GetLocalizedText(44853), gImportChoice == kChoiceLayers);
    AddButtons(choice, toggles + 44, 44854);
    RunImportRequester(choice, this);
    if (run.result != 1) {
        gImportRun = outer;
        return;
    }

    // The rows: the project's clips or the current clip's layers.
    const bool clips = gImportChoice == kChoiceClips;
    cMultiProject* current = GetCurrentProject();
    if (clips) {
        cStoryboard* document = GetCurrentStoryboard();
        // Without a storyboard the list is simply empty. A null drawing still gets a row with an
        // empty name, so row i stays drawing i.
        for (int32_t i = 0; document != nullptr && i < document->GetDrawingCount(); ++i) {
            const cStoryboard::cDrawing* drawing = document->GetDrawingAt(i);
            cImportRow row;
            row.name = drawing != nullptr ? drawing->GetTitle(false) : cWString();
            // The clip being worked on starts unticked, the others ticked; the layer list below
            // treats the current layer the same way.
            row.ticked = drawing == nullptr || drawing->GetContent() != current;
            run.rows.push_back(row);
        }
    } else if (current != nullptr) {
        for (int32_t i = 0; i < current->mLayerCount; ++i) {
            const cLayer* layer = cMultiProject::GetLayerAt(current, i);
            cImportRow row;
            row.name = layer != nullptr ? layer->mName : cWString();
            row.ticked = layer != current->mCurrentLayer;
            run.rows.push_back(row);
        }
    }
    for (size_t i = 0; i < run.rows.size(); ++i) {
        // The six colours repeat, so row 6 looks like row 0.
        run.rows[i].colour = kImportColours[i % 6];
        // Rows start 100 units apart, each farther from the default camera than the one before:
        // row 3 is at -300.
        run.rows[i].depth = -100.0 * double(i);
    }
    const cWStringList rowLines = ImportLines(clips ? 44870 : 44880);
    const int32_t count = int32_t(run.rows.size());
    cAIRequester* list =
        CreateRequester(cIntRect{false, 0, 0, kImportWidth, kImportLine * (count + rowLines.Count()) + 34},
                        kImportFlags, GetLocalizedText(44860), ImportRowsCallback);
    // The first requester left 1 here. Without the reset, a list that couldn't be created or was
    // closed without a button would count as confirmed.
    run.result = 0;
    if (list != nullptr) {
        AddTextLines(list, rowLines, 4);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t y = 4 + kImportLine * (rowLines.Count() + i);
            const int32_t id = kRowBase + 100 * i;
            list->AddToggleGadget(id, cIntRect{false, 8, y, 17, 17}, cWString(), run.rows[size_t(i)].ticked);
            list->AddText(id + 1, cIntRect{false, 30, y, 17, 17}, cWString());
            list->SetGadgetColor(id + 1, run.rows[size_t(i)].colour, 0);
            list->AddText(id + 2, cIntRect{false, 52, y, 120, 17}, run.rows[size_t(i)].name);
            list->AddText(id + 3, cIntRect{false, 176, y, 20, 17}, cWString(u"Z:"));
            // Shows the row's starting depth; on OK this text is what replaces it.
            list->AddStringGadget(id + 4, cIntRect{false, 198, y, 60, 17}, cWString::Format(u"%d", -100 * i));
            list->AddGadgetKind14(id + 5, cIntRect{false, 260, y, 17, 17}, cWString());
        }
        AddButtons(list, 4 + kImportLine * (rowLines.Count() + count) + 4, 1005);
        RunImportRequester(list, this);
    }
    if (run.result == 1) {
        if (clips)
            ImportClips(run.rows);
        else
            ImportLayers(run.rows);
    }
    gImportRun = outer;
}

} // namespace nFilterStack
