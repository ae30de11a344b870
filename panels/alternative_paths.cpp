/*
 * Asks the user what to do about a file that cannot be found and returns the answer as a number.
 * AskForMissingFile goes through AskMissingFileQuestion to gApDialog, by default ApRunDialog,
 * which keeps a cPanelAlternativePaths on the stack while its modal window runs. ApEvents hands
 * the window's events to OnEvent, which records clicks in mAnswer and deletes the window to end
 * the run. The locate answers then call gApChooser. The three function pointers are shared by all
 * callers, so a replacement stays in force until it is set again.
 */
#include "panels/alternative_paths.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "gui/file_browser.h"
#include "gui/requester.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kApTextHeadingOther = 11070100;
constexpr uint32_t kApTextHeadingLayer = 11070101;
constexpr uint32_t kApTextHeadingGuideline = 11070102;
constexpr uint32_t kApTextHeadingSound = 11070110;
constexpr uint32_t kApTextTitleEnd = 11070111;
constexpr uint32_t kApTextSearched = 11070103;
constexpr uint32_t kApTextWhat = 11070104;
constexpr uint32_t kApTextLocate = 11070105;
constexpr uint32_t kApTextLocateRemember = 11070106;
constexpr uint32_t kApTextLocateRememberMore = 11070107;
constexpr uint32_t kApTextSkip = 11070108;
constexpr uint32_t kApTextSkipAllOther = 11070109;
constexpr uint32_t kApTextSkipAllLayer = 11070112;
constexpr uint32_t kApTextSkipAllSound = 11070113;
constexpr uint32_t kApTextSkipAllGuideline = 11070114;
constexpr uint32_t kApTextConfirm = 1005;

constexpr uint32_t kApWindowFlags = 0x2000018;
constexpr uint32_t kApEventTypedKeys = 230;
// Rows are 17 units high and start 19 apart, which leaves a gap of 2; the toggle's 21 units end 3
// before the text at 24.
constexpr int32_t kApRow = 17;
constexpr int32_t kApPitch = 19;
constexpr int32_t kApToggleWidth = 21;
constexpr int32_t kApTextIndent = 24;
constexpr int32_t kApButtonWidth = 75;

// The toggle and the text of each answer.
constexpr struct {
    // BuildGadgets pairs this table with its labels by index, so both must keep the same order.
    // Gadget 10007, the extra line under the second answer, is not listed, so a click on it
    // selects nothing.
    int32_t toggle, text, answer;
} kApAnswers[] = {{10003, 10004, kMissingLocate},
                  {10005, 10006, kMissingLocateAndRemember},
                  {10008, 10009, kMissingSkip},
                  {10010, 10011, kMissingSkipAll}};

uint32_t ApHeading(int32_t kind) {
    return kind == kMissingLayerImage       ? kApTextHeadingLayer
           : kind == kMissingSound          ? kApTextHeadingSound
           : kind == kMissingGuidelineImage ? kApTextHeadingGuideline
                                            : kApTextHeadingOther;
}

uint32_t ApSkipAll(int32_t kind) {
    return kind == kMissingLayerImage       ? kApTextSkipAllLayer
           : kind == kMissingSound          ? kApTextSkipAllSound
           : kind == kMissingGuidelineImage ? kApTextSkipAllGuideline
                                            : kApTextSkipAllOther;
}

int64_t ApEvents(cAIRequester* requester, uint32_t code, void* data) {
    auto* dialog = static_cast<cPanelAlternativePaths*>(cAIRequester::GetUserData(requester));
    // Run attaches the dialog after the requester is created, so an event that comes before that
    // finds none and is answered 1.
    return dialog != nullptr ? dialog->OnEvent(code, data) : 1;
}

bool ApProgramChooser(const cFilePath& missing, cFilePath& chosen) {
    cFileBrowser browser;
    browser.SetTitle(missing.GetText());
    browser.SetDirectory(missing.GetText());
    if (!browser.Run(1))
        return false;
    chosen = cFilePath(browser.GetPath());
    return true;
}

