/*
 * Checks cTagFile, which writes and reads nested chunks, against byte strings put together without
 * it. Writing tests run a callback through Written and compare the bytes that reached a memory
 * file; reading tests wrap a byte string in cReading and walk it with EnterChunk, typed reads and
 * EndChunk. A chunk is a 16-byte kind, an 8-byte big-endian length and a payload that may hold
 * further chunks. Most groups of similar inputs are tables whose case name goes into SCOPED_TRACE,
 * so a failure names its row. The later tests feed short, damaged and cut streams, and a fake file
 * that limits writes or reports another mode.
 */
#include "foundation/tag_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"

namespace {

// A and B are the kinds the tests look for, the third plays a kind the reader has no use for. The
// bytes within A and within B all differ, so a swapped pair of bytes would show up in a
// comparison.
const cGUID kKindA = cGUID::Parse("00112233-4455-6677-8899-aabbccddeeff");
const cGUID kKindB = cGUID::Parse("0f0e0d0c-0b0a-0908-0706-050403020100");
const cGUID kKindUnknown = cGUID::Parse("deadbeef-0000-1111-2222-333344445555");

// The count of 16 is passed explicitly because a kind may hold zero bytes, as kKindA does, and a
// plain C string would end there.
std::string KindBytes(const cGUID& kind) {
    return std::string(reinterpret_cast<const char*>(kind.bytes), 16);
}

// Takes the most significant byte first: a length of 28 gives seven zero bytes and then 1C. The
// cast to char keeps the low eight bits of each shifted value.
std::string Length(uint64_t length) {
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(char(length >> shift));
    }
    return out;
}

// A chunk header: kind then big-endian length.
std::string TagHeader(const cGUID& kind, uint64_t length) {
    return KindBytes(kind) + Length(length);
}

// The length covers the payload alone, not the 24 header bytes in front of it. A child with 4
// bytes of payload therefore adds 28 to the length of its parent.
std::string TagChunk(const cGUID& kind, const std::string& payload) {
    return TagHeader(kind, payload.size()) + payload;
}

// What the writer puts into a memory file through a tag file.
std::string Written(const std::function<void(cTagFile&)>& write) {
    // The memory file lives on the stack, so the tag file gets true and leaves the stream to its
    // caller. The inner scope ends the tag file before the stream is closed and its bytes are
    // copied out.
    cFileMemory file;
    {
        cTagFile tag(&file, true);
        write(tag);
    }
    file.Close();
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
}

// A tag file reading the given bytes.
struct cReading {
    // file is built over the member data, not over the parameter, which may be a temporary that is
    // gone after the constructor. Members are initialised in the order of their declaration, so
    // data must stay before file, and file before tag.
    explicit cReading(const std::string& bytes) : data(bytes), file(data.data(), int64_t(data.size())) {}
    std::string data;
    cFileMemory file;
    // Holds the address of the member next to it, so a cReading is used where it was built; a
    // copy's tag would still point at the first object's file.
    cTagFile tag{&file, true};
};

cWString WideText(const char16_t* text) {
    return cWString(text);
}

// ---- Byte layouts, each read back by the matching reader ----

struct cLayoutCase {
    const char* name;
    std::function<void(cTagFile&)> write;
    // Serves twice: as the bytes the writer must produce and as the input for readBack.
    std::string expected;
    // Reads the value back and checks it; null when there is nothing to read back.
    std::function<void(cTagFile&)> readBack;
};

