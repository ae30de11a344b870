// fuzz-deps: corvana_foundation
// Settings files come from the user's disk and from older versions: reading any bytes, the typed getters over what
// was read, and writing it back must never fail the sanitizers. A file this program wrote (lines short enough for
// the reader) must also read back to exactly the same settings.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"

namespace {

// The reader's longest line, its line feed included (see cConfigFile::Read).
constexpr size_t kMaxReadableLine = 32765;

// The text form of the settings, as UTF-8 with the byte-order mark or in the ANSI code page.
std::string Written(cConfigFile& config, bool byteOrderMark) {
    cFileMemory file;
    if (config.Write(file, byteOrderMark) != 0 || file.Close() != 0) {
        std::abort(); // writing to memory cannot fail
    }
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
}

int32_t ReadInto(cConfigFile& config, const std::string& text) {
    cFileMemory file(text.data(), int64_t(text.size()));
    return config.Read(file);
}

bool AllLinesReadable(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == std::string::npos ? text.size() : end + 1) - start;
        if (length > kMaxReadableLine) {
            return false;
        }
        start += length;
    }
    return true;
}

// Runs every typed getter over one value, through a scratch file that holds it alone.
int32_t ExerciseGetters(const cWString& section, const cWString& key, const cWString& value, void* userData) {
    cConfigFile& scratch = *static_cast<cConfigFile*>(userData);
    const cWString s(u"s");
    const cWString k(u"k");
    if (!scratch.SetString(s, k, value)) {
        return 0;
    }
    const double defaults[3] = {1.0, 2.0, 3.0};
    double vector[3];
    scratch.GetVector3(s, k, vector, defaults);
    scratch.GetVector2(s, k, vector, defaults);
    (void)scratch.GetBool(s, k, true);
    (void)scratch.GetDouble(s, k, 0.5);
    (void)scratch.GetInt(s, k, 7);
    (void)scratch.GetUInt64(s, k, 7);
    (void)scratch.GetInt64(s, k, 7);
    (void)scratch.GetColor(s, k, 0x12345678u);
    (void)scratch.GetGUID(s, k, cGUID());
    (void)scratch.GetPath(s, k, cFilePath()).GetText();
    if (scratch.GetString(s, k, u"").View() != value.View()) {
        std::abort(); // a stored value comes back as it was stored
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);

    cConfigFile config;
    ReadInto(config, input);
    cConfigFile scratch;
    config.EnumerateKeys(cWString(), &ExerciseGetters, &scratch);

    // The ANSI code page is UTF-8 here: both text forms differ by the mark alone.
    const std::string first = Written(config, true);
    if (first.compare(0, 3, "\xEF\xBB\xBF") != 0 || std::string_view(first).substr(3) != Written(config, false)) {
        std::abort();
    }

    // Whatever was read, its written form reads without error as long as every line fits the reader; from then on
    // reading and writing change nothing.
    cConfigFile again;
    const int32_t againResult = ReadInto(again, first);
    const std::string second = Written(again, true);
    if (AllLinesReadable(first) && againResult != 0) {
        std::abort();
    }
    if (AllLinesReadable(second)) {
        cConfigFile third;
        if (ReadInto(third, second) != 0 || Written(third, true) != second) {
            std::abort();
        }
    }
    return 0;
}
