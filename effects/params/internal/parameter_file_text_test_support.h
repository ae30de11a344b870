#pragma once
// Parameters saved into a configuration, written out as the text of a project or preset file and read back into
// another configuration: what survives a real save, where an empty value is not written.
#include <gtest/gtest.h>

#include "foundation/config_file.h"
#include "foundation/file.h"

namespace nParameterTest {

inline void PassThroughFileText(cConfigFile& from, cConfigFile& to) {
    cFileMemory written;
    ASSERT_EQ(from.Write(written, false), 0);
    written.Close();
    cFileMemory read(written.GetData(), written.Size());
    ASSERT_EQ(to.Read(read), 0);
}

} // namespace nParameterTest
