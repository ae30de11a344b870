/*
 * Plays the part of a plug-in that asks the host for windows, pixels, gadgets, file browsers and a
 * canvas tool. Requests go in as numbered messages with a block of 64-bit slots, where pointers
 * and numbers share the same slot type. What the host sends back lands in one global log through a
 * fake plug-in record, and the tests compare that log's order and slots with what they expect.
 * Because the log outlives a test, both fixtures clear it in SetUp, and tests clear it again after
 * steps whose messages are not under test.
 */
#include "script/plugin_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/plugin_record.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "script/plugin_objects.h"
#include "shell/input_queue.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

// What a plug-in received: the message, the window and the first eight slots of its block.
struct cReceived {
    int32_t message = 0;
    void* window = nullptr;
    int64_t slots[8] = {};
};

// Global because RecordMessage is a plain function pointer and has no other place to keep what it
// receives.
std::vector<cReceived> gReceived;

// The record argument is ignored, so the log does not tell which plug-in was called; tests with
// two plug-ins also check the owner.
int32_t RecordMessage(cPluginRecord* /*record*/, int32_t message, void* window, void* block) {
    cReceived received;
    received.message = message;
    received.window = window;
    // The copy takes 64 bytes whatever the message, so a non-null block must have at least eight
    // slots. A null block leaves the slots zero.
    if (block != nullptr)
        std::memcpy(received.slots, block, sizeof received.slots);
    gReceived.push_back(received);
    return 0;
}

// A plug-in record as the host gives one, with a PI_Msg that records what it receives.
std::unique_ptr<cPluginRecord> FakePlugin() {
    auto record = std::make_unique<cPluginRecord>();
    // All fields not set below stay zero, including callDepth, which a later test expects to find
    // back at 0 after a call.
    std::memset(record.get(), 0, sizeof(cPluginRecord));
    record->exports[kPluginExportMsg] = reinterpret_cast<void*>(&RecordMessage);
    record->lookupDone[kPluginLazyMsg] = 1; // bound already: the host does not look it up
    return record;
}

// Reduces the log to message numbers, so one comparison checks count and order together.
std::vector<int32_t> Messages() {
    std::vector<int32_t> messages;
    for (const cReceived& received : gReceived)
        messages.push_back(received.message);
    return messages;
}

// The slots are signed 64-bit integers; going through uintptr_t keeps the address bits unchanged.
int64_t Ptr(const void* pointer) {
    return int64_t(uintptr_t(pointer));
}

class PluginWindowsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only leaves that function; the macro makes this one
        // return as well.
        ASSERT_NO_FATAL_FAILURE(cRequesterScreenTest::SetUp());
        gReceived.clear();
        mPlugin = FakePlugin();
    }
    void TearDown() override {
        // The record is a member and is freed only after TearDown, so the host drops its windows
        // and objects while the record is still alive and the screen still stands.
        ForgetPluginWindows(mPlugin.get());
        ForgetPluginObjects(mPlugin.get());
        cRequesterScreenTest::TearDown();
    }

    // Slots are x, y, width, height, flags, title and callback. The callback slot is 0 here, so
    // the window's events go to the record's PI_Msg.
    cAIRequester* Open(int32_t flags = 0) {
        int64_t block[8] = {100, 120, 200, 150, flags, Ptr("Sample"), 0, 0};
        return reinterpret_cast<cAIRequester*>(HandlePluginWindowMessage(mPlugin.get(), 233, block));
    }
    // Slot 0 holds the operation and slot 1 the window, so the operation's own arguments start at
    // slot 2. Slots not given stay zero, and arguments past the fourteenth are dropped.
    int64_t Operation(cAIRequester* window, int32_t operation, std::vector<int64_t> further) {
        int64_t block[16] = {operation, Ptr(window)};
        for (size_t i = 0; i < further.size() && i < 14; ++i)
            block[2 + i] = further[i];
        return HandlePluginWindowMessage(mPlugin.get(), 230, block);
    }

    std::unique_ptr<cPluginRecord> mPlugin;
};

