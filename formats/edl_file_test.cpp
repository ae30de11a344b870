/*
 * Checks the edit decision list classes at two levels: the body lines they hold in memory, and the
 * exact bytes that Write leaves in a temporary folder. EdlBody turns the held lines into narrow
 * strings for comparison, and EdlFileText reads a written file back whole. The table-driven tests
 * build a new list object for each case, so no line carries over from one case to the next.
 */
#include "formats/edl_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "platform/testing/temp_folder.h"

namespace {

// Binary mode keeps line ends as they were written, so the tests compare them byte for byte. A
// file that cannot be opened gives an empty string.
std::string EdlFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> EdlBody(const cEDLFile& file) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < file.GetBodyLines().Count(); ++i)
        lines.push_back(Narrow(file.GetBodyLines()[i]));
    return lines;
}

TEST(EdlFile, SetPathGivesTheListExtension) {
    // A dot in a folder name, as in "/work.v2/board", does not count as an extension, and of
    // "board.final.txt" only the last part is replaced.
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"/work/board.html", "/work/board.edl"},
        {"/work/board", "/work/board.edl"},
        {"/work.v2/board", "/work.v2/board.edl"},
        {"/work/board.final.txt", "/work/board.final.edl"},
    };
    for (const auto& c : cases) {
        cEDLFile file;
        file.SetPath(PathOf(c.given));
        EXPECT_EQ(Narrow(file.GetPath().GetText()), c.kept) << c.given;
    }
}

TEST(EdlFile, EventLinesAreCheckedBeforeTheyAreAdded) {
    // Numbers 999 and 1000 and reels of eight and nine characters sit on both sides of the limits.
    // Each refused case breaks a single rule, so a missing check shows up as one failing row.
    const struct {
        int32_t event;
        const char16_t* reel;
        const char16_t* track;
        const char16_t* transition;
        const char* line; // null when the event is refused
    } cases[] = {
        {1, u"AX", u"V", u"C", "001 AX V C  00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00"},
        {999, u"AX", u"V", u"C", "999 AX V C  00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00"},
        // Checked in upper case, written as given.
        {7, u"ax", u"a2/v", u"c", "007 ax a2/v c  00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00"},
        {8, u"REEL0008", u"NONE", u"C", "008 REEL0008 NONE C  00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00"},
        {1000, u"AX", u"V", u"C", nullptr},
        {-1, u"AX", u"V", u"C", nullptr},
        {2, u"REEL00009", u"V", u"C", nullptr},
        {3, u"AX", u"V", u"D", nullptr},
        {4, u"AX", u"V", u"W001", nullptr},
        {5, u"AX", u"A3", u"C", nullptr},
        {6, u"", u"V", u"C", nullptr},
        {9, u"AX", u"", u"C", nullptr},
    };
    for (const auto& c : cases) {
        cEDLFileCMX3600 file;
        // The duration is empty in every case, which explains the two blanks after the transition
        // in the expected lines.
        file.AddEvent(c.event, cWString(c.reel), cWString(c.track), cWString(c.transition), cWString(),
                      cWString(u"00:00:00:00"), cWString(u"00:00:02:00"), cWString(u"00:00:00:00"),
                      cWString(u"00:00:02:00"));
        const std::vector<std::string> body = EdlBody(file);
        if (c.line == nullptr) {
            EXPECT_TRUE(body.empty()) << c.event << " " << Narrow(cWString(c.track));
        } else {
            // The size is asserted, not just expected, because body[0] must not be read when the
            // event was refused.
            ASSERT_EQ(body.size(), 1u) << c.event;
            EXPECT_EQ(body[0], c.line);
        }
    }
}

TEST(EdlFile, NotesCommentsAndEventNumbers) {
    cEDLFileCMX3600 file;
    file.AddClipName(cWString(u"AX"), cWString(u"/media/shot one.avi"));
    file.AddComment(cWString(u"checked"));
    file.AddComment(cWString());
    // Channels 0 to 5 surround the two accepted ones, so only 3 and 4 may show up in the body
    // below.
    for (int32_t channel = 0; channel <= 5; ++channel)
        file.AddAudioChannelNote(channel);
    EXPECT_EQ(EdlBody(file),
              (std::vector<std::string>{"* FROM CLIP NAME: /media/shot one.avi", "* checked", "", "AUD 3", "AUD 4"}));
    EXPECT_EQ(Narrow(file.FormatEventNumber(0)), "000");
    EXPECT_EQ(Narrow(file.FormatEventNumber(42)), "042");
    EXPECT_EQ(Narrow(file.FormatEventNumber(999)), "999");
    EXPECT_EQ(Narrow(file.FormatEventNumber(1000)), "");
    EXPECT_EQ(Narrow(file.FormatEventNumber(-5)), "");
    EXPECT_EQ(Narrow(file.GetUndefinedReelName(12)), "UND012");
    EXPECT_EQ(Narrow(file.GetUndefinedReelName(1000)), "");
}

TEST(EdlFile, WritesHeaderThenBodyEachWithLineFeedAndOneEmptyLineAtTheEnd) {
    cTempFolder folder;
    {
        // Only the two header lines.
        cEDLFileCMX3600 file;
        file.SetPath(PathOf(folder / "headers"));
        file.SetTitle(cWString(u"Board"));
        file.SetFCM(cWString(u"NON-DROP FRAME"));
        ASSERT_EQ(file.Write(), 0);
        // The first of the two final line feeds ends the FCM line and the second is the closing
        // empty line.
        EXPECT_EQ(EdlFileText(folder / "headers.edl"), "TITLE: Board\nFCM: NON-DROP FRAME\n\n");
    }
    {
        // The frame code mode before the title: line 0 stays empty until the title comes.
        cEDLFileCMX3600 file;
        file.SetPath(PathOf(folder / "order"));
        file.SetFCM(cWString(u"DROP FRAME"));
        file.AddComment(cWString(u"note"));
        ASSERT_EQ(file.Write(), 0);
        EXPECT_EQ(EdlFileText(folder / "order.edl"), "\nFCM: DROP FRAME\n* note\n\n");
        file.SetTitle(cWString(u"Later"));
        EXPECT_EQ(Narrow(file.GetTitle()), "Later");
        ASSERT_EQ(file.Write(), 0);
        EXPECT_EQ(EdlFileText(folder / "order.edl"), "TITLE: Later\nFCM: DROP FRAME\n* note\n\n");
    }
    {
        // A header line far down fills the lines before it with empty ones.
        cEDLFile file;
        file.SetHeaderLine(cWString(u"third"), 2);
        ASSERT_EQ(file.GetHeaderLines().Count(), 3);
        EXPECT_EQ(Narrow(file.GetHeaderLines()[0]), "");
        EXPECT_EQ(Narrow(file.GetHeaderLines()[2]), "third");
    }
}

TEST(EdlFile, AListThatCannotBeOpenedIsNotReportedAsWritten) {
    cTempFolder folder;
    cEDLFileCMX3600 file;
    // The list's folder does not exist.
    file.SetPath(PathOf(folder / "missing/list"));
    file.SetTitle(cWString(u"Board"));
    EXPECT_NE(file.Write(), 0);
    // The failed open must leave nothing behind, not even the folder that was absent.
    EXPECT_TRUE(folder.Names().empty());
}

} // namespace
