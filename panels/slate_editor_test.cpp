#include "panels/slate_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/movie_source.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/shell_entries.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "panels/internal/menu_click_test_support.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

namespace {

// Steps run once each, in order, on idle calls while the editor's pop-up waits; a step may hold the next one back
// until the input it queued was handled. The pop-up is ended if it is still open long after them.
std::vector<std::function<void(cSlateEditor&)>> gSlateEditorSteps;
size_t gSlateEditorNext = 0;
int32_t gSlateEditorIdle = 0;
std::function<bool()> gSlateEditorWait;
cSlateEditor* gSlateEditorRunning = nullptr;

void RunSlateEditorStep(void*) {
    cSlateEditor* editor = gSlateEditorRunning;
    if (editor == nullptr || editor->mPopup.mRequester == nullptr)
        return;
    if (gSlateEditorWait && !gSlateEditorWait() && ++gSlateEditorIdle <= 20000)
        return;
    gSlateEditorWait = nullptr;
    if (gSlateEditorNext < gSlateEditorSteps.size()) {
        gSlateEditorSteps[gSlateEditorNext++](*editor);
    } else if (++gSlateEditorIdle > 20000) {
        cAIRequester::EndModal(editor->mPopup.mRequester);
    }
}

// The rows to click in the next menus that open over the pop-up.
nMenuClickTest::cMenuRowClicks gSlateMenu;

void ClickSlateMenuRow(void*) {
    cSlateEditor* editor = gSlateEditorRunning;
    if (editor == nullptr)
        return;
    gSlateMenu.owner = editor->mPopup.mRequester;
    nMenuClickTest::ClickNextMenuRow(gSlateMenu);
}

// Answers the next file browser that opens over the pop-up: notes the folder and the name it starts with, then
// chooses the name given (in the folder shown) or, without one, cancels.
struct sSlateBrowserAnswer {
    bool armed = false;
    bool answered = false;
    std::string choose;
    std::string title;
    std::string folder;
    std::string name;
};
sSlateBrowserAnswer gSlateBrowser;

void AnswerSlateBrowser(void*) {
    cAIRequester* front = GetFrontRequester();
    cSlateEditor* editor = gSlateEditorRunning;
    // The browser's list, name field and its OK and Cancel buttons.
    constexpr int32_t kList = 12, kName = 5, kOk = 2, kCancel = 3;
    if (!gSlateBrowser.armed || front == nullptr || editor == nullptr || front == editor->mPopup.mRequester ||
        !front->HasGadget(kList) || !front->HasGadget(kName) || !front->HasGadget(kOk))
        return;
    const auto* browser = static_cast<const cFileBrowser*>(cAIRequester::GetUserData(front));
    if (browser == nullptr || browser->mCurrentFolder == nullptr)
        return;
    gSlateBrowser.armed = false;
    if (const cAIButton* title = cAIRequester::FindGadget(front, cAIRequester::kTitleGadget); title != nullptr)
        gSlateBrowser.title = Narrow(title->mLabel);
    gSlateBrowser.folder = browser->mCurrentFolder->mNarrowPath;
    gSlateBrowser.name = Narrow(cAIRequester::GetGadgetText(front, kName));
    cAIPointerEvent button;
    button.gadget = kCancel;
    if (!gSlateBrowser.choose.empty()) {
        cAIRequester::SetStringGadgetText(front, kName, MultiByteToWString(gSlateBrowser.choose.c_str(), 1));
        button.gadget = kOk;
    }
    front->SendEvent(201, &button);
    gSlateBrowser.answered = true;
}

class SlateEditorPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        const std::pair<uint32_t, const char*> texts[] = {
            {11003220, "Project"}, {11003221, "Clip"},  {11003222, "Number"}, {11003225, "D/M/Y"},
            {11003226, "M/D/Y"},   {11003227, "Y/M/D"}, {11003228, "Over"},   {11003229, "Border"},
        };
        for (const auto& [id, text] : texts)
            SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
        gSlateEditorSteps.clear();
        gSlateEditorNext = 0;
        gSlateEditorIdle = 0;
        gSlateEditorWait = nullptr;
        gSlateEditorRunning = nullptr;
        gSlateMenu = nMenuClickTest::cMenuRowClicks{nullptr, mDisplay, {}, {}};
        AddIdleCallback(cCallbackFunctor{RunSlateEditorStep, nullptr, nullptr}, true);
        AddIdleCallback(cCallbackFunctor{ClickSlateMenuRow, nullptr, nullptr}, true);
        gSlateBrowser = sSlateBrowserAnswer{};
        AddIdleCallback(cCallbackFunctor{AnswerSlateBrowser, nullptr, nullptr}, true);
        // No tooltips: they would stand in front of the menus.
        mTooltipMode = GetTooltipMode();
        SetTooltipMode(0);
        mOwner = Window(200, 10, 200, 60, 0xff808080);
        ASSERT_EQ(mOwner->AddButton(kSlateAnchor, cIntRect{false, 10, 10, 80, 17}, cWString(u"Slate"), 0), 0);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{AnswerSlateBrowser, nullptr, nullptr});
        RemoveIdleCallback(cCallbackFunctor{ClickSlateMenuRow, nullptr, nullptr});
        RemoveIdleCallback(cCallbackFunctor{RunSlateEditorStep, nullptr, nullptr});
        gSlateEditorRunning = nullptr;
        CloseDocumentsOpenedSince(mDocumentsBefore);
        SetTooltipMode(mTooltipMode);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Opens the editor with the steps; returns when the pop-up has closed.
    void Run(cSlateEditor& editor, std::vector<std::function<void(cSlateEditor&)>> steps) {
        gSlateEditorSteps = std::move(steps);
        gSlateEditorNext = 0;
        gSlateEditorIdle = 0;
        gSlateEditorRunning = &editor;
        editor.Open(mOwner, kSlateAnchor);
        gSlateEditorRunning = nullptr;
        EXPECT_EQ(gSlateEditorNext, gSlateEditorSteps.size());
        EXPECT_LE(gSlateEditorIdle, 20000) << "the pop-up did not close";
        EXPECT_EQ(editor.mPopup.mRequester, nullptr);
    }

    // What the user does to a gadget of the pop-up, as the toolkit reports it.
    static void Send(cSlateEditor& editor, uint32_t code, int32_t gadget, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        EXPECT_EQ(SlateEditorCallback(editor.mPopup.mContent, code, &event), 1);
    }
    static void Release(cSlateEditor& editor, int32_t gadget) { Send(editor, 201, gadget); }
    static void Commit(cSlateEditor& editor, int32_t gadget, const char16_t* text) {
        cAIRequester::SetStringGadgetText(editor.mPopup.mContent, gadget, cWString(text));
        Release(editor, gadget);
    }
    static std::string Shown(const cSlateEditor& editor, int32_t gadget) {
        cAIRequester* w = editor.mPopup.mContent;
        if (cAIButton* found = cAIRequester::FindGadget(w, gadget); found != nullptr && found->mText == nullptr)
            return Narrow(found->mLabel);
        return Narrow(cAIRequester::GetGadgetText(w, gadget));
    }
    void Key(uint32_t keySym, const std::string& text) {
        mDisplay->PushKey(keySym, true, text);
        mDisplay->PushKey(keySym, false);
    }

    static constexpr int32_t kSlateAnchor = 100;
    cAIRequester* mOwner = nullptr;
    int32_t mTooltipMode = 0;
    cScopedDiskMap mDiskMap;
    const int32_t mDocumentsBefore = CountOpenDocuments();
};

