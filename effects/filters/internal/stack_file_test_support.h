#pragma once
// Writes a stack settings file as the program saves a stack: the filters `fill` adds to a new stack, under the
// section "Stack", the file's folder as the stack's folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/filters/filter_stack.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

inline void WriteStackFile(const std::string& path, const std::function<void(cFilterStack*)>& fill) {
    cFilterStack stack(cWString(u"stack"));
    fill(&stack);
    const cFilePath file(Wide(path));
    cConfigFile settings(file);
    ASSERT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
    ASSERT_EQ(settings.Save(), 0);
}
