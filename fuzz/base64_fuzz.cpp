// fuzz-deps: corvana_network
// Base64 text of signature files comes from outside: the size query and the decode must never read or write past
// their buffers, whatever the text holds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "network/byte_string.h"
#include "network/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cByteString text(reinterpret_cast<const char*>(data), int32_t(size));
    int32_t decodedSize = 0;
    if (Base64Decode(text, nullptr, decodedSize) != 0)
        return 0;
    if (decodedSize < 0 || decodedSize > int32_t(size))
        std::abort(); // the size query can never announce more bytes than the text can hold
    std::vector<uint8_t> output(size_t(decodedSize) + 1);
    int32_t capacity = decodedSize;
    if (Base64Decode(text, output.data(), capacity) == 0 && (capacity < 0 || capacity > decodedSize))
        std::abort();
    return 0;
}