TEST(TagFileTest, ByteLayoutsAndReadBack) {
    const cGUID id = cGUID::Parse("01234567-89ab-cdef-0123-456789abcdef");
    // Cases without readBack check the writer alone. In the modulo case 65537 units give a count
    // of 1, and just one unit follows it, so the stored count and the stored text still agree.
    const std::vector<cLayoutCase> cases = {
        {"empty chunk is 24 bytes",
         [](cTagFile& t) {
             // With nothing written between the two calls the length stays 0, and the header of 16
             // + 8 bytes is all there is.
             t.BeginChunk(kKindA);
             t.EndChunk();
         },
         TagHeader(kKindA, 0), nullptr},
        {"nested lengths are patched",
         [](cTagFile& t) {
             // The outer length is known only after the inner chunk is closed: 24 header bytes and
             // the 4 bytes of the integer make 28. EndChunk closes the innermost open chunk first,
             // so the two calls fill in 4 and then 28.
             t.BeginChunk(kKindA);
             t.BeginChunk(kKindB);
             t.WriteInt32(7);
             t.EndChunk();
             t.EndChunk();
         },
         TagHeader(kKindA, 28) + TagHeader(kKindB, 4) + Hex("00000007"), nullptr},
        {"int64", [](cTagFile& t) { t.WriteInt64(-2); }, Hex("FFFFFFFF FFFFFFFE"),
         [](cTagFile& t) {
             // As in the cases below, the variable starts with a value other than the expected
             // one, so a reader that returns 0 without storing anything fails.
             int64_t v = 0;
             EXPECT_EQ(t.ReadInt64(v), 0);
             EXPECT_EQ(v, -2);
         }},
        {"uint64", [](cTagFile& t) { t.WriteUInt64(0x0102030405060708ull); }, Hex("01020304 05060708"),
         [](cTagFile& t) {
             // All eight bytes differ, so any wrong byte order is noticed, not just a full
             // reversal.
             uint64_t v = 0;
             EXPECT_EQ(t.ReadUInt64(v), 0);
             EXPECT_EQ(v, 0x0102030405060708ull);
         }},
        {"int32", [](cTagFile& t) { t.WriteInt32(-0x12345678); }, Hex("EDCBA988"),
         [](cTagFile& t) {
             // The two's complement of 12345678 is EDCBA987 + 1, which gives the EDCBA988 expected
             // in the stream.
             int32_t v = 0;
             EXPECT_EQ(t.ReadInt32(v), 0);
             EXPECT_EQ(v, -0x12345678);
         }},
        {"uint32", [](cTagFile& t) { t.WriteUInt32(0xA1B2C3D4u); }, Hex("A1B2C3D4"),
         [](cTagFile& t) {
             uint32_t v = 0;
             EXPECT_EQ(t.ReadUInt32(v), 0);
             EXPECT_EQ(v, 0xA1B2C3D4u);
         }},
        {"int16", [](cTagFile& t) { t.WriteInt16(-2); }, Hex("FFFE"),
         [](cTagFile& t) {
             int16_t v = 0;
             EXPECT_EQ(t.ReadInt16(v), 0);
             EXPECT_EQ(v, -2);
         }},
        {"uint16", [](cTagFile& t) { t.WriteUInt16(0xBEEF); }, Hex("BEEF"),
         [](cTagFile& t) {
             uint16_t v = 0;
             EXPECT_EQ(t.ReadUInt16(v), 0);
             EXPECT_EQ(v, 0xBEEF);
         }},
        {"int8", [](cTagFile& t) { t.WriteInt8(-128); }, Hex("80"),
         [](cTagFile& t) {
             int8_t v = 0;
             EXPECT_EQ(t.ReadInt8(v), 0);
             EXPECT_EQ(v, -128);
         }},
        {"uint8", [](cTagFile& t) { t.WriteUInt8(0xFE); }, Hex("FE"),
         [](cTagFile& t) {
             uint8_t v = 0;
             EXPECT_EQ(t.ReadUInt8(v), 0);
             EXPECT_EQ(v, 0xFE);
         }},
        {"double", [](cTagFile& t) { t.WriteDouble(-2.5); }, Hex("C0040000 00000000"),
         [](cTagFile& t) {
             // -2.5 is -1.25 * 2, so the sign bit is set, the biased exponent is 1024 (400 hex)
             // and the fraction .25 puts a 4 in the next digit: C004 and then zeros.
             double v = 0;
             EXPECT_EQ(t.ReadDouble(v), 0);
             EXPECT_EQ(v, -2.5);
         }},
        {"float", [](cTagFile& t) { t.WriteFloat(1.0f); }, Hex("3F800000"),
         [](cTagFile& t) {
             // 1.0 has a zero fraction and a biased exponent of 127, which lies across the first
             // two bytes as 3F80.
             float v = 0;
             EXPECT_EQ(t.ReadFloat(v), 0);
             EXPECT_EQ(v, 1.0f);
         }},
        {"bool true", [](cTagFile& t) { t.WriteBool(true); }, Hex("00000001"),
         [](cTagFile& t) {
             // A bool takes four bytes in the stream, the same as an int32 of 1 or 0.
             bool v = false;
             EXPECT_EQ(t.ReadBool(v), 0);
             EXPECT_TRUE(v);
         }},
        {"bool false", [](cTagFile& t) { t.WriteBool(false); }, Hex("00000000"),
         [](cTagFile& t) {
             bool v = true;
             EXPECT_EQ(t.ReadBool(v), 0);
             EXPECT_FALSE(v);
         }},
        {"guid in stored order", [id](cTagFile& t) { t.WriteGUID(id); }, Hex("0123456789abcdef0123456789abcdef"),
         [id](cTagFile& t) {
             // The 16 bytes stand in the order of the text form, with no group of digits reversed.
             cGUID v;
             EXPECT_EQ(t.ReadGUID(v), 0);
             EXPECT_EQ(v, id);
         }},
        {"counted string", [](cTagFile& t) { t.WriteCountedString(WideText(u"a\u00e9")); }, Hex("0002 0061 00E9"),
         [](cTagFile& t) {
             // The count is in 16-bit units, not bytes: two units give 0002, followed by each unit
             // in big-endian order.
             cWString v;
             EXPECT_EQ(t.ReadCountedString(v), 0);
             EXPECT_EQ(v, u"a\u00e9");
         }},
        {"empty counted string, also as the last bytes", [](cTagFile& t) { t.WriteCountedString(cWString()); },
         Hex("0000"),
         [](cTagFile& t) {
             cWString v = WideText(u"x");
             EXPECT_EQ(t.ReadCountedString(v), 0);
             EXPECT_EQ(v, u"x"); // the reader appends
         }},
        {"counted string count is the length modulo 65536",
         [](cTagFile& t) { t.WriteCountedString(WideText(u"b").Repeat(65537)); }, Hex("0001 0062"), nullptr},
        {"fixed string padded with zero units", [](cTagFile& t) { t.WriteFixedString(WideText(u"abc"), 5); },
         Hex("0061 0062 0063 0000 0000"),
         [](cTagFile& t) {
             // The field is 5 units, or 10 bytes, whatever the text length. The two padding units
             // are dropped from the result, yet the stream moves past them, as the Tell check
             // below the table requires.
             cWString v;
             EXPECT_EQ(t.ReadFixedString(v, 5), 0);
             EXPECT_EQ(v, u"abc");
         }},
        {"fixed string cut at n", [](cTagFile& t) { t.WriteFixedString(WideText(u"abc"), 2); }, Hex("0061 0062"),
         nullptr},
        {"fixed string of n <= 0 writes nothing",
         [](cTagFile& t) {
             // Zero and a negative count are both tried, and the expected output is empty for the
             // two calls together.
             t.WriteFixedString(WideText(u"abc"), 0);
             t.WriteFixedString(WideText(u"abc"), -3);
         },
         "", nullptr},
    };
    for (const cLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.write), c.expected);
        if (c.readBack) {
            // The reader is given the expected bytes, not those just written, so its check means
            // something even when the writer's check has failed.
            cReading r(c.expected);
            c.readBack(r.tag);
            // The value must use up exactly its own bytes. A reader that took one too few or too
            // many could still deliver the right value, but would put everything after it out of
            // step.
            EXPECT_EQ(r.tag.Tell(), int64_t(c.expected.size()));
        }
    }
}

