/*
 * Runs the file commands as script text through RunCommandToString, on files in a temporary
 * folder, and checks both the answer and what the command left in the document, in the spare page
 * or on disk. The first fixture records warnings through a hook into two globals. The second
 * builds on it with a current document and PNG as the save format, so that the tests can make
 * their own pictures with the program's saver. The save mode is program-wide and cv_savemode
 * answers the mode before the change, so the commands within a test depend on their order. A
 * command written in square brackets gets its answer in square brackets, which makes an empty
 * answer visible as "[]".
 */
#include "script/file_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/declared_size_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "shell/program_entry.h"

namespace {

// Kept outside the fixture because the hook's lambda captures nothing. SetUp empties it, and one
// entry is added for each warning.
std::vector<std::string> gLoadWarnings;
// The no-prompt flag as it stood during the last warning. CvLoadProject switches the flag off
// before it returns, so a look after Run would find false in every case. SetUp does not reset this
// value: read it after checking that a warning came.
bool gPromptsSuppressed = false;

class LoadProjectCommand : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        gLoadWarnings.clear();
        // The hook runs inside the command, between its SetGlobalNoPrompt(silent) and
        // SetGlobalNoPrompt(false).
        nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString&) {
            gLoadWarnings.push_back(std::string(cNarrowText(message.Text()).View()));
            gPromptsSuppressed = IsGlobalNoPrompt();
        });
    }

    // A saved project of two shots, closed again; returns its path.
    std::string SaveProject(const std::string& name, cGUID& id) {
        const std::string path = mFolder.Path() + "/" + name;
        cStoryboard* document = NewDocument(40, 24);
        // The second shot gives the test a count of 2 to find again after loading.
        document->InsertShot(1, true);
        // WriteFile takes no path, so the document must know its own before the call.
        document->SetFilePath(cFilePath(Wide(path).c_str()));
        document->Activate();
        EXPECT_EQ(document->WriteFile(), 0);
        id = document->GetUniqueId();
        // With the document closed, a later cv_loadproject has to read the file instead of finding
        // the project open. The identifier is taken before this, while the document still exists.
        delete document;
        return path;
    }

    // An empty string means that the command answered nothing, which is success for cv_loadimage,
    // cv_loadspare and cv_saveproject.
    static std::u16string Run(const std::u16string& text) {
        return std::u16string(RunCommandToString(cWString(text.c_str())).View());
    }
    // Turns each byte into one UTF-16 unit, which is right for ASCII text; a name with other
    // letters would need a real conversion.
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    cTempFolder mFolder;
};

TEST_F(LoadProjectCommand, OpensASavedProjectAsTheCommandLineDoes) {
    cGUID id;
    const std::string path = SaveProject("scene one.crvp", id);
    ASSERT_EQ(GetCurrentStoryboard(), nullptr);

    // Sent as a second instance sends it: the name quoted, blanks and all.
    const std::u16string answer =
        Run(u"cv_loadproject " + std::u16string(QuoteCommandName(cWString(Wide(path).c_str())).View()));
    EXPECT_EQ(answer, std::u16string(id.ToText().View()));
    // 32 hexadecimal digits and four hyphens, without braces.
    EXPECT_EQ(answer.size(), 36u);
    cStoryboard* opened = GetCurrentStoryboard();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetUniqueId(), id);
    EXPECT_EQ(opened->CountShots(), 2);
    EXPECT_TRUE(gLoadWarnings.empty());

    // Asked again, the open document answers; nothing new is opened.
    const int32_t open = CountOpenDocuments();
    EXPECT_EQ(Run(u"[cv_loadproject \"" + Wide(path) + u"\" silent on]"), u"[" + answer + u"]");
    EXPECT_EQ(CountOpenDocuments(), open);
    // The flag is global, so one left on by "silent on" would go on suppressing questions after
    // the command.
    EXPECT_FALSE(IsGlobalNoPrompt());
}

