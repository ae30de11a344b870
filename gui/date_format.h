#pragma once
// Calendar time as text under a strftime-style format with fixed English names, for file dates in the file
// browser, the DateTime tag of TIFF files and the time stamps of projects and clips.
#include <cstddef>
#include <ctime>

// Writes the time under the format into the buffer of size bytes (terminator included) and returns the number of
// bytes written before the terminator. Numbers come out at their exact widths ("%Y" four digits, "%j" three, the
// others two, "%w" one); "%c", "%D", "%r", "%R", "%T", "%x" and "%X" go through the C library's strftime in the C
// locale; "%Z" is the zone name of tzname (nothing when tm_isdst is negative); an unknown conversion gives nothing,
// and a '%' at the end of the format ends the text. Returns 0 when the text and its terminator do not fit, or when a
// number or a name is out of its range; the buffer then holds an empty text. With a null buffer nothing is written
// and the length the text would have is returned, under the same size limit. Bytes that begin a character of the
// current locale (LC_CTYPE) are copied with the whole character.
size_t FormatDateTime(char* buffer, size_t size, const char* format, const std::tm& time);
