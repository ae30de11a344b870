#include "network/change_log_reply.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/internal/text_test_support.h"
#include "network/xml_reader.h"

namespace {

struct cReadReply {
    int32_t result = -1;
    cWString newest;
    std::vector<cChangeLogSection> sections;
};

cReadReply ReadReplyText(const std::string& xml) {
    nXml::cDocument document;
    EXPECT_EQ(document.Parse(xml.data(), xml.size()), nXml::kXmlOk) << xml;
    cReadReply read;
    // Left-overs of an earlier reply must go.
    read.newest = u"old";
    read.sections.push_back({u"0.1", u"", {}});
    read.result = ReadChangeLogReply(document, &read.newest, &read.sections);
    return read;
}

} // namespace

TEST(ChangeLogReplyTest, ReadsTheVersionsAndTheirEntriesInTheReplysOrder) {
    const cReadReply read = ReadReplyText(
        "<root><error code=\"0\"/><update exists=\"1\" version=\"11.2.0\">"
        "<section version=\"11.2.0\" link=\"https://www.corvana.org/news/11.2\">"
        "<change><title>Faster fill</title><description>The fill tool is twice as fast.</description></change>"
        "<fix><title></title><description>An empty title stays empty.</description></fix>"
        "<broken><title>No description</title></broken>"
        "</section>"
        "<section link=\"https://skipped\"><change><title>x</title><description>y</description></change></section>"
        "<section version=\"11.1.5\"/>"
        "<other version=\"9\"/>"
        "</update></root>");
    ASSERT_EQ(read.result, 0);
    EXPECT_EQ(Narrow(read.newest), "11.2.0");
    ASSERT_EQ(read.sections.size(), 2u) << "a section without a version is skipped, one without entries is kept";
    EXPECT_EQ(Narrow(read.sections[0].version), "11.2.0");
    EXPECT_EQ(Narrow(read.sections[0].link), "https://www.corvana.org/news/11.2");
    ASSERT_EQ(read.sections[0].entries.size(), 2u) << "an entry without its description is skipped";
    EXPECT_EQ(Narrow(read.sections[0].entries[0].title), "Faster fill");
    EXPECT_EQ(Narrow(read.sections[0].entries[0].description), "The fill tool is twice as fast.");
    EXPECT_TRUE(read.sections[0].entries[1].title.IsEmpty());
    EXPECT_EQ(Narrow(read.sections[1].version), "11.1.5");
    EXPECT_TRUE(read.sections[1].link.IsEmpty());
    EXPECT_TRUE(read.sections[1].entries.empty());
}

TEST(ChangeLogReplyTest, NamesWhatTheReplyLacks) {
    struct cCase {
        const char* xml;
        int32_t result;
    };
    const cCase cases[] = {
        {"<other><error code=\"0\"/></other>", nChangeLogReply::kNoErrorElement},
        {"<root><update exists=\"0\"/></root>", nChangeLogReply::kNoErrorElement},
        {"<root><error/><update exists=\"0\"/></root>", nChangeLogReply::kNoErrorCode},
        {"<root><error code=\"none\"/></root>", nChangeLogReply::kNoErrorCode},
        {"<root><error code=\"3\"/><update exists=\"0\"/></root>", nChangeLogReply::kServerError},
        {"<root><error code=\"0\"/></root>", nChangeLogReply::kNoUpdateElement},
        {"<root><error code=\"0\"/><update/></root>", nChangeLogReply::kNoExistsFlag},
        {"<root><error code=\"0\"/><update exists=\"1\"><section version=\"2\"/></update></root>",
         nChangeLogReply::kNoNewestVersion},
        // No newer version: nothing to show, and no sections even when the server lists some.
        {"<root><error code=\"0\"/><update exists=\"0\" version=\"2\"><section version=\"2\"/></update></root>", 0},
    };
    for (const cCase& c : cases) {
        const cReadReply read = ReadReplyText(c.xml);
        EXPECT_EQ(read.result, c.result) << c.xml;
        EXPECT_TRUE(read.newest.IsEmpty()) << c.xml;
        EXPECT_TRUE(read.sections.empty()) << c.xml;
    }
}