TEST_F(PluginWindowsTest, OpeningTellsThePluginItsGeometryAndDeletionMakesTheWindowStale) {
    cAIRequester* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsPluginWindow(window));
    ASSERT_EQ(Messages(), std::vector<int32_t>{100});
    // The position is read from the window, so the test does not depend on the requested 100, 120
    // being its final screen position.
    int32_t x = 0, y = 0;
    window->GetScreenPosition(&x, &y);
    EXPECT_EQ(gReceived[0].window, window);
    EXPECT_EQ(gReceived[0].slots[0], x);
    EXPECT_EQ(gReceived[0].slots[1], y);
    EXPECT_EQ(gReceived[0].slots[2], 200);
    EXPECT_EQ(gReceived[0].slots[3], 150);

    // Operation 1 answers the same geometry into the block.
    int64_t block[8] = {1, Ptr(window)};
    // The size comes back in slots 4 and 5, two later than in message 100, because slots 0 and 1
    // carry the operation and the window.
    EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 230, block), 1);
    EXPECT_EQ(block[4], 200);
    EXPECT_EQ(block[5], 150);

    int64_t remove[2] = {Ptr(window)};
    EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 229, remove), 0);
    // From here on the pointer refers to a deleted window and serves only as a value to look up.
    EXPECT_FALSE(IsPluginWindow(window));
    // Every operation on the stale window answers 0; a program window is not a plug-in's to touch.
    EXPECT_EQ(Operation(window, 1, {}), 0);
    EXPECT_EQ(Operation(window, 2, {Ptr("title")}), 0);
    cAIRequester* own = Window(10, 10, 50, 50, 0xff00ff00);
    EXPECT_EQ(Operation(own, 1, {}), 0);
    int64_t removeOwn[2] = {Ptr(own)};
    HandlePluginWindowMessage(mPlugin.get(), 229, removeOwn);
    // Message 229 for a window the plug-in does not own must leave that window alive.
    EXPECT_TRUE(IsRequesterValid(own));
}

TEST_F(PluginWindowsTest, EventsAreTranslatedForTheWindowsCallback) {
    cAIRequester* window = Open();
    ASSERT_NE(window, nullptr);
    gReceived.clear();

    // F5 is a function key: 104 with its number, and the key counts as not handled.
    cAITypedText f5{cWString(), 0, 116};
    EXPECT_EQ(window->SendEvent(230, &f5), 0);
    // The text is a small q while the key code is a capital Q. Slot 0 is expected to hold the
    // small one, so the character comes from the text.
    cAITypedText letter{cWString(u"q"), 0, 'Q'};
    EXPECT_EQ(window->SendEvent(230, &letter), 1);
    cAIPointerEvent press;
    press.gadget = 7;
    press.value = 3;
    window->SendEvent(200, &press);
    // The same event data is sent as 200 and as 201; the plug-in tells them apart by the message
    // and by slot 4, which is 255 for the first and 0 for the second.
    window->SendEvent(201, &press);
    window->SendEvent(126, nullptr);
    // Event 999 has no message for the plug-in and must add nothing, while 126 before it arrives
    // as 112.
    window->SendEvent(999, nullptr);

    ASSERT_EQ(Messages(), (std::vector<int32_t>{104, 103, 200, 201, 112}));
    EXPECT_EQ(gReceived[0].slots[0], 5);
    EXPECT_EQ(gReceived[1].slots[0], 'q');
    EXPECT_EQ(gReceived[2].slots[0], 7);
    EXPECT_EQ(gReceived[2].slots[1], 3);
    EXPECT_EQ(gReceived[2].slots[4], 255);
    EXPECT_EQ(gReceived[3].slots[4], 0);
}

