#include "mainwindow/developer_test_suite.h"

#include <cstdio>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"
#include "gui/value_requester.h"

namespace {

struct cDeveloperTestRecord {
    cWString category;
    cWString name;
    bool interactive = false;
    tDeveloperTest function = nullptr;
};

// Made by the first registration and never freed.
std::vector<cDeveloperTestRecord*>* gDeveloperTests = nullptr;

constexpr int32_t kSuiteHiveCurrentUser = FourCC("cuch");
constexpr int32_t kSuiteHiveMachineThenUser = FourCC("auch");
constexpr const char* kSuiteTestSubKey = "test";
constexpr int32_t kSuiteTestTextLength = 9990;
constexpr const char16_t* kSuiteNotStoredValue = u"**********";

constexpr const char16_t* kSuiteJoke =
    u"You don't want to know...\nYou didn't even see it !\n\nNow your eyelids get heavy...\nyour eyelids get "
    u"heavy...\nget heavy...\n\nNow you fall asleep....\n\nWhen you'll wake up you won't remember anything you saw "
    u"in this window...\n\n3...\n\n2...\n\n1...\n\n";
constexpr const char16_t* kSuiteJokeTitle = u"Wake up !";

// Gadgets of both windows.
constexpr int32_t kSuiteWhatsThis = 1000;
constexpr int32_t kSuiteLauncherSeparator = 1001;
constexpr int32_t kSuiteSaveOpenGLCapabilities = 1002;
constexpr int32_t kSuiteRunAllSelfContained = 1003;
constexpr int32_t kSuiteFirstCategorySeparator = 2001;
constexpr int32_t kSuiteFirstTestButton = 1000000;
constexpr int32_t kSuiteTestsPerCategory = 1000;

constexpr int32_t kSuiteWritePreference = 1001;
constexpr int32_t kSuiteReadPreference = 1002;
constexpr int32_t kSuiteWriteCurrentCurrent = 1003;
constexpr int32_t kSuiteReadCurrentCurrent = 1004;
constexpr int32_t kSuiteWriteAnyCurrent = 1007;
constexpr int32_t kSuiteReadAnyCurrent = 1008;
constexpr int32_t kSuiteFirstPreferencesSeparator = 1000001;

constexpr uint32_t kSuiteEventReleased = 201;
constexpr uint32_t kSuiteLauncherFlags = 0x2000014;
constexpr uint32_t kSuitePreferencesFlags = 0x3000014;
constexpr int32_t kSuiteWindowWidth = 382;
constexpr int32_t kSuiteWindowHeight = 300;
constexpr int32_t kSuiteRowHeight = 17;
constexpr int32_t kSuiteRowGap = 2;
constexpr int32_t kSuiteSeparatorHeight = 2;

void ShowSuiteMessage(const cWString& text) {
    nBase::nUserInteraction::WarningDefaultButton(text);
}

void RegisterProgramTests();

std::vector<cDeveloperTestRecord*>& DeveloperTests() {
    if (gDeveloperTests == nullptr) {
        gDeveloperTests = new std::vector<cDeveloperTestRecord*>();
        gDeveloperTests->reserve(16);
    }
    return *gDeveloperTests;
}

const cDeveloperTestRecord* FindSuiteTest(const cWString& category, const cWString& name) {
    if (gDeveloperTests == nullptr)
        return nullptr;
    for (const cDeveloperTestRecord* record : *gDeveloperTests)
        if (record->category == category && record->name == name)
            return record;
    return nullptr;
}

// Buttons and separators stacked from the top of a window's inner area.
class cSuiteButtonColumn {
public:
    explicit cSuiteButtonColumn(cAIRequester* window) : mWindow(window), mArea(window->GetRect(3)), mY(mArea.y) {}

