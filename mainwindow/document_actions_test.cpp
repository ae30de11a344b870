// The project, file and application rows on real documents: saving behind the Scribbles question, closing, saving
// all, duplicating and switching documents, the spare image copy, quitting and the main window's states.
#include "mainwindow/document_actions.h"
#include "mainwindow/print_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/internal/project_test_support.h"
#include "document/file/clip_file_hooks.h"
#include "document/internal/undo_log_test_support.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "platform/display_headless.h"
#include "platform/testing/run_program.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/clipboard.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"
#include "shell/printing.h"
#include "shell/unattended_run.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/paint_context.h"

namespace {

namespace fs = std::filesystem;

// The save chooser: each call is a save that reached the file step; it cancels, so the save fails.
class cRecordingFiles : public nProjectFile::cProjectFileHooks {
public:
    bool ChooseSavePath(const cFilePath&, const cWString&, cFilePath&) override {
        ++chooserCalls;
        return false;
    }
    int32_t chooserCalls = 0;
};

// The questions asked, as their texts joined by "|", and the queued answers (none left: no choice, "no").
std::vector<std::string> gQuestions;
std::vector<int32_t> gChoices;
std::vector<bool> gYesNo;

int32_t AnswerChoice(const cWString& message, const cWString& one, const cWString& two, const cWString& three) {
    gQuestions.push_back(Narrow(message) + "|" + Narrow(one) + "|" + Narrow(two) + "|" + Narrow(three));
    if (gChoices.empty())
        return -1;
    const int32_t answer = gChoices.front();
    gChoices.erase(gChoices.begin());
    return answer;
}

bool AnswerYesNo(const cWString& message, const cWString&, const cWString&) {
    gQuestions.push_back(Narrow(message));
    if (gYesNo.empty())
        return false;
    const bool answer = gYesNo.front();
    gYesNo.erase(gYesNo.begin());
    return answer;
}

const char16_t* const kSaveSection = u"SaveProject";
const char16_t* const kDontAskKey = u"DontAskMeAgain_From1100To1102";

// Documents with their first shot and clip; a configuration set under a private folder for the save setting.
class DocumentActions : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        nProjectFile::InstallHooks(&mFiles);
        nBase::nUserInteraction::SetLocalizedTextHook(Texts);
        nBase::nUserInteraction::SetChoiceHook(AnswerChoice);
        nBase::nUserInteraction::SetYesNoHook(AnswerYesNo);
        gQuestions.clear();
        gChoices.clear();
        gYesNo.clear();
        RebuildActionTable();
    }
    void TearDown() override {
        FreeActionTable();
        nBase::nUserInteraction::SetChoiceHook(nullptr);
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nProjectFile::InstallHooks(nullptr);
        ReplaceSpareImage(nullptr);
        cProjectTest::TearDown();
        cConfigManager::Destroy();
    }

    // The document texts of the fixture, and every other text as its number.
    static const cWString& Texts(uint32_t identifier) {
        const cWString& text = Text(identifier);
        if (!text.IsEmpty())
            return text;
        static std::map<uint32_t, cWString> numbers;
        cWString& number = numbers[identifier];
        number = cWString::Format(u"%u", identifier);
        return number;
    }

    // A current document of two shots; with scribbles its second shot's clip holds a Scribbles layer.
    cStoryboard* CurrentDocument(bool scribbles) {
        cStoryboard* document = NewDocument();
        cStoryboard::cShot* shot = document->InsertShot(1, true);
        document->Activate();
        if (scribbles) {
            cMultiProject* clip = shot->GetDrawing(0)->GetContent();
            auto* layer = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeScribbles);
            cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layer);
        }
        return document;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cRecordingFiles mFiles;
};

const char* const kScribblesQuestion = "11002390|11002391|11002392|11002393";

