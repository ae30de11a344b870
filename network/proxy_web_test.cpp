#include "network/proxy_web.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The "ProxyWeb" section as a map, keeping the order in which keys were written.
class cProxyMapStore : public cProxyWeb::cStore {
public:
    cWString Get(const char16_t* key, const cWString& defaultText) override {
        const auto found = values.find(key);
        return found != values.end() ? found->second : defaultText;
    }
    void Set(const char16_t* key, const cWString& text) override {
        values[key] = text;
        order.emplace_back(key);
    }
    std::map<std::u16string, cWString> values;
    std::vector<std::u16string> order;
};

std::u16string ProxyText(const cWString& text) {
    return std::u16string(text.Text());
}

TEST(ProxyWebTest, WriteThenReadGivesTheSameSettingsInTheKeyOrder) {
    cProxyWeb written;
    written.ToggleActive();
    written.SetUser(cWString(u"ann"));
    written.SetPassword(cWString(u"Secret-42"));
    written.SetScheme(14);
    written.SetHost(cWString(u"proxy.example"));
    written.SetPort(8080);
    written.ToggleAuth(10);
    cProxyMapStore store;
    written.Write(store);
    EXPECT_EQ(store.order, (std::vector<std::u16string>{u"Active", u"User", u"Password", u"Scheme", u"Host", u"Port",
                                                         u"Auth"}));
    // The password is never kept as typed.
    EXPECT_EQ(ProxyText(store.values[u"Password"]).find(u"Secret"), std::u16string::npos);
    cProxyWeb read;
    read.Read(store);
    EXPECT_TRUE(read.IsActive());
    EXPECT_EQ(ProxyText(read.GetUser()), u"ann");
    EXPECT_EQ(ProxyText(read.GetPassword()), u"Secret-42");
    EXPECT_EQ(read.GetScheme(), 14);
    EXPECT_EQ(ProxyText(read.GetHost()), u"proxy.example");
    EXPECT_EQ(read.GetPort(), 8080);
    EXPECT_EQ(read.GetAuth(), cProxyWeb::kDefaultAuth | 0x1u);
}

TEST(ProxyWebTest, StoredValuesAreHeldToTheirRangesAndMissingKeysKeepTheValue) {
    struct cCase {
        const char16_t* key;
        const char16_t* stored;
        int32_t scheme;
        int32_t port;
        uint32_t auth;
    };
    const cCase cases[] = {
        {u"Scheme", u"20", 10, 0, cProxyWeb::kDefaultAuth},
        {u"Scheme", u"socks", 10, 0, cProxyWeb::kDefaultAuth},
        {u"Scheme", u"13", 13, 0, cProxyWeb::kDefaultAuth},
        {u"Port", u"70000", 10, 65535, cProxyWeb::kDefaultAuth},
        {u"Port", u"-5", 10, 0, cProxyWeb::kDefaultAuth},
        // The default, written as an unsigned number, reads back as the same bits; so does a signed text.
        {u"Auth", u"4294967278", 10, 0, uint32_t(-18)},
        {u"Auth", u"-18", 10, 0, uint32_t(-18)},
        {u"Auth", u"1", 10, 0, 1u},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)));
        cProxyMapStore store;
        store.values[c.key] = cWString(c.stored);
        cProxyWeb proxy;
        proxy.Read(store);
        EXPECT_EQ(proxy.GetScheme(), c.scheme);
        EXPECT_EQ(proxy.GetPort(), c.port);
        EXPECT_EQ(proxy.GetAuth(), c.auth);
    }
    // Nothing stored: the values in memory stay.
    cProxyWeb proxy;
    proxy.SetHost(cWString(u"kept"));
    proxy.SetPort(3128);
    cProxyMapStore empty;
    proxy.Read(empty);
    EXPECT_EQ(ProxyText(proxy.GetHost()), u"kept");
    EXPECT_EQ(proxy.GetPort(), 3128);
}

