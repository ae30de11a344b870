#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/multi_project.h"
#include "formats/clip_structure_export.h"
#include "formats/internal/clip_export_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/flix_saver.h"
#include "foundation/file_path.h"

namespace {

class FlixExport : public cClipExportTest {
protected:
    void SetUp() override {
        cClipExportTest::SetUp();
        ASSERT_TRUE(WriteTestFile(mFolder / "walk.CRVP", "project"));
        mClip = MakeClip(6, 4);
        std::vector<cTestExposure> frames;
        for (uint32_t i = 0; i < 9; ++i)
            frames.push_back({u"", 0x100000u * (i + 1), 1});
        AddLayer(mClip, u"Ink", 0, frames);
    }
    void TearDown() override {
        SetFlixLinkOpener(nullptr);
        cClipExportTest::TearDown();
    }

    // The panel of the frame as the Photoshop saver writes it alone.
    std::vector<uint8_t> PanelOfFrame(int32_t frame) {
        cSaverPS saver;
        saver.SetOutputPath(PathText("alone_" + std::to_string(frame) + ".psd"));
        EXPECT_TRUE(saver.SaveClip(*mClip, frame));
        return FileBytes(mFolder / ("alone_" + std::to_string(frame) + ".psd"));
    }

    std::string Panel(const std::string& name) const {
        return "\t<Panel project=\"" + (mFolder / "walk.CRVP") + "\" file=\"" + (mFolder / name) + "\" parameters=\"flix.txt\" />\n";
    }

    static std::vector<std::string>& Opened() {
        static std::vector<std::string> opened;
        return opened;
    }
    static bool RecordLink(const cWString& link) {
        Opened().emplace_back(cNarrowText(link, true).View());
        return true;
    }

    cMultiProject* mClip = nullptr;
};

// One frame: an XML of one panel naming the project and the panel file, which holds that frame as the Photoshop
// saver writes it.
TEST_F(FlixExport, OneFrameIsOnePanel) {
    ASSERT_TRUE(ExportFlixShot(*mClip, PathText("board.txt"), 7, cWString(), cWString(), false, PathText("walk.CRVP")));
    EXPECT_EQ(ReadTestFile(mFolder / "board.xml"),
              "<FlixImport parameters=\"-import\">\n" + Panel("board00000.psd") + "</FlixImport>\n");
    EXPECT_EQ(FileBytes(mFolder / "board00000.psd"), PanelOfFrame(7));
    EXPECT_NE(PanelOfFrame(6), PanelOfFrame(7));
    EXPECT_TRUE(Warnings().empty());
}

// A range given last first is written in ascending order, one numbered panel per frame, with parameter texts that
// are lists of attributes inserted as they are.
TEST_F(FlixExport, ARangeIsWrittenInAscendingOrder) {
    ASSERT_TRUE(ExportFlixRange(*mClip, PathText("shot_0010.xml"), 5, 2, cWString(u"version=\"2\" mode='all'"),
                                cWString(u"kind=\"x\""), false, PathText("walk.CRVP")));
    std::string expected = "<FlixImport version=\"2\" mode='all'>\n";
    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "shot_00" + std::to_string(10 + i) + ".psd";
        expected +=
            "\t<Panel project=\"" + (mFolder / "walk.CRVP") + "\" file=\"" + (mFolder / name) + "\" kind=\"x\" />\n";
        EXPECT_EQ(FileBytes(mFolder / name), PanelOfFrame(2 + i)) << name;
    }
    EXPECT_EQ(ReadTestFile(mFolder / "shot_0010.xml"), expected + "</FlixImport>\n");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "shot_0014.psd"));
}

