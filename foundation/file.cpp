/*
 * Default versions of the optional file operations, built on the virtual Seek, Read and Write that
 * each implementation supplies.
 */
#include "foundation/file.h"

#include "foundation/wide_string.h"

cFileInterface::~cFileInterface() = default;

int32_t cFileInterface::Rewind() {
    return Seek(0, 0);
}

const uint8_t* cFileInterface::Peek(int32_t) {
    return nullptr;
}

int32_t cFileInterface::ReadLine(char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    const int32_t limit = capacity - 1;
    int32_t stored = 0;
    // With capacity 4, "abcd\n" comes back as "abc", then "d\n"; capacity 1 reads nothing.
    while (stored < limit) {
        char c;
        // A read error ends the line just as the file's end does.
        if (Read(&c, 1) != 1) {
            break;
        }
        if (c == '\r') {
            continue;
        }
        if (c == '\0') {
            break;
        }
        buffer[stored++] = c;
        if (c == '\n') {
            break;
        }
    }
    buffer[stored] = '\0';
    return stored;
}

int32_t cFileInterface::WriteString(const cWString& text, bool utf8) {
    cNarrowText narrow(text, utf8);
    // Returns before Write, so even a closed file gives 0 here.
    if (narrow.Length() == 0) {
        return 0;
    }
    return Write(narrow.Data(), narrow.Length());
}
