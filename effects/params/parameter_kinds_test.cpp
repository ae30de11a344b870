// Every parameter kind of the table in parameter_kinds_filter.h, with values and keys other than its defaults, comes
// back unchanged through a stack stored the way a clip stores it in the project file: saved into a settings section,
// written as text, read from that text and loaded into a new stack. Each kind is checked on its own keys, so a kind
// that loses something is named.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "effects/filters/filter_stack.h"
#include "effects/params/internal/parameter_kinds_filter.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nParameterKinds::cEveryKindFilter;
using nParameterKinds::kParameterKinds;

// The settings text of the file, as the project file holds it.
std::string KindsFileText(cConfigFile& file) {
    cFileMemory memory;
    if (file.Write(memory, false) != 0 || memory.Close() != 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(memory.GetData()), size_t(memory.Size()));
}

// The keys of one parameter (its "param_<index>_" prefix) in a filter's stored section.
using tKindKeys = std::map<std::string, std::string>;

int32_t CollectKindKey(const cWString&, const cWString& key, const cWString& value, void* data) {
    auto& keys = *static_cast<std::map<std::string, tKindKeys>*>(data);
    const std::string name = Narrow(key);
    if (name.compare(0, 6, "param_") == 0) {
        const std::string index = name.substr(6, name.find('_', 6) - 6);
        keys[index][name] = Narrow(value);
    }
    return 0;
}

std::map<std::string, tKindKeys> KeysByParameter(nFilterStack::cFilter& filter) {
    cConfigFile file;
    filter.Save(file, cFilePath(), cWString(u"F"));
    std::map<std::string, tKindKeys> keys;
    file.EnumerateKeys(cWString(u"F"), CollectKindKey, &keys);
    return keys;
}

TEST(ParameterKinds, EveryKindComesBackThroughTheStoredStackText) {
    nParameterKinds::RegisterEveryKindFilter();
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new cEveryKindFilter(&stack);
    stack.AddFilter(filter);
    filter->Vary();
    const std::map<std::string, tKindKeys> varied = KeysByParameter(*filter);
    cEveryKindFilter plain(nullptr);
    const std::map<std::string, tKindKeys> defaults = KeysByParameter(plain);

    cConfigFile settings;
    ASSERT_TRUE(stack.Save(settings, cWString(u"Stack"), cFilePath()));
    const std::string text = KindsFileText(settings);
    ASSERT_FALSE(text.empty());
    cConfigFile read;
    cFileMemory input(text.data(), int64_t(text.size()));
    read.Read(input);
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(read, cWString(u"Stack"), cFilePath(), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    const std::map<std::string, tKindKeys> back = KeysByParameter(*loaded.FilterAt(0));

    for (size_t i = 0; i < std::size(kParameterKinds); ++i) {
        SCOPED_TRACE(kParameterKinds[i].name);
        const std::string index = std::to_string(i);
        const auto keysOf = [&index](const std::map<std::string, tKindKeys>& keys) {
            return keys.count(index) != 0 ? keys.at(index) : tKindKeys();
        };
        if (kParameterKinds[i].storesValue) {
            ASSERT_EQ(varied.count(index), 1u) << "the kind stores nothing";
            EXPECT_NE(varied.at(index), keysOf(defaults)) << "the row's values should differ from the defaults";
        } else {
            EXPECT_EQ(keysOf(varied), keysOf(defaults)) << "a kind that keeps no value stored what was set";
        }
        EXPECT_EQ(keysOf(back), keysOf(varied));
    }
}

} // namespace
