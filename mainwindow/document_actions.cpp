/*
 * Runs the document-level actions of the main window: saving, closing, duplicating, quitting,
 * window states, the spare image, help, scanning and opening files. Most functions fetch the
 * current document, clip, image or display afresh and return quietly when there is none. Questions
 * go through nUI, and an answer that is not an explicit consent leaves things as they are. Saving
 * passes through ConfirmScribblesSave, which relies on HasScribblesLayer and a stored setting.
 * Help, the cursor shape and the settings panel go through gDocumentSeams, whose null members
 * select a fallback at the moment of the call.
 */
#include "mainwindow/document_actions.h"

#include "gui/file_browser.h"

#include <algorithm>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/document_opening.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/page_view.h"
#include "shell/clipboard.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"
#include "shell/twain_scanning.h"
#include "tools/framework/paint_context.h"

constexpr uint32_t kTextOpenProjectLabel = 45024;
constexpr uint32_t kTextImportProjectLabel = 45037;

namespace {

namespace nUI = nBase::nUserInteraction;

// Texts.
constexpr uint32_t kTextScribblesSaveQuestion = 11002390;
constexpr uint32_t kTextScribblesSaveCancel = 11002391;
constexpr uint32_t kTextScribblesSaveDontAsk = 11002392;
constexpr uint32_t kTextScribblesSaveSave = 11002393;
constexpr uint32_t kTextCloseModifiedQuestion = 11002386;
constexpr uint32_t kTextCloseWithoutSaving = 11002387;
constexpr uint32_t kTextCloseCancel = 11002389;
// The numbers do not follow the button order: cancel is 11002389 and save 11002388, yet the
// question passes cancel second and save third. The answers count positions, not text numbers.
constexpr uint32_t kTextCloseSave = 11002388;
constexpr uint32_t kTextOverwriteSpare = 1421;
constexpr uint32_t kTextNoSpareImage = 1420;
constexpr uint32_t kTextHelpFileName = 66670;
constexpr uint32_t kTextHelpAddress = 66674;
constexpr uint32_t kTextNoScannerSource = 2641;

// Starts with every member null, so the fallbacks apply until SetDocumentActionSeams is called.
cDocumentActionSeams gDocumentSeams;

// The answers of the Scribbles save question.
constexpr int32_t kAnswerSaveDontAsk = 2;
// Answers count the buttons from 1 in the order given to AskChoice. Cancel would be 1; it needs no
// constant because every answer other than 2 or 3 refuses the save.
constexpr int32_t kAnswerSave = 3;
// The answers of the close question.
constexpr int32_t kAnswerCloseWithoutSaving = 1;
// Cancel is the second button here, so 2 falls through both tests and the document stays open, as
// does any unexpected value.
constexpr int32_t kAnswerCloseSave = 3;

const char16_t* const kSaveSection = u"SaveProject";
const char16_t* const kDontAskKey = u"DontAskMeAgain_From1100To1102";

bool ClipHasScribblesLayer(const cMultiProject* clip) {
    if (clip == nullptr)
        return false;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        if (layer->mType == cLayer::kTypeScribbles)
            return true;
    }
    return false;
}

bool OpenDocumentFile(const cWString& path) {
    return gDocumentSeams.openDocument != nullptr ? gDocumentSeams.openDocument(path) : OpenWithShell(path);
}

bool OpenAddress(const cWString& address) {
    return gDocumentSeams.openInBrowser != nullptr ? gDocumentSeams.openInBrowser(address) : OpenWithShell(address);
}

} // namespace

void SetDocumentActionSeams(const cDocumentActionSeams& seams) {
    // Replaces the whole set: a member left null in the new one returns to its fallback, and
    // passing {} resets them all.
    gDocumentSeams = seams;
}

const cDocumentActionSeams& GetDocumentActionSeams() {
    return gDocumentSeams;
}

bool HasScribblesLayer() {
    const cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr)
        return false;
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cStoryboard::cShot* shot = document->GetShot(s);
        // The null test sits in the loop condition, ahead of CountDrawings, so a missing shot is
        // skipped and the walk goes on with the next one.
        for (int32_t d = 0; shot != nullptr && d < shot->CountDrawings(); ++d) {
            const cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            if (drawing != nullptr && ClipHasScribblesLayer(drawing->GetContent()))
                return true;
        }
    }
    return false;
}