TEST_F(SlateEditorPanel, TitlePartsAreNamedInBitOrder) {
    const std::pair<int32_t, const char*> cases[] = {
        {7, "Project - Clip - Number"},
        {5, "Project - Number"},
        {3, "Project - Clip"},
        {1, "Project"},
        {6, "Clip - Number"},
        {4, "Number"},
        {0, ""},
        {8 | 2, "Clip"},
    };
    for (const auto& [parts, text] : cases)
        EXPECT_EQ(Narrow(cSlateEditor::FormatTitleParts(parts)), text) << parts;
}

// The rows show the slate; each edit changes the copy, refreshes the rows and reports the copy to the preview. Rows
// whose flag is off take no edits.
TEST_F(SlateEditorPanel, EditsChangeTheCopyAndRefreshTheRows) {
    cSlate slate;
    slate.SetDateFormat(3);
    slate.SetLogoPath(cFilePath(u"/logos/studio.png"));
    cSlateEditor editor(slate);
    std::vector<cSlate> previews;
    editor.SetChangedCallback([&previews](const cSlate& edited) { previews.push_back(edited); });
    Run(editor, {[&](cSlateEditor& e) {
            ASSERT_NE(e.mPopup.mContent, nullptr);
            // The first refresh shows the copy as it came.
            EXPECT_EQ(previews.size(), 1u);
            EXPECT_EQ(Shown(e, kSlateEditorLayout), "Over");
            EXPECT_EQ(Shown(e, kSlateEditorSize), "10");
            EXPECT_EQ(Shown(e, kSlateEditorTitleParts), "Project - Clip - Number");
            // An unknown date format shows as it is drawn: day first.
            EXPECT_EQ(Shown(e, kSlateEditorDateFormat), "D/M/Y");
            EXPECT_EQ(Shown(e, kSlateEditorLogoPath), "/logos/studio.png");
            EXPECT_TRUE(e.mPopup.mContent->IsGadgetSelected(kSlateEditorTitleToggle));
            EXPECT_TRUE(e.mPopup.mContent->IsGadgetEnabled(kSlateEditorDateFormat));
            EXPECT_EQ(cAIRequester::GetGadgetColor(e.mPopup.mContent, kSlateEditorTextColor), 0xFFFFFFFFu);

            // The size: typed digits only, clamped to 1..40 percent, and stepped.
            cStringChangeRecord typed;
            typed.gadget = kSlateEditorSize;
            typed.text = cWString(u"5a5");
            SlateEditorCallback(e.mPopup.mContent, 106, &typed);
            EXPECT_EQ(Narrow(typed.text), "55");
            Commit(e, kSlateEditorSize, u"55");
            EXPECT_DOUBLE_EQ(e.GetRatio(), 0.4);
            EXPECT_EQ(Shown(e, kSlateEditorSize), "40");
            Commit(e, kSlateEditorSize, u"0");
            EXPECT_DOUBLE_EQ(e.GetRatio(), 0.01);
            EXPECT_EQ(Shown(e, kSlateEditorSize), "1");
            Send(e, 212, kSlateEditorSizeStep, 4);
            EXPECT_EQ(e.GetSizePercent(), 5);
            EXPECT_EQ(Shown(e, kSlateEditorSize), "5");

            // The toggles invert their flags and enable their rows' values.
            Release(e, kSlateEditorTitleToggle);
            EXPECT_FALSE(e.IsTitleVisible());
            EXPECT_FALSE(e.mPopup.mContent->IsGadgetSelected(kSlateEditorTitleToggle));
            EXPECT_FALSE(e.mPopup.mContent->IsGadgetEnabled(kSlateEditorTitleParts));
            Release(e, kSlateEditorFrameToggle);
            EXPECT_FALSE(e.IsFrameVisible());
            Release(e, kSlateEditorDateToggle);
            EXPECT_FALSE(e.mPopup.mContent->IsGadgetEnabled(kSlateEditorDateFormat));

            // The logo path and the author are taken while their rows are on.
            Commit(e, kSlateEditorLogoPath, u"/logos/other.png");
            EXPECT_EQ(Narrow(e.GetLogoPath().GetText()), "/logos/other.png");
            Release(e, kSlateEditorLogoToggle);
            EXPECT_FALSE(e.mPopup.mContent->IsGadgetEnabled(kSlateEditorLogoPath));
            EXPECT_FALSE(e.mPopup.mContent->IsGadgetEnabled(kSlateEditorLogoBrowse));
            const size_t before = previews.size();
            Commit(e, kSlateEditorLogoPath, u"/ignored.png");
            EXPECT_EQ(Narrow(e.GetLogoPath().GetText()), "/logos/other.png");
            // The browse button does nothing while the logo is off.
            Release(e, kSlateEditorLogoBrowse);
            EXPECT_EQ(previews.size(), before);

            Commit(e, kSlateEditorAuthorField, u"Anna");
            EXPECT_EQ(Narrow(e.GetAuthorText()), "Anna");
            Release(e, kSlateEditorAuthorToggle);
            Commit(e, kSlateEditorAuthorField, u"Bob");
            EXPECT_EQ(Narrow(e.GetAuthorText()), "Anna");
            EXPECT_FALSE(e.mPopup.mContent->IsGadgetEnabled(kSlateEditorAuthorField));

            // The last preview is the copy as it stands.
            ASSERT_FALSE(previews.empty());
            EXPECT_FALSE(previews.back().IsAuthorVisible());
            EXPECT_EQ(Narrow(previews.back().GetAuthorText()), "Anna");
            EXPECT_EQ(previews.back().GetSizePercent(), 5);
            Key(nPlatform::kKeyReturn, "\r");
        }});
    EXPECT_FALSE(editor.WasCancelled());
    // The slate it was made from is a separate record.
    EXPECT_TRUE(slate.IsTitleVisible());
    EXPECT_TRUE(slate.GetAuthorText().IsEmpty());
}

