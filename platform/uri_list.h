#pragma once
// Dropped files arrive from other programs as a text/uri-list (one address a line, RFC 2483).
#include <string>
#include <vector>

namespace nPlatform {

// The local file names of a text/uri-list: "file:" addresses of this host, percent-decoded; comments, other
// schemes, other hosts and addresses holding a NUL (raw or as "%00") are left out.
std::vector<std::string> FilesFromUriList(const std::string& list);

} // namespace nPlatform
