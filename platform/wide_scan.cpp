/*
 * Reads UTF-16 text under a scanf-style format and writes the fields through the caller's variadic
 * pointers. One loop walks format and text together: white space and literal characters are
 * matched directly, while a conversion is parsed into suppression, width, length and letter, gets
 * its output pointers, and then reads the text. Integers pass through a sign-and-magnitude reader,
 * a clamp to the target's width and a typed store; text fields are measured first and then copied
 * as UTF-8 or UTF-16. Two counters run along: fields assigned, which is the usual result, and
 * conversions completed, which decides whether an ended text yields -1.
 */
#include "platform/wide_scan.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/wide_text.h"

namespace nWideText {
namespace {

// The meaning depends on the conversion: kNone stands for int, float or a narrow buffer, and kLong
// for long, double or a char16_t buffer.
enum class eLength { kNone, kChar, kShort, kLong, kLongLong, kMax, kSize, kPtrDiff, kLongDouble };

// Letters run on past hexadecimal, so 'x' gives 33, and other units give 99. Both are at least as
// large as any base used here, so a single "less than base" test ends a number at a letter, a
// space or the terminator.
int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'Z') {
        return c - u'A' + 10;
    }
    return 99;
}

// An integer field: sign, optional prefix, digits, at most `width` units. Returns false when no digit was read.
struct cInteger {
    bool negative = false;
    // Once set it stays set, and both clamps test it alongside the magnitude, because the
    // magnitude stops being exact after the first digit that did not fit.
    bool overflow = false;
    uint64_t magnitude = 0;
};

// Works on a local position and moves `in` only on success, so a failed field leaves the text
// where it was. The result must come in fresh, since digits are added to whatever magnitude it
// holds. Base 0 means that the prefix decides: 0x gives 16, a leading 0 gives 8, anything else 10.
bool ReadInteger(const char16_t*& in, size_t width, int base, cInteger& result) {
    const char16_t* p = in;
    size_t left = width;
    auto more = [&]() { return *p != 0 && left > 0; };
    auto take = [&]() {
        ++p;
        --left;
    };
    // The sign uses up one unit of the width: "-12345" under %3d reads "-12" and leaves "345". A
    // sign that fills the whole width leaves no digit, and the field fails.
    if (more() && (*p == u'+' || *p == u'-')) {
        result.negative = *p == u'-';
        take();
    }
    bool digits = false;
    if ((base == 0 || base == 16) && more() && *p == u'0') {
        take();
        digits = true; // the 0 counts as a digit when no hexadecimal digit follows its x
        // The x is taken only when a hexadecimal digit follows it inside the width, hence left >
        // 1. With "0xg" the field is just the 0 and the x stays in the text for the next
        // directive.
        if (more() && (*p == u'x' || *p == u'X') && left > 1 && DigitValue(p[1]) < 16) {
            take();
            base = 16;
            digits = false;
        } else if (base == 0) {
            // The 0 is already counted as a digit, so "08" under %i yields 0 and stops before the
            // 8, which is no octal digit.
            base = 8;
        }
    }
    if (base == 0) {
        base = 10;
    }
    while (more() && DigitValue(*p) < base) {
        const uint64_t digit = uint64_t(DigitValue(*p));
        // Dividing instead of multiplying keeps the test itself from overflowing: magnitude * base
        // + digit fits exactly when magnitude is not above this quotient. Digits that do not fit
        // are still consumed, so the whole number is used up and none of it spills into the next
        // field.
        if (result.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / uint64_t(base)) {
            result.overflow = true;
        } else {
            result.magnitude = result.magnitude * uint64_t(base) + digit;
        }
        digits = true;
        take();
    }
    if (!digits) {
        return false;
    }
    in = p;
    return true;
}

// The value clamped to a signed type of `bits` bits.
int64_t ClampSigned(const cInteger& value, int bits) {
    const uint64_t max = (uint64_t(1) << (bits - 1)) - 1;
    if (value.negative) {
        // The negative range reaches one further than the positive one: for 8 bits max is 127 and
        // a magnitude of 128 is still exact as -128, while 129 clamps to -128. Writing the minimum
        // as -max - 1 avoids negating a value that int64_t cannot hold.
        return (value.overflow || value.magnitude > max + 1) ? -int64_t(max) - 1 : int64_t(0 - value.magnitude);
    }
    return (value.overflow || value.magnitude > max) ? int64_t(max) : int64_t(value.magnitude);
}

