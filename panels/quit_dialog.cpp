/*
 * Asks what to do with unsaved changes before the program quits, and turns the answer into a quit
 * request or a refusal. ConfirmQuit collects the modified documents, builds a window that lists
 * their titles and runs it modally. A button or key reaches QuitDialogCallback, which hands it to
 * Quit, SaveAndQuit or GoOn; each of them deletes the window, which ends the modal run, and leaves
 * its answer in gResult for ConfirmQuit to return. Saving happens inside that callback, so it is
 * finished before the modal run returns.
 */
#include "panels/quit_dialog.h"

#include <vector>

#include "document/document.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/unattended_answer.h"
#include "panels/internal/panel_window.h"
#include "shell/main_window.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

// Gadgets.
constexpr int32_t kFirstLine = 5;
// The tests look these gadgets up by their literal numbers, so a changed number has to change
// there too.
constexpr int32_t kSecondLine = 6;
constexpr int32_t kDocumentList = 8;
constexpr int32_t kSeparator = 31;
constexpr int32_t kQuitButton = 50;
constexpr int32_t kSaveButton = 51;
constexpr int32_t kCancelButton = 52;

// Texts.
constexpr uint32_t kTitleText = 28200;
constexpr uint32_t kFirstLineText = 28260;
constexpr uint32_t kSecondLineText = 28261;
constexpr uint32_t kQuitLabelText = 28213;
constexpr uint32_t kQuitHelpText = 28251;
constexpr uint32_t kSaveLabelText = 28262;
constexpr uint32_t kSaveHelpText = 28263;
constexpr uint32_t kCancelLabelText = 28214;
constexpr uint32_t kCancelHelpText = 28252;

// Modal, at the pop-up position, in front of the other windows.
constexpr uint32_t kDialogFlags = 0x2000014;
constexpr int32_t kLevel = -2;
constexpr int32_t kQuitWidth = 382;
constexpr int32_t kHeight = 160;
constexpr int32_t kQuitRowHeight = 17;
constexpr int32_t kRowStep = 19;
constexpr int32_t kListHeight = 90;
constexpr int32_t kQuitButtonWidth = 110;

constexpr uint32_t kEventGadgetUp = 201;
constexpr uint32_t kEventTypedKeys = 230;

// The dialog runs modally, so one question at a time: its window and its answer.
cAIRequester* gQuitWindow = nullptr;
// 1 for quitting, -1 for going on; only meaningful once the modal run has ended.
int32_t gResult = -1;

// Gives the documents in the order of the open list, skipping empty slots. The pointers are
// borrowed, so the result is good only while the documents stay open.
std::vector<cDocument*> ModifiedDocuments() {
    std::vector<cDocument*> modified;
    for (int32_t i = 0; i < CountOpenDocuments(); ++i) {
        cDocument* document = GetOpenDocument(i);
        if (document != nullptr && document->IsModified())
            modified.push_back(document);
    }
    return modified;
}

void Quit(cAIRequester* window) {
    gResult = 1;
    SetQuitRequested(1);
    cAIRequester::Delete(window);
}

// Saves every modified document in turn; the first save that fails or is cancelled keeps the program going.
void SaveAndQuit(cAIRequester* window) {
    // The question goes first because a save may ask for a file name. The window pointer must not
    // be used after this.
    cAIRequester::Delete(window);
    for (cDocument* document : ModifiedDocuments()) {
        // Save gives 0 on success. With three documents and a failure at the second, the first
        // stays saved, the third is not tried, and no quit is requested.
        if (document->Save() != 0) {
            gResult = -1;
            return;
        }
    }
    gResult = 1;
    SetQuitRequested(1);
}

void GoOn(cAIRequester* window) {
    gResult = -1;
    cAIRequester::Delete(window);
}

