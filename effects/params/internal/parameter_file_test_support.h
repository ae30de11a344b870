#pragma once
// Stored parameters as the project file and a preset keep them: a filter's Save into a configuration, the
// configuration's text written and read back, and Load into another filter.
#include "effects/filters/filter.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"

namespace nParameterTest {

// The configuration text a file would hold, read back into a new configuration; false when either way failed.
inline bool ReadBackConfigText(cConfigFile& from, cConfigFile& to) {
    cFileMemory written;
    if (from.Write(written, false) != 0) {
        return false;
    }
    written.Close();
    cFileMemory read(written.GetData(), written.Size());
    return to.Read(read) == 0;
}

// Saves the filter under the section, passes the text through a file's form and loads it into the other filter;
// the configuration that was read is left in stored for the caller to look into.
inline bool RoundTripFilter(nFilterStack::cFilter& from, nFilterStack::cFilter& to, cConfigFile& stored,
                            const cWString& section) {
    cConfigFile saved;
    const cFilePath folder(u"");
    if (!from.Save(saved, folder, section) || !ReadBackConfigText(saved, stored)) {
        return false;
    }
    return to.Load(stored, folder, section);
}

} // namespace nParameterTest
