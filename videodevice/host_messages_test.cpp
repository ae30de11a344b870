/*
 * Checks the functions that pack typed arguments into a message number and a block of 64-bit slots
 * for the host callback. The fixture puts a recording host behind the plug-in record; a call under
 * test reaches it through the record's callback, which copies the block, may write into it, and
 * returns a preset answer. The tests then compare the recorded slots, the returned answer and any
 * values read back. The recording host is found through one static pointer, which has to be set
 * before a call is made. The pixel and fixed-point tests check plain arithmetic that sends no
 * message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/plugin_record.h"
#include "videodevice/host_messages.h"

namespace {

// A host that records every message with a copy of its block and answers a set value.
struct cRecordingHost {
    // hasBlock tells a message sent with a null block from one whose slots are all zero; without a
    // block, slots stays empty.
    struct cCall {
        int32_t message;
        bool hasBlock;
        std::vector<int64_t> slots;
    };
    std::vector<cCall> calls;
    int64_t answer = 0;
    std::function<void(int64_t*)> fill;  // writes back into the block (out slots)

    // The signature has no room for a user pointer, so the host comes from Current(), which must
    // not be null here. A block is read for its full kHostMessageSlots, so a sender has to supply
    // that many slots even when it uses only one.
    static int64_t Callback(cPluginRecord* record, int32_t message, void* block, int64_t) {
        cRecordingHost& host = *Current();
        cCall call{message, block != nullptr, {}};
        if (block != nullptr) {
            auto* slots = static_cast<int64_t*>(block);
            // Copied before fill runs, so the recorded slots are what the caller sent and not what
            // the host wrote back.
            call.slots.assign(slots, slots + kHostMessageSlots);
            if (host.fill)
                host.fill(slots);
        }
        host.calls.push_back(call);
        return host.answer;
    }
    // Returns a reference to the pointer itself, so the fixture can assign through it as well as
    // read it.
    static cRecordingHost*& Current() {
        static cRecordingHost* current = nullptr;
        return current;
    }
};

class HostMessages : public ::testing::Test {
protected:
    void SetUp() override {
        // Zeroing comes first because the lines after it set only the fields these tests depend
        // on.
        std::memset(&mRecord, 0, sizeof mRecord);
        mRecord.hostMajorVersion = kPluginHostMajorVersion;
        mRecord.hostMinorVersion = kPluginHostMinorVersion;
        mRecord.interfaceVersion = kPluginInterfaceVersion;
        mRecord.hostCallback = &cRecordingHost::Callback;
        cRecordingHost::Current() = &mHost;
    }
    // mHost is destroyed with the fixture, so the static pointer must not outlive it.
    void TearDown() override { cRecordingHost::Current() = nullptr; }

    cPluginRecord mRecord;
    cRecordingHost mHost;
};

int64_t Ptr(const void* pointer) { return int64_t(reinterpret_cast<uintptr_t>(pointer)); }
// The four bytes of the float are widened as unsigned, so the upper half of the slot is zero. For
// -2.0f the bits are 0xc0000000 and the slot is 0x00000000c0000000, a positive number; widening as
// signed would fill the upper half with ones.
int64_t FloatSlot(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return int64_t(bits);
}

// Each case calls one function and names the message and the leading slots the host must see; every slot past
// them must be zero.
TEST_F(HostMessages, EachFunctionPacksItsSlotsInTheHostsLayout) {
    // These are static so that the lambdas below can use them without capturing, and so that the
    // expected slots can hold the same addresses.
    static const char text[] = "t";
    static const char other[] = "o";
    static char buffer[8];
    static int32_t integer;
    // One byte past buffer, so the two addresses differ and a mix-up of requester and pixel
    // pointer shows.
    static void* const requester = buffer + 1;
    static const float corners[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct cCase {
        const char* name;
        std::function<void(cPluginRecord*)> call;
        int32_t message;
        std::vector<int64_t> slots;
    };
    // Expected slots follow the argument's type. Fixed-point arguments are scaled by 65536, so 1.5
    // becomes 0x18000 and 0.25 becomes 0x4000. Negative integers keep their sign across 64 bits,
    // while unsigned colours such as 0xff000000 leave the upper half zero. Many functions share
    // message 230 and differ by the number in the first slot, for example 2 for the title and 10
    // for a gadget.
    const std::vector<cCase> cases = {
        {"ProcessImage", [](cPluginRecord* r) { HostProcessImage(r); }, 130, {}},
        {"UpdateProgress", [](cPluginRecord* r) { HostUpdateProgress(r, -1, 7); }, 132, {-1, 7}},
        {"ShowMessage", [](cPluginRecord* r) { HostShowMessage(r, text); }, 134, {Ptr(text)}},
        {"RequestInteger", [](cPluginRecord* r) { HostRequestInteger(r, text, &integer, -5, 9); }, 136,
         {Ptr(text), Ptr(&integer), -5, 9}},
        {"GetImagePixels", [](cPluginRecord* r) { HostGetImagePixels(r, buffer, 1, 2, 3, 4, 5, -3); }, 140,
         {Ptr(buffer), 1, 2, 3, 4, 5, -3}},
        {"ViewQueryRect", [](cPluginRecord* r) { HostViewQueryRect(r, 1.5, -2.0, 0.25, 3.0, 9); }, 143,
         {0x18000, -0x20000, 0x4000, 0x30000, 9}},
        {"ViewQueryText", [](cPluginRecord* r) { HostViewQueryText(r, 1.0, 2.0, text, -1); }, 146,
         {0x10000, 0x20000, Ptr(text), -1}},
        {"OpenRequester", [](cPluginRecord* r) { HostOpenRequester(r, 1, 2, 3, 4, int64_t(1) << 40, text); }, 228,
         {1, 2, 3, 4, int64_t(1) << 40, Ptr(text)}},
        {"SetRequesterTitle", [](cPluginRecord* r) { HostSetRequesterTitle(r, requester, text); }, 230,
         {2, Ptr(requester), Ptr(text)}},
        {"AddGadget", [](cPluginRecord* r) { HostAddGadget(r, requester, 1, 2, 3, 4, 77, 0x100, text); }, 230,
         {10, Ptr(requester), 1, 2, 3, 4, 77, 0x100, Ptr(text)}},
        // The text goes before the position although it is the later argument.
        {"DrawRequesterText",
         [](cPluginRecord* r) { HostDrawRequesterText(r, requester, 5, 6, text, 7, 0xff000000u, 0x80000000u); },
         230, {20, Ptr(requester), Ptr(text), 5, 6, 7, 0xff000000ll, 0x80000000ll}},
        {"DrawRequesterTextClipped",
         [](cPluginRecord* r) {
             // The numeric arguments differ from one another, so two swapped slots cannot pass;
             // the negative ones also show that the sign survives widening.
             HostDrawRequesterTextClipped(r, requester, 5, 6, text, 7, 1u, 2u, -1, -2, -3, -4);
         },
         230, {27, Ptr(requester), Ptr(text), 5, 6, 7, 1, 2, -1, -2, -3, -4}},
        {"MeasureText", [](cPluginRecord* r) { HostMeasureText(r, 3, text, 4); }, 230, {29, 3, Ptr(text), 4}},
        {"AddValueGadget",
         [](cPluginRecord* r) {
             // The value 2^33 does not fit in 32 bits, so the case fails if that argument is
             // narrowed on its way to the slot.
             HostAddValueGadget(r, requester, 1, 2, 3, 4, 5, int64_t(1) << 33, 7, 8, 9, 10, 11, -12);
         },
         230, {32, Ptr(requester), 1, 2, 3, 4, 5, int64_t(1) << 33, 7, 8, 9, 10, 11, -12}},
        {"SetScrollerValuesXY", [](cPluginRecord* r) { HostSetScrollerValuesXY(r, requester, 3, 1, 2, 3, 4, 5, 6); },
         230, {33, Ptr(requester), 3, 1, 2, 3, 4, 5, 6}},
        {"OpenAngleDial", [](cPluginRecord* r) { HostOpenAngleDial(r, requester, 4, -1.5); }, 230,
         {40, Ptr(requester), 4, -0x18000}},
        {"DrawAngleDial", [](cPluginRecord* r) { HostDrawAngleDial(r, 90.0); }, 230, {41, 90 * 65536}},
        {"CloseAngleDial", [](cPluginRecord* r) { HostCloseAngleDial(r); }, 230, {42}},
        {"RequesterVisibility", [](cPluginRecord* r) { HostRequesterVisibility(r, requester, 5); }, 230,
         {46, Ptr(requester), 5}},
        {"PutRequesterPixels", [](cPluginRecord* r) { HostPutRequesterPixels(r, buffer, 1, 2, 3, 4, 0, requester); },
         232, {Ptr(buffer), 1, 2, 3, 4, 0, Ptr(requester)}},
        {"OpenRequesterEx", [](cPluginRecord* r) { HostOpenRequesterEx(r, 1, 2, 3, 4, 5, text, buffer); }, 233,
         {1, 2, 3, 4, 5, Ptr(text), Ptr(buffer)}},
        {"OpenChildRequesterEx", [](cPluginRecord* r) { HostOpenChildRequesterEx(r, 1, 2, buffer, 3, 4, 5); }, 234,
         {1, 2, Ptr(buffer), 3, 4, 5}},
        {"BlendPixelsInMode", [](cPluginRecord* r) { HostBlendPixelsInMode(r, text, other, buffer, 2, 0x10003); },
         629, {Ptr(text), Ptr(other), Ptr(buffer), 2, 0x10003}},
        {"GetConfigFileString",
         [](cPluginRecord* r) { HostGetConfigFileString(r, buffer, text, other, buffer + 2, text + 1, 6); }, 740,
         {Ptr(buffer), Ptr(text), Ptr(other), Ptr(buffer + 2), Ptr(text + 1), 6}},
        {"PerspectiveMapImageEx",
         [](cPluginRecord* r) {
             // The eight coordinates 1 to 8 arrive scaled by 65536, as 0x10000 to 0x80000, but the
             // last two arguments, -9 and 10, arrive unscaled.
             HostPerspectiveMapImageEx(r, buffer, buffer + 1, 1, 2, 3, 4, 5, 6, 7, 8, -9, 10);
         },
         958,
         {Ptr(buffer), Ptr(buffer + 1), 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x70000, 0x80000, -9,
          10}},
        {"GetVideoOutDeviceName", [](cPluginRecord* r) { HostGetVideoOutDeviceName(r, -1, 0xffffffffu); }, 1129,
         {-1, 0xffffffffll}},
        {"OpenTextTable", [](cPluginRecord* r) { HostOpenTextTable(r, "ferrule.loc", 0); }, 1228, {-1}},
        {"GetTableText", [](cPluginRecord* r) { HostGetTableText(r, buffer, 0x80000001u); }, 1230,
         {Ptr(buffer), 0x80000001ll}},
        {"AddVideoInDriver", [](cPluginRecord* r) { HostAddVideoInDriver(r, reinterpret_cast<cVideoInDriver*>(buffer)); },
         1528, {Ptr(buffer)}},
        {"GetVideoInDriver", [](cPluginRecord* r) { HostGetVideoInDriver(r, -2); }, 1529, {-2}},
        {"BlurImage", [](cPluginRecord* r) { HostBlurImage(r, buffer, 2.5, 0.5, 1); }, 1628,
         {2, Ptr(buffer), 0x28000, 0x8000, 1}},
        {"CreateVectorFont", [](cPluginRecord* r) { HostCreateVectorFont(r, text, 3, 4); }, 1638,
         {Ptr(text), Ptr(text), 3, 4}},
        {"UYVYToPixels", [](cPluginRecord* r) { HostUYVYToPixels(r, text, nullptr, buffer, 4); }, 1648,
         {2, Ptr(text), 0, Ptr(buffer), 4}},
        {"OverlayLine", [](cPluginRecord* r) { HostOverlayLine(r, 1.5f, -2.0f, 0.0f, 3.0f, 0xff00ff00u); }, 1688,
         {1, FloatSlot(1.5f), FloatSlot(-2.0f), 0, FloatSlot(3.0f), 0xff00ff00ll}},
        {"OverlayImage", [](cPluginRecord* r) { HostOverlayImage(r, 0.5f, 1.0f, corners, buffer); }, 1688,
         {5, FloatSlot(0.5f), FloatSlot(1.0f), FloatSlot(1), FloatSlot(2), FloatSlot(3), FloatSlot(4), FloatSlot(5),
          FloatSlot(6), FloatSlot(7), FloatSlot(8), Ptr(buffer)}},
        {"GetImageIds", [](cPluginRecord* r) { HostGetImageIds(r, 1, -1, 3, buffer, buffer + 4); }, 1708,
         {1, -1, 3, Ptr(buffer), Ptr(buffer + 4)}},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case must start from an empty list, since the checks below expect one call and look
        // at index 0.
        mHost.calls.clear();
        test.call(&mRecord);
        // An assertion rather than an expectation, because indexing an empty list would be
        // undefined; a failure here ends the whole test, not just this case.
        ASSERT_EQ(mHost.calls.size(), 1u);
        const auto& call = mHost.calls[0];
        EXPECT_EQ(call.message, test.message);
        ASSERT_TRUE(call.hasBlock);
        std::vector<int64_t> expected = test.slots;
        // The test cannot name the address of the literal inside the lambda, so this slot takes
        // the recorded value and only the message and the other slots are really compared.
        if (test.message == 1228)
            expected[0] = call.slots[0];  // the literal's address
        // Padding with zeros makes the comparison cover the full block, so a stray value in an
        // unused slot fails the case.
        expected.resize(kHostMessageSlots, 0);
        EXPECT_EQ(call.slots, expected);
    }
}

TEST_F(HostMessages, AnswersComeBackUnchangedAndPointerAnswersAsPointers) {
    static const char answer[] = "";
    mHost.answer = Ptr(answer);
    // A missing text id: the host answers an empty text, which arrives as that text, not as null.
    const char* text = HostGetTableText(&mRecord, nullptr, 5);
    // Both sides are const char pointers, so this compares addresses and not characters.
    EXPECT_EQ(text, answer);
    mHost.answer = -1;
    EXPECT_EQ(HostRequestReal(&mRecord, "x", nullptr, 0, 1), -1);
    EXPECT_EQ(HostCloseProgress(&mRecord), -1);
    ASSERT_EQ(mHost.calls.size(), 3u);
    // Index 2 is the HostCloseProgress call, after the text and the real-number request; it takes
    // no arguments and sends a null block.
    EXPECT_FALSE(mHost.calls[2].hasBlock);
    // Without a host callback nothing is called and the answer is 0.
    mRecord.hostCallback = nullptr;
    // The preset answer is still -1, so a 0 here cannot have come from the recording host. The
    // next line covers a null record as well as a null callback.
    EXPECT_EQ(HostShowMessage(&mRecord, "x"), 0);
    EXPECT_EQ(HostShowMessage(nullptr, "x"), 0);
    EXPECT_EQ(mHost.calls.size(), 3u);
}

TEST_F(HostMessages, RequestRealPassesPointersToCopiesOfItsBounds) {
    double value = 0.5;
    double seenMin = 0;
    double seenMax = 0;
    // The bounds are read while the call is running, because the pointers lead to copies that need
    // not exist once HostRequestReal has returned.
    mHost.fill = [&](int64_t* slots) {
        seenMin = *reinterpret_cast<const double*>(uintptr_t(slots[2]));
        seenMax = *reinterpret_cast<const double*>(uintptr_t(slots[3]));
    };
    HostRequestReal(&mRecord, "t", &value, -2.5, 7.25);
    EXPECT_EQ(seenMin, -2.5);
    EXPECT_EQ(seenMax, 7.25);
    // Unlike the bounds, the value goes as the address of the caller's own variable, so the host
    // can write the result straight into it.
    EXPECT_EQ(mHost.calls[0].slots[1], Ptr(&value));
}

TEST_F(HostMessages, RequesterRectReadsItsOutSlotsOnlyWhenTheAnswerIsNonZero) {
    mHost.fill = [](int64_t* slots) {
        slots[2] = 10;
        // Only the low 32 bits count: 0xfffffff6 read as a signed 32-bit number is -10, which is
        // what y must become.
        slots[3] = int64_t(0xabcd00000000) | 0xfffffff6;  // the high half is not part of the value
        slots[4] = 300;
        slots[5] = 200;
    };
    int32_t x = 0, y = 0, width = 0, height = 0;
    mHost.answer = 1;
    EXPECT_EQ(HostGetRequesterRect(&mRecord, nullptr, &x, &y, &width, &height), 1);
    EXPECT_EQ(mHost.calls[0].slots[0], 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -10);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    // Null outputs are skipped and the answer still comes back.
    EXPECT_EQ(HostGetRequesterRect(&mRecord, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    mHost.answer = 0;
    // The fill function still writes 10 into slot 2, so x keeping its 1 shows that an answer of 0
    // stops the copy.
    x = 1;
    EXPECT_EQ(HostGetRequesterRect(&mRecord, nullptr, &x, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(x, 1);
}

// Replaces the vector's content instead of appending, so an empty vector means the function was
// not run.
void RecordRange(int32_t worker, int32_t first, int32_t last, void* data) {
    auto* seen = static_cast<std::vector<int32_t>*>(data);
    *seen = {worker, first, last};
}

// The pairs check that the minor version matters only when the major is 5: 4.9 is too old despite
// its 9, and 9.0 is new enough despite its 0.
TEST_F(HostMessages, RunParallelCallsDirectlyOnHostsOlderThanFiveOne) {
    struct cCase {
        int32_t major, minor;
        bool sent;
    } cases[] = {{5, 0, false}, {4, 9, false}, {5, 1, true}, {9, 0, true}};
    for (const cCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.major) + "." + std::to_string(test.minor));
        mHost.calls.clear();
        mRecord.hostMajorVersion = test.major;
        mRecord.hostMinorVersion = test.minor;
        std::vector<int32_t> seen;
        HostRunParallel(&mRecord, &RecordRange, 3, 8, &seen);
        EXPECT_EQ(mHost.calls.size(), test.sent ? 1u : 0u);
        if (test.sent) {
            EXPECT_EQ(mHost.calls[0].message, 968);
            EXPECT_EQ(mHost.calls[0].slots[1], 3);
            EXPECT_EQ(mHost.calls[0].slots[2], 8);
            EXPECT_EQ(mHost.calls[0].slots[3], Ptr(&seen));
            // The recording host does not run the function it is sent, so an empty vector shows
            // that HostRunParallel did not also call it directly.
            EXPECT_TRUE(seen.empty());
        } else {
            // The direct call covers the whole range, 3 to 8, as worker 0.
            EXPECT_EQ(seen, (std::vector<int32_t>{0, 3, 8}));
        }
    }
}

// The arguments are red 1, green 2, blue 3 and alpha 4. With the default interface version they
// lie in memory as 3, 2, 1, 4, which is B, G, R, A. Copying the pixel to bytes checks the memory
// order itself, not the numeric value.
TEST_F(HostMessages, MakePixelWritesEachChannelAtTheRecordsPosition) {
    uint8_t bytes[4];
    const uint32_t pixel = HostMakePixel(&mRecord, 1, 2, 3, 4);
    std::memcpy(bytes, &pixel, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{3, 2, 1, 4}));
    EXPECT_TRUE(mHost.calls.empty());
    // The bytes of this value, from the lowest up, are 0, 1, 2, 3, and the channels land at those
    // positions.
    mRecord.interfaceVersion = 0x03020100u;  // R, G, B, A in memory
    const uint32_t rgba = HostMakePixel(&mRecord, 1, 2, 3, 4);
    std::memcpy(bytes, &rgba, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(HostFixedSlot, ConvertsToSixteenSixteenAndSaturatesOutsideTheRange) {
    // The slot is the value times 65536 in 64 bits. Above the unsigned range it becomes all ones,
    // which reads as -1 when signed; below the signed range it stops at INT64_MIN; not-a-number
    // gives 0. Since 2^63 has the same bits as INT64_MIN, 2^47 and -1e30 end in the same slot
    // value.
    struct cCase {
        double value;
        int64_t slot;
    } cases[] = {
        {1.0, 0x10000},
        {-0.5, -0x8000},
        {1.0 / 65536.0, 1},
        {-1.0 / 131072.0, 0},  // truncates toward zero
        {140737488355328.0, int64_t(uint64_t(1) << 63)},  // 2^47 x 2^16 = 2^63 goes as unsigned
        {1e30, -1},
        {-1e30, INT64_MIN},
        {std::nan(""), 0},
    };
    for (const cCase& test : cases)
        EXPECT_EQ(HostFixedSlot(test.value), test.slot) << test.value;
}

} // namespace