TEST_F(DocumentActions, SavingAsksAboutScribblesLayersUnlessToldNotTo) {
    struct cCase {
        const char* row;
        bool scribbles;
        const char* setting; // "" none stored
        std::vector<int32_t> answers;
        bool asked;
        bool saved;
        const char* settingAfter;
    };
    const cCase kCases[] = {
        {"SaveProject", false, "", {}, false, true, ""}, // no Scribbles layer: no question, whatever the setting
        {"SaveProject", false, "0", {}, false, true, "0"},
        {"SaveProject", true, "1", {}, false, true, "1"},
        {"SaveProject", true, "12abc", {}, false, true, "12abc"}, // its leading number counts
        {"SaveProject", true, "", {3}, true, true, ""},
        {"SaveProject", true, "", {2}, true, true, "1"}, // saves and stops the question
        {"SaveProject", true, "0", {1}, true, false, "0"},
        {"SaveProject", true, "", {}, true, false, ""}, // no choice made: cancelled
        {"SaveAsProject", true, "", {1}, true, false, ""},
        {"SaveAsProject", true, "", {3}, true, true, ""},
        {"SaveAsProject", false, "", {}, false, true, ""},
    };
    for (const cCase& c : kCases) {
        SCOPED_TRACE(std::string(c.row) + (c.scribbles ? " with Scribbles, setting \"" : " setting \"") + c.setting +
                     "\"");
        RemoveConfigSection(kSaveSection);
        if (*c.setting != '\0')
            SetConfigString(kSaveSection, kDontAskKey, Wide(c.setting));
        CurrentDocument(c.scribbles);
        EXPECT_EQ(HasScribblesLayer(), c.scribbles);
        gQuestions.clear();
        gChoices = c.answers;
        mFiles.chooserCalls = 0;
        RunActionList(c.row);
        EXPECT_EQ(gQuestions, c.asked ? std::vector<std::string>{kScribblesQuestion} : std::vector<std::string>{});
        EXPECT_EQ(mFiles.chooserCalls, c.saved ? 1 : 0);
        EXPECT_EQ(Narrow(GetConfigString(kSaveSection, kDontAskKey, u"")), c.settingAfter);
    }
    // After "do not ask again" the next save of such a document asks nothing.
    RemoveConfigSection(kSaveSection);
    CurrentDocument(true);
    gQuestions.clear();
    gChoices = {2};
    RunActionList("SaveProject,SaveProject");
    EXPECT_EQ(gQuestions.size(), 1u);

    SetCurrentStoryboard(nullptr);
    EXPECT_FALSE(HasScribblesLayer());
    EXPECT_TRUE(ConfirmScribblesSave());
}

TEST_F(DocumentActions, ClosingAModifiedDocumentAsksFirst) {
    struct cCase {
        bool modified;
        std::vector<int32_t> answers;
        bool asked;
        bool closed;
        int32_t saves;
    };
    const cCase kCases[] = {
        {false, {}, false, true, 0}, {true, {1}, true, true, 0},  {true, {2}, true, false, 0},
        {true, {}, true, false, 0},  {true, {3}, true, false, 1}, // the save fails (cancelled): it stays open
    };
    for (const cCase& c : kCases) {
        CurrentDocument(false); // a neighbour to activate afterwards
        cStoryboard* document = CurrentDocument(false);
        if (c.modified)
            Change("edit");
        ASSERT_EQ(document->IsModified(), c.modified);
        const int32_t open = CountOpenDocuments();
        gQuestions.clear();
        gChoices = c.answers;
        mFiles.chooserCalls = 0;
        RunActionList("CloseProject");
        EXPECT_EQ(gQuestions, c.asked ? std::vector<std::string>{"11002386|11002387|11002389|11002388"}
                                      : std::vector<std::string>{});
        EXPECT_EQ(CountOpenDocuments(), c.closed ? open - 1 : open);
        EXPECT_EQ(GetCurrentStoryboard() == document, !c.closed);
        EXPECT_EQ(mFiles.chooserCalls, c.saves);
    }
}

