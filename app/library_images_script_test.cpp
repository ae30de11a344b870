// The library of images through the script commands of the program, on the headless screen: a folder and a picture
// file added, the project saved and opened again with its library; the list, info and modify answers; a project
// whose library chunk is damaged opens, and the warning names the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "config/localisation.h"
#include "document/library_images.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"

namespace {

// A file-scope list, because the warning hook set in SetUp is a lambda without captures. SetUp
// empties it, so no test sees the warnings of an earlier one.
std::vector<std::string> gLibraryWarnings;

class LibraryImagesScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        gLibraryWarnings.clear();
        // Only the first of the two strings is kept; the checks on the warnings search that text.
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gLibraryWarnings.push_back(Narrow(message)); });
        // The damaged-library check at the end of the test looks for this very text inside the
        // warning, so the two must stay the same.
        SetLocalizedText(nullptr, 9580076, "library", 0, cWString(u"The library of images"));
        // The messages take their texts from the localised table, as in the program.
        nBase::nUserInteraction::SetLocalizedTextHook(&GetLocalizedText);
        // Width and height differ, so swapped sides would show in the checks. The red channel
        // tells the columns apart: 20 * 11 = 220 still fits a byte.
        cRGBABlock picture(12, 7);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 12; ++x)
                picture.At(x, y) = cRGBAPixel{uint8_t(20 * x), 40, 220, 255};
        ASSERT_EQ(SavePng24(PathOf(mPicture), &picture, -1), 1);
    }
    // The hooks and the table entry would outlast the fixture, so they are undone here, before the
    // base class takes down its own part.
    void TearDown() override {
        SetLocalizedText(nullptr, 9580076, "", 0, cWString());
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cHeadlessScriptTest::TearDown();
    }

    // A refused command also comes back as text, such as "-3", so success and failure are both
    // checked by comparing strings.
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }

    // Both paths are built during construction, so mBase must have its value before SetUp runs.
    const std::string mPicture = mBase + "/sky.png";
    const std::string mProject = mBase + "/with_library.crvp";
};

TEST_F(LibraryImagesScriptTest, APictureAddedToTheLibraryIsSavedWithTheProjectAndThereAfterOpening) {
    // With no id given, the command answers for the root. An identifier is 36 characters long: 32
    // hexadecimal digits and 4 hyphens.
    const std::string root = Run("cv_libraryimageinfo type id");
    ASSERT_EQ(root.size(), 36u) << root;
    EXPECT_EQ(Run("cv_libraryimageadd parent " + root + " type"), "-3") << "fewer than six words";
    const std::string folder = Run("cv_libraryimageadd parent " + root + " type folder name Skies");
    ASSERT_EQ(folder.size(), 36u) << folder;
    // The mixed case of "Parent", "TYPE" and "Image" checks that keywords are matched whatever
    // their case.
    const std::string image =
        Run("cv_libraryimageadd Parent " + folder + " TYPE Image name Evening source file path \"" + mPicture + "\"");
    ASSERT_EQ(image.size(), 36u) << image;
    EXPECT_EQ(Run("cv_libraryimageadd parent " + folder + " type image name X source file path \"" + mBase +
                  "/none.png\""),
              "-3");
    // Each identifier is followed by a space, the last one too. The root lists the folder but not
    // the picture inside it, and the folder's own list shows that the refused file left no entry.
    EXPECT_EQ(Run("cv_libraryimagelist id " + root), folder + " ");
    EXPECT_EQ(Run("cv_libraryimagelist id " + folder + " type image"), image + " ");
    EXPECT_EQ(Run("cv_libraryimageinfo id Skies type id"), folder);
    EXPECT_EQ(Run("cv_libraryimageinfo id //Skies// type name"), "Skies");
    EXPECT_EQ(Run("cv_libraryimageinfo id Clouds"), "-3");
    EXPECT_EQ(Run("cv_libraryimageinfo id " + image), "image");
    // The answer gives the name as it was before the change; the next call, which changes nothing,
    // shows the new one.
    EXPECT_EQ(Run("cv_libraryimagemodify id " + image + " name Dusk"), "name \"Evening\" ");
    EXPECT_EQ(Run("cv_libraryimagemodify id " + image), "name \"Dusk\" ");
    EXPECT_EQ(Run("cv_saveproject \"" + mProject + "\""), "");

    CloseDocumentsOpenedSince(mDocumentsBefore);
    mDocument = nullptr;
    EXPECT_EQ(Run("cv_libraryimagelist id " + root), "-2") << "no project open";
    ASSERT_NE(Run("cv_loadproject \"" + mProject + "\""), "-1");
    ASSERT_NE(GetCurrentStoryboard(), nullptr);
    EXPECT_EQ(Run("cv_libraryimageinfo id Skies type id"), folder);
    EXPECT_EQ(Run("cv_libraryimageinfo id " + image + " type name"), "Dusk");
    // FindEntry takes a cGUID, so a lambda called on the spot parses the text into one.
    const cLibraryImageObject* entry = GetCurrentStoryboard()->GetLibraryImages()->FindEntry([&] {
        cGUID id;
        id.FromString(Wide(image));
        return id;
    }());
    ASSERT_NE(entry, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_EQ(entry->GetSize(&width, &height), 0);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 7);
    cRGBABlock back(12, 7);
    ASSERT_EQ(entry->GetImage(&back), 0);
    // Column 5 was written with red 20 * 5 = 100; the other channels are the same in every pixel.
    EXPECT_EQ(back.At(5, 3), (cRGBAPixel{100, 40, 220, 255}));
    EXPECT_TRUE(gLibraryWarnings.empty());

    // The entries chunk of the library given another kind: the project opens, the library is named as damaged.
    std::string bytes = ReadTestFile(mProject);
    const cGUID objects = nLibraryImageChunk::kObjects;
    // The length is given because a kind is 16 raw bytes, and a zero among them would otherwise
    // end the string early.
    const std::string kind(reinterpret_cast<const char*>(objects.bytes), 16);
    const size_t at = bytes.find(kind);
    ASSERT_NE(at, std::string::npos);
    // XOR with a nonzero value is certain to change the kind's last byte, while the file keeps its
    // length and all its other bytes.
    bytes[at + 15] = char(bytes[at + 15] ^ 0x55);
    const std::string damaged = mBase + "/damaged.crvp";
    ASSERT_TRUE(WriteTestFile(damaged, bytes));
    ASSERT_NE(Run("cv_loadproject \"" + damaged + "\""), "-1");
    ASSERT_EQ(gLibraryWarnings.size(), 1u) << gLibraryWarnings.back();
    EXPECT_NE(gLibraryWarnings[0].find("The library of images"), std::string::npos) << gLibraryWarnings[0];
    // What was intact is there: the folder.
    EXPECT_EQ(Run("cv_libraryimageinfo id Skies type id"), folder);
}

} // namespace