    void Button(int32_t id, const cWString& label) {
        mWindow->AddActionButton(id, cIntRect{false, mArea.x, mY, mArea.width, kSuiteRowHeight}, label);
        mY += kSuiteRowHeight + kSuiteRowGap;
    }
    void Separator(int32_t id) {
        mWindow->AddSeparator(id, 0, cIntRect{false, mArea.x, mY, mArea.width, kSuiteSeparatorHeight}, cWString());
        mY += kSuiteSeparatorHeight + kSuiteRowGap;
    }

private:
    cAIRequester* mWindow;
    cIntRect mArea;
    int32_t mY;
};

// Runs the window modally and deletes it when the run left it.
void RunSuiteWindow(cAIRequester* window) {
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
}

void ShowJokeAndClose(cAIRequester* window) {
    nBase::nUserInteraction::Warning(cWString(kSuiteJoke), cWString(kSuiteJokeTitle));
    if (IsRequesterValid(window))
        cAIRequester::Delete(window);
}

// Asks a narrow text in a request of kSuiteTestTextLength characters; the text as it stands whatever the answer.
cWString AskTestText(const char* title) {
    std::vector<char> buffer(size_t(kSuiteTestTextLength), '\0');
    RequestStringA(title, buffer.data(), kSuiteTestTextLength);
    buffer.back() = '\0';
    return MultiByteToWString(buffer.data(), 0);
}

void RunAllSelfContainedTests() {
    int32_t run = 0;
    int32_t succeeded = 0;
    const cWStringList categories = ListTestCategories();
    for (int32_t i = 0; i < categories.Count(); ++i) {
        const cWStringList names = ListTests(categories[i]);
        for (int32_t j = 0; j < names.Count(); ++j) {
            if (IsTestInteractive(categories[i], names[j]))
                continue;
            ++run;
            if (RunTest(categories[i], names[j])) {
                ++succeeded;
            } else {
                ShowSuiteMessage(cWString(u"*** TEST ") + categories[i] + cWString(u"/") + names[j] +
                                 cWString(u" FAILED ***"));
            }
        }
    }
    ShowSuiteMessage(
        cWString::Format(u"Ran %d tests.\n\n%d successful\n\n%d **FAILED**", run, succeeded, run - succeeded));
}

void RunTestOfButton(int32_t id) {
    const int32_t index = id - kSuiteFirstTestButton;
    const int32_t category = index / kSuiteTestsPerCategory;
    const int32_t test = index % kSuiteTestsPerCategory;
    const cWStringList categories = ListTestCategories();
    bool passed = false;
    if (category < categories.Count()) {
        const cWStringList names = ListTests(categories[category]);
        if (test < names.Count())
            passed = RunTest(categories[category], names[test]);
    }
    ShowSuiteMessage(cWString(passed ? u"Test ran successfuly" : u"*** TEST FAILED ***"));
}

int64_t LauncherEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (code != kSuiteEventReleased || data == nullptr)
        return 1;
    const int32_t id = static_cast<const cAIPointerEvent*>(data)->gadget;
    if (id == kSuiteWhatsThis)
        ShowJokeAndClose(requester);
    else if (id == kSuiteSaveOpenGLCapabilities)
        ShowOpenGLNotImplemented();
    else if (id == kSuiteRunAllSelfContained)
        RunAllSelfContainedTests();
    else if (id >= kSuiteFirstTestButton)
        RunTestOfButton(id);
    return 1;
}

bool PreferencesTest001() {
    OpenPreferencesTestWindow();
    return true;
}

void RegisterProgramTests() {
    RegisterTest(cWString(u"nBase.nPreferences"), cWString(u"Test001"), true, PreferencesTest001);
}

// The program's tests are registered as the program starts.
struct cProgramTestsRegistration {
    cProgramTestsRegistration() { RegisterProgramTests(); }
} gProgramTestsRegistration;

} // namespace

void RegisterTest(const cWString& category, const cWString& name, bool interactive, tDeveloperTest function) {
    if (function == nullptr)
        return;
    DeveloperTests().push_back(new cDeveloperTestRecord{category, name, interactive, function});
}

cWStringList ListTestCategories() {
    cWStringList categories;
    if (gDeveloperTests == nullptr)
        return categories;
    for (const cDeveloperTestRecord* record : *gDeveloperTests) {
        bool known = false;
        for (int32_t i = 0; i < categories.Count() && !known; ++i)
            known = categories[i] == record->category;
        if (!known)
            categories.Append(record->category);
    }
    return categories;
}

cWStringList ListTests(const cWString& category) {
    cWStringList names;
    if (gDeveloperTests == nullptr)
        return names;
    for (const cDeveloperTestRecord* record : *gDeveloperTests)
        if (record->category == category)
            names.Append(record->name);
    return names;
}

bool IsTestInteractive(const cWString& category, const cWString& name) {
    const cDeveloperTestRecord* record = FindSuiteTest(category, name);
    return record != nullptr && record->interactive;
}

bool RunTest(const cWString& category, const cWString& name) {
    const cDeveloperTestRecord* record = FindSuiteTest(category, name);
    return record != nullptr && record->function();
}

void ResetTestRegistry() {
    if (gDeveloperTests != nullptr) {
        for (cDeveloperTestRecord* record : *gDeveloperTests)
            delete record;
        gDeveloperTests->clear();
    }
    RegisterProgramTests();
}

