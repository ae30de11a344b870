#include "network/proxy_web.h"

#include <algorithm>
#include <mutex>

#include "foundation/user_interaction.h"

namespace {

// The letter shifts of the outer pieces of the stored password; any fixed values do, since reading never looks at
// those pieces.
constexpr uint8_t kFirstPasswordShift = 7;
constexpr uint8_t kSecondPasswordShift = 19;

struct sProxyScheme {
    int32_t kind;
    int32_t proxyType;
    uint32_t label;
};
// HTTP, HTTP/1.0, SOCKS4, SOCKS4a, SOCKS5, SOCKS5 with the host name resolved by the proxy.
constexpr sProxyScheme kProxySchemes[] = {{10, 0, 11021430}, {11, 1, 11021431}, {12, 4, 11021432},
                                          {13, 6, 11021433}, {14, 5, 11021434}, {15, 7, 11021435}};

struct sProxyAuth {
    int32_t kind;
    uint32_t bit;
    uint32_t label;
};
// Basic, Digest, Digest (Internet Explorer flavour), Negotiate, NTLM, NTLM through winbind, only the methods given.
constexpr sProxyAuth kProxyAuths[] = {{10, 0x1u, 11021440},  {11, 0x2u, 11021441},  {12, 0x10u, 11021444},
                                      {13, 0x4u, 11021442},  {14, 0x8u, 11021443},  {15, 0x20u, 11021445},
                                      {16, 0x80000000u, 11021446}};

const sProxyAuth* FindProxyAuth(int32_t kind) {
    for (const sProxyAuth& auth : kProxyAuths)
        if (auth.kind == kind)
            return &auth;
    return nullptr;
}

// The decimal number the text starts with (an optional sign, then digits); false when it starts with none. Numbers
// beyond 64 bits stop growing, which is far outside every value kept here.
bool ParseProxyNumber(const cWString& text, long long* value) {
    const char16_t* c = text.Text();
    while (*c == u' ')
        ++c;
    const bool negative = *c == u'-';
    if (*c == u'-' || *c == u'+')
        ++c;
    if (*c < u'0' || *c > u'9')
        return false;
    long long number = 0;
    for (; *c >= u'0' && *c <= u'9'; ++c)
        number = number > 99999999999999LL ? number : number * 10 + (*c - u'0');
    *value = negative ? -number : number;
    return true;
}

// Held while the settings change and while a transfer copies them.
std::recursive_mutex& ProxyWebLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::unique_ptr<cProxyWeb>& LiveProxyWeb() {
    static std::unique_ptr<cProxyWeb> live;
    return live;
}

std::unique_ptr<cProxyWeb>& ProxyWebSnapshot() {
    static std::unique_ptr<cProxyWeb> snapshot;
    return snapshot;
}

} // namespace

cProxyWeb::~cProxyWeb() = default;

cProxyWeb* GetProxyWeb() {
    std::unique_ptr<cProxyWeb>& live = LiveProxyWeb();
    if (live == nullptr)
        live = std::make_unique<cProxyWeb>();
    return live.get();
}

cProxyWeb cProxyWeb::CopyLive() {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    return *GetProxyWeb();
}

void cProxyWeb::ToggleActive() {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    mActive = !mActive;
}

void cProxyWeb::SetUser(const cWString& user) {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    mUser = user;
}

void cProxyWeb::SetPassword(const cWString& password) {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    mPassword = password;
}

void cProxyWeb::SetHost(const cWString& host) {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    mHost = host;
}

