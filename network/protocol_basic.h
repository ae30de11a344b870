#pragma once
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/ref_count.h"
#include "foundation/wide_string.h"

namespace nSocket {

// Results of the message protocol besides 0 (success); a transport's own numbers pass through unchanged.
constexpr int32_t kProtocolPeerClosed = 4100;   // a receive delivered 0 bytes: the peer closed the stream
constexpr int32_t kProtocolNoText = 3100;       // a text field holds no bytes
constexpr int32_t kProtocolNullText = 6100;     // WriteText was given a null text
constexpr int32_t kProtocolPastEnd = 3110;      // a field reaches past the bytes the message holds
constexpr int32_t kProtocolBadCount = 3120;     // a negative count or length, or one beyond the limits below
constexpr int32_t kProtocolBadHeader = 3130;    // a total length below the header's 12 bytes or beyond the datagram
constexpr int32_t kProtocolTransportTimeOut = 14000; // the transport's receive time-out

// Bytes of a message header: the type (uint32) and the total length (uint64), big-endian.
constexpr int32_t kProtocolHeaderBytes = 12;
// Largest text field a reader accepts, and largest field read in place (the reader allocates for it).
constexpr int32_t kProtocolMaxTextBytes = 1 << 20;
constexpr int32_t kProtocolMaxInPlaceBytes = 64 << 20;

// A message header: the type (a small number or a four-character code, first character most significant) and the
// total length of the message in bytes, header included.
struct cProtocolHeader {
    uint32_t type = 0;
    uint64_t length = 0;
};

// Four-character message type, first character most significant, so that the characters travel in reading order.
constexpr uint32_t ProtocolType(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// Frames and encodes the messages exchanged between peers, over a stream or as datagrams. Outgoing fields collect
// behind a 12-byte header in an output buffer and leave with one transport send; incoming fields are read in the
// order the message type implies, from the stream as they are asked for (nothing is read ahead) or from a datagram
// received whole. Numbers travel big-endian; texts as a uint32 count, then the bytes with their NUL.
//
// Every field read is checked against the bytes the message holds: no read reaches past the total length its header
// declares, nor, for a datagram, past the datagram received. A message that fails a check answers an error and
// leaves the object usable: a datagram reader simply receives the next one, a stream's owner closes that connection
// (its position inside the stream is then unknown).
//
// The three transport operations are left to subclasses, which also fill in the sender's address. One thread at a
// time uses an object.
class cProtocolBasic : public nBase::cRefCountObject {
public:
    explicit cProtocolBasic(bool datagram);
    ~cProtocolBasic() override;
    cProtocolBasic(const cProtocolBasic&) = delete;
    cProtocolBasic& operator=(const cProtocolBasic&) = delete;

    virtual bool IsDatagram() const { return mDatagram; }

    // The transport: the size of the datagram waiting (datagram transports only); a receive of at most size bytes
    // into buffer, count receiving the number delivered (0: the peer closed), sender the address of its source when
    // given; one send of size bytes, count receiving the number sent.
    virtual int32_t PeekDatagramSize(int32_t& size) = 0;
    virtual int32_t RawReceive(int32_t& count, void* buffer, int32_t size, cWString* sender) = 0;
    virtual int32_t RawSend(int32_t& count, const void* data, int32_t size) = 0;

    // Appends n zero bytes to the output and points at the first of them (valid until the next write).
    virtual int32_t ReserveOutput(uint8_t*& pointer, int32_t n);
    // Points at the next n input bytes, receiving the missing ones in stream mode (valid until the next read).
    virtual int32_t ReadInPlace(const uint8_t*& pointer, int32_t n);
    virtual int32_t GetOutputLength() const { return mOutputLength; }
    // Receives exactly n bytes from the transport into buffer.
    virtual int32_t ReceiveExact(void* buffer, int32_t n);

    virtual int32_t ReadBytes(void* buffer, int32_t n);
    virtual int32_t ReadInt32(int32_t& value);
    virtual int32_t ReadUInt32(uint32_t& value);
    virtual int32_t ReadInt64(int64_t& value);
    virtual int32_t ReadUInt64(uint64_t& value);
    virtual int32_t ReadDouble(double& value);
    // The text up to its first NUL; a text field without NUL gives its bytes.
    virtual int32_t ReadString(cWString& value);
    virtual int32_t ReadGUID(cGUID& value);

    virtual int32_t WriteBytes(const void* data, int32_t n);
    virtual int32_t WriteInt32(int32_t value);
    virtual int32_t WriteUInt32(uint32_t value);
    virtual int32_t WriteInt64(int64_t value);
    virtual int32_t WriteUInt64(uint64_t value);
    virtual int32_t WriteDouble(double value);
    virtual int32_t WriteText(const char* text);
    virtual int32_t WriteString(const cWString& text);
    virtual int32_t WriteGUID(const cGUID& value);

    // Appends the header when the output holds less than one, else overwrites the header in place.
    virtual int32_t PutHeader(const cProtocolHeader& header);
    // Completes the header with the type and the total length and sends the whole message in one transport call;
    // whatever the result, the output becomes a fresh header placeholder.
    virtual int32_t SendMessage(uint32_t type);
    // Receives the next message's header (a datagram whole); its fields are then read in order.
    virtual int32_t ReceiveMessage(cProtocolHeader& header);

    virtual const cWString& GetSenderAddress() const { return mSenderAddress; }

    // The message being built, header included.
    const uint8_t* OutputData() const { return mOutput; }

protected:
    // The address of the source of the last receive, for transports that learn it outside RawReceive.
    void SetSenderAddress(const cWString& address) { mSenderAddress = address; }

private:
    // Checks that n more bytes lie inside the message and counts them as read.
    int32_t TakeFromMessage(int64_t n);
    // n bytes from the datagram held or from the stream, unchecked against the message.
    int32_t ReadRaw(void* buffer, int32_t n);
    int32_t GrowOutput(int32_t n);

    int32_t mOutputLength = 0;
    int32_t mOutputCapacity = 0;
    uint8_t* mOutput = nullptr;
    uint8_t* mInput = nullptr;
    int32_t mInputLength = 0;
    int32_t mInputCapacity = 0;
    int32_t mReadPosition = 0;
    bool mDatagram;
    cWString mSenderAddress;
    // Body bytes of the current incoming message not yet read, from the total length of its header.
    uint64_t mMessageRemaining = 0;
};

} // namespace nSocket
