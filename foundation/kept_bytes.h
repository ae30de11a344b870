#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// A byte buffer a thread keeps from one use to the next (a record, a file), so that it grows to the largest use once
// instead of being allocated for every one. A user takes the thread's buffer whole (a nested user finds none and
// grows its own) and gives it back when done; one grown past the limit (kKeptBytesLimit unless the user says) is let
// go rather than held.
inline constexpr size_t kKeptBytesLimit = size_t(4) << 20;

struct cKeptBytes {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;

    // Takes what `from` holds, leaving it empty.
    static cKeptBytes TakeFrom(cKeptBytes& from) {
        cKeptBytes taken{std::move(from.bytes), from.capacity};
        from.capacity = 0;
        return taken;
    }

    // Hands these bytes back to `to`, or frees them when they grew past the limit; this buffer is empty afterwards.
    void GiveBackTo(cKeptBytes& to, size_t limit = kKeptBytesLimit) {
        if (capacity <= limit) {
            to.bytes = std::move(bytes);
            to.capacity = capacity;
        }
        bytes.reset();
        capacity = 0;
    }

    // Room for `size` bytes: this buffer, or a new one when it is smaller (what it held is not kept); null when
    // memory is short.
    uint8_t* Reserve(size_t size) {
        if (capacity < size) {
            bytes.reset(new (std::nothrow) uint8_t[size]);
            capacity = bytes ? size : 0;
        }
        return bytes.get();
    }
};
