/*
 * Runs ReadWholeFile on real files in a temporary folder and on a file object that delivers less
 * than it announces, checking result codes and contents.
 */
#include "foundation/whole_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/result_code.h"

namespace {

TEST(ReadWholeFile, ReadsUpToTheLimitThroughThePathsFileSystem) {
    cTempFolder folder;
    ASSERT_TRUE(WriteTestFile(folder / "ten", "0123456789"));
    ASSERT_TRUE(WriteTestFile(folder / "empty", ""));
    // Declared before the cases because one of their paths is built on its address.
    cOneFileSystem shortFiles(8, [] { return new cShortReadFile("abc", 5); });
    struct cCase {
        const char* name;
        cFilePath path;
        int64_t maxBytes;
        int32_t result;
        std::string bytes; // when the result is 0
    };
    // The limit is inclusive: ten bytes pass at maxBytes 10 and fail at 9, and an empty file
    // passes at 0.
    const std::vector<cCase> cases = {
        {"whole file", PathOf(folder / "ten"), 100, 0, "0123456789"},
        {"exactly at the limit", PathOf(folder / "ten"), 10, 0, "0123456789"},
        {"one byte over the limit", PathOf(folder / "ten"), 9, FourCC("size"), ""},
        {"empty file", PathOf(folder / "empty"), 0, 0, ""},
        {"missing file", PathOf(folder / "missing"), 100, FourCC("open"), ""},
        {"a folder", PathOf(folder.Path()), 100, FourCC("open"), ""},
        {"fewer bytes than announced", cFilePath(u"/any", &shortFiles), 100, FourCC("size"), ""},
    };
    for (const cCase& c : cases) {
        std::vector<char> bytes;
        EXPECT_EQ(ReadWholeFile(c.path, c.maxBytes, bytes), c.result) << c.name;
        // After a failure the contents depend on how far the read got, so only the code is
        // compared.
        if (c.result == 0) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.name;
        }
    }
}

} // namespace
