/*
 * Tests the user-data lists with plain elements and with an int32 element of kind 10: replacing
 * and removing by name, the bytes written, and reading good and damaged chunks. The fixture owns
 * the list, and a global deletion counter shows when an element's last reference has gone.
 * Expected bytes are built by hand rather than by the writer, and reading kind 10 needs the
 * factory installed first.
 */
#include "foundation/user_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/guid_constants.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/tag_file.h"

namespace {

using nBase::cRefCountObject;
using nBase::cUserDataElement;

const cGUID kOtherKind = cGUID::Parse("deadbeef-0000-1111-2222-333344445555");

// Builds a chunk by hand: the 16 kind bytes, the payload length as eight bytes with the highest
// first, then the payload. A payload of 26 bytes gives seven zero bytes and 1A; the header takes
// 24 bytes.
std::string UserDataChunk(const cGUID& kind, const std::string& payload) {
    std::string out(reinterpret_cast<const char*>(kind.bytes), 16);
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(char(uint64_t(payload.size()) >> shift));
    }
    return out + payload;
}

// Deletions of the test's elements, of every kind.
int32_t gDeleted = 0;

// Its kind stays the inherited 0, and its destructor counts. Elements from
// cUserDataElement::Create are not of this class and leave gDeleted alone.
class cPlain : public cUserDataElement {
public:
    explicit cPlain(const cWString& name) : cUserDataElement(name) {}
    ~cPlain() override { ++gDeleted; }
};

// A warping-data stand-in: one stored int32; the value -1 makes its reader fail.
class cWarp : public cUserDataElement {
public:
    ~cWarp() override { ++gDeleted; }
    int32_t Kind() const override { return 10; }
    void WriteData(cTagFile& tagFile) override { tagFile.WriteInt32(value); }
    // Two different codes let a test tell a stream that ended ('read') from a refusal by the
    // element itself ('bad!'), which the list reader must hand on unchanged.
    int32_t ReadData(cTagFile& tagFile) override {
        if (tagFile.ReadInt32(value) != 0) {
            return FourCC("read");
        }
        return value == -1 ? FourCC("bad!") : 0;
    }
    int32_t value = 0;
};

// Kind 10 is the one kind it makes; for 7 or 20 the list reader has to turn the null into 'erro'.
cUserDataElement* MakeWarp(int32_t kind) {
    return kind == 10 ? new cWarp() : nullptr;
}

class UserDataTest : public testing::Test {
protected:
    void SetUp() override { gDeleted = 0; }
    // The factory is process-wide: left installed, it would still make elements in the next test.
    void TearDown() override {
        UserDataClear(list);
        nBase::SetUserDataElementFactory(nullptr);
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.Count(); ++i) {
            names.push_back(std::string(cNarrowText(static_cast<cUserDataElement*>(list[i])->Name()).View()));
        }
        return names;
    }

    // The inner scope ends the tag file before the memory file under it is closed and its bytes
    // are taken.
    std::string Written() const {
        cFileMemory file;
        {
            cTagFile tag(&file, true);
            UserDataWrite(list, tag);
        }
        file.Close();
        return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
    }

    cPointerArray list;
};