int32_t ApRunDialog(const cFilePath& missing, const cFilePathList* searchList, int32_t kind) {
    cPanelAlternativePaths dialog(missing, searchList, kind);
    return dialog.Run();
}

// The setters turn null into the default, so gApChooser and gApDialog are never null and are
// called unchecked; gApCanAsk may be null, which means yes.
nAlternativePaths::tChooseFile gApChooser = ApProgramChooser;
nAlternativePaths::tCanAsk gApCanAsk = nullptr;
nAlternativePaths::tAsk gApDialog = ApRunDialog;

} // namespace

cPanelAlternativePaths::cPanelAlternativePaths(const cFilePath& missing, const cFilePathList* searchList, int32_t kind)
    : mMissing(missing), mSearchList(searchList), mKind(kind) {}

cPanelAlternativePaths::~cPanelAlternativePaths() {
    // OnEvent clears mWindow when the window goes, so this deletes only a window that is still
    // there; the validity check keeps a stale pointer from being deleted twice.
    if (mWindow != nullptr && IsRequesterValid(mWindow))
        cAIRequester::Delete(mWindow);
}

int32_t cPanelAlternativePaths::WindowHeight() const {
    // Without folders BuildGadgets uses 183 units of rows and separators plus 17 for the button,
    // 200 in all, and 209 leaves 9 over. Two folders give 2 * 19 + 209 = 247. A row added there
    // needs the constant raised.
    return (mSearchList != nullptr ? mSearchList->Count() : 0) * kApPitch + 209;
}

int32_t cPanelAlternativePaths::Run() {
    if (mWindow != nullptr)
        return mAnswer;
    const cWString title = Text(ApHeading(mKind)) + u" : " + Text(kApTextTitleEnd);
    mWindow = CreateChildRequester(cIntRect{false, 160, 150, 573, WindowHeight()}, kApWindowFlags, title, ApEvents);
    if (mWindow == nullptr)
        return mAnswer;
    // ApEvents finds the dialog through this pointer, so it must be set before the window opens;
    // otherwise clicks would be ignored.
    cAIRequester::SetUserData(mWindow, this);
    BuildGadgets();
    mWindow->Open();
    cAIRequester::RunModal(mWindow, 0);
    return mAnswer;
}

void cPanelAlternativePaths::BuildGadgets() {
    cAIRequester& w = *mWindow;
    const cIntRect r = w.GetRect(3);
    const int32_t textX = r.x + kApTextIndent;
    const int32_t textWidth = std::max(r.width - kApTextIndent, 1);
    int32_t y = r.y;
    // Each helper places its gadget at y and moves y on, so the order of calls is the order in the
    // window: rows at 0 and 19, the separator at 38, the next row at 42.
    auto fullText = [&](int32_t id, const cWString& text, uint32_t alignment) {
        w.AddTextAligned(id, cIntRect{false, r.x, y, r.width, kApRow}, text, alignment);
        y += kApPitch;
    };
    auto separator = [&](int32_t id) {
        w.AddSeparator(id, 0, cIntRect{false, r.x, y, r.width, 2}, cWString());
        y += 4;
    };
    fullText(10, Text(ApHeading(mKind)), 0);
    fullText(11, mMissing.GetText(), 0);
    separator(12);
    fullText(13, Text(kApTextSearched), 1);
    const int32_t folders = mSearchList != nullptr ? mSearchList->Count() : 0;
    for (int32_t i = 0; i < folders; ++i) {
        w.AddTextAligned(kMissingFirstFolderRow + i, cIntRect{false, textX, y, textWidth, kApRow},
                         mSearchList->Get(i).GetText(), 1);
        y += kApPitch;
    }
    separator(10001);
    fullText(10002, Text(kApTextWhat), 1);
    const uint32_t labels[] = {kApTextLocate, kApTextLocateRemember, kApTextSkip, ApSkipAll(mKind)};
    for (int32_t k = 0; k < 4; ++k) {
        w.AddToggleGadget(kApAnswers[k].toggle, cIntRect{false, r.x, y, kApToggleWidth, kApRow}, cWString(),
                          mAnswer == kApAnswers[k].answer);
        w.AddTextAligned(kApAnswers[k].text, cIntRect{false, textX, y, textWidth, kApRow}, Text(labels[k]), 1);
        y += kApPitch;
        // The second answer's text goes on in a line of its own, which takes one more row; the 209
        // of WindowHeight counts it.
        if (k == 1) {
            w.AddTextAligned(10007, cIntRect{false, textX, y, textWidth, kApRow}, Text(kApTextLocateRememberMore), 1);
            y += kApPitch;
        }
    }
    separator(10012);
    w.AddActionButton(kMissingConfirm, cIntRect{false, r.x + (r.width - kApButtonWidth) / 2, y, kApButtonWidth, kApRow},
                      Text(kApTextConfirm));
}