// The value for an unsigned type of `bits` bits: clamped to its maximum, a negative number wrapped.
uint64_t ClampUnsigned(const cInteger& value, int bits) {
    // A shift by 64 is undefined for a 64-bit value, so that width takes its maximum directly.
    const uint64_t max = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << bits) - 1;
    if (value.overflow || value.magnitude > max) {
        return max;
    }
    // The mask cuts the 64-bit wrap to the target's width: -1 for 32 bits becomes 4294967295. The
    // range check above applies to the magnitude before wrapping, so a negative number with too
    // large a magnitude also gives the maximum.
    return value.negative ? (0 - value.magnitude) & max : value.magnitude;
}

// These widths have to agree with the types StoreInteger picks for the same length. If they
// differed, the cast there would cut a value that had been clamped for a wider type.
int BitsOf(eLength length) {
    switch (length) {
    case eLength::kChar:
        return 8;
    case eLength::kShort:
        return 16;
    case eLength::kNone:
        return 32;
    default:
        return 64;
    }
}

// Stores the value in the integer the length modifier names: of that size's signed type for an int64_t value, of
// its unsigned type for a uint64_t value.
template <typename tValue> void StoreInteger(void* target, eLength length, tValue value) {
    // The argument carries only a type: its value is ignored, and tValue decides whether that type
    // or its unsigned counterpart is written. Writing through the exact width matters because a
    // wider store would overwrite memory next to the caller's variable.
    const auto store = [target, value](auto signedZero) {
        using tSigned = decltype(signedZero);
        using tTarget = std::conditional_t<std::is_signed_v<tValue>, tSigned, std::make_unsigned_t<tSigned>>;
        *static_cast<tTarget*>(target) = static_cast<tTarget>(value);
    };
    switch (length) {
    case eLength::kChar:
        store((signed char)0);
        break;
    case eLength::kShort:
        store(short(0));
        break;
    case eLength::kNone:
        store(int(0));
        break;
    case eLength::kLong:
        store(long(0));
        break;
    case eLength::kMax:
        store(intmax_t(0));
        break;
    case eLength::kSize:
    case eLength::kPtrDiff:
        store(ptrdiff_t(0));
        break;
    default:
        store((long long)0);
        break;
    }
}

// Stores count units as text into a narrow (UTF-8) or wide buffer of `size` elements, with a terminator when asked.
// False (and an empty text in the buffer) when it does not fit.
bool StoreText(void* target, unsigned size, bool wide, const char16_t* text, size_t count, bool terminate) {
    // The first Utf16ToUtf8 call has no buffer and serves to measure, so the size is checked
    // before any text is written. The size counts bytes for narrow text and UTF-16 units for wide
    // text.
    const size_t needed = (wide ? count : Utf16ToUtf8(text, count, nullptr, 0)) + (terminate ? 1 : 0);
    if (needed > size) {
        // With size 0 there is no room even for the terminator, so the buffer is left untouched.
        if (size > 0) {
            if (wide) {
                static_cast<char16_t*>(target)[0] = 0;
            } else {
                static_cast<char*>(target)[0] = 0;
            }
        }
        return false;
    }
    if (wide) {
        auto* out = static_cast<char16_t*>(target);
        for (size_t i = 0; i < count; ++i) {
            out[i] = text[i];
        }
        if (terminate) {
            out[count] = 0;
        }
    } else {
        auto* out = static_cast<char*>(target);
        const size_t written = Utf16ToUtf8(text, count, out, size);
        if (terminate) {
            out[written] = 0;
        }
    }
    return true;
}

// Whether c is in the set between `set` and `setEnd` (already past '^' when negated). A '-' between two members
// makes a range; first or last it is a member itself.
bool InSet(char16_t c, const char16_t* set, const char16_t* setEnd, bool negated) {
    bool found = false;
    for (const char16_t* p = set; p < setEnd && !found; ++p) {
        // A range needs a unit on both sides of the '-' inside the set, so in "a-" and "-a" the
        // '-' is compared as itself. A range that does not match is skipped whole, so its '-' and
        // end are not tested again as members; one written backwards, such as z-a, matches
        // nothing.
        if (p + 2 < setEnd && p[1] == u'-') {
            found = c >= p[0] && c <= p[2];
            if (!found) {
                p += 2;
            }
            continue;
        }
        found = c == *p;
    }
    return found != negated;
}

} // namespace

