#pragma once
#include <cstdint>
#include <string_view>

class cWString;
class cWStringList;

// A range of a string's characters, returned by value by the search and range operations.
// The "invalid range" refers to a static empty string; it reads as empty and ignores Replace.
class cWSubString {
public:
    cWSubString(cWString* source, int32_t start, int32_t length) : mSource(source), mStart(start), mLength(length) {}
    static cWSubString Invalid();

    cWString* Source() const { return mSource; }
    int32_t Start() const { return mStart; }
    int32_t Length() const { return mLength; }
    bool IsInvalid() const;
    // Pointer to the first character of the range inside its source (not NUL-terminated at the range's end).
    const char16_t* Text() const;

    // Replaces the range's characters in the source string (length -1: up to the NUL). The range is not updated.
    void Replace(const char16_t* text, int32_t length = -1);

    int32_t Compare(const cWSubString& other) const;
    int32_t Compare(const char16_t* text) const;

private:
    cWString* mSource;
    int32_t mStart;
    int32_t mLength;
};

// The program's text: one pointer to a pooled buffer {int32 length; int32 capacity; NUL-terminated UTF-16}.
// Copies are deep. The empty string shares one static read-only buffer.
class cWString {
public:
    struct cBuffer {
        int32_t length;
        int32_t capacity;
        char16_t text[1]; // capacity + 1 code units follow
    };

    cWString();
    cWString(const char16_t* text, int32_t length = -1);
    cWString(const cWString& other);
    cWString(cWString&& other) noexcept;
    explicit cWString(const cWSubString& range);
    ~cWString();

    cWString& operator=(const cWString& other);
    cWString& operator=(cWString&& other) noexcept;
    cWString& operator=(const char16_t* text);

    // C library style wide formatting (%ls for wide text, %s for narrow UTF-8 text, %d, %f, %02x, ...), numbers in
    // the C locale. Results longer than 8191 characters are cut to 8191.
    static cWString Format(const char16_t* format, ...);

    int32_t Length() const { return mBuffer->length; }
    int32_t Capacity() const { return mBuffer->capacity; }
    const char16_t* Text() const { return mBuffer->text; }
    bool IsEmpty() const { return mBuffer->length == 0; }
    char16_t operator[](int32_t index) const { return mBuffer->text[index]; }
    std::u16string_view View() const { return std::u16string_view(mBuffer->text, size_t(mBuffer->length)); }
    // True while the string has no buffer of its own and points at the shared empty buffer.
    bool IsSharedEmpty() const;

    // Makes room for n characters (copying the old text if the buffer is replaced) and sets the length to n without
    // writing a terminator; the caller fills the n characters and the terminator through the returned pointer.
    char16_t* ResizeBuffer(int32_t n);

    cWString& operator+=(const cWString& other);
    cWString& operator+=(const char16_t* text);
    cWString& operator+=(char16_t c);
    void Append(const char16_t* text, int32_t length);
    void Prepend(const char16_t* text, int32_t length = -1);

    // Search: positions are code-unit indices, -1 means not found.
    int32_t Find(int32_t start, int32_t length, const char16_t* text, int32_t textLength) const;
    int32_t Find(const char16_t* text, int32_t start = 0) const;
    int32_t Find(const cWString& text, int32_t start = 0) const;
    int32_t FindChar(int32_t start, int32_t length, char16_t c) const;
    int32_t FindChar(char16_t c, int32_t start = 0) const;
    int32_t MatchAt(int32_t start, int32_t length, bool anchored, const char16_t* text, int32_t textLength) const;
    int32_t Count(const char16_t* text) const;
    int32_t Count(const cWString& text) const;

    // Ranges on the string itself.
    cWSubString Mid(int32_t start, int32_t count);
    cWSubString Left(int32_t count);
    cWSubString From(int32_t index);
    cWSubString Tail(int32_t index);
    cWSubString AfterIndex(int32_t index);
    cWSubString After(const cWString& pattern, int32_t from = 0);
    cWSubString After(const char16_t* pattern, int32_t from = 0);
    cWSubString AfterChar(char16_t c, int32_t from = 0);
    cWSubString Before(const cWString& pattern, int32_t from = 0);
    cWSubString Before(const char16_t* pattern, int32_t from = 0);
    cWSubString BeforeChar(char16_t c, int32_t from = 0);