TEST_F(LoadProjectCommand, RefusalsAndFailures) {
    // No word at all and a quoted empty word both return before OpenDocument is reached, hence no
    // warning.
    EXPECT_EQ(Run(u"cv_loadproject"), u"ERROR -1");
    EXPECT_EQ(Run(u"[cv_loadproject \"\"]"), u"[ERROR -1]");
    EXPECT_TRUE(gLoadWarnings.empty());

    // A project that cannot be read is told to the user, silent or not; the command answers -1.
    const std::string damaged = mFolder.Path() + "/damaged.crvp";
    ASSERT_TRUE(WriteTestFile(damaged, "not a project"));
    struct cCase {
        std::u16string options;
        bool silent;
    };
    // Silence takes two words after the name: " silent" alone makes two items where three are
    // needed, and "off" is neither "on" nor "1". Both leave the flag off.
    const cCase cases[] = {
        {u"", false}, {u" silent on", true}, {u" SILENT 1", true}, {u" silent", false}, {u" silent off", false}};
    for (const cCase& c : cases) {
        gLoadWarnings.clear();
        // This "-1" is written as a plain result, so it lacks the "ERROR" that a missing name
        // gets.
        EXPECT_EQ(Run(u"cv_loadproject \"" + Wide(damaged) + u"\"" + c.options), u"-1");
        ASSERT_EQ(gLoadWarnings.size(), 1u);
        EXPECT_NE(gLoadWarnings[0].find("damaged.crvp"), std::string::npos) << gLoadWarnings[0];
        EXPECT_EQ(gPromptsSuppressed, c.silent) << std::string(c.options.begin(), c.options.end());
        EXPECT_FALSE(IsGlobalNoPrompt());
    }

    // Only project files are opened by this command.
    gLoadWarnings.clear();
    const std::string other = mFolder.Path() + "/notes.txt";
    ASSERT_TRUE(WriteTestFile(other, "text"));
    EXPECT_EQ(Run(u"cv_loadproject " + Wide(other)), u"-1");
    EXPECT_EQ(GetCurrentStoryboard(), nullptr);
}

// A current document of 8 x 6 whose layer is blank, and PNG as the save format.
class ImageFileCommands : public LoadProjectCommand {
protected:
    void SetUp() override {
        LoadProjectCommand::SetUp();
        ClearImageFileInfoCache();
        // Kept for TearDown, as the format belongs to the whole program and outlives the test.
        mSaveFormat = GetSaveFormat();
        SetSaveFormat(kImageFormatPng);
        // Default settings make the first answer of cv_savemode predictable: "png local nodither
        // 255".
        GetSaveSettings() = cSaveSettings();
        mDocument = NewDocument(8, 6);
        mDocument->Activate();
        // cv_loadimage refuses with "ERROR -1" when either the clip or the current image is
        // missing, so both are checked before a test starts.
        ASSERT_NE(GetCurrentProject(), nullptr);
        ASSERT_NE(GetCurrentImage(), nullptr);
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        ClearImageFileInfoCache();
        LoadProjectCommand::TearDown();
    }
    // A PNG of the size, all of one opaque colour, at the path.
    std::string WritePng(const std::string& name, int32_t width, int32_t height, cRGBAPixel colour) {
        cRGBABlock image(width, height);
        // Fill reads the colour as one 32-bit value, so this relies on a pixel being four bytes.
        image.Fill(reinterpret_cast<const uint32_t*>(&colour));
        cFilePath path(Wide(mFolder.Path() + "/" + name).c_str());
        // Writes in whatever format is current, so call it while that is PNG, before a test's
        // first change of the save mode.
        EXPECT_EQ(SaveImageInCurrentFormat(path, image), 0);
        return mFolder.Path() + "/" + name;
    }
    // The current layer's stored image at the current frame.
    static std::unique_ptr<cRGBABlock> LayerImage() {
        // Reads what the layer has stored, not the current image, and so shows that the command
        // recorded its result.
        cMultiProject* clip = GetCurrentProject();
        auto image = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        // The result of GetImage is not looked at; clearing first makes a frame without an image
        // read as transparent.
        image->Clear();
        clip->mCurrentLayer->GetImage(*image, clip->mCurrentFrame);
        return image;
    }
    static std::unique_ptr<cRGBABlock> Load(const std::string& path) {
        return std::unique_ptr<cRGBABlock>(LoadImageFile(cFilePath(Wide(path).c_str())));
    }

    cStoryboard* mDocument = nullptr;
    int32_t mSaveFormat = 0;
};

