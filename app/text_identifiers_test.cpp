// Every text identifier the program's code looks up has an English text in the shipped localisation file: a missing
// one shows as an empty warning, title or undo name in the running program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/blending_modes.h"

namespace {

namespace fs = std::filesystem;

// Where an identifier was found, for the failure message.
using tUses = std::map<uint32_t, std::string>;

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A constant that names a text by the code's convention: kText<...>, k<...>Text or k<...>Title; a table of them
// k<...>Texts.
bool IsTextConstantName(const std::string& name) {
    return name.rfind("kText", 0) == 0 ||
           (name.size() > 1 && name[0] == 'k' &&
            (EndsWith(name, "Text") || EndsWith(name, "Title") || EndsWith(name, "Texts")));
}

size_t SkipBlanks(const std::string& text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

// Reads a decimal number at at; false when there is none.
bool ReadNumber(const std::string& text, size_t& at, uint32_t& value) {
    const size_t start = at;
    uint64_t number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0 && number < 0x100000000ull)
        number = number * 10 + uint64_t(text[at++] - '0');
    value = uint32_t(number);
    return at > start && number < 0x100000000ull;
}

// "constexpr <type> <text constant> = <number>;", or a table "constexpr <type> <text constants>[..] = {<numbers>};"
// (the numbers on the line of its declaration, 0 for none).
void CollectConstants(const std::string& line, const std::string& where, tUses& uses) {
    for (size_t at = line.find("constexpr "); at != std::string::npos; at = line.find("constexpr ", at + 1)) {
        size_t p = SkipBlanks(line, at + 10);
        while (p < line.size() && IsNameCharacter(line[p])) // the type
            ++p;
        p = SkipBlanks(line, p);
        const size_t nameStart = p;
        while (p < line.size() && IsNameCharacter(line[p]))
            ++p;
        const std::string name = line.substr(nameStart, p - nameStart);
        p = SkipBlanks(line, p);
        bool table = false;
        while (p < line.size() && line[p] == '[') { // a table's bounds
            table = true;
            const size_t close = line.find(']', p);
            p = close == std::string::npos ? line.size() : SkipBlanks(line, close + 1);
        }
        if (!IsTextConstantName(name) || p >= line.size() || line[p] != '=')
            continue;
        p = SkipBlanks(line, p + 1);
        uint32_t id = 0;
        if (!table) {
            if (ReadNumber(line, p, id))
                uses.emplace(id, where + " " + name);
            continue;
        }
        while (p < line.size() && line[p] != ';') {
            // A 0 in a table stands for no text.
            if (std::isdigit(static_cast<unsigned char>(line[p])) != 0 && ReadNumber(line, p, id)) {
                if (id != 0)
                    uses.emplace(id, where + " " + name);
            }
            else
                ++p;
        }
    }
}

// Whether the name is one of the lookups (any function whose name ends in LocalizedText or LocalizedTextA) or of
// the file's wrappers.
bool IsLookup(const std::string& name, const std::vector<std::string>& wrappers) {
    return EndsWith(name, "LocalizedText") || EndsWith(name, "LocalizedTextA") ||
           std::find(wrappers.begin(), wrappers.end(), name) != wrappers.end();
}

// The name called at `at` (the position of its opening parenthesis), or empty when none stands there. A member
// (".x(" or "->x(") of another name than a lookup's is another class's function.
std::string CalledName(const std::string& text, size_t at) {
    size_t start = at;
    while (start > 0 && IsNameCharacter(text[start - 1]))
        --start;
    const std::string name = text.substr(start, at - start);
    if (start > 0 && (text[start - 1] == '.' || (start > 1 && text[start - 1] == '>' && text[start - 2] == '-')) &&
        !IsLookup(name, {}))
        return std::string();
    return name;
}

// The argument of the call whose parenthesis opens at `at`, when it is a single name or number.
std::string SingleArgument(const std::string& text, size_t at) {
    size_t p = SkipBlanks(text, at + 1);
    const size_t start = p;
    while (p < text.size() && IsNameCharacter(text[p]))
        ++p;
    const std::string argument = text.substr(start, p - start);
    p = SkipBlanks(text, p);
    return p < text.size() && text[p] == ')' ? argument : std::string();
}

// A file's own wrappers of the lookups: a function of one integer parameter whose body hands that parameter to a
// lookup or to another wrapper (PgText(id) returning LocalizedText(id), PgWarn(id) warning with PgText(id)).
std::vector<std::string> TextWrappers(const std::string& text) {
    std::vector<std::string> lookups;
    for (bool added = true; added;) {
        added = false;
        for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
            const std::string name = CalledName(text, at);
            if (name.empty() || IsLookup(name, lookups))
                continue;
            size_t p = SkipBlanks(text, at + 1);
            if (text.compare(p, 8, "uint32_t") != 0 && text.compare(p, 7, "int32_t") != 0)
                continue;
            p = SkipBlanks(text, text.find_first_of(" \t", p));
            const size_t parameterStart = p;
            while (p < text.size() && IsNameCharacter(text[p]))
                ++p;
            const std::string parameter = text.substr(parameterStart, p - parameterStart);
            p = SkipBlanks(text, p);
            if (parameter.empty() || p >= text.size() || text[p] != ')')
                continue;
            // The body: from the brace after the declaration to the function's closing brace at the line start.
            const size_t open = text.find_first_not_of(" \t\n", p + 1);
            if (open == std::string::npos || text[open] != '{')
                continue;
            size_t close = text.find("\n}", open);
            if (close == std::string::npos)
                close = text.size();
            for (size_t call = text.find('(', open); call != std::string::npos && call < close;
                 call = text.find('(', call + 1)) {
                const std::string callee = CalledName(text, call);
                if (IsLookup(callee, lookups) && SingleArgument(text, call) == parameter) {
                    lookups.push_back(name);
                    added = true;
                    break;
                }
            }
        }
    }
    return lookups;
}