    // Comparison: ordinal by UTF-16 code unit.
    int32_t Compare(const cWString& other) const;
    int32_t Compare(const char16_t* text) const;
    int32_t Compare(const cWSubString& range) const;
    int32_t CompareNoCase(const cWString& other) const;
    int32_t CompareNoCase(const cWString& other, int32_t count) const;
    int32_t CompareNoCase(const char16_t* text) const;
    bool EqualsNoCase(const cWString& other) const;
    bool EqualsNoCase(const cWString& other, int32_t count) const;
    bool EqualsNoCase(const char16_t* text) const;
    // True when the text is at least as long as the suffix and ends with it, compared case-insensitively.
    bool EndsWithNoCase(const cWString& suffix) const;
    bool IsDigits(int32_t index, int32_t count) const;
    uint32_t Hash(uint32_t tableSize) const;

    bool operator==(const cWString& other) const { return Compare(other) == 0; }
    bool operator!=(const cWString& other) const { return Compare(other) != 0; }
    bool operator==(const char16_t* text) const { return Compare(text) == 0; }
    bool operator!=(const char16_t* text) const { return Compare(text) != 0; }
    bool operator<(const cWString& other) const { return Compare(other) < 0; }

    // Editing in place.
    void RemoveFirst(const cWString& pattern, int32_t from = 0);
    void RemoveFirst(const char16_t* pattern, int32_t from = 0);
    void Remove(int32_t index, int32_t count);
    void RemoveChar(char16_t c, int32_t from = 0);
    int32_t ReplaceAll(const char16_t* pattern, int32_t patternLength, const char16_t* replacement,
                       int32_t replacementLength);
    void TrimLeft();
    cWString TakeUntilSpace();
    cWString TakeLeadingDigits();

    // New strings from this one (this string is unchanged).
    void ToLower(cWString& target) const;
    void ToUpper(cWString& target) const;
    void Reverse(cWString& target) const;
    cWString Repeat(int32_t count) const;
    cWString Rot13() const;
    cWString ShiftLetters(uint8_t amount) const;
    cWString ToFileNameSafe() const;
    cWString UrlEncode() const;
    void Split(cWStringList& list, const cWString& separator) const;
    void SplitWords(cWStringList& list, bool collapse) const;
    static cWString Join(const cWStringList& list, const cWString& separator);

    // Numbers, read in the C locale.
    int32_t ToInt() const;
    double ToDouble() const;

private:
    friend class cWSubString;

    // False for null and for the shared empty buffer, which is never written or freed.
    static bool HasOwnBuffer(const cBuffer* buffer);

    static cBuffer* AllocBuffer(int32_t n);
    static void FreeBuffer(cBuffer* buffer);
    static cBuffer* PrependBuffer(cBuffer* buffer, const char16_t* text, int32_t length);

    cBuffer* mBuffer;
};

cWString operator+(const cWString& a, const cWString& b);
cWString operator+(const cWString& a, const char16_t* b);
cWString operator+(const char16_t* a, const cWString& b);
// The text followed by the characters of a range of another (or the same) text.
cWString operator+(const cWString& a, const cWSubString& b);

// Copies count code units and writes a NUL after them; with source == destination only the NUL is written.
void CopyWideText(const char16_t* source, char16_t* destination, int32_t count);

// Decimal readers of wide text: spaces (U+0020 only) are skipped, then one optional '-' (signed form), then digits.
int64_t ParseSignedDecimal(const char16_t* text);
uint64_t ParseUnsignedDecimal(const char16_t* text);

// Narrow text to a string: encoding 1 is UTF-8, any other value the ANSI code page (UTF-8 on this platform).
// A null or empty text gives an empty string; the result is cut to at most 16777216 characters.
cWString MultiByteToWString(const char* text, int32_t encoding);

// A temporary narrow copy of a text for C library and operating-system calls, in a pool block.
class cNarrowText {
public:
    explicit cNarrowText(const cWString& text);
    cNarrowText(const cWString& text, bool utf8);
    explicit cNarrowText(const char16_t* text);
    ~cNarrowText();
    cNarrowText(const cNarrowText&) = delete;
    cNarrowText& operator=(const cNarrowText&) = delete;

    const char* Data() const { return mData; }
    int32_t Length() const { return mLength; }
    std::string_view View() const { return std::string_view(mData, size_t(mLength)); }

private:
    void Convert(const char16_t* text, bool utf8);

    char* mData;
    int32_t mLength;
};
