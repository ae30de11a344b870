// The library browser on the headless screen, in a window of its own: the items of a folder in their order (the way
// up, the folders by name, the pictures by name) and the grid at each zoom; the pictures drawn fitted into their
// cells; the selection by click, Control and Shift; opening a folder and the way up; the folder, zoom and scroll
// kept in the document's settings; the menu commands in full mode and none of them in picker mode, where a double
// click on a picture reports it.
#include "panels/library_image_content.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/library_images.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kLctRed = 0xffe02020;

// Answers the questions of the menus as the test says.
struct cLctHooks : nLibraryImageContent::cLibraryContentHooks {
    cWString name;
    std::vector<std::string> messages;
    bool AskName(const cWString&, cWString& answer) override {
        answer = name;
        return !name.IsEmpty();
    }
    bool ChooseFile(const cWString&, cWString&) override { return false; }
    void ShowMessage(const cWString& message) override { messages.push_back(Narrow(message)); }
};

class LibraryImageContentTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        nLibraryImageContent::InstallHooks(&mHooks);
        mDocument = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, true);
        mLibrary = mDocument->GetLibraryImages();
        mRoot = mLibrary->GetRoot()->mId;
        ASSERT_EQ(mLibrary->AddCategory(mRoot, cWString(u"Skies"), &mSkies), 0);
        ASSERT_EQ(mLibrary->AddCategory(mRoot, cWString(u"animals"), &mAnimals), 0);
        cRGBABlock wide(80, 40);
        const uint32_t red = kLctRed;
        wide.Fill(&red);
        ASSERT_EQ(mLibrary->AddImage(cWString(u"wide"), &wide, mRoot, &mWide), 0);
        cRGBABlock tall(20, 60);
        ASSERT_EQ(mLibrary->AddImage(cWString(u"Tall"), &tall, mRoot, &mTall), 0);
        ASSERT_EQ(mLibrary->AddImage(cWString(u"inside"), &tall, mSkies, &mInside), 0);
        mWindow = CreateChildRequester(cIntRect{false, 0, 0, 684, 494}, 0x900040u, cWString(), nullptr);
        ASSERT_NE(mWindow, nullptr);
        mWindow->Open();
    }
    void TearDown() override {
        mContent.reset();
        if (mWindow != nullptr && IsRequesterValid(mWindow))
            cAIRequester::Delete(mWindow);
        delete mDocument;
        ForgetLibraryInClipboard(mLibrary);
        nLibraryImageContent::InstallHooks(nullptr);
        cRequesterScreenTest::TearDown();
    }
    cPanelLibraryImageContent& Attach(int32_t mode) {
        mContent = std::make_unique<cPanelLibraryImageContent>();
        mContent->SetStoreState(true);
        mContent->Attach(mLibrary, cGUID(), mWindow, mode);
        return *mContent;
    }
    // The items shown, by name ("..", folder or picture name).
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (const cPanelLibraryImageContentThumbnail* thumbnail : mContent->GetThumbnails()) {
            if (thumbnail->mParentEntry)
                names.push_back("..");
            else if (const cLibraryCategory* folder = mLibrary->GetRoot()->Find(thumbnail->mId))
                names.push_back(Narrow(folder->mName));
            else
                names.push_back(Narrow(mLibrary->FindEntry(thumbnail->mId)->GetName()));
        }
        return names;
    }
    std::vector<bool> Selected() const {
        std::vector<bool> selected;
        for (const cPanelLibraryImageContentThumbnail* thumbnail : mContent->GetThumbnails())
            selected.push_back(thumbnail->mSelected);
        return selected;
    }

    // The pictures live in the image store, which needs its disk map.
    cScopedDiskMap mDiskMap;
    cLctHooks mHooks;
    cStoryboard* mDocument = nullptr;
    cLibraryImages* mLibrary = nullptr;
    cGUID mRoot;
    cGUID mSkies;
    cGUID mAnimals;
    cGUID mWide;
    cGUID mTall;
    cGUID mInside;
    cAIRequester* mWindow = nullptr;
    std::unique_ptr<cPanelLibraryImageContent> mContent;
};

