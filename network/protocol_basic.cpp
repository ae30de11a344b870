/*
 * Encodes outgoing fields into one growing buffer and decodes incoming ones against the byte
 * budget their header grants. The output starts as a zeroed 12-byte header; the write methods
 * append behind it through GrowOutput, and SendMessage fills the header in, sends, and starts the
 * next placeholder. On the way in, ReceiveMessage must come first: it sets mMessageRemaining,
 * which TakeFromMessage lowers before a body field is fetched. A datagram is served from mInput,
 * while a stream is read straight from the transport, with mInput used just for in-place fields.
 */
#include "network/protocol_basic.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace nSocket {

namespace {

constexpr int32_t kInitialOutputCapacity = 65536;

// Works from the last byte back, so the low byte lands at the highest address; bits above the
// given width are dropped. 258 over 4 bytes gives 0, 0, 1, 2.
void StoreBigEndian(uint8_t* out, uint64_t value, int32_t bytes) {
    for (int32_t i = bytes - 1; i >= 0; --i) {
        out[i] = uint8_t(value);
        value >>= 8;
    }
}

// Each step moves what is gathered up by one byte: 0, 0, 1, 2 becomes 1, then 1 * 256 + 2 = 258.
// More than 8 bytes would push the first ones out.
uint64_t LoadBigEndian(const uint8_t* in, int32_t bytes) {
    uint64_t value = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        value = value << 8 | in[i];
    }
    return value;
}

} // namespace

cProtocolBasic::cProtocolBasic(bool datagram)
    : mOutputCapacity(kInitialOutputCapacity), mOutput(new uint8_t[kInitialOutputCapacity]()), mDatagram(datagram) {
    // The body starts at byte 12, so the placeholder has to exist before the first field is
    // written. During construction this virtual call reaches this class's own PutHeader, not an
    // override.
    PutHeader(cProtocolHeader{});
}

cProtocolBasic::~cProtocolBasic() {
    delete[] mOutput;
    delete[] mInput;
}

// Makes room for n more bytes without changing mOutputLength. Growth moves the buffer, which ends
// the life of pointers obtained from ReserveOutput or OutputData.
int32_t cProtocolBasic::GrowOutput(int32_t n) {
    if (n < 0) {
        return kProtocolBadCount;
    }
    // The sum is formed in 64 bits because two large int32_t values could overflow; the limit
    // below keeps the 16 spare bytes within int32_t as well.
    const int64_t needed = int64_t(mOutputLength) + n;
    if (needed > std::numeric_limits<int32_t>::max() - 16) {
        return kProtocolBadCount;
    }
    if (needed > mOutputCapacity) {
        const int32_t capacity = int32_t(needed + 16);
        uint8_t* grown = new uint8_t[size_t(capacity)]();
        std::memcpy(grown, mOutput, size_t(mOutputLength));
        delete[] mOutput;
        mOutput = grown;
        mOutputCapacity = capacity;
    }
    return 0;
}

int32_t cProtocolBasic::ReserveOutput(uint8_t*& pointer, int32_t n) {
    pointer = nullptr;
    if (const int32_t result = GrowOutput(n)) {
        return result;
    }
    pointer = mOutput + mOutputLength;
    // The buffer is reused after a send, so bytes of an earlier message may still lie here and
    // must be cleared.
    std::memset(pointer, 0, size_t(n));
    mOutputLength += n;
    return 0;
}

int32_t cProtocolBasic::WriteBytes(const void* data, int32_t n) {
    if (n == 0) {
        return 0;
    }
    if (data == nullptr) {
        return kProtocolBadCount;
    }
    if (const int32_t result = GrowOutput(n)) {
        return result;
    }
    std::memcpy(mOutput + mOutputLength, data, size_t(n));
    mOutputLength += n;
    return 0;
}

int32_t cProtocolBasic::WriteInt32(int32_t value) {
    return WriteUInt32(uint32_t(value));
}

