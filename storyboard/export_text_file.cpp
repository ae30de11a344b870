/*
 * Converts a whole text to UTF-8 bytes on disk and back in one piece, closing the file explicitly
 * once it is open so that a failure to close can be returned as well.
 */
#include "storyboard/internal/export_text_file.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/file.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"

int32_t WriteExportTextFile(const cFilePath& folder, const cWString& fileName, const cWString& text) {
    if (text.IsEmpty()) {
        return 0;
    }
    if (!folder.GetFileSystem()->MakeDirectory(folder, true, 0777)) {
        return FourCC("mkdi");
    }
    cFilePath path(folder);
    path.AppendComponent(fileName);
    cFileBasic file;
    const int32_t opened = file.OpenWrite(path);
    if (opened != 0) {
        return opened;
    }
    // Length counts converted bytes, not characters: "é" is one character but two bytes in UTF-8.
    const cNarrowText bytes(text, true);
    // A short count is a failure too (a full disk): the sheet or script would be cut off.
    if (file.Write(bytes.Data(), bytes.Length()) != bytes.Length()) {
        file.Close();
        return FourCC("writ");
    }
    return file.Close();
}

int32_t ReadExportTextFile(const cFilePath& path, cWString& text, int32_t openFailure) {
    cFileBasic file;
    const int32_t opened = file.OpenRead(path);
    if (opened != 0) {
        return openFailure != 0 ? openFailure : opened;
    }
    const int64_t size = file.Size();
    // The bound keeps the sum below within int32_t: the largest size let through, 2147483637,
    // gives a capacity of exactly 2147483647.
    if (size < 0 || size > int64_t(INT32_MAX) - 10) {
        file.Close();
        return FourCC(" mem");
    }
    const int32_t capacity = int32_t(size) + 10;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(capacity)]);
    if (!buffer) {
        file.Close();
        return FourCC(" mem");
    }
    // Zeroing first ends the text wherever reading stops: a 5-byte file gets 15 bytes, of which 5
    // to 14 stay zero.
    std::memset(buffer.get(), 0, size_t(capacity));
    // The last byte stays zero, so the buffer always reads as a terminated text.
    if (file.Read(buffer.get(), capacity - 1) < 0) {
        file.Close();
        return FourCC("read");
    }
    text = MultiByteToWString(buffer.get(), 1);
    // By now text holds the new contents, even if closing returns an error.
    return file.Close();
}
