// Runs a fuzz target over its seed corpus: every file named on the command line, or found in a folder named
// there, is fed once through LLVMFuzzerTestOneInput. A crash or sanitizer report fails the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target that keeps a whole program running between inputs ends it here, after the last input and before the
// process ends (objects of the thread are gone by the time exit handlers run).
extern "C" __attribute__((weak)) void FuzzTargetEnd();

namespace {

bool RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the file's size, so that a read past the end is caught by the sanitizer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int files = 0;
    bool ok = true;
    // The empty input is always part of the corpus.
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    ok = RunFile(entry.path()) && ok;
                    ++files;
                }
            }
        } else {
            ok = RunFile(path) && ok;
            ++files;
        }
    }
    std::printf("%d corpus files run\n", files);
    if (FuzzTargetEnd != nullptr)
        FuzzTargetEnd();
    return ok ? 0 : 1;
}
