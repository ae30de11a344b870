// Runs one fuzz target over its seed corpus: fuzz_regression <target> <file or folder...>. Every file named on the
// command line, or found in a folder named there, is fed once through the target's entry point. A crash or sanitizer
// report fails the run, and so does a target name that is not linked in.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/regression_targets.h"

namespace {

bool RunFile(const cFuzzTarget& target, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the file's size, so that a read past the end is caught by the sanitizer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    target.input(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

const cFuzzTarget* FindTarget(const char* name) {
    for (size_t i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, name) == 0)
            return &kFuzzTargets[i];
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> <file or folder...>\n", argv[0]);
        return 2;
    }
    const cFuzzTarget* target = FindTarget(argv[1]);
    if (target == nullptr) {
        std::fprintf(stderr, "no fuzz target named %s; the targets are:", argv[1]);
        for (size_t i = 0; i < kFuzzTargetCount; ++i)
            std::fprintf(stderr, " %s", kFuzzTargets[i].name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int files = 0;
    bool ok = true;
    // The names as seen from here: a target may work in a folder of its own.
    std::vector<std::filesystem::path> paths;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(argv[i], error);
        paths.push_back(error ? std::filesystem::path(argv[i]) : absolute);
    }
    // The empty input is always part of the corpus.
    target->input(nullptr, 0);
    for (const std::filesystem::path& path : paths) {
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    ok = RunFile(*target, entry.path()) && ok;
                    ++files;
                }
            }
        } else {
            ok = RunFile(*target, path) && ok;
            ++files;
        }
    }
    std::printf("%d corpus files run\n", files);
    if (target->end != nullptr)
        target->end();
    return ok ? 0 : 1;
}