// The title-parts, date and layout menus set their values from the row chosen; a row that is off opens no menu.
TEST_F(SlateEditorPanel, MenusSetTheTitlePartsTheDateFormatAndTheLayout) {
    cSlate slate;
    cSlateEditor editor(slate);
    // A press on the value field as the pointer makes it; the next step waits until its menu was answered.
    const auto press = [this](int32_t gadget) {
        return [this, gadget](cSlateEditor& e) {
            int32_t x = 0;
            int32_t y = 0;
            ASSERT_EQ(e.mPopup.mContent->GadgetToScreen(gadget, 20, 8, &x, &y), 1);
            mDisplay->PushMotion(x, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
            const size_t rows = gSlateMenu.rows.size();
            gSlateEditorWait = [rows, &e] {
                return gSlateMenu.rows.size() < rows && GetFrontRequester() == e.mPopup.mRequester;
            };
        };
    };
    // Title: the second row (project and clip number); date: the third row (year first); layout: the second row
    // (border).
    gSlateMenu.rows = {1, 2, 1};
    Run(editor, {press(kSlateEditorTitleParts), press(kSlateEditorDateFormat), press(kSlateEditorLayout),
                 [this](cSlateEditor& e) {
                     EXPECT_TRUE(gSlateMenu.rows.empty());
                     EXPECT_EQ(e.GetTitleParts(), 5);
                     EXPECT_EQ(Shown(e, kSlateEditorTitleParts), "Project - Number");
                     EXPECT_EQ(e.GetDateFormat(), 2);
                     EXPECT_EQ(Shown(e, kSlateEditorDateFormat), "Y/M/D");
                     EXPECT_EQ(e.GetLayout(), kSlateLayoutBorder);
                     EXPECT_EQ(Shown(e, kSlateEditorLayout), "Border");
                     // With the title off its menu does not open (a menu would wait here for a click).
                     Release(e, kSlateEditorTitleToggle);
                     Send(e, 200, kSlateEditorTitleParts);
                     EXPECT_EQ(e.GetTitleParts(), 5);
                     Key(nPlatform::kKeyReturn, "\r");
                 }});
    EXPECT_FALSE(editor.WasCancelled());
}

// Colour picks running now (the toolkit reports their start and end).
int32_t gSlatePicks = 0;

// A swatch's colour pick, started by a click on the swatch, follows the screen under the pointer: a click takes the
// colour there, made opaque; Escape keeps the colour the slate had, shows it again and leaves the pop-up open.
TEST_F(SlateEditorPanel, AColourPickTakesTheScreenColourUnderTheClick) {
    cToolkitSeams seams = ToolkitSeams();
    seams.addPickCount = [](int32_t delta) { gSlatePicks += delta; };
    SetToolkitSeams(seams);
    gSlatePicks = 0;
    cSlate slate;
    cSlateEditor editor(slate);
    int32_t previews = 0;
    editor.SetChangedCallback([&previews](const cSlate&) { ++previews; });
    // A click on a swatch; the next step waits until its pick runs.
    const auto clickSwatch = [this](int32_t gadget) {
        return [this, gadget](cSlateEditor& e) {
            int32_t x = 0;
            int32_t y = 0;
            ASSERT_EQ(e.mPopup.mContent->GadgetToScreen(gadget, 10, 8, &x, &y), 1);
            mDisplay->PushMotion(x, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
            gSlateEditorWait = [] { return gSlatePicks > 0; };
        };
    };
    const auto pickEnded = [] { return gSlatePicks == 0; };
    // The owner window's plain grey, right of its button; read before the pick changes any swatch.
    uint32_t grey = 0;
    GetOpaqueColorAtPointer(&grey, 380, 20);
    ASSERT_NE(grey, 0xFFFFFFFFu);
    int32_t before = 0;
    Run(editor, {[&](cSlateEditor&) { before = previews; }, clickSwatch(kSlateEditorTextColor),
                 [&](cSlateEditor&) {
                     mDisplay->PushMotion(380, 20);
                     mDisplay->PushButton(nPlatform::kButtonLeft, true, 380, 20);
                     mDisplay->PushButton(nPlatform::kButtonLeft, false, 380, 20);
                     gSlateEditorWait = pickEnded;
                 },
                 [&](cSlateEditor& e) {
                     EXPECT_EQ(e.GetTextColor(), grey);
                     EXPECT_EQ(cAIRequester::GetGadgetColor(e.mPopup.mContent, kSlateEditorTextColor), grey);
                     EXPECT_EQ(previews, before + 1);
                 },
                 clickSwatch(kSlateEditorBackgroundColor),
                 [&](cSlateEditor&) {
                     mDisplay->PushMotion(380, 20);
                     Key(nPlatform::kKeyEscape, "\x1b");
                     gSlateEditorWait = pickEnded;
                 },
                 [&](cSlateEditor& e) {
                     EXPECT_EQ(e.GetBackgroundColor(), 0xFF000000u);
                     EXPECT_EQ(cAIRequester::GetGadgetColor(e.mPopup.mContent, kSlateEditorBackgroundColor),
                               0xFF000000u);
                     EXPECT_EQ(previews, before + 1);
                     // Enter, again now and then: the end of the pick still takes the input queued right after it.
                     gSlateEditorWait = [this, calls = 0]() mutable {
                         if (calls++ % 100 == 0)
                             Key(nPlatform::kKeyReturn, "\r");
                         return false;
                     };
                 }});
    EXPECT_FALSE(editor.WasCancelled());
    EXPECT_EQ(editor.GetTextColor(), grey);
}

// The browse button starts the file browser at the logo, or at the current project's file without one; a chosen
// file becomes the logo, and a cancelled browser still refreshes.
TEST_F(SlateEditorPanel, TheBrowseButtonStartsAtTheLogoOrTheProjectAndTakesTheChosenFile) {
    SetLocalizedText(nullptr, 11003249, "Logo file", 0, cWString(u"Logo file"));
    cTempFolder folder;
    const std::string base = folder.Path();
    std::filesystem::create_directories(base + "/project");
    WriteTestFile(base + "/project/logo.png", "not really a picture");
    auto* document = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
    document->Activate();
    document->GetPath() = cFilePath(MultiByteToWString((base + "/project/film.crvp").c_str(), 1));

    struct cCase {
        const char* name;
        const char* logo;   // the slate's logo path before, empty for none
        const char* choose; // the file chosen, empty to cancel
        const char* folder; // where the browser starts, under the base folder
        const char* proposed;
        const char* after; // the logo path after, under the base folder ("" for none)
    };
    const cCase cases[] = {
        {"no logo: the project's file, chosen", "", "logo.png", "/project", "film.crvp", "/project/logo.png"},
        {"no logo: cancelled", "", "", "/project", "film.crvp", ""},
        {"a logo: its folder and name, cancelled", "/project/old.png", "", "/project", "old.png", "/project/old.png"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cSlate slate;
        if (*c.logo != 0)
            slate.SetLogoPath(cFilePath(MultiByteToWString((base + c.logo).c_str(), 1)));
        cSlateEditor editor(slate);
        int32_t previews = 0;
        editor.SetChangedCallback([&previews](const cSlate&) { ++previews; });
        gSlateBrowser = sSlateBrowserAnswer{true, false, c.choose, {}, {}, {}};
        Run(editor, {[this, &previews](cSlateEditor& e) {
                         int32_t x = 0;
                         int32_t y = 0;
                         ASSERT_EQ(e.mPopup.mContent->GadgetToScreen(kSlateEditorLogoBrowse, 10, 8, &x, &y), 1);
                         mDisplay->PushMotion(x, y);
                         mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
                         mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
                         // Until the browse ended with its refresh.
                         gSlateEditorWait = [&previews] { return gSlateBrowser.answered && previews == 2; };
                     },
                     [this, &c, &previews, base](cSlateEditor& e) {
                         EXPECT_EQ(gSlateBrowser.title, "Logo file");
                         EXPECT_EQ(gSlateBrowser.folder, base + c.folder);
                         EXPECT_EQ(gSlateBrowser.name, c.proposed);
                         EXPECT_EQ(previews, 2);
                         const std::string shown = *c.after != 0 ? base + c.after : std::string();
                         EXPECT_EQ(Shown(e, kSlateEditorLogoPath), shown);
                         Key(nPlatform::kKeyReturn, "\r");
                     }});
        EXPECT_TRUE(gSlateBrowser.answered);
        const cFilePath& logo = editor.GetLogoPath();
        EXPECT_EQ(logo.GetComponentCount() > 0 ? Narrow(logo.GetText()) : std::string(),
                  *c.after != 0 ? base + c.after : std::string());
    }
}

// The owner takes the edit only when the pop-up was not cancelled: Escape leaves its slate as it was although the
// preview followed the edits; Enter and a click outside the pop-up accept. The accepted slate's texts are what the
// exported frames show.
TEST_F(SlateEditorPanel, EscapeLeavesTheSlateAndEnterOrAClickOutsideTakesTheEdit) {
    enum class eEnd { kEnter, kEscape, kClickOutside };
    struct cCase {
        const char* name;
        eEnd end;
        bool cancelled;
    };
    const cCase cases[] = {
        {"Enter", eEnd::kEnter, false},
        {"Escape", eEnd::kEscape, true},
        {"a click outside", eEnd::kClickOutside, false},
    };
    // One clip of 160 x 100 with no author: a slate that shows only the author draws nothing until its text is set.
    auto* document = new cStoryboard(160, 100, 24.0, 1.0, 0, 0, false);
    document->Activate();
    document->SetAuthor(cWString());
    cMultiProject* clip = document->GetDrawingAt(0)->GetContent();
    ASSERT_NE(clip, nullptr);
    const auto render = [clip](const cSlate& slate, cRGBABlock& image) {
        cMovieSource* source = CreateMovieProject(clip, 0, 0, false, false, slate);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(GetMovieSourceFrame(source, 0, &image), 1);
        ReleaseMovieSource(source);
    };
    // Text-coloured pixels in the bottom right quarter, where the author stands.
    const auto authorPixels = [](const cRGBABlock& image) {
        int32_t count = 0;
        for (int32_t y = 50; y < 100; ++y)
            for (int32_t x = 80; x < 160; ++x)
                count += image.At(x, y).r > 200 && image.At(x, y).g > 200 ? 1 : 0;
        return count;
    };

    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cSlate programWide;
        programWide.SetVisible(true);
        programWide.SetRatio(0.4);
        programWide.SetFontInfo(nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), 0, 0));
        programWide.SetTitleVisible(false);
        programWide.SetFrameVisible(false);
        programWide.SetDateVisible(false);
        programWide.SetLogoVisible(false);
        cRGBABlock before(160, 100);
        render(programWide, before);
        ASSERT_EQ(authorPixels(before), 0);

        cSlateEditor editor(programWide);
        cSlate preview;
        editor.SetChangedCallback([&preview](const cSlate& edited) { preview = edited; });
        Run(editor, {[&](cSlateEditor& e) {
                Commit(e, kSlateEditorAuthorField, u"WWW");
                Commit(e, kSlateEditorSize, u"30");
                switch (c.end) {
                case eEnd::kEnter:
                    Key(nPlatform::kKeyReturn, "\r");
                    break;
                case eEnd::kEscape:
                    Key(nPlatform::kKeyEscape, "\x1b");
                    break;
                case eEnd::kClickOutside:
                    mDisplay->PushMotion(600, 460);
                    mDisplay->PushButton(nPlatform::kButtonLeft, true, 600, 460);
                    mDisplay->PushButton(nPlatform::kButtonLeft, false, 600, 460);
                    break;
                }
            }});
        EXPECT_EQ(editor.WasCancelled(), c.cancelled);
        EXPECT_EQ(Narrow(preview.GetAuthorText()), "WWW");
        if (!editor.WasCancelled())
            programWide = editor;
        EXPECT_EQ(Narrow(programWide.GetAuthorText()), c.cancelled ? "" : "WWW");
        EXPECT_EQ(programWide.GetSizePercent(), c.cancelled ? 40 : 30);
        EXPECT_EQ(GetRequesterRegistry().Count(), 1);

        // The frames are rendered from the slate as the export settings keep it.
        cConfigFile settings;
        programWide.Save(settings, cWString(u"ExportFootage"), cWString(u"Slate"));
        cSlate kept;
        kept.Load(settings, cWString(u"ExportFootage"), cWString(u"Slate"));
        cRGBABlock after(160, 100);
        render(kept, after);
        if (c.cancelled)
            EXPECT_EQ(authorPixels(after), 0);
        else
            EXPECT_GT(authorPixels(after), 10);
    }
}

} // namespace
