#include "formats/probe/extension_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/wide_text.h"

namespace {

// Packed keys compare as the texts compare without regard to case: over every pair of a set of extensions (letter
// cases, the neighbours of the letter ranges, units beyond ASCII, lengths around the eight units a key holds), two
// texts that both pack have equal keys exactly when CompareNoCase finds them equal, and a text that packs never
// equals one that does not.
TEST(ExtensionKey, AgreesWithTheTextComparison) {
    const std::u16string texts[] = {
        u"",          u".",         u".png",      u".PNG",      u".pNg",       u".pn",       u".pngg",
        u".@",        u".`",        u".[",        u".{",        u".Z",         u".z",        u".A",
        u".a",        u".jpeg",     u".JPEG",     u".abcdefg",  u".ABCDEFG",   u".abcdefgh", u".ABCDEFGH",
        u".abcdefg\u00e9", u".\u00e9", u".\u00c9",  u".p\u0130g", u".\u007f",    u"png",       u".tar.gz",
    };
    for (const std::u16string& a : texts) {
        const cExtensionKey keyA = PackExtensionKey(a.c_str());
        EXPECT_EQ(keyA.packed, a.size() <= kExtensionKeyUnits &&
                                   std::all_of(a.begin(), a.end(), [](char16_t unit) { return unit < 0x80; }))
            << std::string(a.begin(), a.end());
        for (const std::u16string& b : texts) {
            const cExtensionKey keyB = PackExtensionKey(b.c_str());
            const bool same = nWideText::CompareNoCase(a.c_str(), b.c_str()) == 0;
            if (keyA.packed && keyB.packed) {
                EXPECT_EQ(keyA.value == keyB.value, same) << std::string(a.begin(), a.end()) << " "
                                                          << std::string(b.begin(), b.end());
            } else if (keyA.packed != keyB.packed) {
                EXPECT_FALSE(same);
            }
        }
    }
    constexpr const char16_t* kList[] = {u".png", u".Jpeg", nullptr};
    constexpr auto keys = PackExtensionKeys(kList);
    EXPECT_EQ(keys[0], PackExtensionKey(u".PNG").value);
    EXPECT_EQ(keys[1], PackExtensionKey(u".jpeg").value);
}

// A set made from a list holds each of its extensions in any letter case and nothing else: not a neighbour of a
// listed one, not the empty text (whose key is that of a free slot), not a text that does not pack. The list nearly
// fills half the table, so that keys collide and are found further along.
TEST(ExtensionKey, SetHoldsExactlyItsList) {
    constexpr const char16_t* kList[] = {u".a",   u".b",   u".c",   u".png", u".jpeg", u".tar", u".o", u".h",
                                         u".cpp", u".doc", u".zip", u".r00", u".r01",  u".abcdefg", nullptr};
    constexpr cExtensionKeySet set(PackExtensionKeys(kList));
    static_assert(set.Contains(PackExtensionKey(u".PNG")) && !set.Contains(PackExtensionKey(u".pn")));
    for (const char16_t* const* e = kList; *e != nullptr; ++e) {
        std::u16string upper(*e);
        for (char16_t& unit : upper)
            unit = unit >= u'a' && unit <= u'z' ? char16_t(unit - 32) : unit;
        EXPECT_TRUE(set.Contains(PackExtensionKey(*e))) << std::string(upper.begin(), upper.end());
        EXPECT_TRUE(set.Contains(PackExtensionKey(upper.c_str()))) << std::string(upper.begin(), upper.end());
    }
    const char16_t* const others[] = {u"",      u".",    u".d",        u".pngg",   u".r02",
                                      u".jpe",  u"png",  u".abcdefgh", u".p\u00e9g", u".cpp.bak"};
    for (const char16_t* other : others)
        EXPECT_FALSE(set.Contains(PackExtensionKey(other))) << std::u16string(other).size();
    EXPECT_FALSE(set.Contains(cExtensionKey{}));
}

} // namespace