bool ConfirmScribblesSave() {
    if (!HasScribblesLayer())
        return true;
    // A missing setting reads as "0" and leads to the question; "12abc" reads as 12 and suppresses
    // it.
    if (GetConfigString(kSaveSection, kDontAskKey, cWString(u"0")).ToInt() != 0) // its leading number, as wcstol
        return true;
    const int32_t answer =
        nUI::AskChoice(nUI::LocalizedText(kTextScribblesSaveQuestion), nUI::LocalizedText(kTextScribblesSaveCancel),
                       nUI::LocalizedText(kTextScribblesSaveDontAsk), nUI::LocalizedText(kTextScribblesSaveSave));
    if (answer == kAnswerSave)
        return true;
    if (answer == kAnswerSaveDontAsk) {
        // Stored before the save itself runs, so the choice stays in force even if that save then
        // fails or is cancelled.
        SetConfigString(kSaveSection, kDontAskKey, cWString::Format(u"%d", 1));
        return true;
    }
    return false;
}

void SaveCurrentDocument(bool asNew) {
    cStoryboard* document = GetCurrentStoryboard();
    // The document test must come first: ConfirmScribblesSave also returns true when there is no
    // document.
    if (document == nullptr || !ConfirmScribblesSave())
        return;
    if (asNew)
        document->SaveAs();
    else
        document->Save();
}

void SaveAllDocuments() {
    // The walk goes over a copy of the list, so that a save that changes the open documents does not disturb it.
    cPointerArray documents;
    for (int32_t i = 0; i < CountOpenDocuments(); ++i)
        documents.Append(GetOpenDocument(i));
    for (int32_t i = 0; i < documents.Count(); ++i) {
        auto* document = static_cast<cDocument*>(documents[i]);
        // Save returns 0 on success. With A modified, B unmodified and C modified, a failure on A
        // ends the walk and C is not tried; if A succeeds, B is skipped and C saved.
        if (document->IsModified() && document->Save() != 0)
            return;
    }
}

void CloseCurrentDocument() {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr)
        return;
    if (!document->IsModified()) {
        document->Close();
        return;
    }
    const int32_t answer =
        nUI::AskChoice(nUI::LocalizedText(kTextCloseModifiedQuestion), nUI::LocalizedText(kTextCloseWithoutSaving),
                       nUI::LocalizedText(kTextCloseCancel), nUI::LocalizedText(kTextCloseSave));
    if (answer == kAnswerCloseWithoutSaving) {
        document->Close();
    } else if (answer == kAnswerCloseSave) {
        // The order matters: closing happens only after a result of 0, so a cancelled file chooser
        // keeps the changes open.
        if (document->Save() == 0)
            document->Close();
    }
}

void DuplicateCurrentDocument() {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr)
        return;
    // A null clone leaves the current document active.
    if (cDocument* copy = document->Clone())
        copy->Activate();
}

void QuitProgram() {
    if (IsQuitRequested() != 0)
        return;
    // This only sets the request flag. A refusal leaves it at 0, so the next call asks again.
    if (CanQuit(0) != 0)
        SetQuitRequested(1);
}

void ToggleFullScreen() {
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr)
        return;
    if (display->fullScreenState != 0)
        LeaveFullScreen(display);
    else
        EnterFullScreen(display);
}

void IconifyMainWindow() {
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr)
        return;
    MinimizeMainWindow(display);
    // Without this reset, the next ToggleFullScreen would take the leaving branch instead of
    // entering.
    display->fullScreenState = 0;
}

void ShowPageFullScreen() {
    ShowPageView();
}

void CopyToSpareImage() {
    const cRGBABlock* image = GetCurrentImage();
    if (image == nullptr)
        return;
    // Must run before EnsureSpareImage, which creates the image and would make the question appear
    // on the first copy too.
    if (GetSpareImage() != nullptr && !nUI::AskYesNoDefault(nUI::LocalizedText(kTextOverwriteSpare)))
        return;
    cRGBABlock* spare = EnsureSpareImage();
    if (spare == nullptr || !spare->HasPixels()) {
        nUI::WarningDefaultButton(nUI::LocalizedText(kTextNoSpareImage));
        return;
    }
    // Over the area both share: the spare image keeps its size when the clip's size changes.
    const int32_t width = std::min(image->Width(), spare->Width());
    // An 800x600 image and a 640x700 spare share 640x600, copied from the top left corner of both.
    const int32_t height = std::min(image->Height(), spare->Height());
    image->CopyRectTo(0, 0, spare, 0, 0, width, height);
    DiscardStoredSpareImage();
}