int32_t cProtocolBasic::WriteUInt32(uint32_t value) {
    uint8_t bytes[4];
    StoreBigEndian(bytes, value, 4);
    return WriteBytes(bytes, 4);
}

int32_t cProtocolBasic::WriteInt64(int64_t value) {
    return WriteUInt64(uint64_t(value));
}

int32_t cProtocolBasic::WriteUInt64(uint64_t value) {
    uint8_t bytes[8];
    StoreBigEndian(bytes, value, 8);
    return WriteBytes(bytes, 8);
}

int32_t cProtocolBasic::WriteDouble(double value) {
    uint64_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    return WriteUInt64(bits);
}

int32_t cProtocolBasic::WriteText(const char* text) {
    if (text == nullptr) {
        return kProtocolNullText;
    }
    const size_t length = std::strlen(text);
    if (length >= size_t(std::numeric_limits<int32_t>::max() - 32)) {
        return kProtocolBadCount;
    }
    const int32_t n = int32_t(length) + 1; // the NUL travels
    // Room for the count and the text together is secured first, so neither of the two writes
    // below can fail for lack of it. "ab" takes 4 + 3 = 7 bytes.
    if (const int32_t result = GrowOutput(4 + n)) {
        return result; // nothing written: a text too long leaves no lone count behind
    }
    WriteUInt32(uint32_t(n));
    return WriteBytes(text, n);
}

int32_t cProtocolBasic::WriteString(const cWString& text) {
    const cNarrowText narrow(text);
    // A null from the conversion is sent as an empty text, count 1 and a NUL, instead of failing
    // with kProtocolNullText.
    return WriteText(narrow.Data() ? narrow.Data() : "");
}

int32_t cProtocolBasic::WriteGUID(const cGUID& value) {
    return WriteBytes(value.bytes, int32_t(sizeof(value.bytes)));
}

int32_t cProtocolBasic::PutHeader(const cProtocolHeader& header) {
    if (mOutputLength < kProtocolHeaderBytes) {
        if (const int32_t result = WriteUInt32(header.type)) {
            return result;
        }
        return WriteUInt64(header.length);
    }
    StoreBigEndian(mOutput, header.type, 4);
    StoreBigEndian(mOutput + 4, header.length, 8);
    return 0;
}

int32_t cProtocolBasic::SendMessage(uint32_t type) {
    PutHeader(cProtocolHeader{type, uint64_t(mOutputLength)});
    int32_t result = 0;
    if (mOutputLength != 0) {
        int32_t count = 0;
        result = RawSend(count, mOutput, mOutputLength);
    }
    // Emptying the output first makes PutHeader append its 12 zero bytes; with the old length it
    // would overwrite the old header and keep the old body. The buffer itself stays allocated for
    // the next message.
    mOutputLength = 0;
    PutHeader(cProtocolHeader{});
    return result;
}