// The window's own callback gets its events (message 100 first), else PI_Msg does; events of windows that are not a
// plug-in's live windows go nowhere.
TEST_F(PluginWindowsTest, WindowEventsGoToTheWindowsCallbackElseToPiMsg) {
    // Static, because the callback must convert to a plain function pointer and so cannot capture
    // locals. Statics keep their values between runs, hence the clear.
    static std::vector<int32_t> own;
    static int32_t depthInCallback = -1;
    own.clear();
    auto callback = +[](cPluginRecord* record, int32_t message, void*, void*) -> int32_t {
        own.push_back(message);
        // The depth is noted during the call: it must be 1 inside the callback and back at 0 once
        // the host has returned.
        depthInCallback = record->callDepth;
        return 0;
    };
    int64_t block[8] = {100, 120, 200, 150, 0, Ptr("Own"), Ptr(reinterpret_cast<void*>(callback)), 0};
    auto* withCallback = reinterpret_cast<cAIRequester*>(HandlePluginWindowMessage(mPlugin.get(), 233, block));
    ASSERT_NE(withCallback, nullptr);
    cAIRequester* plain = Open();
    ASSERT_NE(plain, nullptr);
    // Opening both windows has already sent message 100 to each receiver, so both logs are emptied
    // before the events under test.
    gReceived.clear();
    own.clear();

    int64_t data[8] = {1, 2, 3, 4};
    SendWindowEvent(withCallback, 555, data);
    SendWindowEvent(plain, 556, data);
    EXPECT_EQ(own, std::vector<int32_t>{555});
    EXPECT_EQ(depthInCallback, 1);
    EXPECT_EQ(mPlugin->callDepth, 0);
    ASSERT_EQ(Messages(), std::vector<int32_t>{556});
    EXPECT_EQ(gReceived[0].window, plain);
    EXPECT_EQ(gReceived[0].slots[3], 4);

    // A program window and a deleted one (its closing events went out while it was deleted).
    cAIRequester* programWindow = Window(10, 10, 50, 50, 0xff00ff00);
    SendWindowEvent(programWindow, 557, data);
    int64_t remove[2] = {Ptr(plain)};
    HandlePluginWindowMessage(mPlugin.get(), 229, remove);
    // Deleting the window logged closing events after 556. They are cut off so that the later
    // check shows whether 558 or 559 got through.
    gReceived.erase(gReceived.begin() + 1, gReceived.end());
    SendWindowEvent(plain, 558, data);
    SendWindowEvent(nullptr, 559, data);
    EXPECT_EQ(Messages(), std::vector<int32_t>{556});
    EXPECT_EQ(own, std::vector<int32_t>{555});
}

