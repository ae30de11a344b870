#include "foundation/string_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/guid.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/tag_file.h"

namespace {

const cGUID kRecord = cGUID::Parse("dbcad79a-7cd6-41cd-9f0c-ac3f3d2dbeca");
const cGUID kOther = cGUID::Parse("deadbeef-0000-1111-2222-333344445555");

// The map written into a chunk of its own, followed by another chunk.
std::string WrittenInChunk(const cStringMap& map) {
    cFileMemory file;
    {
        cTagFile tag(&file, true);
        tag.BeginChunk(kRecord);
        map.Write(tag);
        tag.EndChunk();
        tag.BeginChunk(kOther);
        tag.EndChunk();
    }
    file.Close();
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
}

// Reads the map from the first chunk and checks that the chunk after it is intact.
void ReadFromChunk(const std::string& bytes, const std::function<void(const cStringMap&)>& check) {
    cFileMemory file(bytes.data(), int64_t(bytes.size()));
    cTagFile tag(&file, true);
    cGUID kind;
    uint64_t length = 0;
    ASSERT_TRUE(tag.EnterChunk(kind, length));
    ASSERT_EQ(kind, kRecord);
    {
        const cStringMap map(tag);
        check(map);
    }
    EXPECT_EQ(tag.EndChunk(), 0);
    ASSERT_TRUE(tag.EnterChunk(kind, length));
    EXPECT_EQ(kind, kOther);
}

TEST(StringMapTest, FirstValueSetForAKeyWinsBeforeAndAfterStoring) {
    cStringMap map;
    map.Set(u"a", u"1");
    map.Set(u"a", u"2");
    map.Set(u"A", u"upper");
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Get(u"a"), u"1");
    EXPECT_EQ(map.Get(u"A"), u"upper"); // keys are case-sensitive
    EXPECT_EQ(map.Get(u"b"), u"");
    EXPECT_FALSE(map.Contains(u"b"));

    const std::string bytes = WrittenInChunk(map);
    const std::string payload = Hex("00000003"
                                    "0001 0061 0001 0031"
                                    "0001 0061 0001 0032"
                                    "0001 0041 0005 0075 0070 0070 0065 0072");
    EXPECT_EQ(bytes.substr(24, payload.size()), payload);
    ReadFromChunk(bytes, [](const cStringMap& read) {
        EXPECT_EQ(read.Count(), 3);
        EXPECT_EQ(read.Get(u"a"), u"1");
        EXPECT_EQ(read.Get(u"A"), u"upper");
        EXPECT_TRUE(read.Contains(u"A"));
        EXPECT_FALSE(read.Contains(u"aa"));
    });
}

TEST(StringMapTest, StoredFormIsCountThenCountedStrings) {
    cStringMap map;
    map.Set(u"Rigidity", u"");
    map.Set(u"", u"x\u00e9");
    const std::string bytes = WrittenInChunk(map);
    const std::string payload = Hex("00000002"
                                    "0008 0052 0069 0067 0069 0064 0069 0074 0079 0000"
                                    "0000 0002 0078 00E9");
    EXPECT_EQ(bytes.substr(16, 8), std::string(7, '\0') + char(payload.size()));
    EXPECT_EQ(bytes.substr(24, payload.size()), payload);
}

struct cStringMapReadCase {
    const char* name;
    std::string payload;
    std::vector<std::pair<std::u16string, std::u16string>> pairs; // expected, in order
};

TEST(StringMapTest, ReadingStopsWhereTheDataEnds) {
    const std::vector<cStringMapReadCase> cases = {
        {"count 0", Hex("00000000"), {}},
        {"nothing at all", "", {}},
        {"two pairs", Hex("00000002 0001 006B 0001 0076 0000 0000"), {{u"k", u"v"}, {u"", u""}}},
        {"count beyond the pairs present", Hex("FFFFFFFF 0001 006B 0001 0076"), {{u"k", u"v"}}},
        {"value cut short", Hex("00000002 0001 006B 0001 0076 0001 006B 0003 0076"), {{u"k", u"v"}}},
    };
    for (const cStringMapReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // At the end of the stream, so a damaged count meets the stream's end.
        cFileMemory file(c.payload.data(), int64_t(c.payload.size()));
        cTagFile tag(&file, true);
        const cStringMap map(tag);
        ASSERT_EQ(map.Count(), int32_t(c.pairs.size()));
        for (const auto& [key, value] : c.pairs) {
            EXPECT_EQ(map.Get(cWString(key.c_str())), value.c_str());
        }
        EXPECT_EQ(map.Get(u"other"), u"");
    }
}

TEST(StringMapTest, Growth) {
    cStringMap map;
    EXPECT_EQ(map.Capacity(), 16);
    for (int32_t i = 0; i < 16; ++i) {
        map.Set(cWString::Format(u"%d", i), u"v");
    }
    EXPECT_EQ(map.Capacity(), 16);
    map.Set(u"16", u"v");
    EXPECT_EQ(map.Capacity(), 33);

    const cStringMap::cPair extra[] = {{u"x", u"1"}, {u"y", u"2"}, {u"z", u"3"}};
    for (int32_t i = 0; i < 5; ++i) {
        map.AppendPairs(extra, 3); // 32 pairs fit
    }
    EXPECT_EQ(map.Capacity(), 33);
    map.AppendPairs(extra, 3);
    EXPECT_EQ(map.Count(), 35);
    EXPECT_EQ(map.Capacity(), 32 + 3 + 16);
    EXPECT_EQ(map.Get(u"15"), u"v");
    EXPECT_EQ(map.Get(u"z"), u"3");

    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Capacity(), 0);
    EXPECT_EQ(map.Get(u"x"), u"");
    map.Set(u"a", u"b");
    EXPECT_EQ(map.Capacity(), 17);
    EXPECT_EQ(map.Get(u"a"), u"b");
}

} // namespace