void OpenHelp() {
    cFilePath folder = cConfigManager::Get()->GetInstallFolder();
    folder.AppendComponent(cWString(u"data"));
    const cWString& helpName = nUI::LocalizedText(kTextHelpFileName);
    if (!helpName.IsEmpty()) {
        // For a language "english" and a help name "guide.pdf", "english.guide.pdf" is tried
        // first, then "guide.pdf".
        for (const cWString& name : {GetLanguageName() + u"." + helpName, helpName}) {
            // A fresh copy for each candidate, because AppendComponent changes the path in place.
            cFilePath file = folder;
            file.AppendComponent(name);
            if (file.Exists()) {
                // The first file that exists ends the search, whatever the opening returns; the
                // address is used only when neither exists or the help name is empty.
                OpenDocumentFile(file.GetText());
                return;
            }
        }
    }
    OpenAddress(nUI::LocalizedText(kTextHelpAddress));
}

namespace {

// The clip's displayed picture without what a tool shows over it for a moment (the brush preview under the pointer),
// which is taken off the canvas first.
const cRGBABlock* DisplayedPicture(cMultiProject* clip) {
    GetMainPaintContext().ClearFeedbackRect();
    return clip->GetDisplayBuffer();
}

} // namespace

void CopyDisplayedImageToClipboard() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    if (const cRGBABlock* image = DisplayedPicture(clip))
        CopyImageToClipboard(image);
}

void CloseWindowUnderPointer() {
    int32_t x = 0;
    int32_t y = 0;
    GetPointerPosition(x, y);
    cAIRequester* window = RequesterUnderPointer(x, y);
    if (window == nullptr || cAIRequester::FindGadget(window, cAIRequester::kCloseGadget) == nullptr)
        return;
    // Only one handler runs, and the window is not touched afterwards. With neither set, nothing
    // happens.
    if (window->mCloseHandler != nullptr)
        window->mCloseHandler(window);
    else if (window->mDeleteHandler != nullptr)
        window->mDeleteHandler(window);
}

void AcquireFromScanner() {
    if (TwainIsSourceEnabled()) {
        PlayFeedbackSound(0);
        return;
    }
    if (AcquireWithWaitCursor() == 0)
        nUI::WarningDefaultButton(nUI::LocalizedText(kTextNoScannerSource));
}

void NextCursorShapeAction() {
    if (gDocumentSeams.nextCursorShape != nullptr)
        gDocumentSeams.nextCursorShape();
    else
        ActionNotAvailable();
}

void OpenSettingsPanelAction() {
    if (gDocumentSeams.openSettingsPanel != nullptr)
        gDocumentSeams.openSettingsPanel();
    else
        ActionNotAvailable();
}

void OpenDocumentWithChooser(int32_t mode) {
    // The question is titled with the action's own label, without its menu prefix.
    cWString title = nUI::LocalizedText(mode == 1 ? kTextImportProjectLabel : kTextOpenProjectLabel);
    // Cuts at the first colon: in "File:Open" it stands at index 4, leaving "Open". A label
    // without a colon is used whole.
    for (int32_t i = 0; i < title.Length(); ++i)
        if (title[i] == u':') {
            title = cWString(title.Text() + i + 1);
            break;
        }
    cFileBrowser& browser = GetMainFileBrowser();
    browser.SetTitle(title);
    // Pictures, movies and projects.
    if (browser.mFilters.size() > 1)
        browser.SetFilter(browser.mFilters[1]);
    if (!browser.Run(1))
        return;
    // The mode goes to the opener unchanged. A negative result means failure; GetImageInfo is then
    // called with null outputs, just for its message.
    const cFilePath path(browser.GetPath());
    // The user named this file: a missing or unrecognised one is told (the opener itself stays quiet).
    if (OpenDocument(path, mode) < 0)
        GetImageInfo(path, nullptr, nullptr);
}