// Message 234: the key-list editor opens only on a key-list object the host holds (or on none), tells the plug-in
// its geometry first, and goes with the key list.
TEST_F(PluginWindowsTest, KeyListEditorsOpenOnKeyListObjectsOnly) {
    struct cOpened {
        int32_t calls = 0, x = 0, top = 0, flags = 0;
        cKeyList* list = nullptr;
    };
    // Static for the same reason as above: the opener below captures nothing. It is reset because
    // calls is counted up from its old value.
    static cOpened opened;
    opened = cOpened();
    int64_t none[8] = {5, 6, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 234, none), 0); // no editor in the program
    // Stands in for the program's editor: it notes what it was given and opens a 120 by 80
    // requester whose events go to the function the host passes in.
    SetKeyListEditorOpener(
        [](int32_t x, int32_t top, cKeyList* list, int32_t flags, tPluginEditorEvents events) -> cAIRequester* {
            opened = {opened.calls + 1, x, top, flags, list};
            return CreateRequesterXY(x, top, 120, 80, 0, cWString(u"keys"), events);
        });

    const char* names[2] = {"Bounce", "plugin"};
    int64_t create[2] = {Ptr(names[0]), Ptr(names[1])};
    auto* keys = reinterpret_cast<cPluginKeyListObject*>(CreatePluginKeyList(mPlugin.get(), create));
    ASSERT_NE(keys, nullptr);

    // A zeroed array posing as a key-list object. The host must refuse an address it did not hand
    // out itself, before the opener is called.
    int32_t stranger[34] = {};
    int64_t forged[8] = {5, 6, 0, Ptr(stranger), 0x7e, 0, 0, 0};
    EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 234, forged), 0);
    EXPECT_EQ(opened.calls, 0);

    // Slot 0 is x, slot 1 the top, slot 3 the key-list object and slot 4 the flags, as the checks
    // on the opener's arguments show.
    int64_t block[8] = {5, 6, 0, Ptr(keys), 0x7e, 42, 0, 0};
    auto* window = reinterpret_cast<cAIRequester*>(HandlePluginWindowMessage(mPlugin.get(), 234, block));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsPluginWindow(window));
    EXPECT_TRUE(window->mOpen);
    EXPECT_EQ(opened.calls, 1);
    // The opener receives the key list that belongs to the object, not the object address the
    // plug-in passed.
    EXPECT_EQ(opened.list, FindPluginKeyList(keys));
    EXPECT_EQ(opened.x, 5);
    EXPECT_EQ(opened.top, 6);
    EXPECT_EQ(opened.flags, 0x7e);
    ASSERT_EQ(Messages(), std::vector<int32_t>{100});
    // The width is that of the requester the opener made; the block's slot 2 is 0.
    EXPECT_EQ(gReceived[0].slots[2], 120);
    // Shows that the event function handed to the opener is connected: event 126 reaches the
    // plug-in as 112.
    window->SendEvent(126, nullptr);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{100, 112}));

    // Without a list.
    int64_t empty[8] = {5, 6, 0, 0, 0, 0, 0, 0};
    auto* bare = reinterpret_cast<cAIRequester*>(HandlePluginWindowMessage(mPlugin.get(), 234, empty));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(opened.list, nullptr);

    // The list's window goes with the list; the other stays.
    keys->Delete(keys);
    EXPECT_FALSE(IsPluginWindow(window));
    EXPECT_TRUE(IsPluginWindow(bare));
    // The opener is shared by the whole program, and this test's first check needs none to be set.
    SetKeyListEditorOpener(nullptr);
}

// Message 930 runs the browser: the pattern's sign chooses open or save, the block's folder is the start, and the
// chosen path comes back in the block; a cancel leaves it.
TEST_F(PluginWindowsTest, FileBrowserRunsWriteTheChosenPathIntoTheBlock) {
    cTempFolder folder;
    ASSERT_TRUE(WriteTestFile(folder.Path() + "/pick.png", "x"));
    mDisplay->UseManualClock(100000);
    // Static because the idle callback below captures nothing, and assigned afresh so that no
    // earlier steps remain.
    static cRequesterScript script;
    script = cRequesterScript{};
    script.display = mDisplay;
    // RunPluginFileBrowser does not return until the browser closes, so the keys must come from an
    // idle callback that runs during its modal loop.
    const cCallbackFunctor idle{[](void*) { script.Run(FindModalRequester()); }, nullptr, nullptr};
    AddIdleCallback(idle, true);

    auto block = std::make_unique<cPluginBrowserBlock>();
    std::memset(block.get(), 0, sizeof(cPluginBrowserBlock));
    block->pattern = "<*.png";
    std::strcpy(block->title, "Pick");
    // A marker that shows whether a cancelled run wrote to the field.
    std::strcpy(block->chosen, "untouched");
    int64_t create[1] = {Ptr(block.get())};
    ASSERT_EQ(CreatePluginFileBrowser(mPlugin.get(), create), 1);
    // The folder is filled in only after the browser was created, so the run itself must take it
    // from the block.
    std::snprintf(block->folder, sizeof block->folder, "%s", folder.Path().c_str());

    nPlatform::cHeadlessDisplay* display = mDisplay;
    // Escape cancels: the run answers 0 and the marker stays.
    script.Start({[display](cAIRequester*) { QueueKey(*display, nPlatform::kKeyEscape, "\x1b"); }});
    EXPECT_EQ(RunPluginFileBrowser(create), 0);
    EXPECT_STREQ(block->chosen, "untouched");

    // Only the bare file name is typed, so the full path expected below also proves that the
    // browser started in the block's folder.
    script.Start({[display](cAIRequester*) {
        QueueFieldText(*display, "pick.png");
        QueueKey(*display, nPlatform::kKeyReturn, "\r");
    }});
    EXPECT_EQ(RunPluginFileBrowser(create), 1);
    EXPECT_EQ(std::string(block->chosen), folder.Path() + "/pick.png");
    EXPECT_EQ(FindModalRequester(), nullptr);

    // Removed before the test ends, since the callback works through the display and the script.
    RemoveIdleCallback(idle);
    void* pointer = block->browser;
    // The slot holds the address of the pointer variable, not the browser itself, which lets the
    // call set the variable to null.
    int64_t remove[1] = {Ptr(&pointer)};
    DeletePluginFileBrowser(remove);
    EXPECT_EQ(pointer, nullptr);
}