int ScanV(const char16_t* text, const char16_t* format, va_list args) {
    if (text == nullptr || format == nullptr) {
        return -1;
    }
    va_list ap;
    // Arguments are drawn from a copy, so the caller's list is not advanced. From here on each
    // exit leaves through the end of the loop to reach va_end.
    va_copy(ap, args);
    const char16_t* in = text;
    const char16_t* f = format;
    int assigned = 0;
    int conversions = 0; // completed conversion directives, suppressed ones included
    int result = 0;
    // The text ended where a directive needed more: -1 when nothing was converted before.
    auto inputFailure = [&]() { return conversions == 0 ? -1 : assigned; };
    auto skipSpace = [&]() {
        while (IsSpace(*in)) {
            ++in;
        }
    };

    for (;;) {
        if (*f == 0) {
            result = assigned;
            break;
        }
        if (IsSpace(*f)) {
            while (IsSpace(*f)) {
                ++f;
            }
            skipSpace();
            continue;
        }
        // A lone '%' at the end of the format does not come in here; it goes on to the conversion
        // code, which stops at the missing letter.
        if (*f != u'%' || f[1] == u'%') {
            const char16_t wanted = *f;
            f += wanted == u'%' ? 2 : 1;
            // Unlike an ordinary character, %% skips white space in the text first, so "5 %7"
            // matches %d%%%d.
            if (wanted == u'%') {
                skipSpace();
            }
            if (*in == 0) {
                result = inputFailure();
                break;
            }
            if (*in != wanted) {
                result = assigned;
                break;
            }
            ++in;
            continue;
        }

        ++f;
        const bool suppress = *f == u'*';
        if (suppress) {
            ++f;
        }
        size_t width = 0;
        while (IsDigit(*f)) {
            // Further digits are dropped once the width has reached 100000000, which keeps it
            // below 1000000000 and free of overflow however long the format's number is.
            width = width < 100000000 ? width * 10 + size_t(*f - u'0') : width;
            ++f;
        }
        eLength length = eLength::kNone;
        switch (*f) {
        case u'h':
            ++f;
            length = eLength::kShort;
            if (*f == u'h') {
                ++f;
                length = eLength::kChar;
            }
            break;
        case u'l':
            ++f;
            length = eLength::kLong;
            if (*f == u'l') {
                ++f;
                length = eLength::kLongLong;
            }
            break;
        case u'j':
            ++f;
            length = eLength::kMax;
            break;
        case u'z':
            ++f;
            length = eLength::kSize;
            break;
        case u't':
            ++f;
            length = eLength::kPtrDiff;
            break;
        case u'L':
            ++f;
            length = eLength::kLongDouble;
            break;
        default:
            break;
        }
        const char16_t conversion = *f;
        if (conversion == 0) {
            result = assigned;
            break;
        }
        ++f;
        // A width of 0 is treated like no width at all.
        const size_t limit = width == 0 ? SIZE_MAX : width;

        // Output of this directive (none when suppressed), fetched before the text is looked at, as the arguments
        // come in order.
        void* target = nullptr;
        unsigned size = 0;
        const bool textual = conversion == u'c' || conversion == u's' || conversion == u'[';
        const bool known = textual || conversion == u'n' || conversion == u'p' || conversion == u'd' ||
                           conversion == u'i' || conversion == u'u' || conversion == u'o' || conversion == u'x' ||
                           conversion == u'X' || conversion == u'a' || conversion == u'A' || conversion == u'e' ||
                           conversion == u'E' || conversion == u'f' || conversion == u'F' || conversion == u'g' ||
                           conversion == u'G';
        // This comes before the arguments are fetched because the number and type of arguments for
        // an unknown letter cannot be told.
        if (!known) {
            result = assigned;
            break;
        }
        if (!suppress) {
            // The text conversions take two arguments, pointer then size, and both are drawn
            // before the null check. A suppressed directive takes neither.
            target = va_arg(ap, void*);
            if (textual) {
                size = va_arg(ap, unsigned);
            }
            if (target == nullptr) {
                result = assigned;
                break;
            }
        }
        const bool wide = length == eLength::kLong;

        // Reports the position without skipping white space or touching either counter, so it also
        // works at the end of the text.
        if (conversion == u'n') {
            if (!suppress) {
                StoreInteger(target, length, int64_t(in - text));
            }
            continue;
        }

        if (conversion == u'c') {
            const size_t count = width == 0 ? 1 : width;
            size_t available = 0;
            // Stopping at the terminator keeps the count from running past the end of the text.
            // The field needs its full width: "ab" under %3c is an ended text, not a short field.
            while (available < count && in[available] != 0) {
                ++available;
            }
            if (available < count) {
                result = inputFailure();
                break;
            }
            if (!suppress) {
                if (!StoreText(target, size, wide, in, count, false)) {
                    result = assigned;
                    break;
                }
                ++assigned;
            }
            in += count;
            ++conversions;
            continue;
        }

        if (conversion == u'[') {
            const bool negated = *f == u'^';
            if (negated) {
                ++f;
            }
            // The set stays in the format string and is passed on as a pair of pointers. For
            // "[]x]" the first ']' is stepped over, so the search finds the second one and the set
            // is "]x".
            const char16_t* set = f;
            if (*f == u']') {
                ++f; // a ']' first in the set is a member
            }
            while (*f != 0 && *f != u']') {
                ++f;
            }
            if (*f == 0) {
                result = assigned; // no closing bracket: the format is broken
                break;
            }
            const char16_t* setEnd = f++;
            if (*in == 0) {
                result = inputFailure();
                break;
            }
            size_t count = 0;
            while (count < limit && in[count] != 0 && InSet(in[count], set, setEnd, negated)) {
                ++count;
            }
            // The text has not ended here, so an empty match is a mismatch and returns the fields
            // assigned so far.
            if (count == 0) {
                result = assigned;
                break;
            }
            if (!suppress) {
                if (!StoreText(target, size, wide, in, count, true)) {
                    result = assigned;
                    break;
                }
                ++assigned;
            }
            in += count;
            ++conversions;
            continue;
        }

        // Every other conversion skips leading white space.
        skipSpace();
        if (*in == 0) {
            result = inputFailure();
            break;
        }

        if (conversion == u's') {
            // At least one unit is counted, since white space has been skipped and the end of the
            // text ruled out.
            size_t count = 0;
            while (count < limit && in[count] != 0 && !IsSpace(in[count])) {
                ++count;
            }
            if (!suppress) {
                if (!StoreText(target, size, wide, in, count, true)) {
                    result = assigned;
                    break;
                }
                ++assigned;
            }
            in += count;
            ++conversions;
            continue;
        }

        if (conversion == u'a' || conversion == u'A' || conversion == u'e' || conversion == u'E' ||
            conversion == u'f' || conversion == u'F' || conversion == u'g' || conversion == u'G') {
            // A field width is honoured by reading from a copy cut to that width.
            std::u16string copy;
            const char16_t* source = in;
            if (width != 0) {
                for (size_t i = 0; i < width && in[i] != 0; ++i) {
                    copy += in[i];
                }
                source = copy.c_str();
            }
            // The end is used as an offset, which holds for the copy as well because it begins
            // with the same units as the text. For "12345.5" under %3lf the copy is "123", the
            // offset is 3 and "45.5" remains.
            const char16_t* end = source;
            const double value = ReadDouble(source, &end);
            if (end == source) {
                result = assigned;
                break;
            }
            in += end - source;
            if (!suppress) {
                // The number is read as a double whatever the target, so a long double receives no
                // more than double precision.
                if (length == eLength::kLongDouble) {
                    *static_cast<long double*>(target) = value;
                } else if (length == eLength::kLong || length == eLength::kLongLong) {
                    *static_cast<double*>(target) = value;
                } else {
                    *static_cast<float*>(target) = float(value);
                }
                ++assigned;
            }
            ++conversions;
            continue;
        }

        // Integers and pointers.
        int base = 10;
        // Stays false for u, o, x and X, which also accept a minus sign and wrap the value.
        bool isSigned = false;
        switch (conversion) {
        case u'd':
            isSigned = true;
            break;
        case u'i':
            base = 0;
            isSigned = true;
            break;
        case u'o':
            base = 8;
            break;
        case u'x':
        case u'X':
        case u'p':
            base = 16;
            break;
        default:
            break;
        }
        cInteger value;
        if (!ReadInteger(in, limit, base, value)) {
            result = assigned;
            break;
        }
        if (!suppress) {
            if (conversion == u'p') {
                *static_cast<void**>(target) = reinterpret_cast<void*>(uintptr_t(ClampUnsigned(value, 64)));
            } else if (isSigned) {
                // The signed clamp returns int64_t and the unsigned one uint64_t, and that type
                // alone tells StoreInteger which kind of integer to write.
                StoreInteger(target, length, ClampSigned(value, BitsOf(length)));
            } else {
                StoreInteger(target, length, ClampUnsigned(value, BitsOf(length)));
            }
            ++assigned;
        }
        ++conversions;
    }
    va_end(ap);
    return result;
}

// The arguments must match the format in order and type, as each one is read through va_arg
// without a check.
int Scan(const char16_t* text, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = ScanV(text, format, args);
    va_end(args);
    return result;
}

} // namespace nWideText