void cProxyWeb::Read(cStore& store) {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    long long number = 0;
    if (ParseProxyNumber(store.Get(u"Active", cWString::Format(u"%d", mActive ? 1 : 0)), &number))
        mActive = number != 0;
    mUser = store.Get(u"User", mUser);
    mPassword = PasswordFromStored(store.Get(u"Password", StoredPassword(mPassword)));
    SetScheme(ParseProxyNumber(store.Get(u"Scheme", cWString::Format(u"%d", mScheme)), &number) &&
                      number >= kFirstScheme && number <= kLastScheme
                  ? int32_t(number)
                  : kFirstScheme);
    mHost = store.Get(u"Host", mHost);
    if (ParseProxyNumber(store.Get(u"Port", cWString::Format(u"%d", mPort)), &number))
        SetPort(number);
    // Written as an unsigned number: a negative text reads back as the same 32 bits.
    if (ParseProxyNumber(store.Get(u"Auth", cWString::Format(u"%u", mAuth)), &number))
        mAuth = uint32_t(number);
}

void cProxyWeb::Write(cStore& store) const {
    store.Set(u"Active", cWString::Format(u"%d", mActive ? 1 : 0));
    store.Set(u"User", mUser);
    store.Set(u"Password", StoredPassword(mPassword));
    store.Set(u"Scheme", cWString::Format(u"%d", mScheme));
    store.Set(u"Host", mHost);
    store.Set(u"Port", cWString::Format(u"%d", mPort));
    store.Set(u"Auth", cWString::Format(u"%u", mAuth));
}

void cProxyWeb::BeginEdit() {
    ProxyWebSnapshot() = std::make_unique<cProxyWeb>(*GetProxyWeb());
}

void cProxyWeb::EndEdit(bool restore) {
    std::unique_ptr<cProxyWeb>& snapshot = ProxyWebSnapshot();
    if (restore && snapshot != nullptr) {
        std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
        *GetProxyWeb() = *snapshot;
    }
    snapshot.reset();
}

bool cProxyWeb::IsEditing() {
    return ProxyWebSnapshot() != nullptr;
}

void cProxyWeb::SetScheme(int32_t kind) {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    mScheme = kind >= kFirstScheme && kind <= kLastScheme ? kind : kFirstScheme;
}

void cProxyWeb::SetPort(int64_t value) {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    mPort = int32_t(std::clamp<int64_t>(value, 0, 65535));
}

bool cProxyWeb::IsAuthEnabled(int32_t kind) const {
    const sProxyAuth* auth = kind >= 11 ? FindProxyAuth(kind) : nullptr;
    return (mAuth & (auth != nullptr ? auth->bit : 0x1u)) != 0;
}

void cProxyWeb::ToggleAuth(int32_t kind) {
    std::lock_guard<std::recursive_mutex> hold(ProxyWebLock());
    if (const sProxyAuth* auth = FindProxyAuth(kind))
        mAuth ^= auth->bit;
}

cWString cProxyWeb::SchemeLabel(int32_t kind) {
    for (const sProxyScheme& scheme : kProxySchemes)
        if (scheme.kind == kind)
            return nBase::nUserInteraction::LocalizedText(scheme.label);
    return cWString();
}

cWString cProxyWeb::AuthLabel(int32_t kind) {
    const sProxyAuth* auth = FindProxyAuth(kind);
    return auth != nullptr ? nBase::nUserInteraction::LocalizedText(auth->label) : cWString();
}

int32_t cProxyWeb::SchemeToProxyType(int32_t kind) {
    for (const sProxyScheme& scheme : kProxySchemes)
        if (scheme.kind == kind)
            return scheme.proxyType;
    return 0;
}

// Three pieces of the password's length: shifted, rotated by 13, shifted again. The settings file that holds it is
// private to the user (written with mode 0600).
cWString cProxyWeb::StoredPassword(const cWString& password) {
    return password.ShiftLetters(kFirstPasswordShift) + password.Rot13() + password.ShiftLetters(kSecondPasswordShift);
}

// The middle piece of n = length / 3 characters, with whatever follows the third piece, rotated back.
cWString cProxyWeb::PasswordFromStored(const cWString& stored) {
    const int32_t n = stored.Length() / 3;
    cWString rest = stored;
    rest.Remove(0, n);
    rest.Remove(n, n);
    return rest.Rot13();
}
