#pragma once
#include <cstdint>

class cWString;

// 0-9 for '0'-'9', 10-15 for 'A'-'F' and 'a'-'f', -1 for anything else.
constexpr int32_t HexDigitValue(int32_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The program's 16-byte identifier (an AUID). Its text form is 36 characters, hexadecimal in groups of 8-4-4-4-12
// with dashes between, and the bytes are stored in text order (no byte swapping), so text read and written back is
// identical. The all-zero identifier means "not set".
struct cGUID {
    uint8_t bytes[16] = {};

    // Parses the text form; the characters at the dash positions are not read. Text that does not hold hexadecimal
    // digits at all 32 digit positions leaves the all-zero identifier and gives false.
    bool FromText(const char* text);
    // The same on the string's narrow copy.
    bool FromString(const cWString& text);
    // The identifier of a text constant; the all-zero identifier for text FromText refuses.
    static constexpr cGUID Parse(const char* text);

    // A fresh random identifier from the operating system.
    void Create();

    static void Copy(cGUID& destination, const cGUID& source);
    static bool Equals(const cGUID& a, const cGUID& b);
    static bool Differs(const cGUID& a, const cGUID& b) { return !Equals(a, b); }
    bool IsSet() const;

    // Exactly 36 characters, '-' at 8, 13, 18 and 23 and a hexadecimal digit (either case) everywhere else.
    static bool IsValidText(const char* text);
    // False unless the string has 36 characters; then IsValidText of its narrow copy.
    static bool IsValidString(const cWString& text);

    // The 36-character lower-case text form; both give the same text.
    cWString ToString() const;
    cWString ToText() const;

    bool operator==(const cGUID& other) const { return Equals(*this, other); }
    bool operator!=(const cGUID& other) const { return !Equals(*this, other); }

private:
    // Parses into id; false (id left partly written) when a digit position holds no hexadecimal digit.
    static constexpr bool ParseDigits(const char* text, cGUID& id);
};

constexpr bool cGUID::ParseDigits(const char* text, cGUID& id) {
    // Text position of the high digit of each byte.
    constexpr int kDigitAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    if (text == nullptr) {
        return false;
    }
    // Look no further than a terminator before the last digit position.
    for (int i = 0; i < 36; ++i) {
        if (text[i] == '\0') {
            return false;
        }
    }
    for (int i = 0; i < 16; ++i) {
        const int32_t high = HexDigitValue(static_cast<unsigned char>(text[kDigitAt[i]]));
        const int32_t low = HexDigitValue(static_cast<unsigned char>(text[kDigitAt[i] + 1]));
        if (high < 0 || low < 0) {
            return false;
        }
        id.bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

constexpr cGUID cGUID::Parse(const char* text) {
    cGUID id;
    return ParseDigits(text, id) ? id : cGUID();
}