TEST_F(PluginWindowsTest, GadgetFlagsChooseTheGadgetKind) {
    cAIRequester* window = Open();
    ASSERT_NE(window, nullptr);
    struct cCase {
        uint32_t flags;
        int32_t kind;
        bool selected;
    };
    const cCase cases[] = {
        {0x0, cAIButton::kKindPlain, false},
        {0x80, cAIButton::kKindPlain, true},
        {0x10004, cAIButton::kKindInvertedTextLabel, false},
        {0x2000, cAIButton::kKindAction, false},
        {0x10000, cAIButton::kKindState, false},
        {0x8000, cAIButton::kKindDialog, false},
        {0x4000, cAIButton::kKindDrag, false},
        {0x200, cAIButton::kKindStaticTextLabel, false},
        {0x400, cAIButton::kKindTextField, false},
        {0x100, cAIButton::kKindValue, false},
        {0x400000, cAIButton::kKindBox, false},
        {0x100000, cAIButton::kKindHorizontalSeparator, false},
    };
    // Ids follow the order of the cases from 10 up, and later checks rely on it: 12 is the 0x10004
    // case, 18 the text field 0x400. A case inserted before them shifts these ids.
    int32_t id = 10;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // Slots are x, y, width, height, id, flags and label. Each gadget sits one pixel below the
        // previous one, so they overlap and are told apart by id only.
        Operation(window, 10, {4, 4 + id, 60, 14, id, c.flags, Ptr("Label")});
        ASSERT_TRUE(window->HasGadget(id));
        EXPECT_EQ(window->GetGadgetKind(id), c.kind);
        EXPECT_EQ(window->IsGadgetSelected(id), c.selected);
        ++id;
    }
    // The 4 test comes before 0x10000: an inverted label in scheme colour 33.
    EXPECT_EQ(cAIRequester::GetGadgetColor(window, 12), GetSchemeColor(33));

    // A gadget image is the gadget's own copy: the plug-in frees its image, and the window still shows the copy.
    auto* image = new cRGBABlock(4, 4);
    EXPECT_EQ(Operation(window, 31, {10, Ptr(image), 0}), 1);
    // Compares addresses: the window must show an image, but not the plug-in's own block, which is
    // deleted next.
    const cRGBABlock* shown = cAIRequester::GetGadgetImage(window, 10, false);
    EXPECT_NE(shown, nullptr);
    EXPECT_NE(shown, image);
    delete image;

    // A string gadget's text is read back through operation 24, cut to the buffer.
    Operation(window, 25, {18, Ptr("hello")});
    // Four bytes hold three characters and the terminator, so "hello" comes back as "hel".
    char buffer[4] = {};
    EXPECT_EQ(Operation(window, 24, {18, Ptr(buffer), sizeof buffer}), 1);
    EXPECT_STREQ(buffer, "hel");
}

