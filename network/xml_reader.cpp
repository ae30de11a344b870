/*
 * Turns the bytes of an XML document into a tree of cElement objects, or says why it refuses them.
 * Parse first rejects oversized input, NUL bytes and invalid UTF-8, then CheckDocument walks the
 * text with a cXmlScanner, building nothing but enforcing syntax and limits. Only a text that
 * passes is given to tinyxml2, with the processing instructions listed by the check cut out, and
 * TakeElement copies the result into the document's own tree. The order matters: the scanner
 * relies on text without NUL bytes, and the copying recursion relies on the depth limit.
 */
#include "network/xml_reader.h"

#include <charconv>
#include <cstring>
#include <utility>

#include <tinyxml2.h>

#include "network/utf8_validation.h"

namespace nXml {

// The result points into this element and lasts only as long as its attribute list is unchanged.
// An attribute that is present but empty gives an empty string, not null.
const std::string* cElement::Attribute(std::string_view attributeName) const {
    for (const cAttribute& attribute : attributes)
        if (attribute.name == attributeName)
            return &attribute.value;
    return nullptr;
}

// Reads a leading decimal number and ignores what follows it: " +42px" gives 42. Text without
// digits, or a number beyond 32 bits such as 2147483648, returns false and leaves value untouched.
bool cElement::IntAttribute(std::string_view attributeName, int32_t* value) const {
    const std::string* text = Attribute(attributeName);
    if (text == nullptr)
        return false;
    size_t at = 0;
    while (at < text->size() && ((*text)[at] == ' ' || (*text)[at] == '\t' || (*text)[at] == '\n' ||
                                 (*text)[at] == '\r'))
        ++at;
    // std::from_chars accepts neither leading white space nor a plus sign, so both are stepped
    // over by hand.
    const char* first = text->data() + at;
    const char* last = text->data() + text->size();
    if (first < last && *first == '+')
        ++first;
    int32_t read = 0;
    const auto [end, error] = std::from_chars(first, last, read);
    if (error != std::errc() || end == first)
        return false;
    *value = read;
    return true;
}

// Looks at direct children only and returns the first match in document order. The element keeps
// ownership of it.
const cElement* cElement::FirstChild(std::string_view childName) const {
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every byte from 0x80 up counts as a name character, so multi-byte UTF-8 letters pass whole
// without being decoded. The parameter is unsigned because a plain char may be negative there.
bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Code 0x20AC falls in the three-byte range and becomes E2 82 AC. The caller has already ruled out
// surrogates and codes above 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// A cursor over the document's bytes; every read checks the end.
class cXmlScanner {
public:
    cXmlScanner(const char* bytes, size_t length) : mBegin(bytes), mAt(bytes), mEnd(bytes + length) {}

    bool AtEnd() const { return mAt >= mEnd; }
    size_t Offset() const { return size_t(mAt - mBegin); }
    // Zero stands for the end and cannot be confused with content, because Parse refuses documents
    // that contain a NUL byte.
    char Peek() const { return mAt < mEnd ? *mAt : '\0'; }
    bool StartsWith(std::string_view text) const {
        return size_t(mEnd - mAt) >= text.size() && std::memcmp(mAt, text.data(), text.size()) == 0;
    }
    // Does not check the end: callers first match at least count bytes with StartsWith or Peek.
    void Skip(size_t count) { mAt += count; }
    void SkipSpace() {
        while (mAt < mEnd && IsXmlSpace(*mAt))
            ++mAt;
    }
    // Moves past the next occurrence of the terminator; false (at the end) when there is none.
    bool SkipPast(std::string_view terminator, std::string* skipped = nullptr) {
        const char* from = mAt;
        while (size_t(mEnd - mAt) >= terminator.size()) {
            if (std::memcmp(mAt, terminator.data(), terminator.size()) == 0) {
                if (skipped != nullptr)
                    skipped->append(from, size_t(mAt - from));
                mAt += terminator.size();
                return true;
            }
            ++mAt;
        }
        mAt = mEnd;
        return false;
    }
    // On failure neither the cursor nor name has changed. On success the cursor stands on the
    // first byte that is not part of the name.
    bool ReadName(std::string* name) {
        if (mAt >= mEnd || !IsNameStart(static_cast<unsigned char>(*mAt)))
            return false;
        const char* from = mAt;
        while (mAt < mEnd && IsNameChar(static_cast<unsigned char>(*mAt)))
            ++mAt;
        name->assign(from, size_t(mAt - from));
        return true;
    }
    // An entity after its '&': appended to out decoded.
    eXmlResult ReadEntity(std::string& out) {
        const char* semicolon = static_cast<const char*>(std::memchr(mAt, ';', size_t(mEnd - mAt)));
        // The semicolon must come within 12 bytes, which is ample for the longest code point,
        // "#x10FFFF" with 8. A bare ampersand therefore fails instead of pairing with some distant
        // semicolon.
        if (semicolon == nullptr || semicolon - mAt > 12)
            return kXmlBadEntity;
        const std::string_view body(mAt, size_t(semicolon - mAt));
        mAt = semicolon + 1;
        static constexpr struct {
            std::string_view name;
            char value;
        } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& named : kNamed)
            if (body == named.name) {
                out += named.value;
                return kXmlOk;
            }
        if (body.size() < 2 || body[0] != '#')
            return kXmlBadEntity;
        // "&#x20AC;" skips two characters and reads 20AC in base 16; "&#65;" skips one and reads
        // 65 in base 10, giving 'A'.
        const bool hex = body[1] == 'x';
        const char* first = body.data() + (hex ? 2 : 1);
        const char* last = body.data() + body.size();
        uint32_t code = 0;
        const auto [end, error] = std::from_chars(first, last, code, hex ? 16 : 10);
        // The digits must fill the whole body, so "#12z" is refused. Zero would put a NUL into the
        // text, and surrogates have no UTF-8 form.
        if (error != std::errc() || end != last || first == last || code == 0 || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return kXmlBadEntity;
        AppendUtf8(out, code);
        return kXmlOk;
    }
    // Character data up to the next '<' (or the end), decoded into out.
    eXmlResult ReadText(std::string& out) {
        while (mAt < mEnd && *mAt != '<') {
            if (*mAt == '&') {
                ++mAt;
                if (const eXmlResult result = ReadEntity(out); result != kXmlOk)
                    return result;
                // The decoded character went to out and is not scanned again, so "&lt;" yields a
                // '<' that does not end the text.
                continue;
            }
            out += *mAt++;
        }
        return kXmlOk;
    }
    // An attribute value between its quotes, decoded.
    eXmlResult ReadAttributeValue(std::string& out) {
        const char quote = Peek();
        if (quote != '"' && quote != '\'')
            return kXmlSyntax;
        ++mAt;
        // Only the quote that opened the value closes it; the other kind is ordinary content. A
        // literal '<' is refused, while "&lt;" is accepted.
        while (mAt < mEnd && *mAt != quote) {
            if (*mAt == '<')
                return kXmlSyntax;
            if (*mAt == '&') {
                ++mAt;
                if (const eXmlResult result = ReadEntity(out); result != kXmlOk)
                    return result;
                continue;
            }
            out += *mAt++;
        }
        // The loop also ends when the document does, which means the closing quote is missing.
        if (mAt >= mEnd)
            return kXmlSyntax;
        ++mAt;
        return kXmlOk;
    }

private:
    const char* mBegin;
    const char* mAt;
    const char* mEnd;
};

// Byte ranges (start, length) of the document that the tree leaves out.
using cIgnoredRanges = std::vector<std::pair<size_t, size_t>>;

// Comments and processing instructions (the XML declaration among them) where the scanner stands; false when one
// is not closed. A document type declaration is reported through documentType. With ignored given, the processing
// instructions' ranges go there: tinyxml2 takes them only at the very start of a document.
bool SkipMarkup(cXmlScanner& scanner, bool* documentType, cIgnoredRanges* ignored = nullptr) {
    for (;;) {
        if (scanner.StartsWith("<!--")) {
            scanner.Skip(4);
            if (!scanner.SkipPast("-->"))
                return false;
        } else if (scanner.StartsWith("<?")) {
            // The range runs from "<?" to just after "?>": "<?p?>" at offset 3 is stored as (3,
            // 5). Parse later cuts exactly these bytes out.
            const size_t start = scanner.Offset();
            scanner.Skip(2);
            if (!scanner.SkipPast("?>"))
                return false;
            if (ignored != nullptr)
                ignored->emplace_back(start, scanner.Offset() - start);
        } else if (scanner.StartsWith("<!DOCTYPE")) {
            *documentType = true;
            return false;
        } else {
            return true;
        }
    }
}

// An element's start tag after its '<': its name into name; selfClosed tells "/>". The attributes are checked
// (quoted, separated by white space, each name once, entities known) and dropped: the tree is built afterwards.
eXmlResult CheckStartTag(cXmlScanner& scanner, std::string* name, bool* selfClosed) {
    if (!scanner.ReadName(name))
        return kXmlSyntax;
    std::vector<std::string> names;
    std::string value;
    for (;;) {
        // This has to be noted before the space is skipped. It makes a="1"b="2" an error, while
        // "/>" or '>' may follow directly. At the end of the document Peek gives zero, no name can
        // be read and the loop stops with kXmlSyntax.
        const bool spaced = IsXmlSpace(scanner.Peek());
        scanner.SkipSpace();
        if (scanner.StartsWith("/>")) {
            scanner.Skip(2);
            *selfClosed = true;
            return kXmlOk;
        }
        if (scanner.Peek() == '>') {
            scanner.Skip(1);
            *selfClosed = false;
            return kXmlOk;
        }
        std::string attribute;
        if (!spaced || !scanner.ReadName(&attribute))
            return kXmlSyntax;
        scanner.SkipSpace();
        if (scanner.Peek() != '=')
            return kXmlSyntax;
        scanner.Skip(1);
        scanner.SkipSpace();
        // The value is decoded only so that a bad entity is found; the text itself is thrown away.
        value.clear();
        if (const eXmlResult result = scanner.ReadAttributeValue(value); result != kXmlOk)
            return result;
        for (const std::string& earlier : names)
            if (earlier == attribute)
                return kXmlSyntax;
        names.push_back(std::move(attribute));
    }
}

// The checks the document must pass before it is read: well-formed, every entity known, no document type
// declaration, within the bounds of depth and element count. The processing instructions after the first comment or
// element go to ignored.
eXmlResult CheckDocument(const std::string& text, cIgnoredRanges* ignored) {
    cXmlScanner scanner(text.data(), text.size());
    // A byte order mark is stepped over but still counts in Offset, so recorded ranges fit the
    // full text.
    if (scanner.StartsWith("\xEF\xBB\xBF"))
        scanner.Skip(3);

    bool documentType = false;
    bool prologue = true; // only processing instructions so far
    scanner.SkipSpace();
    while (!scanner.AtEnd() && (scanner.StartsWith("<?") || scanner.StartsWith("<!"))) {
        // Before the document element only comments and processing instructions may stand.
        if (scanner.StartsWith("<!") && !scanner.StartsWith("<!--"))
            return scanner.StartsWith("<!DOCTYPE") ? kXmlDocumentType : kXmlSyntax;
        prologue = prologue && scanner.StartsWith("<?");
        if (!SkipMarkup(scanner, &documentType, prologue ? nullptr : ignored))
            return documentType ? kXmlDocumentType : kXmlSyntax;
        scanner.SkipSpace();
    }
    // An empty document, or one with only comments and instructions, ends here.
    if (scanner.AtEnd())
        return kXmlNoRoot;
    if (scanner.Peek() != '<')
        return kXmlSyntax;
    scanner.Skip(1);

    std::string name;
    bool selfClosed = false;
    if (const eXmlResult result = CheckStartTag(scanner, &name, &selfClosed); result != kXmlOk)
        return result;
    int32_t elements = 1;
    // Names of the elements still open, outermost first. It replaces recursion, so nesting in the
    // input costs no call stack during this check.
    std::vector<std::string> open;
    if (!selfClosed)
        open.push_back(name);
    std::string scratch;
    while (!open.empty()) {
        scratch.clear();
        if (const eXmlResult result = scanner.ReadText(scratch); result != kXmlOk)
            return result;
        // ReadText stops only at a '<' or at the end, so reaching the end here means an element
        // was never closed. Below, a '<' is certain.
        if (scanner.AtEnd())
            return kXmlSyntax;
        if (scanner.StartsWith("<!--") || scanner.StartsWith("<?")) {
            if (!SkipMarkup(scanner, &documentType, ignored))
                return documentType ? kXmlDocumentType : kXmlSyntax;
        } else if (scanner.StartsWith("<![CDATA[")) {
            // CDATA content is raw: ampersands and '<' inside it are not examined, only the
            // closing "]]>" is looked for.
            scanner.Skip(9);
            if (!scanner.SkipPast("]]>"))
                return kXmlSyntax;
        } else if (scanner.StartsWith("<!")) {
            return scanner.StartsWith("<!DOCTYPE") ? kXmlDocumentType : kXmlSyntax;
        } else if (scanner.StartsWith("</")) {
            scanner.Skip(2);
            if (!scanner.ReadName(&name))
                return kXmlSyntax;
            scanner.SkipSpace();
            if (scanner.Peek() != '>')
                return kXmlSyntax;
            scanner.Skip(1);
            // An end tag must close the innermost open element: in "<a><b></a>" the last entry is
            // "b", so the result is kXmlMismatch.
            if (name != open.back())
                return kXmlMismatch;
            open.pop_back();
        } else {
            scanner.Skip(1);
            // The root was counted as 1 beforehand, so exactly kMaxElements elements pass and the
            // next one fails.
            if (++elements > kMaxElements)
                return kXmlTooMany;
            if (const eXmlResult result = CheckStartTag(scanner, &name, &selfClosed); result != kXmlOk)
                return result;
            if (!selfClosed) {
                // With kMaxDepth elements open, another one that can have content is refused. This
                // also bounds the recursion of TakeElement.
                if (int32_t(open.size()) >= kMaxDepth)
                    return kXmlTooDeep;
                open.push_back(name);
            }
        }
    }
    // After the document element only white space, comments and processing instructions may follow.
    for (;;) {
        scanner.SkipSpace();
        if (scanner.AtEnd())
            break;
        if (!scanner.StartsWith("<!--") && !scanner.StartsWith("<?"))
            return kXmlSyntax;
        if (!SkipMarkup(scanner, &documentType, ignored))
            return documentType ? kXmlDocumentType : kXmlSyntax;
    }
    return kXmlOk;
}

// One element of tinyxml2's tree as ours: name, attributes, its own character data (CDATA included) and children.
std::unique_ptr<cElement> TakeElement(const tinyxml2::XMLElement& from) {
    // Everything is copied, because tinyxml2's document is local to Parse and takes its strings
    // with it. Pieces of text around children are joined: "<a>x<b/>y</a>" gives the text "xy" and
    // one child. Other nodes, such as comments, are dropped.
    auto element = std::make_unique<cElement>();
    element->name = from.Name();
    for (const tinyxml2::XMLAttribute* attribute = from.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
        element->attributes.push_back({attribute->Name(), attribute->Value()});
    for (const tinyxml2::XMLNode* node = from.FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (const tinyxml2::XMLElement* child = node->ToElement())
            element->children.push_back(TakeElement(*child));
        else if (const tinyxml2::XMLText* text = node->ToText())
            element->text += text->Value();
    }
    return element;
}

} // namespace

eXmlResult cDocument::Parse(const char* bytes, size_t length) {
    // The old tree goes first, so after any failure the document has no root rather than a stale
    // one.
    mRoot.reset();
    if (length > kMaxDocumentBytes)
        return kXmlTooLarge;
    if (bytes == nullptr)
        length = 0;
    // IsValidUTF8 stops at the first NUL and would leave the bytes after it unchecked, so NUL is
    // refused beforehand.
    if (length > 0 && std::memchr(bytes, '\0', length) != nullptr)
        return kXmlBadText;
    const std::string text(bytes != nullptr ? bytes : "", length);
    if (!IsValidUTF8(text.c_str()))
        return kXmlBadText;
    cIgnoredRanges ignored;
    if (const eXmlResult checked = CheckDocument(text, &ignored); checked != kXmlOk)
        return checked;
    // The checked document, without the processing instructions the tree ignores anyway, is read by tinyxml2, its
    // entities decoded, its white space kept.
    std::string read;
    read.reserve(text.size());
    size_t from = 0;
    // The scanner only moves forward, so the ranges are in order and do not overlap. For
    // "<a><?p?>x</a>" with range (3, 5), "<a>" is copied, from becomes 8, and the tail "x</a>"
    // follows after the loop.
    for (const auto& [start, count] : ignored) {
        read.append(text, from, start - from);
        from = start + count;
    }
    read.append(text, from, std::string::npos);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(read.data(), read.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
        return kXmlSyntax;
    mRoot = TakeElement(*document.RootElement());
    return kXmlOk;
}

} // namespace nXml
