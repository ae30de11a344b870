// fuzz-deps: corvana_network
// Peers' messages come from the network: whatever a peer sends, reading its messages field by field must never read
// or write past the bytes held, never allocate for a count the message cannot hold, and never report more bytes read
// than the message's header declares.
//
// Input: byte 0 picks the framing (bit 0: datagrams) and the stream's receive chunk (bits 1-3); bytes 1-8 are the
// reading plan, the field kinds read from each message in turn (low 3 bits each); the rest is the wire. For
// datagrams the wire is a sequence of {uint16 big-endian size; bytes}.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "network/protocol_basic.h"
#include "network/testing/memory_transport.h"

namespace {

constexpr size_t kPlanFields = 8;

// Reads one field of the planned kind; consumed receives the body bytes it took when it succeeds.
int32_t ReadPlannedField(nSocket::cProtocolBasic& in, uint8_t kind, uint64_t& consumed) {
    switch (kind & 7) {
    case 0: {
        int32_t v = 0;
        consumed = 4;
        return in.ReadInt32(v);
    }
    case 1: {
        uint64_t v = 0;
        consumed = 8;
        return in.ReadUInt64(v);
    }
    case 2: {
        double v = 0;
        consumed = 8;
        return in.ReadDouble(v);
    }
    case 3: {
        cWString text;
        const int32_t result = in.ReadString(text);
        // The count and its bytes; a text is never longer than the bytes it came from.
        consumed = 4;
        if (result == 0 && text.Length() > nSocket::kProtocolMaxTextBytes)
            std::abort();
        return result;
    }
    case 4: {
        cGUID id;
        consumed = 16;
        return in.ReadGUID(id);
    }
    case 5:
    case 6: {
        // A block after its length, as the file messages carry one; the caller bounds what it allocates.
        int32_t n = 0;
        if (const int32_t result = in.ReadInt32(n))
            return result;
        consumed = 4;
        if (n < 0 || n > (1 << 20))
            return nSocket::kProtocolBadCount;
        if (kind & 1) {
            std::vector<uint8_t> block(static_cast<size_t>(n));
            const int32_t result = in.ReadBytes(block.data(), n);
            consumed += result == 0 ? uint64_t(n) : 0;
            return result;
        }
        const uint8_t* inPlace = nullptr;
        const int32_t result = in.ReadInPlace(inPlace, n);
        if (result == 0) {
            volatile uint8_t sum = 0;
            for (int32_t i = 0; i < n; ++i)
                sum = uint8_t(sum + inPlace[i]); // every byte pointed at must lie inside the held input
            consumed += uint64_t(n);
        }
        return result;
    }
    default: {
        uint32_t v = 0;
        consumed = 4;
        return in.ReadUInt32(v);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + kPlanFields || size > (1u << 20))
        return 0;
    const bool datagram = (data[0] & 1) != 0;
    const int32_t chunk = 1 + ((data[0] >> 1) & 7) * 5;
    const uint8_t* plan = data + 1;
    const uint8_t* wire = data + 1 + kPlanFields;
    const size_t wireSize = size - 1 - kPlanFields;

    auto* protocol = new nSocketTesting::cMemoryTransport(datagram, chunk);
    if (datagram) {
        size_t at = 0;
        while (at + 2 <= wireSize) {
            const size_t length = size_t(wire[at]) << 8 | wire[at + 1];
            at += 2;
            const size_t take = length < wireSize - at ? length : wireSize - at;
            protocol->Deliver(wire + at, take);
            at += take;
        }
    } else {
        protocol->Deliver(wire, wireSize);
    }

    for (int message = 0; message < 64; ++message) {
        nSocket::cProtocolHeader header;
        const int32_t received = protocol->ReceiveMessage(header);
        if (received != 0) {
            // A bad datagram costs only itself; a bad stream is closed by its owner.
            if (datagram && protocol->DatagramsLeft() > 0)
                continue;
            break;
        }
        if (header.length < 12)
            std::abort();
        uint64_t read = 0;
        int32_t result = 0;
        for (size_t field = 0; field < kPlanFields && result == 0; ++field) {
            uint64_t consumed = 0;
            result = ReadPlannedField(*protocol, plan[field], consumed);
            if (result == 0)
                read += consumed;
        }
        if (read > header.length - 12)
            std::abort(); // fields were read beyond the message the header declares
        if (result != 0 && !datagram)
            break;
    }
    nBase::cRefCountObject::Release(protocol);
    return 0;
}