TEST_F(PluginWindowsTest, PixelsGoToAndComeFromTheInnerAreaClipped) {
    cAIRequester* window = Open();
    ASSERT_NE(window, nullptr);
    // 4 x 2 pixels with one extra pixel a row, starting 2 left of the inner area: two columns fall off.
    uint32_t source[10] = {1, 2, 3, 4, 0, 5, 6, 7, 8, 0};
    // Slots are pixels, x, y, width, height, extra pixels per row and window. A source row is 4 +
    // 1 = 5 pixels, so the second starts at index 5. Columns -2 and -1 lose 1, 2, 5 and 6; columns
    // 0 and 1 receive 3, 4, 7 and 8.
    int64_t write[8] = {Ptr(source), -2, 0, 4, 2, 1, Ptr(window)};
    EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 232, write), 1);
    uint32_t back[10] = {};
    // Two pixels plus three extra again make a row of 5, so the second row is expected at back[5]
    // and back[6].
    int64_t read[8] = {Ptr(back), 0, 0, 2, 2, 3, Ptr(window)};
    EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 231, read), 1);
    EXPECT_EQ(back[0], 3u);
    EXPECT_EQ(back[1], 4u);
    EXPECT_EQ(back[5], 7u);
    EXPECT_EQ(back[6], 8u);
    // Wholly outside: nothing copied.
    int64_t outside[8] = {Ptr(back), 500, 0, 2, 2, 0, Ptr(window)};
    EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 231, outside), 0);
}

// Operation 22 draws a one-pixel line, both ends included, clipped to its rectangle and to the inner area; the
// plug-in's numbers may be anything (the walk gives up after 2^20 points).
TEST_F(PluginWindowsTest, ALineIsDrawnPointByPointWithinItsClipRectangle) {
    cAIRequester* window = Open();
    ASSERT_NE(window, nullptr);
    constexpr int32_t kW = 8, kH = 6;
    // Reads the top left 8 by 6 pixels of the inner area, packed without extra pixels, so index y
    // * kW + x finds a point.
    const auto corner = [&] {
        std::vector<uint32_t> pixels(kW * kH);
        int64_t read[8] = {Ptr(pixels.data()), 0, 0, kW, kH, 0, Ptr(window)};
        EXPECT_EQ(HandlePluginWindowMessage(mPlugin.get(), 231, read), 1);
        return pixels;
    };
    constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct cCase {
        const char* name;
        std::vector<int64_t> line; // x1, y1, x2, y2, two unused, mode, colour, clip rectangle
        int64_t result;
        std::vector<std::pair<int32_t, int32_t>> drawn;
    };
    // In "shallow", y is 1.5 at x 2 and becomes 2: halves go towards the end point. In the steep
    // case x is 1.5 at y 2 and becomes 1 for the same reason. Clip edges are inclusive, so limit 3
    // still draws x 3. Starting at INT32_MIN, the walk gives up long before the window and answers
    // 0; from -1000 it reaches x 0 after 1000 steps, so it draws and answers 1.
    const cCase cases[] = {
        {"shallow", {1, 1, 5, 3, 0, 0, 0, 0xFF112233, 0, 0, 199, 149}, 1, {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}}},
        {"clipped at x 3", {1, 1, 5, 3, 0, 0, 0, 0xFF112233, 0, 0, 3, 149}, 1, {{1, 1}, {2, 2}, {3, 2}}},
        {"steep backwards, xor",
         {2, 4, 1, 0, 0, 0, 8, 0x00FFFFFF, 0, 0, 199, 149},
         1,
         {{2, 4}, {2, 3}, {1, 2}, {1, 1}, {1, 0}}},
        {"across the 32-bit range", {kMin, 2, kMax, 2, 0, 0, 0, 0xFF445566, kMin, kMin, kMax, kMax}, 0, {}},
        {"from far left",
         {-1000, 4, kMax, 4, 0, 0, 0, 0xFF445566, kMin, kMin, kMax, kMax},
         1,
         {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases draw on the same window and leave their lines there, so each is compared with
        // the pixels just before it.
        const std::vector<uint32_t> before = corner();
        EXPECT_EQ(Operation(window, 22, c.line), c.result);
        const std::vector<uint32_t> after = corner();
        const uint32_t colour = uint32_t(c.line[7]);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const bool drawn = std::find(c.drawn.begin(), c.drawn.end(), std::make_pair(x, y)) != c.drawn.end();
                const uint32_t old = before[size_t(y * kW + x)];
                // Points off the list must keep their old value. Mode 8 combines the colour with
                // the old pixel by exclusive or, so 0x00FFFFFF inverts the colour bits and leaves
                // the top byte.
                const uint32_t expected = !drawn ? old : c.line[6] == 8 ? old ^ colour : colour;
                EXPECT_EQ(after[size_t(y * kW + x)], expected) << x << "," << y;
            }
    }
}