// A transport may deliver less than asked, so it is called until n bytes are in; an n of 0
// succeeds without a call. On failure the buffer may hold a part of the bytes.
int32_t cProtocolBasic::ReceiveExact(void* buffer, int32_t n) {
    if (n < 0 || (n > 0 && buffer == nullptr)) {
        return kProtocolBadCount;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t received = 0;
    while (received < n) {
        int32_t count = 0;
        if (const int32_t result = RawReceive(count, out + received, n - received, &mSenderAddress)) {
            return result;
        }
        if (count == 0) {
            return kProtocolPeerClosed;
        }
        if (count < 0 || count > n - received) {
            return kProtocolBadCount; // a transport may never claim more than it was given room for
        }
        received += count;
    }
    return 0;
}

int32_t cProtocolBasic::TakeFromMessage(int64_t n) {
    if (n < 0) {
        return kProtocolBadCount;
    }
    // Compared unsigned, since a stream header may announce a length beyond int64_t. On refusal
    // the budget stays untouched, so a shorter field can still be read.
    if (uint64_t(n) > mMessageRemaining) {
        return kProtocolPastEnd;
    }
    mMessageRemaining -= uint64_t(n);
    return 0;
}

int32_t cProtocolBasic::ReadRaw(void* buffer, int32_t n) {
    if (mDatagram) {
        // Body reads have passed TakeFromMessage already; this check is what catches a datagram
        // too short for its header, which is read without that budget.
        if (n > mInputLength - mReadPosition) {
            return kProtocolPastEnd;
        }
        std::memcpy(buffer, mInput + mReadPosition, size_t(n));
        mReadPosition += n;
        return 0;
    }
    // A stream holds nothing beyond what was asked for, so the field's bytes all come new from the stream; they go
    // straight to the caller.
    mInputLength = 0;
    mReadPosition = 0;
    return ReceiveExact(buffer, n);
}

int32_t cProtocolBasic::ReadBytes(void* buffer, int32_t n) {
    if (n == 0) {
        return 0;
    }
    if (n < 0 || buffer == nullptr) {
        return kProtocolBadCount;
    }
    if (const int32_t result = TakeFromMessage(n)) {
        return result;
    }
    return ReadRaw(buffer, n);
}

int32_t cProtocolBasic::ReadInPlace(const uint8_t*& pointer, int32_t n) {
    pointer = nullptr;
    if (n < 0 || n > kProtocolMaxInPlaceBytes) {
        return kProtocolBadCount;
    }
    if (const int32_t result = TakeFromMessage(n)) {
        return result;
    }
    const int32_t held = mInputLength - mReadPosition;
    if (held >= n) {
        pointer = mInput ? mInput + mReadPosition : nullptr; // no input yet: nothing to point at
        mReadPosition += n;
        return 0;
    }
    if (mDatagram) {
        return kProtocolPastEnd;
    }
    if (held > 0) {
        std::memmove(mInput, mInput + mReadPosition, size_t(held));
    }
    mReadPosition = 0;
    mInputLength = held;
    // The buffer grows with the bytes that actually arrive, not with the count a peer announces: a lying count costs
    // at most one step beyond what was sent.
    while (mInputLength < n) {
        if (mInputCapacity == mInputLength) {
            // For 100000 bytes on a stream with no buffer yet, the first round allocates and fills
            // 65536, and the second allocates 100000 and fetches the remaining 34464.
            const int64_t wanted = std::max<int64_t>(int64_t(mInputCapacity) * 2, int64_t(mInputLength) + 65536);
            const int32_t capacity = int32_t(std::min<int64_t>(n, wanted));
            uint8_t* grown = new uint8_t[size_t(capacity)]();
            if (mInputLength > 0) {
                std::memcpy(grown, mInput, size_t(mInputLength));
            }
            delete[] mInput;
            mInput = grown;
            mInputCapacity = capacity;
        }
        const int32_t step = std::min(n, mInputCapacity) - mInputLength;
        if (const int32_t result = ReceiveExact(mInput + mInputLength, step)) {
            mInputLength = 0; // what arrived is consumed and not given back
            return result;
        }
        mInputLength += step;
    }
    mInputLength = n;
    pointer = mInput;
    mReadPosition = n;
    return 0;
}

int32_t cProtocolBasic::ReadInt32(int32_t& value) {
    uint32_t bits = 0;
    const int32_t result = ReadUInt32(bits);
    value = int32_t(bits);
    return result;
}

int32_t cProtocolBasic::ReadUInt32(uint32_t& value) {
    uint8_t bytes[4] = {};
    const int32_t result = ReadBytes(bytes, 4);
    // A failed read gives 0, not a number made of the bytes that happened to arrive.
    value = result == 0 ? uint32_t(LoadBigEndian(bytes, 4)) : 0;
    return result;
}

int32_t cProtocolBasic::ReadInt64(int64_t& value) {
    uint64_t bits = 0;
    const int32_t result = ReadUInt64(bits);
    value = int64_t(bits);
    return result;
}

int32_t cProtocolBasic::ReadUInt64(uint64_t& value) {
    uint8_t bytes[8] = {};
    const int32_t result = ReadBytes(bytes, 8);
    value = result == 0 ? LoadBigEndian(bytes, 8) : 0;
    return result;
}

int32_t cProtocolBasic::ReadDouble(double& value) {
    uint64_t bits = 0;
    const int32_t result = ReadUInt64(bits);
    std::memcpy(&value, &bits, sizeof(value));
    return result;
}

int32_t cProtocolBasic::ReadString(cWString& value) {
    int32_t n = 0;
    if (const int32_t result = ReadInt32(n)) {
        return result;
    }
    if (n < 0 || n > kProtocolMaxTextBytes) {
        return kProtocolBadCount;
    }
    const uint8_t* bytes = nullptr;
    if (const int32_t result = ReadInPlace(bytes, n)) {
        return result;
    }
    // WriteText counts its NUL, so even an empty text has a count of 1; a count of 0 is thus
    // distinct from it.
    if (bytes == nullptr || n == 0) {
        return kProtocolNoText;
    }
    // Up to the first NUL, and never past the field: a text without NUL is its n bytes.
    const void* nul = std::memchr(bytes, 0, size_t(n));
    const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - bytes) : size_t(n);
    // The copy supplies the closing NUL that c_str() needs below and that the field itself may
    // lack.
    const std::string text(reinterpret_cast<const char*>(bytes), length);
    value = MultiByteToWString(text.c_str(), 0);
    return 0;
}