TEST_F(LibraryImageContentTest, TheFolderShowsItsFoldersThenItsPicturesByNameInAGridOfTheZoomsCells) {
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"animals", "Skies", "Tall", "wide"}));
    // 684 wide less the scroller (17) and the margins (6 and 7): all four fit in one row, 3 apart.
    const auto& items = content.GetThumbnails();
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->mGridX, 6 + int32_t(i) * 131) << i;
        EXPECT_EQ(items[i]->mGridY, 5) << i;
    }
    struct cZoomCase {
        int32_t percent;
        int32_t cellWidth;
        int32_t cellHeight;
        int32_t columns;
    };
    for (const cZoomCase& zoom : {cZoomCase{50, 64, 83, 10}, cZoomCase{75, 96, 115, 6}, cZoomCase{125, 160, 179, 4},
                                  cZoomCase{200, 256, 275, 2}, cZoomCase{110, 128, 147, 5}}) {
        content.SetZoom(zoom.percent);
        content.Rebuild();
        EXPECT_EQ(content.GetCellWidth(), zoom.cellWidth) << zoom.percent;
        EXPECT_EQ(content.GetCellHeight(), zoom.cellHeight) << zoom.percent;
        EXPECT_EQ(content.GetColumns(), zoom.columns) << zoom.percent;
    }
    // At 200 % two cells fill a row and the next row starts 2 below the cells.
    content.SetZoom(200);
    content.Rebuild();
    EXPECT_EQ(content.GetThumbnails()[2]->mGridX, 6);
    EXPECT_EQ(content.GetThumbnails()[2]->mGridY, 5 + 275 + 2);
    EXPECT_EQ(content.GetGridHeight(), 2 * (275 + 2) + 9);
    ASSERT_NE(cAIRequester::FindGadget(mWindow, kLibraryZoomField), nullptr);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(mWindow, kLibraryZoomField)->mLabel), "200%");
}

TEST_F(LibraryImageContentTest, APictureIsDrawnFittedAndCentredInItsCell) {
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    const cPanelLibraryImageContentThumbnail* wide = content.GetThumbnails()[3];
    ASSERT_NE(wide->mWindow, nullptr);
    const cRGBABlock* image = cAIRequester::GetGadgetImage(wide->mWindow, kLibraryThumbnailPicture, false);
    ASSERT_NE(image, nullptr);
    // 80 x 40 into the picture gadget (the cell less 20 at the bottom): the whole width, half of it high, centred.
    ASSERT_EQ(image->Width(), 128);
    ASSERT_EQ(image->Height(), 127);
    const int32_t top = (127 - 64) / 2;
    EXPECT_EQ(image->At(64, top + 32), ArgbPixel(kLctRed));
    EXPECT_EQ(image->At(2, top + 2), ArgbPixel(kLctRed));
    EXPECT_EQ(image->At(64, top - 2).a, 0) << "above the picture";
    EXPECT_EQ(image->At(64, top + 66).a, 0) << "below the picture";
    ASSERT_NE(cAIRequester::FindGadget(wide->mWindow, kLibraryThumbnailLabel), nullptr);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(wide->mWindow, kLibraryThumbnailLabel)->mLabel), "wide");
}

TEST_F(LibraryImageContentTest, ClicksSelectOneControlTogglesAndShiftSelectsTheRunFromTheAnchor) {
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    content.ClickThumbnail(1, 0);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false}));
    content.ClickThumbnail(3, 1);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, true, true}));
    content.ClickThumbnail(2, 2);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, true}));
    content.ClickThumbnail(0, 0);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, false}));
    // A click on the empty area clears the selection and the anchor; with Shift after it nothing is extended.
    content.ClickEmptyArea(0);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(nLibraryImageContent::GetAnchor(), nullptr);
    content.ClickThumbnail(2, 0);
    content.ClickEmptyArea(1);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, true}));
}

