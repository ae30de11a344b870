#include "gui/date_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/system_info.h"

namespace {

// Weekdays, months, the half-day marks and the layouts of "%c", "%X" and "%x".
// clang-format off
const char* const kDateTimeNames[43] = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat",
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
    "December",
    "AM", "PM",
    "%a %b %e %T %Z %Y",
    "%H:%M:%S",
    "%m/%d/%y",
};
// clang-format on

constexpr int kShortWeekdays = 0;
constexpr int kWeekdays = 7;
constexpr int kShortMonths = 14;
constexpr int kMonths = 26;
constexpr int kAm = 38;
constexpr int kPm = 39;
constexpr int kDateAndTimeLayout = 40;
constexpr int kTimeLayout = 41;
constexpr int kDateLayout = 42;

// The output so far. Every part of the text is measured before it is written: it must leave room for the terminator.
class cDateWriter {
public:
    cDateWriter(char* buffer, size_t size) : mBuffer(buffer), mSize(size) {}

    bool Put(const char* text, size_t length) {
        if (mCount >= mSize || length >= mSize - mCount) {
            return false;
        }
        if (mBuffer) {
            memcpy(mBuffer + mCount, text, length);
        }
        mCount += length;
        return true;
    }

    bool Put(const char* text) { return Put(text, strlen(text)); }

    // A number printed with the C format; it must come out at exactly the given width.
    bool PutNumber(const char* format, long long value, size_t width) {
        char digits[32];
        const int length = snprintf(digits, sizeof(digits), format, value);
        return length >= 0 && size_t(length) == width && Put(digits, width);
    }

    // A layout expanded by strftime in the C locale, so that its names and layouts agree with the table.
    bool PutComposite(const char* layout, const std::tm& time) {
        const std::string text = nPlatform::FormatTimeC(layout, time);
        return !text.empty() && Put(text.data(), text.size());
    }

    // Ends the text; with no room even for the terminator nothing is written.
    size_t Finish() {
        if (mBuffer && mCount < mSize) {
            mBuffer[mCount] = 0;
        }
        return mCount;
    }

    // A failed call leaves an empty text rather than an unterminated part.
    size_t Fail() {
        if (mBuffer && mSize > 0) {
            mBuffer[0] = 0;
        }
        return 0;
    }

private:
    char* mBuffer;
    size_t mSize;
    size_t mCount = 0;
};

// A table entry when the index is in range, else null (the conversion then fails).
const char* PickName(int first, int count, int index) {
    return index >= 0 && index < count ? kDateTimeNames[first + index] : nullptr;
}

// The length of the locale's character that starts here, or 1 for a byte that begins none.
size_t CharacterLength(const char* text) {
    std::mbstate_t state{};
    const size_t length = std::mbrlen(text, strnlen(text, MB_CUR_MAX), &state);
    return length == size_t(-1) || length == size_t(-2) || length == 0 ? 1 : length;
}

} // namespace

