#pragma once
// The proxy through which the program reaches the web: one live set of settings for the whole program, read from the
// configuration at start-up, changed by the preferences panel (with a snapshot that Cancel puts back) and written at
// the end. The transfers, on the update check's thread, read a copy of the live settings when they set up their
// proxy.
#include <cstdint>
#include <memory>

#include "foundation/wide_string.h"

class cProxyWeb {
public:
    // The configuration section the settings are kept in, reached through the caller: the keys are read with the
    // field's current value as the default text, so a missing key keeps the value in memory.
    class cStore {
    public:
        virtual ~cStore() = default;
        virtual cWString Get(const char16_t* key, const cWString& defaultText) = 0;
        virtual void Set(const char16_t* key, const cWString& text) = 0;
    };

    static constexpr const char16_t* kSection = u"ProxyWeb";
    // Schemes 10..15 and authentication kinds 10..16.
    static constexpr int32_t kFirstScheme = 10;
    static constexpr int32_t kLastScheme = 15;
    static constexpr int32_t kFirstAuth = 10;
    static constexpr int32_t kLastAuth = 16;
    // Every method but Basic (1) and the other Digest flavour (16).
    static constexpr uint32_t kDefaultAuth = uint32_t(-18);

    virtual ~cProxyWeb();

    // Keys "Active", "User", "Password" (in its stored form), "Scheme", "Host", "Port" and "Auth", in that order.
    void Read(cStore& store);
    void Write(cStore& store) const;

    // The snapshot of the live settings that EndEdit(true) copies back; EndEdit drops it in both cases.
    static void BeginEdit();
    static void EndEdit(bool restore);
    static bool IsEditing();

    bool IsActive() const { return mActive; }
    const cWString& GetUser() const { return mUser; }
    const cWString& GetPassword() const { return mPassword; }
    int32_t GetScheme() const { return mScheme; }
    const cWString& GetHost() const { return mHost; }
    int32_t GetPort() const { return mPort; }
    uint32_t GetAuth() const { return mAuth; }

    // A copy of the live settings, taken while no setter changes them: what a transfer on another thread reads.
    static cProxyWeb CopyLive();

    // The setters (and Read, and EndEdit's restore) change the settings under the lock that CopyLive takes.
    void ToggleActive();
    void SetUser(const cWString& user);
    void SetPassword(const cWString& password);
    void SetHost(const cWString& host);
    // 10..15 kept, anything else stored as 10.
    void SetScheme(int32_t kind);
    // Clamped to 0..65535; 0 names no port.
    void SetPort(int64_t value);
    // The kind's bit; bit 0x1 for a kind outside 11..16.
    bool IsAuthEnabled(int32_t kind) const;
    // Flips the kind's bit; a kind outside 10..16 changes nothing.
    void ToggleAuth(int32_t kind);

    // Localised labels; empty for a kind outside the tables.
    static cWString SchemeLabel(int32_t kind);
    static cWString AuthLabel(int32_t kind);
    // The transfer library's proxy type of a scheme (0, HTTP, for any other kind).
    static int32_t SchemeToProxyType(int32_t kind);

    // The password as the configuration keeps it, and back (exposed for the tests of the stored form).
    static cWString StoredPassword(const cWString& password);
    static cWString PasswordFromStored(const cWString& stored);

private:
    bool mActive = false;
    cWString mUser;
    cWString mPassword;
    int32_t mScheme = kFirstScheme;
    cWString mHost;
    int32_t mPort = 0;
    uint32_t mAuth = kDefaultAuth;
};

// The live settings, made with the defaults on first use.
cProxyWeb* GetProxyWeb();