TEST(TagFileTest, WritersReturnTheBytesTheStreamAccepted) {
    Written([](cTagFile& t) {
        // The result is 8, the size of the length field, although the whole header takes 24 bytes.
        // It is no measure of how far the stream has moved.
        EXPECT_EQ(t.BeginChunk(kKindA), 8);
        EXPECT_EQ(t.WriteInt64(1), 8);
        EXPECT_EQ(t.WriteInt16(1), 2);
        EXPECT_EQ(t.WriteBool(true), 4);
        // Two bytes of count and two units of two bytes each make 6.
        EXPECT_EQ(t.WriteCountedString(WideText(u"ab")), 6);
        // 5000 units are 10000 bytes: two units of text and 4998 of padding. The size is large so
        // that padding is also checked well beyond a handful of units.
        EXPECT_EQ(t.WriteFixedString(WideText(u"ab"), 5000), 10000);
        // WriteBytes reports 0 for success, as EndChunk does, while the typed writers report a
        // byte count. A caller must not test the two kinds of result in the same way.
        EXPECT_EQ(t.WriteBytes("xyz", 3), 0);
        EXPECT_EQ(t.EndChunk(), 0);
    });
}

TEST(TagFileTest, ReadBoolAndFixedStringAcceptWhatOtherWritersStored) {
    // The stored integer is 256, whose last byte is zero. It must still read as true, so the
    // reader may neither compare with 1 nor look at the low byte alone.
    cReading r(Hex("00000100") + Hex("0000 0061 0000 0062 0000"));
    bool flag = false;
    EXPECT_EQ(r.tag.ReadBool(flag), 0);
    EXPECT_TRUE(flag);
    cWString text;
    EXPECT_EQ(r.tag.ReadFixedString(text, 5), 0);
    EXPECT_EQ(text, u"ab"); // zero units are dropped wherever they stand
}

// ---- Short reads: every typed reader reports 'read' and delivers zero ----

struct cShortReadCase {
    const char* name;
    std::string bytes; // fewer than the value needs
    // Gives back the reader's result and tells through isZero whether the value was left at zero,
    // so one loop can check readers of different types.
    std::function<int32_t(cTagFile&, bool& isZero)> read;
};

