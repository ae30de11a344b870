#pragma once
// Test support: sets (or unsets, with null) an environment variable for one scope and restores the old value after.
#include <cstdlib>
#include <optional>
#include <string>

class cScopedEnv {
public:
    cScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name))
            mOld = old;
        Set(value);
    }
    // The same with a value held as a string (std::nullopt unsets).
    cScopedEnv(const char* name, const std::optional<std::string>& value)
        : cScopedEnv(name, value ? value->c_str() : nullptr) {}
    ~cScopedEnv() { Set(mOld ? mOld->c_str() : nullptr); }
    cScopedEnv(const cScopedEnv&) = delete;
    cScopedEnv& operator=(const cScopedEnv&) = delete;

private:
    void Set(const char* value) {
        if (value)
            setenv(mName.c_str(), value, 1);
        else
            unsetenv(mName.c_str());
    }
    std::string mName;
    std::optional<std::string> mOld;
};