// The canvas tool on the main paint context, with the freehand line as the shape before it.
class PluginCanvasToolTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        gReceived.clear();
        mLine = SelectFreehandLineShape();
        // The line is made current first, so that the end of the tool has a known shape to return
        // to.
        SetCurrentShape(mLine);
        mPlugin = FakePlugin();
        mOther = FakePlugin();
    }
    void TearDown() override {
        // Ended while both plug-in records still exist, since ending the tool sends message 1000
        // to its owner.
        EndPluginCanvasTool();
        cPaintContextTest::TearDown();
    }

    // Slot 0 carries the gesture kind in its low bits; bit 17 switches smoothing off for freehand
    // strokes.
    void Install(cPluginRecord* plugin, uint32_t argument) {
        int64_t block[2] = {argument};
        HandlePluginWindowMessage(plugin, 328, block);
    }
    // Goes to whichever shape is current, so it reaches the plug-in only while its tool is
    // installed.
    void Send(double x, double y, uint32_t buttons, uint32_t modifiers = 0) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        event.modifiers = modifiers;
        CallShapePenEvent(GetCurrentShape(), event);
    }

    cShape* mLine = nullptr;
    std::unique_ptr<cPluginRecord> mPlugin;
    std::unique_ptr<cPluginRecord> mOther;
};