TEST(TagFileTest, TypedReadsReportShortTransfersWithZeroValues) {
    const std::vector<cShortReadCase> cases = {
        {"int64", Hex("FFFFFFFFFFFFFF"),
         [](cTagFile& t, bool& zero) {
             // Starts at 5, so a zero afterwards must come from the reader. The seven bytes
             // present are all FF, so a value assembled from a partial read would not be zero
             // either.
             int64_t v = 5;
             const int32_t r = t.ReadInt64(v);
             zero = v == 0;
             return r;
         }},
        {"uint64", Hex("FF"),
         [](cTagFile& t, bool& zero) {
             uint64_t v = 5;
             const int32_t r = t.ReadUInt64(v);
             zero = v == 0;
             return r;
         }},
        {"int32", Hex("FFFFFF"),
         [](cTagFile& t, bool& zero) {
             int32_t v = 5;
             const int32_t r = t.ReadInt32(v);
             zero = v == 0;
             return r;
         }},
        {"uint32", "",
         [](cTagFile& t, bool& zero) {
             // With no bytes at all the result is the same as for a value cut in the middle.
             uint32_t v = 5;
             const int32_t r = t.ReadUInt32(v);
             zero = v == 0;
             return r;
         }},
        {"int16", Hex("FF"),
         [](cTagFile& t, bool& zero) {
             int16_t v = 5;
             const int32_t r = t.ReadInt16(v);
             zero = v == 0;
             return r;
         }},
        {"uint16", Hex("FF"),
         [](cTagFile& t, bool& zero) {
             uint16_t v = 5;
             const int32_t r = t.ReadUInt16(v);
             zero = v == 0;
             return r;
         }},
        {"int8", "",
         [](cTagFile& t, bool& zero) {
             int8_t v = 5;
             const int32_t r = t.ReadInt8(v);
             zero = v == 0;
             return r;
         }},
        {"uint8", "",
         [](cTagFile& t, bool& zero) {
             uint8_t v = 5;
             const int32_t r = t.ReadUInt8(v);
             zero = v == 0;
             return r;
         }},
        {"double", Hex("3FF00000"),
         [](cTagFile& t, bool& zero) {
             double v = 5;
             const int32_t r = t.ReadDouble(v);
             // -0.0 compares equal to 0.0, so the sign bit is tested as well: a short read must
             // deliver positive zero.
             zero = v == 0.0 && !std::signbit(v);
             return r;
         }},
        {"float", Hex("3F80"),
         [](cTagFile& t, bool& zero) {
             float v = 5;
             const int32_t r = t.ReadFloat(v);
             zero = v == 0.0f && !std::signbit(v);
             return r;
         }},
        {"bool", Hex("000001"),
         [](cTagFile& t, bool& zero) {
             // Starts as true because false is what counts as zero for a bool.
             bool v = true;
             const int32_t r = t.ReadBool(v);
             zero = !v;
             return r;
         }},
        {"guid", Hex("0102030405060708090A0B0C0D0E0F"),
         [](cTagFile& t, bool& zero) {
             // One byte of the sixteen is absent. The variable starts as a set kind, so IsSet
             // turning false shows that the reader cleared it.
             cGUID v = kKindA;
             const int32_t r = t.ReadGUID(v);
             zero = !v.IsSet();
             return r;
         }},
        {"bytes", Hex("0102"),
         [](cTagFile& t, bool& zero) {
             char buffer[3] = {};
             // ReadBytes fills a plain buffer and this case makes no claim about its contents, so
             // the flag is set by hand and the result alone is checked.
             zero = true;
             return t.ReadBytes(buffer, 3);
         }},
    };
    for (const cShortReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        cReading r(c.bytes);
        bool isZero = false;
        EXPECT_EQ(c.read(r.tag, isZero), FourCC("read"));
        EXPECT_TRUE(isZero);
    }
}

struct cStringReadCase {
    const char* name;
    std::string bytes;
    std::function<int32_t(cTagFile&, cWString&)> read;
    int32_t result;
    // The loop puts "pre" into the string before the call. An expected "preab" therefore shows
    // that a successful read appends, and an empty text that a failed one drops even what was
    // there before.
    const char16_t* text;
    int64_t position; // where the stream is left
};