TEST_F(DocumentActions, SaveAllStopsAtTheFirstFailure) {
    cStoryboard* first = CurrentDocument(false);
    Change("a");
    CurrentDocument(false); // unmodified: not saved
    cStoryboard* third = CurrentDocument(false);
    Change("c");
    ASSERT_TRUE(first->IsModified());
    ASSERT_TRUE(third->IsModified());
    RunActionList("SaveAllProjects");
    EXPECT_EQ(mFiles.chooserCalls, 1); // the first save was cancelled: nothing more
    third->GetUndoHistory()->Clear();
    mFiles.chooserCalls = 0;
    RunActionList("SaveAllProjects");
    EXPECT_EQ(mFiles.chooserCalls, 1);
}

// "SaveClip" on a clip that has no file yet asks for one, forces the clip file's extension and writes the clip's
// stream there; a cancelled chooser writes nothing.
TEST_F(DocumentActions, SaveClipAsksForAFileAndWritesTheClipThere) {
    struct cClipChooser : nClipFile::cClipFileHooks {
        bool ChooseSavePath(const cFilePath&, const cWString&, cFilePath& chosen) override {
            ++calls;
            if (answer.empty())
                return false;
            chosen = PathOf(answer);
            return true;
        }
        bool ConfirmOverwrite(const cFilePath&) override { return true; }
        std::string answer;
        int32_t calls = 0;
    } chooser;
    nClipFile::InstallHooks(&chooser);
    CurrentDocument(false);
    RunActionList("SaveClip");
    EXPECT_EQ(chooser.calls, 1);
    fs::create_directories(mBase + "/clips");
    EXPECT_TRUE(fs::is_empty(mBase + "/clips"));
    chooser.answer = mBase + "/clips/scene";
    RunActionList("SaveClip");
    nClipFile::InstallHooks(nullptr);
    EXPECT_EQ(chooser.calls, 2);
    const std::string stream = ReadTestFile(mBase + "/clips/scene.crv");
    ASSERT_GE(stream.size(), size_t(12));
    EXPECT_EQ(stream.substr(0, 4), "FORM");
    EXPECT_EQ(stream.substr(8, 4), "CRVP");
}

TEST_F(DocumentActions, DuplicatingAndSwitchingDocuments) {
    cStoryboard* a = CurrentDocument(false);
    cStoryboard* b = CurrentDocument(false);
    cStoryboard* c = CurrentDocument(false);
    const int32_t open = CountOpenDocuments();
    // The open documents, newest first: c, b, a.
    RunActionList("NextProject");
    EXPECT_EQ(GetCurrentStoryboard(), b);
    RunActionList("NextProject,NextProject");
    EXPECT_EQ(GetCurrentStoryboard(), c); // wrapped around
    RunActionList("PrevProject");
    EXPECT_EQ(GetCurrentStoryboard(), a);
    RunActionList("PrevProject,PrevProject");
    EXPECT_EQ(GetCurrentStoryboard(), c);

    RunActionList("ProjectDuplicate");
    EXPECT_EQ(CountOpenDocuments(), open + 1);
    cStoryboard* copy = GetCurrentStoryboard();
    EXPECT_EQ(copy, GetOpenDocument(0));
    EXPECT_NE(copy, c);
    EXPECT_EQ(copy->CountShots(), c->CountShots());
    (void)a;
}