TEST_F(PluginCanvasToolTest, GesturesArriveAsTheirMessages) {
    // Coordinates arrive as 16.16 fixed-point numbers: 65536 stands for one pixel.
    constexpr int64_t k = 65536;
    struct cCase {
        uint32_t kind;
        uint32_t modifiers;
        int32_t message;
        std::vector<int64_t> slots;
    };
    // Kind 3 with modifier 1 is held square: a drag to 10, 4 arrives as 10, 10. Kind 4 sends a
    // centre and a radius instead of a second point: the drag to 6, 8 gives the square root of 36
    // + 64, which is 10.
    const cCase cases[] = {
        {2, 0, 1003, {0, 0, 10 * k, 4 * k, 1, 0, 0}}, {3, 1, 1004, {0, 0, 10 * k, 10 * k, 1, 1, 0}},
        {3, 0, 1004, {0, 0, 10 * k, 4 * k, 1, 0, 0}}, {4, 0, 1005, {0, 0, 10 * k, 1, 0, 0}},
        {5, 0, 1006, {0, 0, 10 * k, 4 * k, 1, 0, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Install(mPlugin.get(), c.kind);
        ASSERT_EQ(GetPluginCanvasToolOwner(), mPlugin.get());
        // From the second case on, installing ends the previous tool, which logs a 1000 that is
        // not under test.
        gReceived.clear();
        Send(0, 0, 1, c.modifiers);
        Send(5, 2, 1, c.modifiers);
        Send(c.kind == 4 ? 6 : 10, c.kind == 4 ? 8 : 4, 1, c.modifiers);
        Send(c.kind == 4 ? 6 : 10, c.kind == 4 ? 8 : 4, 0, c.modifiers);
        // Four samples give a single message, so the point at 5, 2 on the way is not reported.
        ASSERT_EQ(Messages(), std::vector<int32_t>{c.message});
        for (size_t i = 0; i < c.slots.size(); ++i)
            EXPECT_EQ(gReceived[0].slots[i], c.slots[i]) << i;
    }
}

TEST_F(PluginCanvasToolTest, AFreehandStrokeWithTheSecondButtonEndsWithMinusTwo) {
    Install(mPlugin.get(), 1u | (1u << 17)); // no smoothing: one message a sample
    Send(1, 1, 2);
    Send(2, 3, 2);
    Send(4, 5, 0);
    ASSERT_EQ(Messages(), (std::vector<int32_t>{1002, 1002, 1002}));
    // Slot 2 holds the button mask while the stroke goes on, and its negative at the end: 2 for
    // the second button, then -2.
    EXPECT_EQ(gReceived[0].slots[2], 2);
    EXPECT_EQ(gReceived[1].slots[0], 2 * 65536);
    EXPECT_EQ(gReceived[2].slots[2], -2);

    // With smoothing the points lie on the curve through the midpoints, from the press to the last midpoint.
    Install(mPlugin.get(), 1u);
    // Drops the earlier stroke and the 1000 sent when the second install ended the first tool.
    gReceived.clear();
    Send(0, 0, 1);
    Send(10, 0, 1);
    Send(10, 10, 1);
    Send(10, 10, 0);
    ASSERT_GE(gReceived.size(), 3u);
    EXPECT_EQ(gReceived.back().slots[2], -1);
    // The message before the end mark carries the last curve point, the midpoint of 10, 0 and 10,
    // 10, which is 10, 5.
    const cReceived& last = gReceived[gReceived.size() - 2];
    EXPECT_EQ(last.slots[0], 10 * 65536);
    EXPECT_EQ(last.slots[1], 5 * 65536);
}

TEST_F(PluginCanvasToolTest, SegmentsArriveBetweenSuccessiveSamples) {
    Install(mPlugin.get(), 7);
    Send(0, 0, 1);
    Send(5, 2, 1, 4);
    Send(10, 4, 3);
    Send(10, 4, 0);
    // Four samples make two segments: the press has no earlier sample, and the release at the same
    // place adds none. Buttons and modifiers are those of the sample that ends the segment.
    ASSERT_EQ(Messages(), (std::vector<int32_t>{1007, 1007}));
    EXPECT_EQ(std::vector<int64_t>(gReceived[0].slots, gReceived[0].slots + 6),
              (std::vector<int64_t>{0, 0, 5 * 65536, 2 * 65536, 1, 4}));
    EXPECT_EQ(std::vector<int64_t>(gReceived[1].slots, gReceived[1].slots + 6),
              (std::vector<int64_t>{5 * 65536, 2 * 65536, 10 * 65536, 4 * 65536, 3, 0}));
}

TEST_F(PluginCanvasToolTest, ClicksAndTheEndOfTheTool) {
    Install(mPlugin.get(), 6);
    Send(3, 4, 1);
    Send(3, 4, 1);
    Send(3, 4, 0);
    // The second sample, with the button still down, and the release must not count as further
    // clicks.
    ASSERT_EQ(Messages(), std::vector<int32_t>{1001});
    EXPECT_EQ(gReceived[0].slots[0], 3 * 65536);

    // Another plug-in's 329 changes nothing; the owner's ends the tool with 1000 and the shape before returns.
    gReceived.clear();
    HandlePluginWindowMessage(mOther.get(), 329, nullptr);
    EXPECT_EQ(GetPluginCanvasToolOwner(), mPlugin.get());
    EXPECT_TRUE(gReceived.empty());
    HandlePluginWindowMessage(mPlugin.get(), 329, nullptr);
    EXPECT_EQ(GetPluginCanvasToolOwner(), nullptr);
    EXPECT_EQ(Messages(), std::vector<int32_t>{1000});
    EXPECT_EQ(GetCurrentShape(), mLine);

    // A second install ends the first one (1000 to its owner) before the new owner takes over.
    Install(mPlugin.get(), 2);
    gReceived.clear();
    Install(mOther.get(), 2);
    // Both records write to the same log, so this shows one ending and no more; the next check
    // shows who owns the tool.
    EXPECT_EQ(Messages(), std::vector<int32_t>{1000});
    EXPECT_EQ(GetPluginCanvasToolOwner(), mOther.get());
}

} // namespace
