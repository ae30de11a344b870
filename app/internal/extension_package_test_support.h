#pragma once
// What the extension package tests share: the bytes a package's signature covers, made independently of the
// installer so that a fault in the installer's own walk cannot hide.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nExtensionPackageTest {

// One entry of a package: a folder when the path ends with "/", else a file with its content.
using tEntries = std::vector<std::pair<std::string, std::string>>;

// Every entry but the signature in path order, as a type byte, the path, a zero byte and, for a file, its size in 8
// bytes and its content.
inline std::string SignedBytes(const tEntries& entries) {
    std::vector<std::pair<std::string, std::string>> sorted;
    for (const auto& [path, content] : entries) {
        const bool folder = path.back() == '/';
        sorted.push_back({folder ? path.substr(0, path.size() - 1) : path, folder ? std::string("\x01") : content});
    }
    std::sort(sorted.begin(), sorted.end());
    std::string bytes;
    for (const auto& [path, content] : sorted) {
        const bool folder = content == "\x01";
        bytes += folder ? 'D' : 'F';
        bytes += path;
        bytes += '\0';
        if (!folder) {
            for (int i = 7; i >= 0; --i)
                bytes += char(uint8_t(uint64_t(content.size()) >> (8 * i)));
            bytes += content;
        }
    }
    return bytes;
}

} // namespace nExtensionPackageTest
