/*
 * Feeds literal byte strings to cDocument::Parse and checks the result code together with the tree
 * that Root returns. One rich document is read back piece by piece, two tables run many small
 * inputs through a fresh document each, and the last test builds inputs that sit on or just past
 * the bounds. The tables print the failing input, so a broken case can be told from its
 * neighbours.
 */
#include "network/xml_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length comes from the string, not from a terminator, so a NUL byte inside the text reaches
// the parser.
nXml::eXmlResult ParseText(nXml::cDocument& document, const std::string& text) {
    return document.Parse(text.data(), text.size());
}

} // namespace

TEST(XmlReaderTest, ReadsElementsAttributesAndTextAsTheyStand) {
    nXml::cDocument document;
    ASSERT_EQ(ParseText(document, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- news -->\n"
                                  "<root a='1' b=\"x &amp; &lt;y&gt; &#65;&#x42;&quot;&apos;\">"
                                  "  lead <child>one</child><child n=\"2\"/><![CDATA[<raw & kept>]]> tail"
                                  "<?ignored instruction?><!-- inside --></root>\n<!-- after -->\n"),
              nXml::kXmlOk);
    const nXml::cElement* root = document.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "root");
    ASSERT_NE(root->Attribute("b"), nullptr);
    EXPECT_EQ(*root->Attribute("b"), "x & <y> AB\"'");
    // The text is joined from "  lead ", the CDATA content and " tail"; the child's "one", the
    // instruction and the comment add nothing to it.
    EXPECT_EQ(root->text, "  lead <raw & kept> tail") << "white space is kept and CDATA joins the text";
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->FirstChild("child")->text, "one");
    EXPECT_EQ(root->FirstChild("missing"), nullptr);
    int32_t n = 0;
    // Both children are named child and FirstChild stops at the first, so the second is reached by
    // its index.
    EXPECT_TRUE(root->children[1]->IntAttribute("n", &n));
    EXPECT_EQ(n, 2);
    int32_t a = 0;
    EXPECT_TRUE(root->IntAttribute("a", &a));
    EXPECT_EQ(a, 1);
}

TEST(XmlReaderTest, ReadsIntegerAttributesLikeTheServerWritesThem) {
    struct cCase {
        const char* value;
        bool read;
        int32_t number;
    };
    const cCase cases[] = {
        {"0", true, 0},          {" 12", true, 12},      {"-3", true, -3},     {"+4", true, 4},
        {"7px", true, 7},        {"", false, 0},         {"x1", false, 0},     {"-", false, 0},
        {"99999999999", false, 0}, {"2147483647", true, 2147483647},
    };
    for (const cCase& c : cases) {
        nXml::cDocument document;
        ASSERT_EQ(ParseText(document, std::string("<e v=\"") + c.value + "\"/>"), nXml::kXmlOk) << c.value;
        // No case expects -100, so a call that reports success without writing the number fails
        // the comparison below.
        int32_t number = -100;
        EXPECT_EQ(document.Root()->IntAttribute("v", &number), c.read) << c.value;
        if (c.read) {
            EXPECT_EQ(number, c.number) << c.value;
        }
    }
}

TEST(XmlReaderTest, RefusesDocumentsThatAreNotWellFormed) {
    struct cCase {
        std::string text;
        nXml::eXmlResult result;
    };
    // The NUL case gives its length, 6 + 1 + 7 = 14 bytes, because a plain literal would end at
    // the NUL. Among the references, D800 is a surrogate and 110000 is one past the last Unicode
    // code point, 10FFFF.
    const cCase cases[] = {
        {"plain text, no markup", nXml::kXmlSyntax},
        {"", nXml::kXmlNoRoot},
        {"<?xml version=\"1.0\"?>  ", nXml::kXmlNoRoot},
        {"<root>", nXml::kXmlSyntax},
        {"<root><a></root>", nXml::kXmlMismatch},
        {"<root></a>", nXml::kXmlMismatch},
        {"<root/><second/>", nXml::kXmlSyntax},
        {"<root/>trailing text", nXml::kXmlSyntax},
        {"<root a=1/>", nXml::kXmlSyntax},
        {"<root a=\"1\" a=\"2\"/>", nXml::kXmlSyntax},
        {"<root a=\"1\"b=\"2\"/>", nXml::kXmlSyntax},
        {"<root a=\"<\"/>", nXml::kXmlSyntax},
        {"<root a=\"unclosed/>", nXml::kXmlSyntax},
        {"<root>&unknown;</root>", nXml::kXmlBadEntity},
        {"<root>&amp</root>", nXml::kXmlBadEntity},
        {"<root>&#0;</root>", nXml::kXmlBadEntity},
        {"<root>&#xD800;</root>", nXml::kXmlBadEntity},
        {"<root>&#x110000;</root>", nXml::kXmlBadEntity},
        {"<root>&#12a;</root>", nXml::kXmlBadEntity},
        {"<!DOCTYPE root [<!ENTITY e \"boom\">]><root>&e;</root>", nXml::kXmlDocumentType},
        {"<root><!DOCTYPE x></root>", nXml::kXmlDocumentType},
        {"<root><!-- open comment </root>", nXml::kXmlSyntax},
        {"<root><![CDATA[never closed</root>", nXml::kXmlSyntax},
        {std::string("<root>\0</root>", 14), nXml::kXmlBadText},
        {"<root>caf\xE9</root>", nXml::kXmlBadText},
        {"<1root/>", nXml::kXmlSyntax},
        {"<!x><root/>", nXml::kXmlSyntax}, // markup of no known kind before the document element
        {"<!-- c --><![CDATA[x]]><root/>", nXml::kXmlSyntax},
    };
    for (const cCase& c : cases) {
        nXml::cDocument document;
        EXPECT_EQ(ParseText(document, c.text), c.result) << c.text;
        EXPECT_EQ(document.Root(), nullptr) << c.text;
    }
}

TEST(XmlReaderTest, BoundsSizeDepthAndElementCount) {
    nXml::cDocument document;
    // The document starts out filled, so the null root after the refusal shows that the old tree
    // was dropped.
    ASSERT_EQ(ParseText(document, "<kept/>"), nXml::kXmlOk);
    // Blanks alone hold no element, so kXmlTooLarge rather than kXmlNoRoot shows that the size is
    // judged first.
    const std::string large(nXml::kMaxDocumentBytes + 1, ' ');
    EXPECT_EQ(document.Parse(large.data(), large.size()), nXml::kXmlTooLarge);
    EXPECT_EQ(document.Root(), nullptr) << "a failed parse leaves the document empty";

    std::string deep;
    for (int32_t i = 0; i < nXml::kMaxDepth; ++i)
        deep += "<d>";
    for (int32_t i = 0; i < nXml::kMaxDepth; ++i)
        deep += "</d>";
    EXPECT_EQ(ParseText(document, deep), nXml::kXmlOk) << "the deepest nesting allowed";
    EXPECT_EQ(ParseText(document, "<d>" + deep + "</d>"), nXml::kXmlTooDeep);

    // The root counts too: 200000 children and r make 200001 elements, one too many. The text is
    // only 800007 bytes, so the size bound does not answer first.
    std::string many = "<r>";
    for (int32_t i = 0; i < nXml::kMaxElements; ++i)
        many += "<e/>";
    many += "</r>";
    EXPECT_EQ(ParseText(document, many), nXml::kXmlTooMany);
}