TEST(ProxyWebTest, TheStoredPasswordIsReadFromItsMiddlePieceAndWhatFollowsTheThird) {
    EXPECT_EQ(ProxyText(cProxyWeb::PasswordFromStored(cProxyWeb::StoredPassword(cWString(u"pa55 Word")))),
              u"pa55 Word");
    EXPECT_EQ(ProxyText(cProxyWeb::PasswordFromStored(cWString())), u"");
    // Length 7: n = 2; the characters 2..3 and 6.. are kept, then rotated back: "no" + "q" -> "abd".
    EXPECT_EQ(ProxyText(cProxyWeb::PasswordFromStored(cWString(u"xxnoyyq"))), u"abd");
}

TEST(ProxyWebTest, SchemesAndAuthenticationKindsFollowTheirTables) {
    const int32_t types[][2] = {{10, 0}, {11, 1}, {12, 4}, {13, 6}, {14, 5}, {15, 7}, {9, 0}, {16, 0}};
    for (const auto& [kind, type] : types)
        EXPECT_EQ(cProxyWeb::SchemeToProxyType(kind), type) << kind;
    EXPECT_TRUE(cProxyWeb::SchemeLabel(16).IsEmpty());
    EXPECT_TRUE(cProxyWeb::AuthLabel(9).IsEmpty());

    cProxyWeb proxy;
    // The default allows every method but Basic and the Internet Explorer Digest flavour.
    const bool enabled[] = {false, true, false, true, true, true, true};
    for (int32_t kind = 10; kind <= 16; ++kind)
        EXPECT_EQ(proxy.IsAuthEnabled(kind), enabled[kind - 10]) << kind;
    // A kind outside 11..16 asks bit 0x1; outside 10..16 a toggle changes nothing.
    EXPECT_FALSE(proxy.IsAuthEnabled(99));
    proxy.ToggleAuth(99);
    EXPECT_EQ(proxy.GetAuth(), cProxyWeb::kDefaultAuth);
    proxy.ToggleAuth(12);
    EXPECT_TRUE(proxy.IsAuthEnabled(12));
    proxy.ToggleAuth(16);
    EXPECT_FALSE(proxy.IsAuthEnabled(16));
    proxy.SetScheme(3);
    EXPECT_EQ(proxy.GetScheme(), 10);
}

TEST(ProxyWebTest, EndEditPutsTheSnapshotBackOnlyWhenAsked) {
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        cProxyWeb* live = GetProxyWeb();
        *live = cProxyWeb();
        live->SetHost(cWString(u"before"));
        cProxyWeb::BeginEdit();
        EXPECT_TRUE(cProxyWeb::IsEditing());
        live->SetHost(cWString(u"during"));
        live->ToggleActive();
        cProxyWeb::EndEdit(restore);
        EXPECT_FALSE(cProxyWeb::IsEditing());
        EXPECT_EQ(ProxyText(GetProxyWeb()->GetHost()), restore ? u"before" : u"during");
        EXPECT_EQ(GetProxyWeb()->IsActive(), !restore);
    }
    *GetProxyWeb() = cProxyWeb();
}

// The preferences panel changes the live settings on the user-interface thread while a transfer on the check's thread
// copies them: every copy holds one whole host, never a text half replaced.
TEST(ProxyWebTest, ACopyOfTheLiveSettingsIsWholeWhileTheyChange) {
    cProxyWeb* live = GetProxyWeb();
    *live = cProxyWeb();
    const cWString hosts[] = {cWString(u"proxy.example"), cWString(u"a-much-longer-proxy-name.example.org")};
    std::thread editor([&] {
        for (int i = 0; i < 20000; ++i)
            live->SetHost(hosts[i % 2]);
    });
    int whole = 0;
    for (int i = 0; i < 20000; ++i) {
        const cWString host = cProxyWeb::CopyLive().GetHost();
        whole += host.IsEmpty() || host == hosts[0] || host == hosts[1];
    }
    editor.join();
    EXPECT_EQ(whole, 20000);
    *GetProxyWeb() = cProxyWeb();
}

} // namespace