TEST_F(DocumentActions, CopyToSpareAsksBeforeReplacingTheSpareImage) {
    CurrentDocument(false);
    ReplaceSpareImage(nullptr);
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    FillPixel(*image, cRGBAPixel{10, 20, 30, 255});
    RunActionList("CopyToSpare");
    ASSERT_NE(GetSpareImage(), nullptr);
    EXPECT_EQ(GetSpareImage()->At(3, 3).g, 20);
    EXPECT_TRUE(gQuestions.empty()); // the first copy makes the spare image without asking

    FillPixel(*image, cRGBAPixel{40, 50, 60, 255});
    gYesNo = {false};
    RunActionList("CopyToSpare");
    EXPECT_EQ(gQuestions, (std::vector<std::string>{"1421"}));
    EXPECT_EQ(GetSpareImage()->At(3, 3).g, 20);
    gYesNo = {true};
    RunActionList("CopyToSpare");
    EXPECT_EQ(GetSpareImage()->At(3, 3).g, 50);
}

std::vector<std::string> gOpened;

// Help: the data folder's help document in the interface language, else the one without a language, else the
// online address.
TEST_F(DocumentActions, HelpOpensTheLocalDocumentOrTheOnlineHelp) {
    cDocumentActionSeams seams;
    seams.openDocument = [](const cWString& path) {
        gOpened.push_back("file " + fs::path(Narrow(path)).filename().string());
        return true;
    };
    seams.openInBrowser = [](const cWString& address) {
        gOpened.push_back("web " + Narrow(address));
        return true;
    };
    SetDocumentActionSeams(seams);
    const std::string language = Narrow(GetLanguageName());
    const std::string data = mBase + "/install/data/";
    struct cCase {
        bool localised;
        bool plain;
        std::string opened;
    };
    const cCase kCases[] = {
        {true, true, "file " + language + ".66670"},
        {false, true, "file 66670"},
        {true, false, "file " + language + ".66670"},
        {false, false, "web 66674"},
    };
    for (const cCase& c : kCases) {
        fs::remove_all(data);
        fs::create_directories(data);
        if (c.localised)
            WriteTestFile(data + language + ".66670", "help");
        if (c.plain)
            WriteTestFile(data + "66670", "help");
        gOpened.clear();
        RunActionList("Help");
        EXPECT_EQ(gOpened, std::vector<std::string>{c.opened}) << c.localised << c.plain;
    }
    SetDocumentActionSeams({});
}

// The displayed image goes to the system clipboard (the headless display's own) at the clip's size.
TEST_F(DocumentActions, DisplayedImageGoesToTheClipboard) {
    cStoryboard* document = CurrentDocument(false);
    nPlatform::cHeadlessOptions options;
    SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>(options));
    cDisplayRecord* record = CreateMainWindow();
    ASSERT_NE(record, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_NE(GetClipboardImageSize(width, height), 0);
    RunActionList("SaveImageToClipboard");
    EXPECT_EQ(GetClipboardImageSize(width, height), 0);
    EXPECT_EQ(width, document->GetCurrentClip()->mWidth);
    EXPECT_EQ(height, document->GetCurrentClip()->mHeight);
    DestroyMainWindow(record);
    SetDisplayBackend(nullptr);
}

// "ShowPage" in a run nobody watches returns at once: the page view would otherwise wait for a key that never comes.
TEST_F(DocumentActions, ShowPageReturnsAtOnceWhenNobodyWatches) {
    CurrentDocument(false);
    nPlatform::cHeadlessOptions options;
    SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>(options));
    cDisplayRecord* record = CreateMainWindow();
    ASSERT_NE(record, nullptr);
    SetUnattendedRun(true);
    RunActionList("ShowPage");
    SetUnattendedRun(false);
    DestroyMainWindow(record);
    SetDisplayBackend(nullptr);
}