void cPanelAlternativePaths::ShowAnswer() {
    if (mWindow == nullptr)
        return;
    // Every toggle is set, not just the one clicked, so exactly one stays on and a second click on
    // the selected answer does not leave it off.
    for (const auto& answer : kApAnswers)
        cAIRequester::SelectGadget(mWindow, answer.toggle, answer.answer == mAnswer);
}

int64_t cPanelAlternativePaths::OnEvent(uint32_t code, void* data) {
    if (code == kEventDeleted) {
        mWindow = nullptr;
        return 1;
    }
    if (code == kApEventTypedKeys && data != nullptr) {
        // Return confirms and Escape closes: both end the question with the answer selected.
        const cWString& text = static_cast<const cAITypedText*>(data)->text;
        if (text.Length() > 0 && (text.Text()[0] == 13 || text.Text()[0] == 27) && mWindow != nullptr) {
            cAIRequester::Delete(mWindow);
            mWindow = nullptr;
        }
        return 1;
    }
    if (code != kEventReleased || data == nullptr)
        return 1;
    const int32_t gadget = static_cast<const cAIPointerEvent*>(data)->gadget;
    if (gadget == kMissingConfirm) {
        cAIRequester::Delete(mWindow);
        mWindow = nullptr;
        return 1;
    }
    for (const auto& answer : kApAnswers)
        if (gadget == answer.toggle || gadget == answer.text) {
            mAnswer = answer.answer;
            ShowAnswer();
        }
    return 1;
}

namespace nAlternativePaths {

void SetFileChooser(tChooseFile chooser) {
    gApChooser = chooser != nullptr ? chooser : ApProgramChooser;
}

void SetCanAsk(tCanAsk canAsk) {
    gApCanAsk = canAsk;
}

void SetDialog(tAsk ask) {
    gApDialog = ask != nullptr ? ask : ApRunDialog;
}

} // namespace nAlternativePaths

int32_t AskMissingFileQuestion(int32_t kind, const cFilePath& missing, const cFilePathList& searchList) {
    // The list's flag is tested first, so gApCanAsk is not called for a list that wants no
    // questions.
    if (searchList.IsNoPrompt() || (gApCanAsk != nullptr && !gApCanAsk()))
        return kMissingNotAsked;
    return gApDialog(missing, &searchList, kind);
}

bool ChooseMissingFile(const cFilePath& missing, cFilePath& chosen) {
    return gApChooser(missing, chosen);
}

int32_t AskForMissingFile(int32_t kind, const cFilePath& missing, const cFilePathList& searchList, cFilePath& chosen) {
    const int32_t answer = AskMissingFileQuestion(kind, missing, searchList);
    if (answer != kMissingLocate && answer != kMissingLocateAndRemember)
        return answer;
    // A cancelled chooser skips this one file, not the rest: answer 2 becomes 3, never 4, and the
    // caller must not take chosen as a result.
    return gApChooser(missing, chosen) ? answer : kMissingSkip;
}