// Every integer constant of the file by its name: "constexpr <type> <name> = <number>;".
std::map<std::string, uint32_t> NamedNumbers(const std::string& text) {
    std::map<std::string, uint32_t> numbers;
    for (size_t at = text.find("constexpr "); at != std::string::npos; at = text.find("constexpr ", at + 1)) {
        size_t p = SkipBlanks(text, at + 10);
        while (p < text.size() && IsNameCharacter(text[p])) // the type
            ++p;
        p = SkipBlanks(text, p);
        const size_t nameStart = p;
        while (p < text.size() && IsNameCharacter(text[p]))
            ++p;
        const std::string name = text.substr(nameStart, p - nameStart);
        p = SkipBlanks(text, p);
        if (name.empty() || p >= text.size() || text[p] != '=')
            continue;
        p = SkipBlanks(text, p + 1);
        uint32_t value = 0;
        if (ReadNumber(text, p, value) && SkipBlanks(text, p) < text.size() && text[SkipBlanks(text, p)] == ';')
            numbers.emplace(name, value);
    }
    return numbers;
}

// Every identifier handed to a lookup or to one of the file's wrappers, as a number or as a constant of the file,
// whatever the constant's name.
void CollectLookups(const std::string& text, const std::string& where, tUses& uses) {
    const std::vector<std::string> lookups = TextWrappers(text);
    const std::map<std::string, uint32_t> numbers = NamedNumbers(text);
    for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        const std::string callee = CalledName(text, at);
        if (callee.empty() || !IsLookup(callee, lookups))
            continue;
        const std::string argument = SingleArgument(text, at);
        if (argument.empty())
            continue;
        if (std::isdigit(static_cast<unsigned char>(argument[0])) != 0) {
            size_t p = 0;
            uint32_t id = 0;
            if (ReadNumber(argument, p, id) && p == argument.size())
                uses.emplace(id, where + " " + callee + "(" + argument + ")");
        } else if (const auto constant = numbers.find(argument); constant != numbers.end()) {
            uses.emplace(constant->second, where + " " + callee + "(" + argument + ")");
        }
    }
}

// The program's sources in every folder of the source tree: tests, their support files, benchmarks and fuzz
// targets left out, and the build trees. The platform layer knows no texts.
tUses CollectUsedIdentifiers(const fs::path& sourceRoot) {
    tUses uses;
    static const std::vector<std::string> kSkipped = {"build", "data", "scripts", "cmake", "platform", "bench", "fuzz"};
    std::error_code listError;
    for (fs::directory_iterator top(sourceRoot, listError), last; !listError && top != last; top.increment(listError)) {
        const std::string folder = top->path().filename().string();
        if (!top->is_directory() || folder.empty() || folder[0] == '.' ||
            std::find(kSkipped.begin(), kSkipped.end(), folder) != kSkipped.end())
            continue;
        std::error_code error;
        for (fs::recursive_directory_iterator it(sourceRoot / folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string path = it->path().string();
            if (!it->is_regular_file() || EndsWith(path, "_test.cpp") || path.find("/testdata/") != std::string::npos ||
                path.find("test_support") != std::string::npos || !(EndsWith(path, ".cpp") || EndsWith(path, ".h")))
                continue;
            const std::string text = ReadTestFile(path);
            const std::string where = fs::relative(it->path(), sourceRoot).string();
            size_t start = 0;
            while (start < text.size()) {
                size_t stop = text.find('\n', start);
                if (stop == std::string::npos)
                    stop = text.size();
                const std::string line = text.substr(start, stop - start);
                CollectConstants(line, where, uses);
                start = stop + 1;
            }
            CollectLookups(text, where, uses);
        }
    }
    return uses;
}

class ShippedTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mTable = ParseLocalizedTextFile(PathOf(mEnglish.string()), nullptr, false);
        ASSERT_NE(mTable, nullptr) << mEnglish;
    }
    void TearDown() override { FreeLocalizedTextTable(mTable); }

    bool Defines(uint32_t id) const { return GetLocalizedTextFromTable(mTable, id)[0] != '\0'; }

    const fs::path mSourceRoot = CORVANA_SOURCE_DIR;
    const fs::path mEnglish = mSourceRoot / "data" / "data" / "english.corvana.loc";
    cLocalizedTextTable* mTable = nullptr;
};

