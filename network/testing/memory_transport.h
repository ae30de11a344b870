#pragma once
// An in-memory transport under the message protocol, for tests and fuzz targets: the network edge replaced by byte
// queues. A stream delivers its bytes in chunks of at most ChunkBytes per receive and reports the peer closed (0
// bytes) once they run out; a datagram transport delivers whole queued datagrams and reports a time-out when none
// waits. Every send is recorded as one entry of Sent().
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "network/protocol_basic.h"

namespace nSocketTesting {

class cMemoryTransport : public nSocket::cProtocolBasic {
public:
    explicit cMemoryTransport(bool datagram, int32_t chunkBytes = 1 << 30)
        : cProtocolBasic(datagram), mChunkBytes(std::max(chunkBytes, 1)) {}

    // Incoming bytes: appended to the stream, or queued as one datagram.
    void Deliver(const std::vector<uint8_t>& bytes) {
        if (IsDatagram()) {
            mDatagrams.push_back(bytes);
        } else {
            mStream.insert(mStream.end(), bytes.begin(), bytes.end());
        }
    }
    void Deliver(const uint8_t* data, size_t size) { Deliver(std::vector<uint8_t>(data, data + size)); }

    const std::vector<std::vector<uint8_t>>& Sent() const { return mSent; }
    // The result every later send answers (0: sends succeed and are recorded).
    void FailSends(int32_t result) { mSendResult = result; }
    // Receive calls made so far: a stream is read field by field, never ahead.
    int32_t ReceiveCalls() const { return mReceiveCalls; }
    size_t StreamBytesLeft() const { return mStream.size() - mStreamPosition; }
    size_t DatagramsLeft() const { return mDatagrams.size(); }

    int32_t PeekDatagramSize(int32_t& size) override {
        size = 0;
        if (mDatagrams.empty()) {
            return nSocket::kProtocolTransportTimeOut;
        }
        size = int32_t(mDatagrams.front().size());
        return 0;
    }

    int32_t RawReceive(int32_t& count, void* buffer, int32_t size, cWString* sender) override {
        ++mReceiveCalls;
        count = 0;
        if (sender) {
            *sender = u"192.168.7.21";
        }
        if (IsDatagram()) {
            if (mDatagrams.empty()) {
                return nSocket::kProtocolTransportTimeOut;
            }
            // Like a datagram socket: the datagram leaves whole, cut to the room given.
            const std::vector<uint8_t>& front = mDatagrams.front();
            count = std::min(size, int32_t(front.size()));
            if (count > 0) {
                std::memcpy(buffer, front.data(), size_t(count));
            }
            mDatagrams.pop_front();
            return 0;
        }
        count = int32_t(std::min<size_t>({size_t(std::max(size, 0)), size_t(mChunkBytes), StreamBytesLeft()}));
        if (count > 0) {
            std::memcpy(buffer, mStream.data() + mStreamPosition, size_t(count));
        }
        mStreamPosition += size_t(count);
        return 0;
    }

    int32_t RawSend(int32_t& count, const void* data, int32_t size) override {
        count = 0;
        if (mSendResult != 0) {
            return mSendResult;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        mSent.emplace_back(bytes, bytes + size);
        count = size;
        return 0;
    }

private:
    int32_t mChunkBytes;
    std::vector<uint8_t> mStream;
    size_t mStreamPosition = 0;
    std::deque<std::vector<uint8_t>> mDatagrams;
    std::vector<std::vector<uint8_t>> mSent;
    int32_t mSendResult = 0;
    int32_t mReceiveCalls = 0;
};

} // namespace nSocketTesting