TEST_F(LibraryImageContentTest, AFolderOpensWithTheWayUpFirstWhichIsNeverSelectedAndLeadsBack) {
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    content.OpenThumbnail(1);
    EXPECT_TRUE(content.IsRebuildPending());
    content.Rebuild();
    EXPECT_EQ(content.GetCurrentCategory(), mSkies);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"..", "inside"}));
    EXPECT_TRUE(mWindow->HasGadget(kLibraryRootButton + 1)) << "the path bar names the folder";
    content.ClickThumbnail(0, 0);
    content.ClickThumbnail(1, 1);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true}));
    // Naming and removing the way up do nothing.
    mHooks.name = cWString(u"Renamed");
    const std::string rootName = Narrow(mLibrary->GetRoot()->mName);
    content.RunThumbnailCommand(0, 20);
    content.RunThumbnailCommand(0, 30);
    EXPECT_EQ(Narrow(mLibrary->GetRoot()->mName), rootName) << "the root keeps its name";
    EXPECT_NE(mLibrary->GetRoot()->Find(mSkies), nullptr);
    content.OpenThumbnail(0);
    content.Rebuild();
    EXPECT_EQ(content.GetCurrentCategory(), mRoot);
    // A folder that went away falls back to the root.
    content.Navigate(mSkies);
    content.Rebuild();
    ASSERT_EQ(mLibrary->GetRoot()->Find(mSkies)->Remove(mLibrary), 0);
    content.Rebuild();
    EXPECT_EQ(content.GetCurrentCategory(), mRoot);
}

TEST_F(LibraryImageContentTest, TheFolderZoomAndScrollAreKeptInTheDocumentsSettings) {
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    content.SetZoom(200);
    content.Navigate(mSkies);
    content.Rebuild();
    const cConfigFile& settings = mDocument->GetSettings();
    EXPECT_EQ(settings.GetGUID(cWString(u"LibraryImage"), cWString(u"CategoryCurrent"), cGUID()), mSkies);
    EXPECT_EQ(settings.GetDouble(cWString(u"LibraryImage"), cWString(u"Ratio"), 0.0), 2.0);
    cPanelLibraryImageContent again;
    again.ReadState(mDocument);
    again.Attach(mLibrary, cGUID(), mWindow, cPanelLibraryImageContent::kModeFull);
    EXPECT_EQ(again.GetCurrentCategory(), mSkies);
    EXPECT_EQ(again.GetCellWidth(), 256);
    EXPECT_EQ(again.GetCellHeight(), 275);
}

TEST_F(LibraryImageContentTest, TheGridScrollsWithinItsEndsAndShowsOnlyTheCellsInView) {
    cRGBABlock small(4, 4);
    for (int32_t i = 0; i < 40; ++i)
        ASSERT_EQ(mLibrary->AddImage(cWString(u"p"), &small, mRoot, nullptr), 0);
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    const int32_t rows = (44 + content.GetColumns() - 1) / content.GetColumns();
    EXPECT_EQ(content.GetGridHeight(), rows * (147 + 2) + 9);
    const auto shownCount = [&] {
        int32_t count = 0;
        for (const cPanelLibraryImageContentThumbnail* thumbnail : content.GetThumbnails())
            count += thumbnail->mWindow != nullptr ? 1 : 0;
        return count;
    };
    const int32_t atTop = shownCount();
    EXPECT_LT(atTop, 44) << "the cells below the area have no window";
    content.ScrollTo(149 * 2);
    EXPECT_EQ(content.GetScrollPosition(), 149 * 2);
    EXPECT_EQ(content.GetThumbnails()[0]->mWindow, nullptr) << "the first row went above the area";
    EXPECT_NE(content.GetThumbnails()[size_t(2 * content.GetColumns())]->mWindow, nullptr) << "the third row shows";
    EXPECT_EQ(mDocument->GetSettings().GetInt(cWString(u"LibraryImage"), cWString(u"ScrollBarPosition"), -1), 149 * 2);
    // Past the end the grid stops with its last row in view; before the start at 0.
    content.ScrollTo(100000);
    EXPECT_LT(content.GetScrollPosition(), content.GetGridHeight());
    EXPECT_NE(content.GetThumbnails().back()->mWindow, nullptr);
    content.ScrollTo(-50);
    EXPECT_EQ(content.GetScrollPosition(), 0);
    EXPECT_EQ(shownCount(), atTop);
}