int32_t cProtocolBasic::ReadGUID(cGUID& value) {
    return ReadBytes(value.bytes, int32_t(sizeof(value.bytes)));
}

int32_t cProtocolBasic::ReceiveMessage(cProtocolHeader& header) {
    header = cProtocolHeader{};
    // Until a header has been accepted no body bytes are granted, so reading a field after a
    // failure here answers kProtocolPastEnd.
    mMessageRemaining = 0;
    if (mDatagram) {
        int32_t size = 0;
        if (const int32_t result = PeekDatagramSize(size)) {
            return result;
        }
        if (size < 0 || size > kProtocolMaxInPlaceBytes) {
            return kProtocolBadCount;
        }
        mInputLength = 0;
        mReadPosition = 0;
        if (size == 0) {
            // An empty datagram still has to leave the transport, or it would be peeked for ever.
            uint8_t none = 0;
            int32_t count = 0;
            const int32_t result = RawReceive(count, &none, 0, &mSenderAddress);
            return result ? result : kProtocolBadHeader;
        }
        if (mInputCapacity < size) {
            delete[] mInput;
            mInput = new uint8_t[size_t(size)]();
            mInputCapacity = size;
        }
        if (const int32_t result = ReceiveExact(mInput, size)) {
            return result;
        }
        mInputLength = size;
    }
    // The header is read through ReadRaw because no budget exists yet. On a stream it starts where
    // the last read stopped, so body bytes left unread would be taken for a header.
    uint8_t bytes[kProtocolHeaderBytes] = {};
    if (const int32_t result = ReadRaw(bytes, 4)) {
        return mDatagram && result == kProtocolPastEnd ? kProtocolBadHeader : result;
    }
    if (const int32_t result = ReadRaw(bytes + 4, 8)) {
        return mDatagram && result == kProtocolPastEnd ? kProtocolBadHeader : result;
    }
    header.type = uint32_t(LoadBigEndian(bytes, 4));
    header.length = LoadBigEndian(bytes + 4, 8);
    // The length may be smaller than the datagram: with 20 bytes received and 16 announced, 4 body
    // bytes are readable and the last 4 are not.
    if (header.length < uint64_t(kProtocolHeaderBytes) || (mDatagram && header.length > uint64_t(mInputLength))) {
        return kProtocolBadHeader;
    }
    mMessageRemaining = header.length - kProtocolHeaderBytes;
    return 0;
}

} // namespace nSocket
