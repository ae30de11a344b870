/*
 * Checks the encoding and decoding from the raw bytes up: messages are built through
 * cMemoryTransport, compared with expected bytes, then delivered to a receiver and read back.
 * Framed and BigEndian compute the expected wire form without calling the class under test. The
 * table from FieldCases pairs a writer, its bytes and a reader per field kind, and serves both the
 * field-by-field test and AllFieldsMessage, which chains the entries into one message. A second
 * table holds malformed input with the result expected per framing. The remaining tests cover
 * buffer growth, failed sends, order of calls and reference counting.
 */
#include "network/protocol_basic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "network/testing/memory_transport.h"

namespace {

using nSocket::cProtocolBasic;
using nSocket::cProtocolHeader;
using nSocketTesting::cMemoryTransport;
using ProtocolBytes = std::vector<uint8_t>;

ProtocolBytes Concat(std::initializer_list<ProtocolBytes> parts) {
    ProtocolBytes all;
    for (const ProtocolBytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// 12 over 8 bytes becomes seven zeros and a 12; bits above the given width are lost.
ProtocolBytes BigEndian(uint64_t value, int bytes) {
    ProtocolBytes out(static_cast<size_t>(bytes));
    for (int i = bytes - 1; i >= 0; --i) {
        out[size_t(i)] = uint8_t(value);
        value >>= 8;
    }
    return out;
}

// A whole message on the wire: type, total length, body.
ProtocolBytes Framed(uint32_t type, const ProtocolBytes& body) {
    return Concat({BigEndian(type, 4), BigEndian(12 + body.size(), 8), body});
}

// Its 16 bytes are expected in the order of the text, 01 23 ab cd and so on, which is what the
// expected bodies below rely on.
cGUID SampleId() {
    cGUID id;
    EXPECT_TRUE(id.FromText("0123abcd-4567-89ef-fedc-ba9876543210"));
    return id;
}

// The one message a sender builds with `write`, as sent.
ProtocolBytes Build(const std::function<void(cProtocolBasic&)>& write, uint32_t type = 100) {
    cMemoryTransport sender(false);
    write(sender);
    EXPECT_EQ(sender.SendMessage(type), 0);
    EXPECT_EQ(sender.Sent().size(), 1u);
    return sender.Sent().empty() ? ProtocolBytes{} : sender.Sent().front();
}

TEST(ProtocolBasic, MessagesCarryTheirTypeAndTotalLengthBigEndian) {
    // A message without body is its header alone.
    EXPECT_EQ(Build([](cProtocolBasic&) {}, 1), (ProtocolBytes{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 12}));

    const ProtocolBytes message = Build(
        [](cProtocolBasic& out) {
            EXPECT_EQ(out.WriteGUID(SampleId()), 0);
            EXPECT_EQ(out.WriteInt32(3), 0);
            EXPECT_EQ(out.WriteText("ab"), 0);
            // 12 for the header, 16 for the identifier, 4 for the integer, and 4 + 3 for the text
            // with its NUL: 39, which is the 0x27 in the header below.
            EXPECT_EQ(out.GetOutputLength(), 39);
        },
        nSocket::ProtocolType("sdsc"));
    ASSERT_EQ(message.size(), 39u);
    EXPECT_EQ(ProtocolBytes(message.begin(), message.begin() + 12),
              (ProtocolBytes{'s', 'd', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 0x27}));
    EXPECT_EQ(ProtocolBytes(message.begin() + 12, message.begin() + 28),
              (ProtocolBytes{0x01, 0x23, 0xab, 0xcd, 0x45, 0x67, 0x89, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32,
                             0x10}));
    EXPECT_EQ(ProtocolBytes(message.begin() + 28, message.end()),
              (ProtocolBytes{0, 0, 0, 3, 0, 0, 0, 3, 'a', 'b', 0}));
}

TEST(ProtocolBasic, AFailedSendLeavesAFreshHeaderForTheNextMessage) {
    cMemoryTransport sender(false);
    // Header 12, integer 4, text 4 + 5: 25 bytes are pending when the send fails, and none of the
    // body may reach the next message.
    sender.WriteInt32(77);
    sender.WriteText("lost");
    sender.FailSends(10054);
    EXPECT_EQ(sender.SendMessage(5), 10054);
    EXPECT_EQ(sender.GetOutputLength(), 12);
    EXPECT_EQ(ProtocolBytes(sender.OutputData(), sender.OutputData() + 12), ProtocolBytes(12, 0));

    sender.FailSends(0);
    sender.WriteInt32(1);
    ASSERT_EQ(sender.SendMessage(6), 0);
    // The failed message is not among those sent, so the one entry is the second message, with
    // just the integer 1 as its body.
    ASSERT_EQ(sender.Sent().size(), 1u);
    EXPECT_EQ(sender.Sent()[0], Framed(6, {0, 0, 0, 1}));
}

TEST(ProtocolBasic, WritingANullTextFailsAndWritesNothing) {
    cMemoryTransport sender(false);
    EXPECT_EQ(sender.WriteText(nullptr), nSocket::kProtocolNullText);
    EXPECT_EQ(sender.WriteBytes(nullptr, 4), nSocket::kProtocolBadCount);
    EXPECT_EQ(sender.WriteBytes("x", -1), nSocket::kProtocolBadCount);
    EXPECT_EQ(sender.GetOutputLength(), 12);
}

// Every field kind: how it travels and what the reader gets back, in both framings.
struct cFieldCase {
    const char* name;
    std::function<void(cProtocolBasic&)> write;
    ProtocolBytes body;
    // Must consume the field to its last byte: in a message of several fields the next reader
    // starts where this one stops.
    std::function<void(cProtocolBasic&)> readAndCheck;
};

// The order matters as well as the entries: AllFieldsMessage writes them in this order and the
// readers run in the same one, so an added entry takes part in both tests without further changes.
std::vector<cFieldCase> FieldCases() {
    // The lambdas below capture this by copy, because they are called after this function has
    // returned.
    const std::vector<uint8_t> block = {0, 1, 2, 0xfe, 0xff};
    return {
        {"int32", [](cProtocolBasic& o) { o.WriteInt32(-2); }, {0xff, 0xff, 0xff, 0xfe},
         [](cProtocolBasic& i) {
             int32_t v = 0;
             EXPECT_EQ(i.ReadInt32(v), 0);
             EXPECT_EQ(v, -2);
         }},
        {"uint32 read as int32", [](cProtocolBasic& o) { o.WriteUInt32(0x80000001u); }, {0x80, 0, 0, 1},
         [](cProtocolBasic& i) {
             int32_t v = 0;
             EXPECT_EQ(i.ReadInt32(v), 0);
             EXPECT_EQ(v, int32_t(0x80000001u));
         }},
        {"int32 read as uint32", [](cProtocolBasic& o) { o.WriteInt32(0x01020304); }, {1, 2, 3, 4},
         [](cProtocolBasic& i) {
             uint32_t v = 0;
             EXPECT_EQ(i.ReadUInt32(v), 0);
             EXPECT_EQ(v, 0x01020304u);
         }},
        {"int64", [](cProtocolBasic& o) { o.WriteInt64(-0x0102030405060708); },
         {0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8, 0xf8},
         [](cProtocolBasic& i) {
             int64_t v = 0;
             EXPECT_EQ(i.ReadInt64(v), 0);
             // Two's complement: inverting 01 ... 07 08 gives fe ... f8 f7, and adding 1 turns the
             // last byte into f8, hence the two f8 at the end.
             EXPECT_EQ(v, -0x0102030405060708);
         }},
        {"uint64", [](cProtocolBasic& o) { o.WriteUInt64(0xfffffffffffffff0ull); },
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xf0},
         [](cProtocolBasic& i) {
             int64_t v = 0;
             EXPECT_EQ(i.ReadInt64(v), 0);
             EXPECT_EQ(v, -16);
         }},
        {"int64 read as uint64", [](cProtocolBasic& o) { o.WriteInt64(-2); },
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe},
         [](cProtocolBasic& i) {
             uint64_t v = 0;
             EXPECT_EQ(i.ReadUInt64(v), 0);
             EXPECT_EQ(v, 0xfffffffffffffffeull);
         }},
        {"double", [](cProtocolBasic& o) { o.WriteDouble(-1.5); }, {0xbf, 0xf8, 0, 0, 0, 0, 0, 0},
         [](cProtocolBasic& i) {
             double v = 0;
             EXPECT_EQ(i.ReadDouble(v), 0);
             // Sign bit set, exponent field 0x3ff and a fraction of one half give bf f8 as the
             // leading bytes.
             EXPECT_EQ(v, -1.5);
         }},
        {"empty text", [](cProtocolBasic& o) { o.WriteText(""); }, {0, 0, 0, 1, 0},
         [](cProtocolBasic& i) {
             cWString v(u"old");
             EXPECT_EQ(i.ReadString(v), 0);
             EXPECT_TRUE(v.IsEmpty());
         }},
        {"wide text", [](cProtocolBasic& o) { o.WriteString(cWString(u"Bühne")); },
         {0, 0, 0, 7, 'B', 0xc3, 0xbc, 'h', 'n', 'e', 0},
         [](cProtocolBasic& i) {
             cWString v;
             EXPECT_EQ(i.ReadString(v), 0);
             // The second letter takes two bytes, c3 bc, so five letters make 6 bytes and the
             // count with the NUL is 7.
             EXPECT_TRUE(v == u"Bühne");
         }},
        {"identifier", [](cProtocolBasic& o) { o.WriteGUID(SampleId()); },
         {0x01, 0x23, 0xab, 0xcd, 0x45, 0x67, 0x89, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10},
         [](cProtocolBasic& i) {
             cGUID v;
             EXPECT_EQ(i.ReadGUID(v), 0);
             EXPECT_EQ(v, SampleId());
         }},
        {"raw bytes with their length first",
         [block](cProtocolBasic& o) {
             o.WriteInt32(int32_t(block.size()));
             o.WriteBytes(block.data(), int32_t(block.size()));
         },
         {0, 0, 0, 5, 0, 1, 2, 0xfe, 0xff},
         [block](cProtocolBasic& i) {
             int32_t n = 0;
             ASSERT_EQ(i.ReadInt32(n), 0);
             ASSERT_EQ(n, 5);
             ProtocolBytes v(static_cast<size_t>(n));
             EXPECT_EQ(i.ReadBytes(v.data(), n), 0);
             EXPECT_EQ(v, block);
         }},
        {"bytes reserved in place",
         [](cProtocolBasic& o) {
             uint8_t* p = nullptr;
             ASSERT_EQ(o.ReserveOutput(p, 3), 0);
             // p[1] is not set; the 0 expected between 9 and 7 comes from ReserveOutput clearing
             // its bytes.
             p[0] = 9;
             p[2] = 7;
         },
         {9, 0, 7},
         [](cProtocolBasic& i) {
             const uint8_t* p = nullptr;
             ASSERT_EQ(i.ReadInPlace(p, 3), 0);
             EXPECT_EQ(ProtocolBytes(p, p + 3), (ProtocolBytes{9, 0, 7}));
         }},
    };
}

TEST(ProtocolBasic, EveryFieldKindTravelsBigEndianAndReadsBack) {
    for (const cFieldCase& field : FieldCases()) {
        SCOPED_TRACE(field.name);
        const ProtocolBytes message = Build(field.write);
        EXPECT_EQ(message, Framed(100, field.body));
        for (const bool datagram : {true, false}) {
            SCOPED_TRACE(datagram ? "datagram" : "stream");
            cMemoryTransport receiver(datagram, 2);
            receiver.Deliver(message);
            cProtocolHeader header;
            ASSERT_EQ(receiver.ReceiveMessage(header), 0);
            EXPECT_EQ(header.type, 100u);
            EXPECT_EQ(header.length, message.size());
            field.readAndCheck(receiver);
            EXPECT_EQ(receiver.GetSenderAddress(), u"192.168.7.21");
            // The message is used up exactly: one more byte is past its end.
            uint8_t extra = 0;
            // No budget is left, so the read is refused before the transport is asked; on the
            // emptied stream a receive would end in kProtocolPeerClosed instead.
            EXPECT_EQ(receiver.ReadBytes(&extra, 1), nSocket::kProtocolPastEnd);
        }
    }
}

// Every field kind, one after another, as the reader checks them.
ProtocolBytes AllFieldsMessage() {
    return Build([](cProtocolBasic& out) {
        for (const cFieldCase& field : FieldCases()) {
            field.write(out);
        }
    });
}

TEST(ProtocolBasic, ADatagramReceivedWholeAndAStreamReadFieldByFieldGiveTheSameFields) {
    const ProtocolBytes message = AllFieldsMessage();
    cMemoryTransport datagram(true);
    datagram.Deliver(message);
    cProtocolHeader whole;
    ASSERT_EQ(datagram.ReceiveMessage(whole), 0);
    for (const cFieldCase& field : FieldCases()) {
        SCOPED_TRACE(field.name);
        field.readAndCheck(datagram);
    }

    // The fields must read the same whatever the transport's chunk setting; ReceiveExact joins
    // partial deliveries into whole fields.
    for (const int32_t chunk : {1, 3, 7, 1 << 20}) {
        SCOPED_TRACE(chunk);
        cMemoryTransport stream(false, chunk);
        stream.Deliver(message);
        stream.Deliver(message);
        // After the first header 2 * size - 12 bytes are left, after the second size - 12. The
        // second pass works only if the readers have used up the first body exactly, since a
        // header is read where the stream stands.
        for (int copy = 0; copy < 2; ++copy) {
            cProtocolHeader header;
            ASSERT_EQ(stream.ReceiveMessage(header), 0);
            EXPECT_EQ(header.type, whole.type);
            EXPECT_EQ(header.length, whole.length);
            // Nothing is read ahead: the body, and the next message, are still in the stream.
            EXPECT_EQ(stream.StreamBytesLeft(), message.size() * size_t(2 - copy) - 12);
            for (const cFieldCase& field : FieldCases()) {
                SCOPED_TRACE(field.name);
                field.readAndCheck(stream);
            }
        }
        EXPECT_EQ(stream.StreamBytesLeft(), 0u);
    }
}

TEST(ProtocolBasic, AMessageBeyondTheFirstBufferGrowsItAndTravelsWhole) {
    ProtocolBytes block(100000);
    for (size_t i = 0; i < block.size(); ++i) {
        // Neighbouring bytes differ and the pattern repeats every 256 bytes, so a block shifted by
        // a few bytes during growth would not compare equal.
        block[i] = uint8_t(i * 7 + 1);
    }
    cMemoryTransport sender(false);
    // 12 + 100000 exceeds the initial 65536, so GrowOutput moves the output, header included, to a
    // buffer of 100028 bytes. The text after it needs 100020 in all and fits without another move.
    ASSERT_EQ(sender.WriteBytes(block.data(), int32_t(block.size())), 0);
    sender.WriteText("end");
    ASSERT_EQ(sender.SendMessage(2), 0);
    ASSERT_EQ(sender.Sent().size(), 1u);
    EXPECT_EQ(sender.Sent()[0], Framed(2, Concat({block, {0, 0, 0, 4, 'e', 'n', 'd', 0}})));

    cMemoryTransport receiver(false, 4096);
    receiver.Deliver(sender.Sent()[0]);
    cProtocolHeader header;
    ASSERT_EQ(receiver.ReceiveMessage(header), 0);
    const uint8_t* inPlace = nullptr;
    ASSERT_EQ(receiver.ReadInPlace(inPlace, int32_t(block.size())), 0);
    // Compared before the next read: ReadString receives its text into the same buffer and would
    // overwrite the block's first bytes.
    EXPECT_EQ(ProtocolBytes(inPlace, inPlace + block.size()), block);
    cWString text;
    EXPECT_EQ(receiver.ReadString(text), 0);
    EXPECT_EQ(text, u"end");
}

// Outside bytes that lie: each must be refused with its error, without reading past what the message holds.
struct cRefusalCase {
    const char* name;
    ProtocolBytes wire;
    std::function<int32_t(cProtocolBasic&)> read; // the reads the message type implies; the first failure
    // The two framings may differ: a datagram's size is known on arrival and exposes a false
    // length at once, while a stream shows it when the bytes run out.
    int32_t datagramResult;
    int32_t streamResult;
};

int32_t ReadText(cProtocolBasic& in) {
    cWString text;
    return in.ReadString(text);
}

int32_t ReadBlockWithItsLength(cProtocolBasic& in) {
    int32_t n = 0;
    if (const int32_t result = in.ReadInt32(n)) {
        return result;
    }
    // Needed before the vector is sized, since the message's own bounds are checked later, in
    // ReadBytes. A length of 200 passes here and fails there with 3 bytes left.
    if (n < 0 || n > 1 << 20) {
        return nSocket::kProtocolBadCount;
    }
    ProtocolBytes block(static_cast<size_t>(n));
    return in.ReadBytes(block.data(), n);
}

TEST(ProtocolBasic, TruncatedOversizedAndLyingMessagesAreRefused) {
    using namespace nSocket;
    const auto none = [](cProtocolBasic&) { return 0; };
    const auto int64Field = [](cProtocolBasic& in) {
        int64_t v = 0;
        return in.ReadInt64(v);
    };
    const ProtocolBytes header7 = {0, 0, 0, 7};
    // A total of 20 with 16 bytes delivered fails at the header of a datagram; a stream delivers 4
    // of the 8 integer bytes and then closes. A total of 16 leaves 4 body bytes, too few for 8,
    // although more bytes follow. The announced length of 2^40 leaves the text limit as the check
    // that refuses the oversized count on a stream.
    const std::vector<cRefusalCase> cases = {
        {"shorter than a header", {0, 0, 0, 1, 0, 0}, none, kProtocolBadHeader, kProtocolPeerClosed},
        {"empty", {}, none, kProtocolBadHeader, kProtocolPeerClosed},
        {"total length below the header", Concat({header7, BigEndian(11, 8)}), none, kProtocolBadHeader,
         kProtocolBadHeader},
        {"total length beyond the bytes sent", Concat({header7, BigEndian(20, 8), {0, 0, 0, 1}}), int64Field,
         kProtocolBadHeader, kProtocolPeerClosed},
        {"field past the total length, bytes following", Concat({header7, BigEndian(16, 8), {0, 0, 0, 1, 0, 0, 0, 0}}),
         int64Field, kProtocolPastEnd, kProtocolPastEnd},
        {"text count beyond the message", Framed(7, {0, 0, 0, 9, 'a', 'b', 0}), ReadText, kProtocolPastEnd,
         kProtocolPastEnd},
        {"text count negative", Framed(7, {0xff, 0xff, 0xff, 0xfe, 'a', 0}), ReadText, kProtocolBadCount,
         kProtocolBadCount},
        {"text count beyond the text limit",
         Concat({header7, BigEndian(uint64_t(1) << 40, 8), BigEndian(kProtocolMaxTextBytes + 1, 4), {'a', 0}}),
         ReadText, kProtocolBadHeader, kProtocolBadCount},
        {"text count of zero", Framed(7, {0, 0, 0, 0}), ReadText, kProtocolNoText, kProtocolNoText},
        {"text count cut off", Framed(7, {0, 0}), ReadText, kProtocolPastEnd, kProtocolPastEnd},
        {"block length beyond the message", Framed(7, {0, 0, 0, 200, 1, 2, 3}), ReadBlockWithItsLength,
         kProtocolPastEnd, kProtocolPastEnd},
        {"stream closed inside a field", Concat({header7, BigEndian(40, 8), {0, 0, 0, 5, 'a', 'b'}}), ReadText,
         kProtocolBadHeader, kProtocolPeerClosed},
    };
    const ProtocolBytes valid = Framed(8, {0, 0, 0, 3, 'o', 'k', 0});
    for (const cRefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        for (const bool datagram : {true, false}) {
            SCOPED_TRACE(datagram ? "datagram" : "stream");
            cMemoryTransport receiver(datagram, 3);
            receiver.Deliver(refusal.wire);
            // Only a datagram reader can go on after a refusal, because each message arrives
            // separately; in a stream the start of the next one is no longer known.
            if (datagram) {
                receiver.Deliver(valid);
            }
            cProtocolHeader header;
            int32_t result = receiver.ReceiveMessage(header);
            if (result == 0) {
                result = refusal.read(receiver);
            }
            EXPECT_EQ(result, datagram ? refusal.datagramResult : refusal.streamResult);
            if (datagram) {
                // Only the bad datagram is lost: the next one reads whole.
                EXPECT_EQ(receiver.DatagramsLeft(), 1u);
                // Also shows that nothing of the refused message, neither its bytes nor its
                // remaining budget, carries over into the next.
                ASSERT_EQ(receiver.ReceiveMessage(header), 0);
                EXPECT_EQ(header.type, 8u);
                cWString text;
                EXPECT_EQ(receiver.ReadString(text), 0);
                EXPECT_EQ(text, u"ok");
            }
        }
    }
}

TEST(ProtocolBasic, ATextWithoutItsNulGivesItsBytesAndNoMore) {
    for (const bool datagram : {true, false}) {
        SCOPED_TRACE(datagram ? "datagram" : "stream");
        cMemoryTransport receiver(datagram);
        // The first text has no NUL, and the byte after it, the first of the next count, is 0: the
        // text must end by its count. The second stops at its inner NUL, yet its third byte is
        // consumed too.
        receiver.Deliver(Framed(9, {0, 0, 0, 2, 'h', 'i', 0, 0, 0, 3, 'a', 0, 'b'}));
        cProtocolHeader header;
        ASSERT_EQ(receiver.ReceiveMessage(header), 0);
        cWString first;
        cWString second;
        EXPECT_EQ(receiver.ReadString(first), 0);
        EXPECT_EQ(receiver.ReadString(second), 0);
        EXPECT_EQ(first, u"hi");
        EXPECT_EQ(second, u"a");
    }
}

TEST(ProtocolBasic, ReadsBeforeAnyMessageAndTimeOutsAreRefused) {
    cMemoryTransport datagram(true);
    int32_t v = 0;
    // No header has been accepted, so no bytes are granted and the read fails before the transport
    // is asked.
    EXPECT_EQ(datagram.ReadInt32(v), nSocket::kProtocolPastEnd);
    cProtocolHeader header;
    EXPECT_EQ(datagram.ReceiveMessage(header), nSocket::kProtocolTransportTimeOut);
    EXPECT_EQ(datagram.ReadInt32(v), nSocket::kProtocolPastEnd);

    cMemoryTransport stream(false);
    EXPECT_EQ(stream.ReceiveMessage(header), nSocket::kProtocolPeerClosed);
}

TEST(ProtocolBasic, TheLastReferenceDeletesTheObject) {
    // The creator holds the first reference, so one AddRef needs two releases below to bring the
    // count to zero.
    auto* protocol = new cMemoryTransport(true);
    EXPECT_EQ(protocol->RefCount(), 1);
    protocol->AddRef();
    nBase::cRefCountObject::Release(protocol);
    EXPECT_EQ(protocol->RefCount(), 1);
    EXPECT_TRUE(protocol->IsDatagram());
    nBase::cRefCountObject::Release(protocol); // the sanitizers report a leak or a double free
}

} // namespace
