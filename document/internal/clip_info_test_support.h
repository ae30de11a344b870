#pragma once
// Test support for the clip-info hooks: the program's configuration kept in a map, so that a test can set what the
// code reads and see what it writes.
#include <cstdint>
#include <map>
#include <string>

#include "document/clip_settings.h"
#include "foundation/wide_string.h"

class cMapConfig : public nClipInfo::cClipInfoHooks {
public:
    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        auto found = values.find(Key(section, key));
        return found == values.end() ? defaultValue : cWString(found->second.c_str());
    }
    int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) override {
        values[Key(section, key)] = std::u16string(value.View());
        return 1;
    }

    // The values under "section/key".
    std::map<std::u16string, std::u16string> values;

private:
    static std::u16string Key(const cWString& section, const cWString& key) {
        return std::u16string(section.View()) + u"/" + std::u16string(key.View());
    }
};