// The printer is a PDF file; the brush preview under the pointer is shown on the canvas when the print starts. The
// page shows the picture and nothing of the preview.
TEST_F(DocumentActions, PrintingLeavesTheBrushPreviewOffThePage) {
    cStoryboard* document = CurrentDocument(false);
    cMultiProject* clip = document->GetCurrentClip();
    ASSERT_EQ(clip, GetCurrentProject());
    ASSERT_EQ(LoadCurrentImageBuffer(), 1);
    constexpr cRGBAPixel kGrey{128, 128, 128, 255};
    constexpr cRGBAPixel kPreview{0, 0, 255, 255};
    for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()})
        for (int32_t y = 0; y < image->Height(); ++y)
            std::fill_n(image->Row(y), image->Width(), kGrey);
    ASSERT_EQ(clip->mCurrentLayer->SetImage(*GetCurrentImage(), clip->mCurrentFrame, nullptr), 1);
    clip->UpdateRegion(0, 0, clip->mWidth, clip->mHeight, 0);
    // The brush preview.
    cPaintContext& context = GetMainPaintContext();
    BindPaintContext(&context);
    ShowStampedPreview(context, 12, 4, 8, 8, kPreview);
    ASSERT_EQ(clip->GetDisplayBuffer()->At(15, 7), kPreview);

    // No print server: the printer is the file named here.
    cScopedEnv server("CUPS_SERVER", "/nonexistent/cups.sock");
    ForgetPrinter();
    const std::string pdf = mBase + "/print.pdf";
    static std::u16string answer;
    answer = std::u16string(pdf.begin(), pdf.end());
    nBase::nUserInteraction::SetTextHook([](const cWString&, cWString& value) {
        value = answer.c_str();
        return true;
    });
    std::string name;
    ChoosePrinter(name);
    ASSERT_EQ(name, pdf);
    // "Print" opens the printing panel on the chosen printer; its print button prints the current frame.
    RunActionList("Print");
    ASSERT_TRUE(IsPrintPanelOpen());
    PrintPages();
    ClosePrintPanel();
    ForgetPrinter();
    nBase::nUserInteraction::SetTextHook(nullptr);

    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "20", "-f", "1", "-l", "1", pdf, mBase + "/page"}), 0);
    std::string page;
    for (const auto& entry : fs::directory_iterator(mBase))
        if (entry.path().extension() == ".ppm")
            page = ReadTestFile(entry.path().string());
    ASSERT_FALSE(page.empty());
    // The picture's grey fills the middle of the page; no pixel has the preview's red.
    size_t grey = 0;
    size_t red = 0;
    size_t pixels = 0;
    for (int32_t line = 0; line < 3; ++line)
        pixels = page.find('\n', pixels) + 1;
    for (size_t at = pixels; at + 2 < page.size(); at += 3) {
        const auto r = uint8_t(page[at]), g = uint8_t(page[at + 1]), b = uint8_t(page[at + 2]);
        grey += r == 128 && g == 128 && b == 128 ? 1 : 0;
        red += r > 200 && g < 60 && b < 60 ? 1 : 0;
    }
    EXPECT_GT(grey, 1000u);
    EXPECT_EQ(red, 0u);
    EXPECT_EQ(clip->GetDisplayBuffer()->At(15, 7), kGrey) << "the preview is gone from the canvas too";
}

int32_t gSaveQuestions = 0;
int32_t gSaveAnswer = 1;

TEST_F(DocumentActions, QuitAsksAboutModifiedDocumentsOnce) {
    cMainWindowSeams seams;
    seams.askSaveModifiedDocuments = [](int32_t) {
        ++gSaveQuestions;
        return gSaveAnswer;
    };
    SetMainWindowSeams(seams);
    SetQuitRequestPending(0);
    SetQuitRequested(0);
    gSaveQuestions = 0;
    gSaveAnswer = 0; // the user keeps the program open
    RunActionList("Quit");
    EXPECT_EQ(IsQuitRequested(), 0);
    gSaveAnswer = 1;
    RunActionList("Quit");
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_EQ(gSaveQuestions, 2);
    RunActionList("Quit"); // already quitting: nothing
    EXPECT_EQ(gSaveQuestions, 2);
    SetQuitRequested(0);
    SetMainWindowSeams({});
}