// The XML stays well-formed whatever the texts hold: a parameter text that is no list of attributes the element can
// take is the value of a parameters attribute, and the characters of the paths and of that value that would end a
// value or start markup are written as references.
TEST_F(FlixExport, TextsThatAreNoAttributesBecomeValues) {
    const struct {
        const char16_t* import;
        const char16_t* file;
        const char* root;
        const char* panelEnd;
    } cases[] = {
        {u"-import version=\"2\"", u"a=\"R&amp;D &#38;\"", "parameters=\"-import version=&quot;2&quot;\"",
         "a=\"R&amp;D &#38;\""},
        {u"a=\"1\" a=\"2\"", u"file=\"x\"", "parameters=\"a=&quot;1&quot; a=&quot;2&quot;\"",
         "parameters=\"file=&quot;x&quot;\""},
        {u"a=\"x<y\"", u"a=\"R&D\"", "parameters=\"a=&quot;x&lt;y&quot;\"", "parameters=\"a=&quot;R&amp;D&quot;\""},
        {u"a=\"1\"b=\"2\"", u"ns:a=\"1\"", "parameters=\"a=&quot;1&quot;b=&quot;2&quot;\"",
         "parameters=\"ns:a=&quot;1&quot;\""},
        {u"a='1' b", u"a=\"1", "parameters=\"a='1' b\"", "parameters=\"a=&quot;1\""},
    };
    ASSERT_TRUE(WriteTestFile(mFolder / "R&D <\"1\">.crvp", "project"));
    for (const auto& c : cases) {
        ASSERT_TRUE(ExportFlixShot(*mClip, PathText("q&a.xml"), 0, cWString(c.import), cWString(c.file), false,
                                   PathText("R&D <\"1\">.crvp")));
        const std::string folder = mFolder / "";
        EXPECT_EQ(ReadTestFile(mFolder / "q&a.xml"), "<FlixImport " + std::string(c.root) + ">\n\t<Panel project=\"" +
                                                         folder + "R&amp;D &lt;&quot;1&quot;&gt;.crvp\" file=\"" +
                                                         folder + "q&amp;a00000.psd\" " + c.panelEnd +
                                                         " />\n</FlixImport>\n");
    }
}

// The project the panels name: an existing ".crvp" of any case, else the document's own file; without either the
// user is told and nothing is written.
TEST_F(FlixExport, APanelNeedsASavedProject) {
    ASSERT_TRUE(WriteTestFile(mFolder / "saved.crvp", "project"));
    mClip->GetStoryboard()->SetFilePath(cFilePath(PathText("saved.crvp")));
    ASSERT_TRUE(ExportFlixShot(*mClip, PathText("a.xml"), 0, cWString(), cWString(), false, PathText("gone.crvp")));
    EXPECT_NE(ReadTestFile(mFolder / "a.xml").find("project=\"" + (mFolder / "saved.crvp") + "\""), std::string::npos);
    ASSERT_TRUE(ExportFlixShot(*mClip, PathText("b.xml"), 0, cWString(), cWString(), false, PathText("walk.crvp.txt")));
    EXPECT_NE(ReadTestFile(mFolder / "b.xml").find("saved.crvp"), std::string::npos);
    EXPECT_TRUE(Warnings().empty());

    mClip->GetStoryboard()->SetFilePath(cFilePath());
    EXPECT_FALSE(ExportFlixShot(*mClip, PathText("c.xml"), 0, cWString(), cWString(), false, cWString()));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "No saved project");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "c.xml"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "c00000.psd"));
}

// The send step hands the program's link opener one web address: the Flix address and the XML's path with every
// character that could end or change the address escaped. Without an opener, and without the send flag, nothing is
// opened.
TEST_F(FlixExport, SendingOpensOneEscapedLink) {
    EXPECT_EQ(BuildFlixSendLink(cWString(u"/a b/\"x\"&y=1;\u00e9#.xml")),
              cWString(u"http://127.0.0.1:35980/import?xml=/a%20b/%22x%22%26y%3D1%3B%C3%A9%23.xml"));
    EXPECT_FALSE(SendToFlix(PathText("none.xml")));

    Opened().clear();
    SetFlixLinkOpener(&RecordLink);
    ASSERT_TRUE(ExportFlixShot(*mClip, PathText("quiet.xml"), 1, cWString(), cWString(), false, PathText("walk.CRVP")));
    EXPECT_TRUE(Opened().empty());
    ASSERT_TRUE(
        ExportFlixRange(*mClip, PathText("sent.xml"), 1, 3, cWString(), cWString(), true, PathText("walk.CRVP")));
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0], "http://127.0.0.1:35980/import?xml=" + (mFolder / "sent.xml"));
}

} // namespace