// The order is blue, green, red, alpha: the 255 in third place is the one read as r.
constexpr cRGBAPixel kRed{0, 0, 255, 255};
constexpr cRGBAPixel kBlue{255, 0, 0, 255};

TEST_F(ImageFileCommands, LoadImageReadsIntoTheCurrentLayerAtItsOwnSizeOrStretched) {
    const std::string small = WritePng("small red.png", 4, 3, kRed);
    // At its own size: top left, the rest cleared; the layer holds it afterwards.
    EXPECT_EQ(Run(u"cv_loadimage \"" + Wide(small) + u"\""), u"");
    std::unique_ptr<cRGBABlock> image = LayerImage();
    EXPECT_EQ(image->At(0, 0).r, 255);
    // (3, 2) is the last pixel of the 4 x 3 picture and (4, 0) the first one to the right of it.
    EXPECT_EQ(image->At(3, 2).r, 255);
    EXPECT_EQ(image->At(4, 0).a, 0);
    EXPECT_EQ(image->At(7, 5).a, 0);

    // Stretched, in any case; "stretched" is not the word and loads unscaled.
    const std::string blue = WritePng("blue.png", 2, 2, kBlue);
    EXPECT_EQ(Run(u"[cv_loadlayer \"" + Wide(blue) + u"\" Stretch]"), u"[]");
    image = LayerImage();
    EXPECT_EQ(image->At(0, 0).b, 255);
    // The bottom right corner of the 8 x 6 image is blue only if the 2 x 2 picture was scaled up.
    EXPECT_EQ(image->At(7, 5).b, 255);
    EXPECT_EQ(Run(u"cv_loadimage \"" + Wide(small) + u"\" stretched"), u"");
    image = LayerImage();
    EXPECT_EQ(image->At(0, 0).r, 255);
    // The stretched blue had filled this corner, so alpha 0 shows that an unscaled load clears
    // what was there.
    EXPECT_EQ(image->At(7, 5).a, 0);
}

TEST_F(ImageFileCommands, LoadImageRefusesWhatItCannotRead) {
    const std::string good = WritePng("good.png", 4, 3, kRed);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string damaged = mFolder.Path() + "/damaged.png";
    // A PNG's closing chunk takes 12 bytes, so the cut also removes 18 bytes before it, while the
    // signature at the start stays.
    ASSERT_TRUE(WriteTestFile(damaged, bytes.substr(0, bytes.size() - 30)));
    const std::string text = mFolder.Path() + "/notes.txt";
    ASSERT_TRUE(WriteTestFile(text, "not a picture"));
    // Sun raster: recognised by nothing yet.
    const std::string sun = mFolder.Path() + "/picture.ras";
    // The length 16 is given because the text holds zero bytes, at which it would otherwise end.
    ASSERT_TRUE(
        WriteTestFile(sun, std::string("\x59\xA6\x6A\x95\0\0\0\4\0\0\0\4\0\0\0\x18", 16) + std::string(64, 'x')));
    // The first two fail for want of a name; the others get as far as the reader, whose negative
    // code becomes the answer.
    const std::u16string cases[] = {u"cv_loadimage",
                                    u"cv_loadimage \"\"",
                                    u"cv_loadimage " + Wide(mFolder.Path() + "/missing.png"),
                                    u"cv_loadlayer " + Wide(damaged),
                                    u"cv_loadimage " + Wide(text),
                                    u"cv_loadimage " + Wide(sun)};
    for (const std::u16string& command : cases)
        EXPECT_EQ(Run(command), u"ERROR -1") << std::string(command.begin(), command.end());
}

TEST_F(ImageFileCommands, LoadSpareReadsIntoTheSparePage) {
    // With no spare page to begin with, the command has to make one.
    ReplaceSpareImage(nullptr);
    const std::string png = WritePng("spare.png", 3, 2, kBlue);
    EXPECT_EQ(Run(u"cv_loadspare " + Wide(png)), u"");
    cRGBABlock* spare = GetSpareImage();
    ASSERT_NE(spare, nullptr);
    // The page has the current image's width of 8, not the picture's 3.
    EXPECT_EQ(spare->Width(), 8);
    EXPECT_EQ(spare->At(2, 1).b, 255);
    EXPECT_EQ(spare->At(5, 5).a, 0);
    EXPECT_EQ(Run(u"cv_loadspare " + Wide(mFolder.Path() + "/missing.png")), u"ERROR -1");
    EXPECT_EQ(Run(u"[cv_loadspare]"), u"[ERROR -1]");
    ReplaceSpareImage(nullptr);
}