void OpenTestSuiteLauncher() {
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, kSuiteWindowWidth, kSuiteWindowHeight},
                                           kSuiteLauncherFlags, cWString(u"Test Suite Launcher"), LauncherEvent);
    if (window == nullptr)
        return;
    cSuiteButtonColumn column(window);
    column.Button(kSuiteWhatsThis, cWString(u"What's this ?!?!"));
    column.Separator(kSuiteLauncherSeparator);
    column.Button(kSuiteSaveOpenGLCapabilities, cWString(u"Save OpenGL Capabilities"));
    column.Button(kSuiteRunAllSelfContained, cWString(u"Run All Selfcontained Tests"));
    const cWStringList categories = ListTestCategories();
    for (int32_t i = 0; i < categories.Count(); ++i) {
        column.Separator(kSuiteFirstCategorySeparator + i);
        const cWStringList names = ListTests(categories[i]);
        for (int32_t j = 0; j < names.Count(); ++j)
            column.Button(kSuiteFirstTestButton + kSuiteTestsPerCategory * i + j,
                          categories[i] + cWString(u"/") + names[j]);
    }
    RunSuiteWindow(window);
}

void ShowOpenGLNotImplemented() {
    ShowSuiteMessage(cWString(u"OpenGL not implemented"));
}

void OpenPreferencesTestWindow() {
    cAIRequester* window =
        CreateRequester(cIntRect{false, 0, 0, kSuiteWindowWidth, kSuiteWindowHeight}, kSuitePreferencesFlags,
                        cWString(u"Crashing the preferences :)"), PreferencesTestWindowEvent);
    if (window == nullptr)
        return;
    cSuiteButtonColumn column(window);
    column.Button(kSuiteWhatsThis, cWString(u"What's this ?!?!"));
    const char16_t* const pairs[5][2] = {{u"Write Preference", u"Read Preference"},
                                         {u"Write Current/Current", u"Read Current/Current"},
                                         {u"Write Current/Any", u"Read Current/Any"},
                                         {u"Write Any/Current", u"Read Any/Current"},
                                         {u"Write Any/Any", u"Read Any/Any"}};
    for (int32_t group = 0; group < 5; ++group) {
        column.Separator(kSuiteFirstPreferencesSeparator + group);
        column.Button(kSuiteWritePreference + 2 * group, cWString(pairs[group][0]));
        column.Button(kSuiteReadPreference + 2 * group, cWString(pairs[group][1]));
    }
    RunSuiteWindow(window);
}

int64_t PreferencesTestWindowEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (code != kSuiteEventReleased || data == nullptr)
        return 1;
    switch (static_cast<const cAIPointerEvent*>(data)->gadget) {
    case kSuiteWhatsThis:
        ShowJokeAndClose(requester);
        break;
    case kSuiteWritePreference:
        TestWritePreference();
        break;
    case kSuiteReadPreference:
        TestReadPreference();
        break;
    case kSuiteWriteCurrentCurrent:
        TestWriteRegistryValue(kSuiteHiveCurrentUser);
        break;
    case kSuiteReadCurrentCurrent:
        TestReadRegistryValue(kSuiteHiveCurrentUser);
        break;
    case kSuiteWriteAnyCurrent:
        TestWriteRegistryValue(kSuiteHiveMachineThenUser);
        break;
    case kSuiteReadAnyCurrent:
        TestReadRegistryValue(kSuiteHiveMachineThenUser);
        break;
    default:
        break;
    }
    return 1;
}

void TestWriteRegistryValue(int32_t hive) {
    const cWString key = AskTestText("Key : ");
    const cWString value = AskTestText("Value : ");
    SetRegistryString(hive, kSuiteTestSubKey, cNarrowText(key).Data(), value);
}

void TestReadRegistryValue(int32_t hive) {
    const cWString key = AskTestText("Key : ");
    const cWString value =
        GetRegistryString(hive, kSuiteTestSubKey, cNarrowText(key).Data(), cWString(kSuiteNotStoredValue));
    if (value != cWString(kSuiteNotStoredValue))
        ShowSuiteMessage(cWString(u"Value read back >") + value + cWString(u"<"));
    else
        ShowSuiteMessage(cWString(u"Key not found"));
}

void TestWritePreference() {
    const cWString key = AskTestText("Key : ");
    const cWString value = AskTestText("Value : ");
    SetRegistryStringDefault(kSuiteTestSubKey, cNarrowText(key).Data(), value);
}

void TestReadPreference() {
    const cWString key = AskTestText("Key : ");
    const cWString value =
        GetRegistryStringDefault(kSuiteTestSubKey, cNarrowText(key).Data(), cWString(kSuiteNotStoredValue));
    if (value != cWString(kSuiteNotStoredValue))
        ShowSuiteMessage(cWString(u"Value read back >") + value + cWString(u"<"));
    else
        ShowSuiteMessage(cWString(u"Key not found"));
}