TEST_F(UserDataTest, SetReplacesByNameAndHoldsOneReference) {
    auto* a = new cPlain(u"a");
    auto* b = new cPlain(u"b");
    UserDataSet(list, a);
    UserDataSet(list, b);
    // One reference is the creator's from new, the other the list's; the two releases below leave
    // the list as the one holder.
    EXPECT_EQ(a->RefCount(), 2);
    cRefCountObject::Release(a);
    cRefCountObject::Release(b);

    // The same element again: still one list reference, still alive.
    UserDataSet(list, b);
    // With the count at 1, releasing the stored element before taking the new reference would
    // destroy b here, so Set has to take first.
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_EQ(list.Count(), 2);

    auto* newA = new cPlain(u"a");
    UserDataSet(list, newA);
    cRefCountObject::Release(newA);
    EXPECT_EQ(gDeleted, 1); // the old "a"
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(UserDataFind(list, u"a"), newA);
    EXPECT_EQ(UserDataFind(list, u"A"), nullptr); // names compare ordinally
    EXPECT_EQ(newA->RefCount(), 1);               // Find takes no reference

    UserDataRemove(list, u"a");
    UserDataRemove(list, u"missing");
    EXPECT_EQ(gDeleted, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    UserDataClear(list);
    EXPECT_EQ(gDeleted, 3);
    EXPECT_EQ(list.Count(), 0);
    // Capacity 0 shows that the storage itself is freed, beyond the count being reset.
    EXPECT_EQ(list.Capacity(), 0);
}

TEST_F(UserDataTest, ChunkLayout) {
    cUserDataElement* marker = cUserDataElement::Create(u"a");
    EXPECT_EQ(marker->RefCount(), 1);
    UserDataSet(list, marker);
    cRefCountObject::Release(marker);
    auto* warp = new cWarp();
    warp->SetName(u"bc");
    warp->value = 0x01020304;
    UserDataSet(list, warp);
    cRefCountObject::Release(warp);
    // Payload by hand: a count of 2; kind 0, name length 1 and the unit 0061; kind 10, length 2,
    // the units 0062 0063 and the value. That is 4 + 8 + 14 = 26 bytes.
    EXPECT_EQ(Written(), UserDataChunk(kGuidUserData.id, Hex("00000002"
                                                             "00000000 0001 0061"
                                                             "0000000A 0002 0062 0063 01020304")));
}

TEST_F(UserDataTest, ListsWrittenAreReadBack) {
    nBase::SetUserDataElementFactory(MakeWarp);
    auto* warp = new cWarp();
    warp->SetName(u"ScribblesAutoPaint");
    warp->value = 77;
    UserDataSet(list, warp);
    cRefCountObject::Release(warp);
    cUserDataElement* marker = cUserDataElement::Create(u"TextureStartFrame_x");
    UserDataSet(list, marker);
    cRefCountObject::Release(marker);
    // Inside a chunk of the caller's, followed by another chunk.
    cFileMemory file;
    {
        cTagFile tag(&file, true);
        tag.BeginChunk(kOtherKind);
        UserDataWrite(list, tag);
        tag.EndChunk();
        tag.BeginChunk(kOtherKind);
        tag.EndChunk();
    }
    file.Close();
    // Reading appends, so the list is emptied first; the names checked below can then come from
    // the file alone.
    UserDataClear(list);

    cFileMemory input(file.GetData(), file.Size());
    cTagFile tag(&input, true);
    cGUID kind;
    uint64_t length = 0;
    ASSERT_TRUE(tag.EnterChunk(kind, length));
    EXPECT_EQ(UserDataRead(list, tag), 0);
    EXPECT_EQ(UserDataRead(list, tag), FourCC("peek")); // the enclosing chunk has ended
    EXPECT_EQ(tag.EndChunk(), 0);
    ASSERT_TRUE(tag.EnterChunk(kind, length));
    EXPECT_EQ(Names(), (std::vector<std::string>{"ScribblesAutoPaint", "TextureStartFrame_x"}));
    auto* read = static_cast<cUserDataElement*>(list[0]);
    // The downcast to cWarp on the next line is valid only for kind 10, so a mismatch stops the
    // test here.
    ASSERT_EQ(read->Kind(), 10);
    EXPECT_EQ(static_cast<cWarp*>(read)->value, 77);
    EXPECT_EQ(read->RefCount(), 1);
    EXPECT_EQ(static_cast<cUserDataElement*>(list[1])->Kind(), 0);
}

struct cUserDataReadCase {
    const char* name;
    std::string bytes;
    int32_t result;
    std::vector<std::string> names;
    // The reader's own plain elements are not of a counting class, so this number sees kind 10
    // alone.
    int32_t deleted; // elements made and dropped by the reader
};

TEST_F(UserDataTest, ReadingKeepsWhatCameBeforeAFailureAndLeaksNothing) {
    nBase::SetUserDataElementFactory(MakeWarp);
    const std::string a = Hex("00000000 0001 0061");
    const std::string after = UserDataChunk(kOtherKind, "");
    // The deletions tell the order of work: a kind with no maker fails with nothing deleted, while
    // a name or data cut short costs the one element already made. A count of FFFFFFFF is -1 and
    // reads nothing; 7FFFFFFF keeps the one element present, then fails at the end of the stream.
    // The last case declares 4 payload bytes but has 2.
    const std::vector<cUserDataReadCase> cases = {
        {"no elements", UserDataChunk(kGuidUserData.id, Hex("00000000")), 0, {}, 0},
        {"negative count", UserDataChunk(kGuidUserData.id, Hex("FFFFFFFF") + a), 0, {}, 0},
        {"unknown kind 7",
         UserDataChunk(kGuidUserData.id, Hex("00000002") + a + Hex("00000007 0001 0062")),
         FourCC("erro"),
         {"a"},
         0},
        {"kind 20 with nobody to make it",
         UserDataChunk(kGuidUserData.id, Hex("00000002") + a + Hex("00000014 0000")),
         FourCC("erro"),
         {"a"},
         0},
        {"element reader fails",
         UserDataChunk(kGuidUserData.id, Hex("00000003") + a + Hex("0000000A 0001 0062 FFFFFFFF") + a),
         FourCC("bad!"),
         {"a"},
         1},
        {"element data cut short",
         UserDataChunk(kGuidUserData.id, Hex("00000002") + a + Hex("0000000A 0001 0062 0000")),
         FourCC("read"),
         {"a"},
         1},
        {"name cut short",
         UserDataChunk(kGuidUserData.id, Hex("00000002") + a + Hex("0000000A 0005 0062")),
         FourCC("read"),
         {"a"},
         1},
        {"count beyond the elements", UserDataChunk(kGuidUserData.id, Hex("7FFFFFFF") + a), FourCC("read"), {"a"}, 0},
        {"count cut short", UserDataChunk(kGuidUserData.id, Hex("0000")), FourCC("read"), {}, 0},
        {"chunk of another kind", UserDataChunk(kOtherKind, Hex("00000001") + a), 0, {}, 0},
        {"no chunk", "", FourCC("peek"), {}, 0},
        {"length past the stream",
         UserDataChunk(kGuidUserData.id, Hex("00000000")).substr(0, 24) + "xy",
         FourCC("read"),
         {},
         0},
    };
    for (const cUserDataReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        gDeleted = 0;
        // A chunk follows, except where the stream itself must end inside the user data or be empty.
        const bool streamEnds = c.result == FourCC("read") || c.result == FourCC("peek");
        const std::string bytes = streamEnds ? c.bytes : c.bytes + after;
        cFileMemory file(bytes.data(), int64_t(bytes.size()));
        cTagFile tag(&file, true);
        EXPECT_EQ(UserDataRead(list, tag), c.result);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(gDeleted, c.deleted);
        // The user-data chunk is left whole: the chunk after it is next.
        cGUID kind;
        uint64_t length = 0;
        if (!streamEnds) {
            EXPECT_TRUE(tag.EnterChunk(kind, length));
            EXPECT_EQ(kind, kOtherKind);
        }
        // Elements kept from this case would otherwise appear among the next one's names.
        UserDataClear(list);
    }
}

} // namespace
