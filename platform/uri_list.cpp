/*
 * Turns a dropped list into paths in one pass: each line loses its line ending, is filtered by
 * scheme and host, and is then percent-decoded with HexValue. A line that fails a check is skipped
 * alone, so the others keep their order and duplicates stay.
 */
#include "platform/uri_list.h"

#include <unistd.h>

namespace nPlatform {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<std::string> FilesFromUriList(const std::string& list) {
    char host[256] = {};
    // The last byte stays zero, so a name that fills the buffer is still terminated.
    gethostname(host, sizeof(host) - 1);
    std::vector<std::string> files;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 5, "file:") != 0)
            continue;
        std::string rest = line.substr(5);
        if (rest.compare(0, 2, "//") == 0) {
            const size_t slash = rest.find('/', 2);
            if (slash == std::string::npos)
                continue;
            const std::string authority = rest.substr(2, slash - 2);
            if (!authority.empty() && authority != "localhost" && authority != host)
                continue;
            rest = rest.substr(slash);
        }
        if (rest.empty() || rest[0] != '/')
            continue;
        std::string path;
        bool valid = true;
        for (size_t i = 0; i < rest.size(); ++i) {
            // A NUL would cut the name wherever it is used as a C string ("/a.png\0/../x" would open "/a.png"):
            // refused raw as much as encoded.
            if (rest[i] == '\0') {
                valid = false;
                break;
            }
            if (rest[i] == '%') {
                // Both digits must lie inside the string: "/a%4" yields -1 and the whole line is
                // dropped.
                const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
                const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
                if (high < 0 || low < 0 || (high == 0 && low == 0)) {
                    valid = false;
                    break;
                }
                path += char(high * 16 + low);
                // Steps over the digits, so a decoded byte is not decoded again: "%2541" becomes
                // "%41", not "A".
                i += 2;
            } else {
                path += rest[i];
            }
        }
        if (valid)
            files.push_back(path);
    }
    return files;
}

} // namespace nPlatform
