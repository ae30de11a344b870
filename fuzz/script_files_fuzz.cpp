// fuzz-deps: corvana_script corvana_foundation
// Script files come from packages and from other users. The bytes are written as a ".tlx" script into a private
// folder that also holds two scripts including each other, and the script's param line and include list are read as
// the program reads them before it runs or arms a script. Every name in the include list must be a relative name
// inside the script's folder (not absolute, no ".."), listed once.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "fuzz/scratch_file.h"
#include "script/script_files.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

cFuzzScratchFile& Scratch() {
    static cFuzzScratchFile* file = [] {
        auto* made = new cFuzzScratchFile("main");
        std::ofstream(made->Beside("a.tlx")) << "#param point\ninclude b.tlx\n";
        std::ofstream(made->Beside("b.tlx")) << "include \"a.tlx\"\ninclude a.tlx\n";
        return made;
    }();
    return *file;
}

bool IsSafeRelative(const cWString& name) {
    const std::u16string text(name.Text(), size_t(name.Length()));
    if (text.empty() || text[0] == u'/' || text[0] == u'\\')
        return false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"/\\", start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string component = text.substr(start, end - start);
        if (component == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch();
    // The param line is read from ".tlx" files only: the input goes to a script of that name.
    const std::string script = scratch.Beside("input.tlx");
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        Check(bool(out));
    }
    const cFilePath path(MultiByteToWString(script.c_str(), 1));
    (void)GetScriptParamKind(path);
    cWStringList names;
    CollectScriptIncludes(path, names);
    for (int32_t i = 0; i < names.Count(); ++i) {
        Check(IsSafeRelative(names[i]));
        for (int32_t j = 0; j < i; ++j)
            Check(!(names[j] == names[i]));
    }
    return 0;
}