int64_t QuitDialogCallback(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventDeleted:
        // Only the current question clears the pointer; the deletion of another window leaves it
        // alone.
        if (gQuitWindow == window)
            gQuitWindow = nullptr;
        break;
    case kEventGadgetUp: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            break;
        if (pointer->gadget == kQuitButton)
            Quit(window);
        else if (pointer->gadget == kSaveButton)
            SaveAndQuit(window);
        else if (pointer->gadget == kCancelButton)
            GoOn(window);
        break;
    }
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        // The text must hold at least one character before its first one is read; any further
        // characters are ignored.
        if (typed == nullptr || typed->text.IsEmpty())
            break;
        const char16_t key = typed->text[0];
        if (key == u'q' || key == u'Q')
            Quit(window);
        else if (key == 13 || key == u's' || key == u'S')
            SaveAndQuit(window);
        else if (key == 27)
            GoOn(window);
        break;
    }
    default:
        break;
    }
    return 1;
}

} // namespace

int32_t ConfirmQuit(bool allowCancel) {
    const std::vector<cDocument*> modified = ModifiedDocuments();
    if (modified.empty()) {
        SetQuitRequested(1);
        return 1;
    }
    // A second call while the question is up gets -1 and leaves the running question's answer
    // alone.
    if (gQuitWindow != nullptr)
        return -1;
    RestoreMainWindow(GetMainDisplay());
    // Clears the answer of an earlier question: a 1 left from it would be returned if this window
    // went away without a choice.
    gResult = -1;
    // This question answers a close of the window that the main loop would otherwise ask about again.
    ClearCloseRequest();
    cAIRequester* window = CreateRequesterWithOptions(cIntRect{false, 0, 0, kQuitWidth, kHeight}, kDialogFlags,
                                                      LocalizedText(kTitleText), QuitDialogCallback, 0, kLevel);
    if (window == nullptr)
        return -1;
    gQuitWindow = window;
    // Nobody to answer: the run ends as it was asked to.
    SetUnattendedAnswer(window, u'q');
    const cIntRect area = window->GetRect(3);
    // Rows start at offsets 0, 19 and 38, and the list ends at 128. The separator sits 21 above
    // the bottom, so the area needs a height of at least 149 to keep them apart.
    int32_t y = area.y;
    window->AddTextAligned(kFirstLine, cIntRect{false, area.x, y, area.width, kQuitRowHeight},
                           LocalizedText(kFirstLineText), 0);
    y += kRowStep;
    window->AddTextAligned(kSecondLine, cIntRect{false, area.x, y, area.width, kQuitRowHeight},
                           LocalizedText(kSecondLineText), 0);
    y += kRowStep;
    cWString names;
    for (cDocument* document : modified) {
        names += document->GetTitle();
        names += u"\n";
    }
    window->AddMultiLineText(kDocumentList, cIntRect{false, area.x, y, area.width, kListHeight}, names, false);
    const int32_t buttonsY = area.y + area.height - kQuitRowHeight;
    window->AddSeparator(kSeparator, 0, cIntRect{false, area.x, buttonsY - 4, area.width, 2}, cWString());
    const int32_t rightX = area.x + area.width - kQuitButtonWidth;
    window->AddActionButton(kQuitButton, cIntRect{false, area.x, buttonsY, kQuitButtonWidth, kQuitRowHeight},
                            LocalizedText(kQuitLabelText));
    window->SetGadgetHelp(kQuitButton, LocalizedText(kQuitHelpText), cWString());
    window->AddActionButton(kSaveButton, cIntRect{false, rightX, buttonsY, kQuitButtonWidth, kQuitRowHeight},
                            LocalizedText(kSaveLabelText));
    window->SetGadgetHelp(kSaveButton, LocalizedText(kSaveHelpText), cWString());
    if (allowCancel) {
        // Starts 223 left of the area's right edge, so an area narrower than 333 would push it
        // over the quit button.
        window->AddActionButton(
            kCancelButton, cIntRect{false, rightX - kQuitButtonWidth - 3, buttonsY, kQuitButtonWidth, kQuitRowHeight},
            LocalizedText(kCancelLabelText));
        window->SetGadgetHelp(kCancelButton, LocalizedText(kCancelHelpText), cWString());
    }
    // Taken before the run, since the window may be deleted during it and its address reused by
    // another window; the serial tells the two apart.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A run ended another way (the program's quit request) leaves the window: it goes, and the answer stands.
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    // Must be null on the way out, or the next question would be refused with -1.
    gQuitWindow = nullptr;
    return gResult;
}