TEST_F(ShippedTextsTest, EveryIdentifierNamedInTheSourcesHasAnEnglishText) {
    const tUses uses = CollectUsedIdentifiers(mSourceRoot);
    // The scan itself must see the texts of the lower layers and of the documents.
    // The palette panel's menu names its texts through a wrapper, by numbers and by constants of other names.
    for (uint32_t known : {1000u, 1005u, 2350u, 9302u, 9303u, 1300u, 10085047u, 11022005u, 21496u, 21470u})
        EXPECT_TRUE(uses.count(known) == 1) << "the scan missed " << known;
    for (const auto& [id, where] : uses)
        EXPECT_TRUE(Defines(id)) << id << " (" << where << ") has no text in " << mEnglish;
}

TEST_F(ShippedTextsTest, NoIdentifierIsGivenTwoTexts) {
    // Blocks of texts are added to the file side by side; a second text for one identifier would silently replace
    // the first.
    std::map<uint32_t, int> lineOf;
    const std::string text = ReadTestFile(mEnglish.string());
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        ++lineNumber;
        if (text[start] == '$') {
            const uint32_t id = uint32_t(std::strtoul(text.c_str() + start + 1, nullptr, 10));
            const auto [it, added] = lineOf.emplace(id, lineNumber);
            EXPECT_TRUE(added) << "$" << id << " on lines " << it->second << " and " << lineNumber;
        }
        start = stop + 1;
    }
}

TEST_F(ShippedTextsTest, FieldOrderNamesFollowTheFieldOrderCodes) {
    // Field order 1 is the lower field first and 2 the upper, as the script commands give them. Each window names
    // the codes through texts of its own: the information and project windows (22120 + code), the start-up dialog
    // (23040 + code) and the new project panel, which lists code 1 under 22422 and code 2 under 22421.
    const struct {
        uint32_t id;
        const char* word;
    } names[] = {{22121, "Lower"}, {22122, "Upper"}, {23041, "Lower"},
                 {23042, "Upper"}, {22422, "Lower"}, {22421, "Upper"}};
    for (const auto& name : names) {
        const std::string text = GetLocalizedTextFromTable(mTable, name.id);
        EXPECT_EQ(text.rfind(name.word, 0), 0U) << name.id << ": " << text;
    }
}

cLocalizedTextTable* gLookupTable = nullptr;

TEST_F(ShippedTextsTest, EveryBlendingModeHasADisplayName) {
    // The blending modes keep their text identifiers in a table of their own: ask the registry for its names.
    gLookupTable = mTable;
    SetBlendingModeTextLookup(
        [](uint32_t id) { return MultiByteToWString(GetLocalizedTextFromTable(gLookupTable, id), 1); });
    RegisterBlendingModes();
    SetBlendingModeTextLookup(nullptr);
    const cWStringList& names = GetBlendingModeDisplayNames();
    ASSERT_GT(names.Count(), 0);
    for (int32_t i = 0; i < names.Count(); ++i)
        EXPECT_FALSE(names[i].IsEmpty()) << Narrow(GetBlendingModeNames()[i]);
}

// The add-filter menu keeps the texts of its groups and filters in a table of its own: each has an English text, and
// no other part of the program takes one of those identifiers for a text of its own (the filter classes name theirs
// in the effects folder), which would put a message into the menu in place of a filter's name.
TEST_F(ShippedTextsTest, EveryGroupAndFilterOfTheAddFilterMenuHasItsOwnName) {
    const tUses uses = CollectUsedIdentifiers(mSourceRoot);
    int32_t named = 0;
    for (const nFilterStack::cCatalogueEntry& entry : nFilterStack::FilterCatalogue()) {
        if (entry.kind != nFilterStack::kCatalogueOpen && entry.kind != nFilterStack::kCatalogueFilter)
            continue;
        ++named;
        EXPECT_TRUE(Defines(entry.textId)) << entry.textId << " (menu id " << entry.id << ") has no text";
        const auto use = uses.find(entry.textId);
        if (use != uses.end()) {
            EXPECT_EQ(use->second.rfind("effects/", 0), 0u) << entry.textId << " is also used in " << use->second;
        }
    }
    EXPECT_EQ(named, 9 + 90);
}

} // namespace