TEST_F(ImageFileCommands, FileInfoAnswersSizeAndImageCount) {
    const std::string png = WritePng("info.png", 5, 7, kRed);
    EXPECT_EQ(Run(u"cv_fileinfo " + Wide(png)), u"5 7 1");
    const std::string text = mFolder.Path() + "/notes.txt";
    ASSERT_TRUE(WriteTestFile(text, "not a picture"));
    EXPECT_EQ(Run(u"cv_fileinfo " + Wide(text)), u"0 0 0");
    EXPECT_EQ(Run(u"cv_fileinfo " + Wide(mFolder.Path() + "/missing.png")), u"0 0 0");
    EXPECT_EQ(Run(u"[cv_fileinfo]"), u"[ERROR -1]");
    // Headers declaring more than their few bytes hold, or more than the readers open: the size they declare.
    const std::pair<std::string, std::vector<uint8_t>> declared[] = {
        {"/large.png", nDeclaredSizeTest::DeclaredPng(16384, 16384)},
        {"/large.gif", nDeclaredSizeTest::DeclaredGif(16384, 16384)},
        {"/huge.png", nDeclaredSizeTest::DeclaredPng(30000, 20000)},
    };
    for (const auto& [name, bytes] : declared) {
        const std::string path = mFolder.Path() + name;
        ASSERT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
        EXPECT_EQ(Run(u"cv_fileinfo " + Wide(path)), name == "/huge.png" ? u"30000 20000 1" : u"16384 16384 1") << name;
    }
}

TEST_F(ImageFileCommands, SavesTheLayerAndTheDisplayInTheSaveMode) {
    const std::string red = WritePng("red.png", 8, 6, kRed);
    ASSERT_EQ(Run(u"cv_loadimage " + Wide(red)), u"");

    // The answer is the written name, with the save format's extension.
    const std::string layer = mFolder.Path() + "/layer";
    // The saver hands the written path back through its argument, so ".img" is answered as ".png".
    EXPECT_EQ(Run(u"cv_saveimage " + Wide(layer + ".img")), Wide(layer + ".png"));
    std::unique_ptr<cRGBABlock> saved = Load(layer + ".png");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Width(), 8);
    EXPECT_EQ(saved->At(5, 4).r, 255);
    EXPECT_EQ(saved->At(5, 4).a, 255);

    EXPECT_EQ(Run(u"cv_savemode deep"), u"png local nodither 255");
    const std::string display = mFolder.Path() + "/display.dip";
    EXPECT_EQ(Run(u"cv_savedisplay " + Wide(display)), Wide(display));
    saved = Load(display);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->At(7, 5).r, 255);
    // Back to PNG, which the next save needs for its name to stay as given.
    EXPECT_EQ(Run(u"cv_savemode png"), u"deep");
    EXPECT_EQ(Run(u"cv_savelayer " + Wide(mFolder.Path() + "/second.png")), Wide(mFolder.Path() + "/second.png"));

    // Refusals: no name (-1), a folder that does not exist (the saver fails: 1); no file is left behind.
    EXPECT_EQ(Run(u"cv_saveimage"), u"ERROR -1");
    // Without a name the command asks for one; no file is chosen here, so it fails with -1 before
    // any saving.
    EXPECT_EQ(Run(u"cv_savedisplay"), u"ERROR -1");
    EXPECT_EQ(Run(u"cv_saveimage " + Wide(mFolder.Path() + "/no/such/x.png")), u"ERROR 1");
    EXPECT_EQ(Run(u"[cv_savedisplay " + Wide(mFolder.Path() + "/no/such/x.png") + u"]"), u"[ERROR 1]");
}

