#pragma once
// The reader of XML documents that come from outside (the update server's reply): elements, attributes, text,
// comments, processing instructions and CDATA sections, with the five named entities and character references
// decoded and the white space around text kept (a run of white space alone between two tags is dropped). The
// document is checked first: well-formed, every entity known, no document type declaration (it could define
// entities of its own), every length checked against the bytes held, and its size, nesting depth and number of
// elements bounded; only then does tinyxml2 read it into the tree below.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nXml {

// Bounds of a document: bytes, nesting depth, elements.
inline constexpr size_t kMaxDocumentBytes = size_t(4) << 20;
inline constexpr int32_t kMaxDepth = 64; // well inside what tinyxml2 itself reads
inline constexpr int32_t kMaxElements = 200000;

struct cAttribute {
    std::string name;
    std::string value; // entities decoded, UTF-8
};

class cElement {
public:
    // The first attribute of that name, or null.
    const std::string* Attribute(std::string_view name) const;
    // The attribute read as a decimal integer (leading blanks, an optional sign, digits; what follows the digits is
    // ignored); false when it is missing, holds no digits or does not fit 32 bits.
    bool IntAttribute(std::string_view name, int32_t* value) const;
    // The first child element of that name, or null.
    const cElement* FirstChild(std::string_view name) const;

    std::string name;
    std::vector<cAttribute> attributes;
    // The character data directly inside the element (child elements' text not included), UTF-8.
    std::string text;
    std::vector<std::unique_ptr<cElement>> children;
};

// Results of cDocument::Parse.
enum eXmlResult : int32_t {
    kXmlOk = 0,
    kXmlTooLarge,     // more bytes than kMaxDocumentBytes
    kXmlBadText,      // a NUL byte or text that is not UTF-8
    kXmlSyntax,       // not a well-formed document
    kXmlMismatch,     // an end tag that closes another element
    kXmlBadEntity,    // an unknown entity or a character reference outside Unicode
    kXmlDocumentType, // a document type declaration
    kXmlTooDeep,      // nesting deeper than kMaxDepth
    kXmlTooMany,      // more elements than kMaxElements
    kXmlNoRoot,       // no element at all
};

class cDocument {
public:
    // Replaces the document by the one the bytes hold; on failure the document is left empty.
    eXmlResult Parse(const char* bytes, size_t length);
    void Clear() { mRoot.reset(); }
    // The document element, or null.
    const cElement* Root() const { return mRoot.get(); }

private:
    std::unique_ptr<cElement> mRoot;
};

} // namespace nXml