// Full screen and minimising act on the main window (a headless one here); without a window they do nothing.
class WindowActions : public cHeadlessWindowTest {
protected:
    void TearDown() override {
        FreeActionTable();
        if (mRecord != nullptr)
            CloseHeadlessWindow();
    }
};

TEST_F(WindowActions, FullScreenTogglesAndIconifyLeavesIt) {
    RebuildActionTable();
    RunActionList("FullScreen,Iconify"); // no window yet
    ASSERT_TRUE(OpenHeadlessWindow());
    mDisplay->Show();
    RunActionList("FullScreen");
    EXPECT_NE(mRecord->fullScreenState, 0);
    RunActionList("FullScreen");
    EXPECT_EQ(mRecord->fullScreenState, 0);
    RunActionList("FullScreen,Iconify");
    EXPECT_EQ(mRecord->fullScreenState, 0);
    EXPECT_EQ(mDisplay->GetWindowState(), nPlatform::kWindowMinimised);
}

std::vector<std::string> gHandlers;

int32_t CloseHandler(cAIRequester*) {
    gHandlers.push_back("close");
    return 1;
}

int32_t DeleteHandler(cAIRequester*) {
    gHandlers.push_back("delete");
    return 1;
}

// The window under the pointer closes as its close box would close it.
class CloseWindowAction : public cRequesterScreenTest {
protected:
    void TearDown() override {
        FreeActionTable();
        cRequesterScreenTest::TearDown();
    }
};

TEST_F(CloseWindowAction, ClosesTheWindowUnderThePointerThroughItsHandler) {
    RebuildActionTable();
    struct cCase {
        bool closeBox;
        bool closeHandler;
        bool deleteHandler;
        int32_t pointerX; // the window covers x 100 to 199
        const char* called;
    };
    const cCase kCases[] = {
        {true, true, true, 150, "close"}, {true, false, true, 150, "delete"},
        {true, false, false, 150, ""},    {false, true, true, 150, ""}, // no close box: it stays
        {true, true, true, 300, ""},                                    // nothing under the pointer
    };
    for (const cCase& c : kCases) {
        cAIRequester* window = Window(100, 100, 100, 80, 0xff00ff00);
        if (c.closeBox)
            window->mSystemGadgets.Append(new cAIButton(window, cAIRequester::kCloseGadget, 9998));
        window->mCloseHandler = c.closeHandler ? CloseHandler : nullptr;
        window->mDeleteHandler = c.deleteHandler ? DeleteHandler : nullptr;
        GetInputState().windowX = c.pointerX;
        GetInputState().windowY = 140;
        gHandlers.clear();
        RunActionList("CloseWindow");
        EXPECT_EQ(gHandlers, *c.called == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.called})
            << c.closeBox << c.closeHandler << c.deleteHandler << " at " << c.pointerX;
        delete window;
    }
}

std::vector<std::string> gWarnings;

void RecordWarning(const cWString& message, const cWString&) {
    gWarnings.push_back(Narrow(message));
}

// No scanner source opens, and the user is told so.
TEST_F(DocumentActions, ScannerAcquisitionWithoutASourceWarns) {
    // A scanner configuration of no devices: no source opens, whatever the machine has installed.
    cTempFolder noDevices;
    cScopedEnv config("SANE_CONFIG_DIR", noDevices.Path().c_str());
    nBase::nUserInteraction::SetWarningHook(RecordWarning);
    gWarnings.clear();
    RunActionList("TWainAcquire");
    EXPECT_EQ(gWarnings, std::vector<std::string>{"2641"});
}

TEST_F(DocumentActions, NextCursorShapeGoesThroughTheSettingsSeam) {
    static int32_t steps = 0;
    cDocumentActionSeams seams;
    seams.nextCursorShape = [] { ++steps; };
    SetDocumentActionSeams(seams);
    RunActionList("NextCursorShape,NextCursorShape");
    EXPECT_EQ(steps, 2);
    SetDocumentActionSeams({});
}

} // namespace