// The display saved in each of the other picture formats, chosen by the save mode's word or its
// number: the answer names the file with the format's extension, and the file reads back here and in ImageMagick.
// The clip is 40 x 30 here: the PCX detector takes files of 769 bytes and more only.
TEST_F(ImageFileCommands, SavesTheDisplayAsJpegBmpAndPcx) {
    NewDocument(40, 30)->Activate();
    const std::string red = WritePng("red.png", 40, 30, kRed);
    ASSERT_EQ(Run(u"cv_loadimage " + Wide(red)), u"");
    struct cCase {
        const char16_t* mode;
        const char16_t* answer; // the save mode before this one
        const char* given;
        const char* written;
        int32_t tolerance; // JPEG is lossy
    };
    // The rows form a chain: each answer describes the mode set by the row before, so they can't
    // be reordered alone. "mode=5" selects JPEG, as the "jpeg 90 " after it shows, and "windows"
    // selects BMP at b24, although b32 was set earlier.
    const cCase cases[] = {
        {u"jpeg 90", u"png local nodither 255", "display.img", "display.jpg", 4},
        {u"bmp", u"jpeg 90 ", "display", "display.bmp", 0},
        {u"bmp b32", u"bmp b24 nodither 256", "display32.bmp", "display32.bmp", 0},
        {u"pcx", u"bmp b32 nodither 256", "display.PCX", "display.PCX", 0},
        {u"mode=5", u"pcx local dither 256", "again.jpeg", "again.jpg", 4},
        {u"windows", u"jpeg 90 ", "win.bmp", "win.bmp", 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(Run(u"cv_savemode " + std::u16string(c.mode)), std::u16string(c.answer));
        const std::string written = mFolder.Path() + "/" + c.written;
        ASSERT_EQ(Run(u"cv_savedisplay " + Wide(mFolder.Path() + "/" + c.given)), Wide(written));
        // Drops what is remembered about files, so that Load examines the one just written.
        ClearImageFileInfoCache();
        std::unique_ptr<cRGBABlock> saved = Load(written);
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->Width(), 40);
        ASSERT_EQ(saved->Height(), 30);
        cRGBABlock expected(40, 30);
        expected.Fill(reinterpret_cast<const uint32_t*>(&kRed));
        EXPECT_LE(LargestDifference(expected, *saved), c.tolerance);
        // The outside reader takes the file with the same picture.
        const cStraightPixels outside = ReadWithImageMagick(written);
        ASSERT_EQ(outside.width, 40);
        EXPECT_LE(LargestDifference(expected, outside), c.tolerance);
    }
    // The layer's image goes the same way.
    EXPECT_EQ(Run(u"cv_savemode pcx b24"), u"bmp b24 nodither 256");
    const std::string layer = mFolder.Path() + "/layer.pcx";
    EXPECT_EQ(Run(u"cv_saveimage " + Wide(layer)), Wide(layer));
    std::unique_ptr<cRGBABlock> saved = Load(layer);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->At(39, 29).r, 255);
    EXPECT_EQ(Run(u"cv_savemode png"), u"pcx b24 dither 256");
}

TEST_F(ImageFileCommands, SaveProjectWritesTheDocumentUnderTheGivenName) {
    const std::string path = mFolder.Path() + "/saved";
    EXPECT_EQ(Run(u"cv_saveproject " + Wide(path)), u"");
    // 0 means that the header could be read; the null arguments leave out its contents, which are
    // not needed here.
    EXPECT_EQ(ReadProjectHeader(cFilePath(Wide(path + ".crvp").c_str()), nullptr, nullptr), 0);
}

TEST_F(ImageFileCommands, LoadProjectOpensAPictureAsANewDocument) {
    const std::string png = WritePng("picture.png", 12, 9, kBlue);
    const int32_t before = CountOpenDocuments();
    const std::u16string answer = Run(u"cv_loadproject " + Wide(png));
    // The fixture's document stays open beside the new one, so the count rises by one.
    ASSERT_EQ(CountOpenDocuments(), before + 1);
    cStoryboard* opened = GetCurrentStoryboard();
    ASSERT_NE(opened, mDocument);
    EXPECT_EQ(answer, std::u16string(opened->GetUniqueId().ToText().View()));
    cMultiProject* clip = GetCurrentProject();
    // The clip takes the picture's size, not the 8 x 6 of the fixture; these checks also keep (11,
    // 8) below inside the image.
    ASSERT_EQ(clip->mWidth, 12);
    ASSERT_EQ(clip->mHeight, 9);
    EXPECT_EQ(LayerImage()->At(11, 8).b, 255);
    EXPECT_EQ(GetCurrentImage()->At(11, 8).b, 255);
}

} // namespace