TEST(TagFileTest, StringReadersNeverReadPastTheStream) {
    auto counted = [](cTagFile& t, cWString& s) { return t.ReadCountedString(s); };
    // Three units need 6 bytes, whether or not some of them are zero.
    auto fixed3 = [](cTagFile& t, cWString& s) { return t.ReadFixedString(s, 3); };
    // Positions show when a reader gives up. A cut count or fixed string leaves the stream at 0,
    // so no part of it is consumed; a whole count that promises too much leaves it at 2, behind
    // the count. 65535 units would need 131070 bytes where 2 remain. In the whole string 2 + 4
    // bytes are used and the trailing FFFF stays unread.
    const std::vector<cStringReadCase> cases = {
        {"count alone, cut", Hex("00"), counted, FourCC("read"), u"", 0},
        {"count promises more units than remain", Hex("0003 0061 0062"), counted, FourCC("read"), u"", 2},
        {"count of 65535 on a tiny stream", Hex("FFFF 0061"), counted, FourCC("read"), u"", 2},
        {"whole counted string", Hex("0002 0061 0062 FFFF"), counted, 0, u"preab", 6},
        {"fixed string cut short", Hex("0061 0062"), fixed3, FourCC("read"), u"", 0},
        {"fixed string present", Hex("0061 0000 0062"), fixed3, 0, u"preab", 6},
    };
    for (const cStringReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        cReading r(c.bytes);
        cWString text = WideText(u"pre");
        EXPECT_EQ(c.read(r.tag, text), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(r.tag.Tell(), c.position);
    }
}

// ---- Reading trees ----

TEST(TagFileTest, ChunksOfOtherKindsAreSkippedWhole) {
    // A, an unknown chunk with nested content, B; then B again with values that are only partly read.
    const std::string unknown = TagChunk(kKindUnknown, TagChunk(kKindA, Hex("01020304")) + Hex("AABBCC"));
    // The unknown chunk holds an A of 28 bytes and 3 loose bytes, 31 in all. That inner A must not
    // turn up in the results, since it belongs to a chunk whose content is passed over.
    const std::string bytes =
        TagChunk(kKindA, Hex("00000011")) + unknown +
        TagChunk(kKindB, Hex("00000022") + TagChunk(kKindUnknown, "") + TagChunk(kKindA, Hex("33")));
    cReading r(bytes);
    cGUID kind;
    uint64_t length = 0;
    std::vector<int32_t> values;
    std::vector<std::string> seen;
    // Each successful EnterChunk is paired with one EndChunk, on the branch for unknown kinds too.
    // Without that call the next EnterChunk would look for a child inside the chunk still open.
    while (r.tag.EnterChunk(kind, length)) {
        if (kind == kKindA || kind == kKindB) {
            // The value comes before the children, so it has to be read first; EnterChunk takes
            // whatever comes next as a header.
            int32_t value = 0;
            EXPECT_EQ(r.tag.ReadInt32(value), 0);
            values.push_back(value);
            seen.push_back(kind == kKindA ? "A" : "B");
            // Inside B: the unknown child is skipped, the A child is found.
            cGUID child;
            uint64_t childLength = 0;
            // Ends where the enclosing chunk ends. For the top-level A no bytes are left after its
            // value, so the body does not run.
            while (r.tag.EnterChunk(child, childLength)) {
                seen.push_back(child == kKindA ? "A" : "?");
                // Nothing of the child's payload has been read here. EndChunk moves past the 33
                // byte of the A child by itself.
                EXPECT_EQ(r.tag.EndChunk(), 0);
            }
        } else {
            seen.push_back("?");
        }
        EXPECT_EQ(r.tag.EndChunk(), 0);
    }
    EXPECT_EQ(values, (std::vector<int32_t>{0x11, 0x22}));
    // The top-level chunks give A, ? and B, and the last two entries are the children of B. An
    // extra A after the first ? would mean that the unknown chunk had been opened up.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "?", "B", "?", "A"}));
    EXPECT_EQ(r.tag.Tell(), int64_t(bytes.size()));
    // The EnterChunk that ended the loop returned false, and it cleared both outputs instead of
    // leaving those of the last chunk.
    EXPECT_FALSE(kind.IsSet());
    EXPECT_EQ(length, 0u);
}

struct cEndCase {
    const char* name;
    std::string bytes;
    bool entered;
};

TEST(TagFileTest, TopLevelNeedsAWholeHeader) {
    const std::vector<cEndCase> cases = {
        {"23 bytes left", std::string(23, '\x01'), false},
        {"24 bytes, empty payload", TagHeader(kKindA, 0), true},
        {"nothing", "", false},
    };
    for (const cEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        cReading r(c.bytes);
        // Both outputs start with values that must change: on refusal they are cleared, and on
        // entry the kind becomes A and the length the 0 of the empty payload.
        cGUID kind = kKindB;
        uint64_t length = 99;
        EXPECT_EQ(r.tag.EnterChunk(kind, length), c.entered);
        EXPECT_EQ(kind, c.entered ? kKindA : cGUID());
        EXPECT_EQ(length, 0u);
    }
}

TEST(TagFileTest, PeekedKindIsEnteredNext) {
    const std::string bytes = TagChunk(kKindB, Hex("00000005")) + TagHeader(kKindA, 0);
    cReading r(bytes);
    cGUID kind;
    uint64_t length = 0;
    ASSERT_TRUE(r.tag.PeekChunkId(kind));
    EXPECT_EQ(kind, kKindB);
    ASSERT_TRUE(r.tag.PeekChunkId(kind)); // a second peek gives the same kind without reading on
    EXPECT_EQ(kind, kKindB);
    // After two peeks the header must still be complete: the kind is the one peeked, and the
    // length of 4 is read from behind it.
    ASSERT_TRUE(r.tag.EnterChunk(kind, length));
    EXPECT_EQ(kind, kKindB);
    EXPECT_EQ(length, 4u);
    int32_t value = 0;
    EXPECT_EQ(r.tag.ReadInt32(value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(r.tag.EndChunk(), 0);
    // The last chunk has an empty payload: peeking at it still lets it be entered.
    ASSERT_TRUE(r.tag.PeekChunkId(kind));
    ASSERT_TRUE(r.tag.EnterChunk(kind, length));
    EXPECT_EQ(kind, kKindA);
    EXPECT_EQ(r.tag.EndChunk(), 0);
    // At the end of the stream a peek fails and clears the kind, just as a failed EnterChunk does.
    EXPECT_FALSE(r.tag.PeekChunkId(kind));
    EXPECT_FALSE(kind.IsSet());
}

TEST(TagFileTest, PeekInsideAChunkStopsAtItsEnd) {
    // The A ends at byte 48 and the stream at 72. A peek that looked at the stream's end alone
    // would find the second B while A is still open.
    const std::string bytes = TagChunk(kKindA, TagHeader(kKindB, 0)) + TagHeader(kKindB, 0);
    cReading r(bytes);
    cGUID kind;
    uint64_t length = 0;
    ASSERT_TRUE(r.tag.EnterChunk(kind, length));
    ASSERT_TRUE(r.tag.EnterChunk(kind, length));
    EXPECT_EQ(r.tag.EndChunk(), 0);
    EXPECT_FALSE(r.tag.PeekChunkId(kind)); // the stream goes on, the chunk does not
    EXPECT_EQ(r.tag.EndChunk(), 0);
    // A kind peeked and then left with its chunk is forgotten with it.
    cReading p(TagChunk(kKindA, TagHeader(kKindUnknown, 0)) + TagHeader(kKindB, 0));
    ASSERT_TRUE(p.tag.EnterChunk(kind, length));
    ASSERT_TRUE(p.tag.PeekChunkId(kind));
    EXPECT_EQ(p.tag.EndChunk(), 0);
    // The header read here must be the one at byte 48. A leftover peek would report kKindUnknown
    // for it, or take its first bytes for a length.
    ASSERT_TRUE(p.tag.EnterChunk(kind, length));
    EXPECT_EQ(kind, kKindB);
}

// ---- Damaged lengths ----

struct cDamagedCase {
    const char* name;
    std::string bytes;
};

TEST(TagFileTest, LengthsBeyondWhatHoldsThemAreRefused) {
    // An intact chunk behind each damaged parent, to show that the damage stays inside that
    // parent.
    const std::string next = TagChunk(kKindB, Hex("00000009"));
    // The parent's length is right in each case, so the child's header is what must be refused. A
    // length of ~0 added to a position wraps round to a smaller one, so it would pass a check that
    // compares the sum with the end. In the last case 20 of the 24 header bytes lie in the parent;
    // the stream has more, but those belong to the next chunk.
    const std::vector<cDamagedCase> nested = {
        {"child one byte past its parent", TagChunk(kKindA, TagHeader(kKindUnknown, 5) + "abcd") + next},
        {"child length wraps 64 bits", TagChunk(kKindA, TagHeader(kKindUnknown, ~0ull) + "abcd") + next},
        {"child length past the stream", TagChunk(kKindA, TagHeader(kKindUnknown, 1ull << 62) + "abcd") + next},
        {"child header cut by its parent", TagChunk(kKindA, TagHeader(kKindUnknown, 0).substr(0, 20)) + next},
    };
    for (const cDamagedCase& c : nested) {
        SCOPED_TRACE(c.name);
        cReading r(c.bytes);
        cGUID kind;
        uint64_t length = 0;
        ASSERT_TRUE(r.tag.EnterChunk(kind, length));
        cGUID child = kKindB;
        uint64_t childLength = 1;
        EXPECT_FALSE(r.tag.EnterChunk(child, childLength));
        EXPECT_FALSE(child.IsSet());
        EXPECT_EQ(childLength, 0u);
        EXPECT_FALSE(r.tag.EnterChunk(child, childLength)); // the rest of the parent is not read
        // The refused child was not opened, so this one call closes the parent and moves to its
        // end, where the next chunk starts.
        EXPECT_EQ(r.tag.EndChunk(), 0);
        // The next top-level chunk is intact.
        ASSERT_TRUE(r.tag.EnterChunk(kind, length));
        EXPECT_EQ(kind, kKindB);
        int32_t value = 0;
        EXPECT_EQ(r.tag.ReadInt32(value), 0);
        EXPECT_EQ(value, 9);
    }

    // Here the stream's end is the limit. The header ends at 24, and 24 + (~0 - 10) wraps to 13,
    // which lies inside the 28-byte stream. INT64_MAX is still positive as a signed number but
    // overflows once a position is added.
    const std::vector<cDamagedCase> topLevel = {
        {"one byte past the stream", TagHeader(kKindA, 5) + "abcd"},
        {"wraps 64 bits", TagHeader(kKindA, ~0ull - 10) + "abcd"},
        {"largest signed length", TagHeader(kKindA, uint64_t(INT64_MAX)) + "abcd"},
    };
    for (const cDamagedCase& c : topLevel) {
        SCOPED_TRACE(c.name);
        cReading r(c.bytes);
        cGUID kind;
        uint64_t length = 0;
        EXPECT_FALSE(r.tag.EnterChunk(kind, length));
        EXPECT_FALSE(kind.IsSet());
        // A refused chunk leaves nothing open, so closing one is an error.
        EXPECT_EQ(r.tag.EndChunk(), FourCC("chnk"));
        // At top level no parent's end can serve as the place to go on from, so the stream is left
        // at its end and further reading finds nothing.
        EXPECT_EQ(r.tag.Tell(), int64_t(c.bytes.size()));
    }
}

// A file cut short: with cut chunks read, what lies before the cut is read and no chunk reaches past the stream;
// a chunk that runs past an intact parent is refused as before.
TEST(TagFileTest, ChunksCutOffByTheEndOfTheStreamAreReadAsFarAsItGoes) {
    // 84 bytes in all: the header of A, a first B of 24 + 4 bytes and a second B of 24 + 8. The
    // stored length of A is therefore 60.
    const std::string whole =
        TagChunk(kKindA, TagChunk(kKindB, Hex("00000007")) + TagChunk(kKindB, Hex("0000000800000009")));
    const size_t secondPayload = whole.size() - 8; // where the second B's values start
    struct cCutCase {
        const char* name;
        size_t keep;          // bytes left of the whole tree
        bool secondEntered;   // the second B is entered
        uint64_t secondLength;
        int32_t cut;          // chunks entered cut short
    };
    // The sizes kept are 83, 76, 66 and 52 bytes. At 66 the second B has 14 of its 24 header
    // bytes, so it is not entered and not counted; A is then the only cut chunk. At 76 its header
    // is whole and it is entered with an empty payload.
    const std::vector<cCutCase> cases = {
        {"by its last byte", whole.size() - 1, true, 7, 2},
        {"after the second header", secondPayload, true, 0, 2},
        {"inside the second header", secondPayload - 10, false, 0, 1},
        {"after the first child", secondPayload - 24, false, 0, 1},
    };
    for (const cCutCase& c : cases) {
        SCOPED_TRACE(c.name);
        cReading r(whole.substr(0, c.keep));
        // Set before the first EnterChunk, because the root chunk is itself cut in each of these
        // cases.
        r.tag.SetReadCutChunks(true);
        cGUID kind;
        uint64_t length = 0;
        ASSERT_TRUE(r.tag.EnterChunk(kind, length));
        EXPECT_EQ(kind, kKindA);
        // The length reported is what the stream still holds, not what the header says: with 83
        // bytes kept it is 59, where the header says 60.
        EXPECT_EQ(length, c.keep - 24);
        ASSERT_TRUE(r.tag.EnterChunk(kind, length));
        int32_t value = 0;
        EXPECT_EQ(r.tag.ReadInt32(value), 0);
        EXPECT_EQ(value, 7);
        EXPECT_EQ(r.tag.EndChunk(), 0);
        EXPECT_EQ(r.tag.EnterChunk(kind, length), c.secondEntered);
        if (c.secondEntered) {
            EXPECT_EQ(length, c.secondLength);
            // With 7 bytes left the first integer is whole and the 3 bytes after it are too few
            // for a second. With 0 bytes left both reads fail.
            EXPECT_EQ(r.tag.ReadInt32(value), c.secondLength >= 4 ? 0 : FourCC("read"));
            EXPECT_EQ(r.tag.ReadInt32(value), FourCC("read")); // never past the cut
            EXPECT_EQ(r.tag.EndChunk(), 0);
        }
        // Cut chunks are closed in the usual order and without an error, and closing A leaves the
        // stream at the cut, not at the end its header promised.
        EXPECT_EQ(r.tag.EndChunk(), 0);
        EXPECT_EQ(r.tag.Tell(), int64_t(c.keep));
        EXPECT_EQ(r.tag.CountCutChunks(), c.cut);
    }

    // Read as every other reader reads: the cut root is refused.
    cReading plain(whole.substr(0, whole.size() - 1));
    cGUID kind;
    uint64_t length = 0;
    EXPECT_FALSE(plain.tag.EnterChunk(kind, length));
    // A child one byte past its intact parent, at the very end of the stream.
    cReading damaged(TagChunk(kKindA, TagHeader(kKindB, 5) + "abcd"));
    // The setting excuses a length only where the stream's end is the cause. The parent's 28 bytes
    // are all present here, so a child that claims 5 of the 4 bytes left is damaged, although its
    // end lies past the stream too.
    damaged.tag.SetReadCutChunks(true);
    ASSERT_TRUE(damaged.tag.EnterChunk(kind, length));
    EXPECT_FALSE(damaged.tag.EnterChunk(kind, length));
    EXPECT_EQ(damaged.tag.CountCutChunks(), 0);
}

// ---- Chunk readers and writers ----

TEST(TagFileTest, ChunkWriterAndReaderCoverThePayload) {
    // The callback returns void, which the ASSERT macro inside it needs, since that macro leaves
    // the function with a plain return.
    const std::string bytes = Written([](cTagFile& t) {
        t.BeginChunk(kKindA);
        t.BeginChunk(kKindB);
        std::unique_ptr<cFileSubFile> writer(t.OpenChunkWriter());
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->Write("hello", 5), 5);
        EXPECT_EQ(writer->Write(" world", 6), 6);
        // The caller owns the writer and lets go of it while its chunk is still open, before
        // EndChunk fills in the length of 5 + 6 = 11.
        writer.reset();
        EXPECT_EQ(t.EndChunk(), 0);
        // Goes into the parent, right behind the closed child. The parent's length becomes 24 + 11
        // + 1 = 36.
        t.WriteUInt8(0x7F);
        EXPECT_EQ(t.EndChunk(), 0);
    });
    EXPECT_EQ(bytes, TagChunk(kKindA, TagChunk(kKindB, "hello world") + Hex("7F")));

    // One more header follows the tree, so the stream has bytes well beyond the chunk under test
    // and can't be what stops the reader.
    cReading r(bytes + TagHeader(kKindB, 0));
    cGUID kind;
    uint64_t length = 0;
    ASSERT_TRUE(r.tag.EnterChunk(kind, length));
    ASSERT_TRUE(r.tag.EnterChunk(kind, length));
    std::unique_ptr<cFileSubFile> reader(r.tag.OpenChunkReader());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Size(), 11);
    char text[32] = {};
    // 32 bytes are asked for and 11 arrive: the reader ends with its chunk, although the 7F and
    // another header follow in the stream. The zeros in text end the string for the comparison
    // after it.
    EXPECT_EQ(reader->Read(text, sizeof text), 11);
    EXPECT_STREQ(text, "hello world");
    EXPECT_EQ(r.tag.Tell(), 24 + 24 + 11); // reading through it moved the tag file
    reader.reset();
    EXPECT_EQ(r.tag.EndChunk(), 0);
    uint8_t tail = 0;
    EXPECT_EQ(r.tag.ReadUInt8(tail), 0);
    EXPECT_EQ(tail, 0x7F);
}

// The stream holds a chunk, but none has been entered, so both calls give null. A caller has to
// test the pointer before using it.
TEST(TagFileTest, NoOpenChunkGivesNoChunkFile) {
    cReading r(TagHeader(kKindA, 0));
    EXPECT_EQ(r.tag.OpenChunkReader(), nullptr);
    EXPECT_EQ(r.tag.OpenChunkWriter(), nullptr);
}

// ---- Modes and failures ----

// A memory file that reports another mode, or accepts only a budget of bytes.
class cFakeFile : public cFileMemory {
public:
    cFakeFile(int32_t mode, int64_t budget) : mFakeMode(mode), mBudget(budget) {}
    // Only the reported mode changes; the memory file underneath still takes writes, even with a
    // mode of 0 or 1.
    int32_t Mode() const override { return mFakeMode; }
    int32_t Write(const void* buffer, int32_t length) override {
        // Cuts the request to what is left of the budget, so with 6 bytes left a write of 8 stores
        // 6 and returns 6. Once the budget is used up, further writes store nothing.
        const int32_t allowed = int32_t(std::min<int64_t>(length, mBudget));
        const int32_t written = cFileMemory::Write(buffer, allowed);
        mBudget -= written;
        return written;
    }

private:
    int32_t mFakeMode;
    int64_t mBudget;
};

TEST(TagFileTest, EndChunkNeedsAnOpenChunkAndAOneWayStream) {
    struct cCase {
        const char* name;
        int32_t mode;
        bool openChunk;
        int32_t result;
    };
    // EndChunk patches the length when writing and skips to the chunk's end when reading, and
    // takes the choice from the stream's mode. Modes 3 and 0 don't settle it. In those two rows a
    // chunk is opened first, so that the absence of one can't be the reason for the error.
    const std::vector<cCase> cases = {
        {"reading, nothing open", 1, false, FourCC("chnk")},
        {"writing, nothing open", 2, false, FourCC("chnk")},
        {"reading and writing", 3, true, FourCC("mode")},
        {"closed", 0, true, FourCC("mode")},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The budget is far larger than a header, so no write is cut short and the mode alone
        // decides the result.
        cFakeFile file(c.mode, 1 << 20);
        cTagFile tag(&file, true);
        if (c.openChunk) {
            tag.BeginChunk(kKindA);
        }
        EXPECT_EQ(tag.EndChunk(), c.result);
    }
}

TEST(TagFileTest, ShortWritesAreReported) {
    {
        // 24 bytes go to the header, which leaves 6 for the payload.
        cFakeFile file(2, 30);
        cTagFile tag(&file, true);
        EXPECT_EQ(tag.BeginChunk(kKindA), 8);
        EXPECT_EQ(tag.WriteBytes("abcdefgh", 8), FourCC("writ")); // 6 of 8 fit
    }
    {
        // The placeholder fits but the patch does not.
        cFakeFile file(2, 24);
        // The header uses up the whole budget. The patch writes over bytes already there, but the
        // budget counts bytes written, not the growth of the file, so nothing is left for it.
        cTagFile tag(&file, true);
        EXPECT_EQ(tag.BeginChunk(kKindA), 8);
        EXPECT_EQ(tag.EndChunk(), FourCC("writ"));
    }
}

TEST(TagFileTest, ATagFileThatOwnsItsStreamDeletesIt) {
    // Leak checking catches a stream that is not deleted.
    auto* file = new cFileMemory();
    // With false the tag file takes over the stream, which must then come from new and must not be
    // deleted here as well.
    cTagFile tag(file, false);
    tag.BeginChunk(kKindA);
    EXPECT_EQ(tag.EndChunk(), 0);
}

} // namespace