TEST_F(LibraryImageContentTest, DroppedFilesAreAddedUnderTheirFileNamesMadeUniqueInTheFolder) {
    // Every file reads as a small picture, except those named "bad".
    SetLibraryImageLoader([](const cFilePath& path) -> cRGBABlock* {
        return path.GetFileName().EqualsNoCase(u"bad.png") ? nullptr : new cRGBABlock(3, 2);
    });
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    content.Navigate(mSkies);
    content.Rebuild();
    content.AddDroppedFiles({cWString(u"\"/pictures/sky.png\""), cWString(u"/other/sky.png"), cWString(u"/x/bad.png")});
    EXPECT_TRUE(content.IsRebuildPending());
    content.Rebuild();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"..", "inside", "sky.png", "sky.png (1)"}));
    SetLibraryImageLoader(nullptr);
}

TEST_F(LibraryImageContentTest, TheMenuCommandsNameRemoveAndPasteInFullModeAndDoNothingInPickerMode) {
    cPanelLibraryImageContent& content = Attach(cPanelLibraryImageContent::kModeFull);
    mHooks.name = cWString(u"Birds");
    content.RunAreaCommand(30);
    content.Rebuild();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"animals", "Birds", "Skies", "Tall", "wide"}));
    mHooks.name = cWString(u"Broad");
    content.RunThumbnailCommand(4, 20);
    EXPECT_EQ(Narrow(mLibrary->FindEntry(mWide)->GetName()), "Broad");
    // Cut the picture, paste it into a folder: it moves under its name.
    content.ClickThumbnail(4, 0);
    content.RunThumbnailCommand(4, 60);
    content.RunThumbnailCommand(0, 70);
    content.Rebuild();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"animals", "Birds", "Skies", "Tall"}));
    EXPECT_EQ(mLibrary->GetRoot()->FindHolder(mWide), mLibrary->GetRoot()->Find(mAnimals));
    // Removing a picture that is still in use elsewhere is refused and said.
    cLibraryImageObject* tall = mLibrary->FindEntry(mTall);
    tall->AddRef();
    content.RunThumbnailCommand(3, 30);
    EXPECT_EQ(mHooks.messages.size(), 1u);
    nBase::cRefCountObject::Release(tall);
    content.RunThumbnailCommand(3, 30);
    EXPECT_EQ(mLibrary->FindEntry(mTall), nullptr);

    // In picker mode nothing changes; a double click on a picture reports it, on a folder opens it.
    cPanelLibraryImageContent& picker = Attach(cPanelLibraryImageContent::kModePicker);
    EXPECT_FALSE(mWindow->HasGadget(kLibraryNewFolderButton));
    EXPECT_FALSE(mWindow->HasGadget(kLibraryAddField));
    EXPECT_TRUE(mWindow->HasGadget(kLibraryZoomField));
    mHooks.name = cWString(u"Never");
    picker.RunAreaCommand(30);
    picker.RunThumbnailCommand(0, 20);
    picker.RunThumbnailCommand(0, 30);
    picker.Rebuild();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"animals", "Birds", "Skies"}));
    cGUID picked;
    picker.SetChooseCallback([](void* user, const cGUID& id) { *static_cast<cGUID*>(user) = id; }, &picked);
    picker.OpenThumbnail(0);
    picker.Rebuild();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"..", "Broad"}));
    picker.OpenThumbnail(1);
    EXPECT_EQ(picked, mWide);
}

} // namespace