size_t FormatDateTime(char* buffer, size_t size, const char* format, const std::tm& time) {
    cDateWriter out(buffer, size);
    if (!format) {
        return out.Finish();
    }

    // Everything that depends only on the time is picked once, before the scan.
    const char* shortWeekday = PickName(kShortWeekdays, 7, time.tm_wday);
    const char* weekday = PickName(kWeekdays, 7, time.tm_wday);
    const char* shortMonth = PickName(kShortMonths, 12, time.tm_mon);
    const char* month = PickName(kMonths, 12, time.tm_mon);
    const char* halfDay = kDateTimeNames[time.tm_hour < 12 ? kAm : kPm];
    const long long hour = time.tm_hour;
    const long long hour12 = (hour >= 13 && hour <= 23) ? hour - 12 : (hour == 0 ? 12 : hour);
    const long long year = (long long)time.tm_year + 1900;
    const long long yearDay = time.tm_yday;
    const long long weekSunday = (yearDay + 7 - time.tm_wday) / 7;
    const long long weekMonday = (yearDay + 7 - ((time.tm_wday + 6LL) % 7)) / 7;
    const char* zone = "";
    if (time.tm_isdst >= 0) {
        zone = tzname[time.tm_isdst > 0 ? 1 : 0];
        if (!zone) {
            zone = "";
        }
    }

    for (const char* p = format; *p;) {
        const unsigned char c = (unsigned char)*p;
        if (c >= 0x80) {
            const size_t length = CharacterLength(p);
            if (!out.Put(p, length)) {
                return out.Fail();
            }
            p += length;
            continue;
        }
        if (c != '%') {
            if (!out.Put(p, 1)) {
                return out.Fail();
            }
            ++p;
            continue;
        }
        const char letter = p[1];
        if (letter == 0) {
            // A '%' that ends the format ends the text, as the terminator would.
            break;
        }
        p += 2;
        bool ok = true;
        switch (letter) {
        case '%':
            ok = out.Put("%", 1);
            break;
        case 'a':
            ok = shortWeekday && out.Put(shortWeekday);
            break;
        case 'A':
            ok = weekday && out.Put(weekday);
            break;
        case 'b':
        case 'h':
            ok = shortMonth && out.Put(shortMonth);
            break;
        case 'B':
            ok = month && out.Put(month);
            break;
        case 'c':
            ok = out.PutComposite(kDateTimeNames[kDateAndTimeLayout], time);
            break;
        case 'C':
            ok = out.PutNumber("%.2lld", year / 100, 2);
            break;
        case 'd':
            ok = out.PutNumber("%.2lld", time.tm_mday, 2);
            break;
        case 'D':
            ok = out.PutComposite("%m/%d/%y", time);
            break;
        case 'e':
            ok = out.PutNumber("%2lld", time.tm_mday, 2);
            break;
        case 'H':
            ok = out.PutNumber("%.2lld", hour, 2);
            break;
        case 'I':
            ok = out.PutNumber("%.2lld", hour12, 2);
            break;
        case 'j':
            ok = out.PutNumber("%.3lld", yearDay + 1, 3);
            break;
        case 'k':
            ok = out.PutNumber("%2lld", hour, 2);
            break;
        case 'l':
            ok = out.PutNumber("%2lld", hour12, 2);
            break;
        case 'm':
            ok = out.PutNumber("%.2lld", (long long)time.tm_mon + 1, 2);
            break;
        case 'M':
            ok = out.PutNumber("%.2lld", time.tm_min, 2);
            break;
        case 'n':
            ok = out.Put("\n", 1);
            break;
        case 'p':
            ok = out.Put(halfDay, 2);
            break;
        case 'r':
            ok = out.PutComposite("%I:%M:%S %p", time);
            break;
        case 'R':
            ok = out.PutComposite("%H:%M", time);
            break;
        case 'S':
            ok = out.PutNumber("%.2lld", time.tm_sec, 2);
            break;
        case 't':
            ok = out.Put("\t", 1);
            break;
        case 'T':
            ok = out.PutComposite("%H:%M:%S", time);
            break;
        // The week numbers print unsigned: a negative one would come out far too wide.
        case 'U':
            ok = weekSunday >= 0 && out.PutNumber("%.2lld", weekSunday, 2);
            break;
        case 'w':
            ok = out.PutNumber("%.1lld", time.tm_wday, 1);
            break;
        case 'W':
            ok = weekMonday >= 0 && out.PutNumber("%.2lld", weekMonday, 2);
            break;
        case 'x':
            ok = out.PutComposite(kDateTimeNames[kDateLayout], time);
            break;
        case 'X':
            ok = out.PutComposite(kDateTimeNames[kTimeLayout], time);
            break;
        case 'y':
            ok = out.PutNumber("%.2lld", year % 100, 2);
            break;
        case 'Y':
            ok = out.PutNumber("%.4lld", year, 4);
            break;
        case 'Z':
            ok = out.Put(zone);
            break;
        default:
            break; // no conversion: the '%' and its letter are dropped
        }
        if (!ok) {
            return out.Fail();
        }
    }
    return out.Finish();
}
