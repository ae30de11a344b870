/*
 * Exercises cFilterStack with small images, mostly 3 x 2, whose blue byte carries the arithmetic:
 * the source is 3, an untouched destination 99, an in-place step filter doubles the value and an
 * out-of-place one adds its step. Recording hooks take the place of the panel, key bar and Escape
 * key; the fixtures install them before a test and remove them after it. The file tests save
 * stacks into a cConfigFile, damage it where needed and load it into another stack. The last part
 * renders a keyframed filter before and after such a round trip.
 */
#include "effects/filters/filter_stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/filters/filter_registry.h"
#include "effects/filters/internal/test_filters.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_double.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/internal/image_allocation.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nFilterTest::cLog;
using nFilterTest::cStepFilter;

// Records what the stack asks of the panel and answers the Escape test as told.
class cRecordingHooks : public nFilterStackNeighbours::cStackHooks {
public:
    bool IsUserBreak() override { return escape.load(); }
    void ReportMissingRender(const nFilterStack::cFilter& filter) override {
        (void)filter;
        ++missingRenderReports;
    }
    int32_t PushWaitCursor() override { return 0; }
    void PopWaitCursor(int32_t) override {}

    // Read on the watcher thread through IsUserBreak while the test's own thread sets it, hence
    // atomic.
    std::atomic<bool> escape{false};
    int missingRenderReports = 0;
};

// Blue sits in the low byte of the packed pixel and the high byte is 0xFF; Image(3) is six pixels
// of 0xFF000003.
cRGBABlock Image(uint8_t blue) {
    const uint32_t value = 0xFF000000u | blue;
    return cRGBABlock::ConstructFilled(3, 2, &value);
}

// Looks at blue alone; the other bytes are not compared.
bool AllBlue(const cRGBABlock& image, uint8_t blue) {
    for (int64_t i = 0; i < int64_t(image.Width()) * image.Height(); ++i) {
        if (image.Pixels()[i].b != blue) {
            return false;
        }
    }
    return true;
}

// The size matches Image, and frame 7 is what the logs show as "time 7". The context cannot be
// copied; the return works because C++17 builds it straight in the caller's variable.
cFilterRenderContext Context(int32_t frame = 7) {
    return cFilterRenderContext(3, 2, 24.0, 1.0, 0, 0, 20, frame, 1.0, false);
}

class FilterStackTest : public ::testing::Test {
protected:
    void SetUp() override { nFilterStackNeighbours::InstallHooks(&mHooks); }
    // Takes the pointer out of the global slot before mHooks dies with the fixture.
    void TearDown() override { nFilterStackNeighbours::InstallHooks(nullptr); }

    cRecordingHooks mHooks;
};

// ---------------------------------------------------------------------------------------------------------------
// Render order: which filters render, on which images, in what order, and what reaches the destination.

struct cFilterSpec {
    // Starts the filter's log lines and picks the stop filter.
    const char* tag;
    bool inPlace;
    bool active;
    // Added to blue by an out-of-place render; the in-place cases double the value instead.
    int step;
};

struct cRenderCase {
    const char* name;
    std::vector<cFilterSpec> filters;
    const char* stop; // tag of the stop filter, or null
    int32_t result;
    uint8_t blue; // of the destination afterwards (it starts at 99, the source at 3)
    std::vector<std::string> log;
};

// In the logs S is the source, D the destination and T the spare, which log.names does not list.
// Worked through for A, B, E: A doubles 3 to 6 in D, B writes 6 + 1 = 7 to T, E doubles T to 14,
// and the stack copies T back to D. Rows with a result other than 0 expect 99, the untouched
// destination, and an empty log.
TEST_F(FilterStackTest, RendersActiveFiltersInOrderThroughTheRightImages) {
    const std::vector<cRenderCase> cases = {
        {"one in place filter works in the destination",
         {{"A", true, true, 0}},
         nullptr,
         0,
         6,
         {"A: time 7", "A: source 3", "A: in place D", "A: result 6"}},
        {"one source-to-destination filter reads the source",
         {{"B", false, true, 1}},
         nullptr,
         0,
         4,
         {"B: time 7", "B: source 3", "B: render S->D", "B: result 4"}},
        {"the second of two source-to-destination filters writes the spare, copied back",
         {{"B", false, true, 1}, {"C", false, true, 10}},
         nullptr,
         0,
         14,
         {"B: time 7", "B: source 3", "B: render S->D", "B: result 4", "C: time 7", "C: source 4", "C: render D->T",
          "C: result 14"}},
        {"in place filters follow the current image",
         {{"A", true, true, 0}, {"B", false, true, 1}, {"E", true, true, 0}},
         nullptr,
         0,
         14,
         {"A: time 7", "A: source 3", "A: in place D", "A: result 6", "B: time 7", "B: source 6", "B: render D->T",
          "B: result 7", "E: time 7", "E: source 7", "E: in place T", "E: result 14"}},
        {"inactive filters are skipped; leading ones see the source pass through",
         {{"X", true, false, 0}, {"B", false, true, 1}, {"Y", false, false, 5}, {"A", true, true, 0}},
         nullptr,
         0,
         8,
         {"X: source 3", "X: result 3", "B: time 7", "B: source 3", "B: render S->D", "B: result 4", "A: time 7",
          "A: source 4", "A: in place D", "A: result 8"}},
        {"the stop filter and those after it are not rendered",
         {{"B", false, true, 1}, {"A", true, true, 0}, {"C", false, true, 10}},
         "A",
         0,
         4,
         {"B: time 7", "B: source 3", "B: render S->D", "B: result 4"}},
        {"a stop filter first leaves no active filter",
         {{"B", false, true, 1}, {"A", true, true, 0}},
         "B",
         kStackResultNoActive,
         99,
         {}},
        {"no active filter", {{"X", true, false, 0}, {"Y", false, false, 1}}, nullptr, kStackResultNoActive, 99, {}},
        {"an empty stack", {}, nullptr, kStackResultNoFilter, 99, {}},
    };
    for (const cRenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        cLog log;
        cFilterStack stack(cWString(u"stack"));
        nFilterStack::cFilter* stop = nullptr;
        for (const cFilterSpec& spec : c.filters) {
            auto* filter = new cStepFilter(&stack, spec.tag, spec.inPlace, spec.step, &log);
            filter->SetActive(spec.active);
            // Without a capture mode the source and result lines would be missing from the log.
            filter->SetCaptureMode(nFilterStack::cFilter::kCaptureBoth);
            stack.AddFilter(filter);
            // Compared as text: two equal literals need not share an address.
            if (c.stop != nullptr && std::string(c.stop) == spec.tag) {
                stop = filter;
            }
        }
        cRGBABlock source = Image(3);
        cRGBABlock destination = Image(99);
        // Set before rendering, as the log tells images apart by address.
        log.names = {&source, &destination};
        cFilterRenderContext context = Context();
        EXPECT_EQ(stack.Render(&source, &destination, stop, context), c.result);
        EXPECT_TRUE(AllBlue(destination, c.blue)) << int(destination.Pixels()[0].b);
        // The source must come out unchanged in each case, in-place filters included.
        EXPECT_TRUE(AllBlue(source, 3));
        EXPECT_EQ(log.lines, c.log);
    }
}

// The first active filter renders from the source into the destination: a spare image is made only when a later
// filter renders out of place. Image allocations are made to fail (each tries twice) to see which renders take one.
// Before, a stack whose only out-of-place filter came first took a spare it never rendered into.
TEST_F(FilterStackTest, OnlyALaterOutOfPlaceFilterTakesASpareImage) {
    struct cCase {
        const char* name;
        std::vector<cFilterSpec> filters;
        int32_t result;
        uint8_t blue;
    };
    // The rows with result 0 prove that no image was allocated: 3 + 1 = 4, then doubled to 8. The
    // failing rows keep 99 because the spare is made before any filter renders.
    const std::vector<cCase> cases = {
        {"one source-to-destination filter", {{"B", false, true, 1}}, 0, 4},
        {"a source-to-destination filter before an in-place one", {{"B", false, true, 1}, {"A", true, true, 0}}, 0, 8},
        {"an inactive out-of-place filter after it", {{"B", false, true, 1}, {"C", false, false, 10}}, 0, 4},
        {"a second source-to-destination filter",
         {{"B", false, true, 1}, {"C", false, true, 10}},
         kStackResultNoMemory,
         99},
        {"an out-of-place filter after an in-place one",
         {{"A", true, true, 0}, {"B", false, true, 1}},
         kStackResultNoMemory,
         99},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFilterStack stack(cWString(u"stack"));
        for (const cFilterSpec& spec : c.filters) {
            auto* filter = new cStepFilter(&stack, spec.tag, spec.inPlace, spec.step, nullptr);
            filter->SetActive(spec.active);
            stack.AddFilter(filter);
        }
        cRGBABlock source = Image(3);
        cRGBABlock destination = Image(99);
        cFilterRenderContext context = Context();
        // Two forced failures use up both tries of one image, so the first image made inside
        // Render fails. Source and destination exist by now and are not affected.
        nImageAllocation::ForceFailuresForTesting(2);
        EXPECT_EQ(stack.Render(&source, &destination, nullptr, context), c.result);
        // Clears failures that no allocation used up, which would otherwise hit the next image.
        nImageAllocation::ForceFailuresForTesting(0);
        EXPECT_TRUE(AllBlue(destination, c.blue)) << int(destination.Pixels()[0].b);
    }
}

TEST_F(FilterStackTest, ImagesThatCannotTakeTheResultAreRefused) {
    cFilterStack stack(cWString(u"stack"));
    stack.AddFilter(new cStepFilter(&stack, "B", false, 1, nullptr));
    cRGBABlock source = Image(3);
    // 0x63 is 99, so the check below can tell that nothing was written.
    const uint32_t value = 0xFF000063u;
    cRGBABlock wider = cRGBABlock::ConstructFilled(4, 2, &value);
    cFilterRenderContext context = Context();
    // 4 x 2 against 3 x 2: refused before the first filter renders.
    EXPECT_EQ(stack.Render(&source, &wider, nullptr, context), kStackResultBadImage);
    EXPECT_TRUE(AllBlue(wider, 99));
    // A null source is refused as well; the image called source serves here as a valid
    // destination.
    EXPECT_EQ(stack.Render(nullptr, &source, nullptr, context), kStackResultBadImage);
}

// ---------------------------------------------------------------------------------------------------------------
// Abort

TEST_F(FilterStackTest, AnAbortSkipsTheRestAndLeavesTheSource) {
    // The first filter raises Abort during its own render, so B must not run and the destination
    // must hold the source's 3, not A's result. The return value is still 0.
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "aborted in place" : "aborted from source to destination");
        cLog log;
        cFilterStack stack(cWString(u"stack"));
        auto* first = new cStepFilter(&stack, "A", inPlace, 1, &log);
        first->SetAbortAfter(true);
        stack.AddFilter(first);
        // B is out of place, so the render takes a spare and the abort path also passes its
        // release.
        stack.AddFilter(new cStepFilter(&stack, "B", false, 10, &log));
        cRGBABlock source = Image(3);
        cRGBABlock destination = Image(99);
        log.names = {&source, &destination};
        cFilterRenderContext context = Context();
        EXPECT_EQ(stack.Render(&source, &destination, nullptr, context), 0);
        EXPECT_TRUE(AllBlue(destination, 3));
        for (const std::string& line : log.lines) {
            // rfind with position 0 tests whether the line starts with "B:".
            EXPECT_EQ(line.rfind("B:", 0), std::string::npos) << line;
        }
    }
}

// Waits in its render until the Escape watcher sets the abort flag (at most a few seconds).
class cWaitingFilter : public cStepFilter {
public:
    using cStepFilter::cStepFilter;
    // The watcher first asks for Escape after about 255 ms. The limit of 5 s ends the wait if the
    // flag does not come, and sawAbort then stays false.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!context.Abort && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sawAbort = context.Abort != 0;
        // The base step still runs, so the log shows W's render even though its result is replaced
        // by the source.
        cStepFilter::RenderInPlace(image, context);
    }
    bool sawAbort = false;
};

TEST_F(FilterStackTest, EscapeDuringARenderStopsIt) {
    cLog log;
    cFilterStack stack(cWString(u"stack"));
    auto* waiting = new cWaitingFilter(&stack, "W", true, 0, &log);
    stack.AddFilter(waiting);
    stack.AddFilter(new cStepFilter(&stack, "B", false, 10, &log));
    cRGBABlock source = Image(3);
    cRGBABlock destination = Image(99);
    log.names = {&source, &destination};
    cFilterRenderContext context = Context();
    mHooks.escape = true;
    EXPECT_EQ(stack.Render(&source, &destination, nullptr, context), 0);
    EXPECT_TRUE(waiting->sawAbort);
    EXPECT_TRUE(AllBlue(destination, 3));
    // No capture mode is set here, so the render line is W's last, and B has none.
    EXPECT_EQ(log.lines.back(), "W: in place D");

    // Without Escape the watcher ends with the render and the whole stack renders.
    mHooks.escape = false;
    // A new context is needed: Abort stays 1 in the first.
    cFilterRenderContext calm = Context();
    auto* quick = new cStepFilter(&stack, "A", true, 0, &log);
    stack.RemoveFilter(waiting);
    // RemoveFilter gave the filter back without deleting it, so the test has to.
    delete waiting;
    stack.InsertFilter(0, quick);
    EXPECT_EQ(stack.Render(&source, &destination, nullptr, calm), 0);
    EXPECT_FALSE(calm.Abort);
    // A doubles 3 to 6, then B adds 10.
    EXPECT_TRUE(AllBlue(destination, 16));
}

// ---------------------------------------------------------------------------------------------------------------
// The base render operations

TEST_F(FilterStackTest, AFilterWithoutARenderPassesTheFrameThroughAndIsReportedOnce) {
    // The pass-through frame stays 3 and B makes it 4, in both passes. The report belongs to the
    // filter: two renders of one filter give one report, and the new filter of the next round
    // gives its own.
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "source to destination");
        mHooks.missingRenderReports = 0;
        cFilterStack stack(cWString(u"stack"));
        stack.AddFilter(new nFilterTest::cNoRenderFilter(&stack, inPlace));
        stack.AddFilter(new cStepFilter(&stack, "B", false, 1, nullptr));
        cRGBABlock source = Image(3);
        for (int pass = 0; pass < 2; ++pass) {
            cRGBABlock destination = Image(99);
            cFilterRenderContext context = Context();
            EXPECT_EQ(stack.Render(&source, &destination, nullptr, context), 0);
            EXPECT_TRUE(AllBlue(destination, 4));
        }
        EXPECT_EQ(mHooks.missingRenderReports, 1);

        // Called directly, each base operation leaves its image as the frame came in.
        cRGBABlock image = Image(5);
        cFilterRenderContext context = Context();
        // Both operations are called on the same filter, whichever of the two the stack itself
        // would choose by IsInPlace.
        stack.FilterAt(0)->RenderInPlace(&image, context);
        EXPECT_TRUE(AllBlue(image, 5));
        cRGBABlock target = Image(99);
        stack.FilterAt(0)->Render(&image, &target, context);
        EXPECT_TRUE(AllBlue(target, 5));
    }
}

TEST_F(FilterStackTest, TheRenderContextKeepsItsWorkBuffers) {
    cFilterRenderContext context(16, 8, 25.0, 1.0, 0, 0, 0, 0, 1.0, true);
    cRGBABlock* image = context.WorkImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 16);
    EXPECT_EQ(image->Height(), 8);
    // The second call must return the cached image, not another of the same size.
    EXPECT_EQ(context.WorkImage(), image);
    cMask16Block* mask = context.WorkMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(context.WorkMask(), mask);
    // The last sample of the last row; the mask is made cleared.
    EXPECT_EQ(mask->Row(7)[15], 0);

    // A negative width leaves an image without pixels and a mask without samples, which must be
    // turned into null rather than kept.
    cFilterRenderContext impossible(-4, 8, 25.0, 1.0, 0, 0, 0, 0, 1.0, false);
    EXPECT_EQ(impossible.WorkImage(), nullptr);
    EXPECT_EQ(impossible.WorkMask(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Saving and loading

nFilterStack::cFilter* CreateStepFilter(const cGUID&, cFilterStack* stack, cConfigFile*) {
    // The user name and active flag are not set here; they come from the file when Load reads the
    // filter.
    return new cStepFilter(stack, "loaded", false, 1, nullptr);
}

void RegisterStepFilter() {
    // Registration appends without a duplicate check, so the static limits it to one per process,
    // however many fixtures call this.
    static const int32_t token =
        RegisterFilterClass(1, cStepFilter::StaticClassAUID(), cWString(u"StepFilter"), CreateStepFilter);
    (void)token;
}

class FilterStackFileTest : public FilterStackTest {
protected:
    void SetUp() override {
        // The override replaces the base version, which still has to run to install the hooks.
        FilterStackTest::SetUp();
        RegisterStepFilter();
    }

    // A stack of filters named by their user names, active as given.
    static void Fill(cFilterStack& stack, const std::vector<std::pair<const char16_t*, bool>>& filters) {
        for (const auto& [name, active] : filters) {
            auto* filter = new cStepFilter(&stack, "saved", true, 0, nullptr);
            filter->SetUserName(cWString(name));
            filter->SetActive(active);
            stack.AddFilter(filter);
        }
    }

    // Gives "first+" for an active filter called first and "second-" for an inactive one.
    // Narrowing each UTF-16 unit is enough for the ASCII names used here.
    static std::vector<std::string> Names(const cFilterStack& stack) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < stack.FilterCount(); ++i) {
            const cWString& name = *stack.FilterAt(i)->UserName();
            names.emplace_back(name.View().begin(), name.View().end());
            names.back() += stack.FilterAt(i)->IsActive() ? "+" : "-";
        }
        return names;
    }

    const cWString mSection{u"Stack"};
    const cFilePath mFolder{cWString(u"/tmp/stackfiles")};
};

TEST_F(FilterStackFileTest, AStackComesBackInOrderWithItsFlags) {
    cFilterStack saved(cWString(u"saved"));
    Fill(saved, {{u"first", true}, {u"second", false}, {u"third", true}});
    cConfigFile file;
    EXPECT_TRUE(saved.Save(file, mSection, mFolder));
    EXPECT_EQ(file.GetInt(mSection, cWString(u"Count"), -1), 3);
    // Filter_01 is the second entry, counted from 00, and holds the instance identifier that names
    // the filter's own section.
    EXPECT_EQ(file.GetString(mSection, cWString(u"Filter_01"), u""), saved.FilterAt(1)->InstanceAUID().ToString());

    cFilterStack loaded(cWString(u"loaded"));
    // An earlier filter, which Load has to delete and not keep in front of the loaded ones.
    Fill(loaded, {{u"old", true}});
    EXPECT_TRUE(loaded.Load(file, mSection, mFolder, false, true));
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"first+", "second-", "third+"}));
    for (int32_t i = 0; i < loaded.FilterCount(); ++i) {
        EXPECT_EQ(loaded.FilterAt(i)->Stack(), &loaded);
        // Every loaded filter is a new instance.
        EXPECT_NE(loaded.FilterAt(i)->InstanceAUID(), saved.FilterAt(i)->InstanceAUID());
    }
    EXPECT_TRUE(file.HasSection(mSection));
}

TEST_F(FilterStackFileTest, UnknownClassesAreSkippedAndSectionsRemovedWhenAsked) {
    cFilterStack saved(cWString(u"saved"));
    Fill(saved, {{u"first", true}, {u"second", true}, {u"third", false}});
    cConfigFile file;
    saved.Save(file, mSection, mFolder);
    const cWString second = saved.FilterAt(1)->InstanceAUID().ToString();
    const cWString third = saved.FilterAt(2)->InstanceAUID().ToString();
    // No filter is registered under this identifier, so the second entry is skipped.
    file.SetString(second, cWString(u"ClassAUID"), cWString(u"00000000-1111-2222-3333-444444444444"));
    // The class identifier may be stored in upper case.
    file.SetString(third, cWString(u"ClassAUID"), cWString(u"7E1B53A0-3C41-4C7E-9A55-0D7F3A1C2B01"));
    // Gives the section at least one key, so that its removal can be observed.
    file.SetString(second + u"-keys", cWString(u"x"), cWString(u"1"));

    cFilterStack loaded(cWString(u"loaded"));
    EXPECT_TRUE(loaded.Load(file, mSection, mFolder, true, true));
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"first+", "third-"}));
    EXPECT_FALSE(file.HasSection(mSection));
    // The skipped filter's sections go as well.
    EXPECT_FALSE(file.HasSection(second));
    EXPECT_FALSE(file.HasSection(second + u"-keys"));
    EXPECT_FALSE(file.HasSection(third));
}

struct cDamagedCase {
    const char* name;
    // Raw text for the Count key, as a damaged file might hold it.
    const char16_t* count;
    const char16_t* firstKey; // the value of "Filter_00"; null keeps the saved one
    size_t filters;
};

// Count and two Filter keys make three keys in the section. A claim of 2147483647 is cut to 3, and
// a claim of 3 stands; both end with a round that finds no entry, leaving 2 filters. A bad first
// entry costs that filter alone, so 1 remains. The filter called old is gone in each case.
TEST_F(FilterStackFileTest, DamagedStackSectionsLoadWhatTheyHold) {
    const std::vector<cDamagedCase> cases = {
        {"a count of 0 empties the stack", u"0", nullptr, 0},
        {"a negative count", u"-7", nullptr, 0},
        {"a count beyond the entries stops at the entries", u"2147483647", nullptr, 2},
        {"a count of three for two entries", u"3", nullptr, 2},
        {"an entry that is no identifier", u"2", u"not-an-identifier", 1},
        {"an entry naming a missing section", u"2", u"01234567-89ab-cdef-0123-456789abcdef", 1},
    };
    for (const cDamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFilterStack saved(cWString(u"saved"));
        Fill(saved, {{u"first", true}, {u"second", true}});
        cConfigFile file;
        saved.Save(file, mSection, mFolder);
        file.SetString(mSection, cWString(u"Count"), cWString(c.count));
        if (c.firstKey != nullptr) {
            file.SetString(mSection, cWString(u"Filter_00"), cWString(c.firstKey));
        }
        cFilterStack loaded(cWString(u"loaded"));
        Fill(loaded, {{u"old", true}});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(loaded.Load(file, mSection, mFolder, false, true));
        // Guards against a loop that follows the claimed count into billions of lookups.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(size_t(loaded.FilterCount()), c.filters);
    }
}

TEST_F(FilterStackFileTest, FilterKeysAreNumberedWithAtLeastTwoDigits) {
    cFilterStack stack(cWString(u"big"));
    // 101 filters get the numbers 0 to 100, which takes in the change from two digits to three.
    for (int i = 0; i < 101; ++i) {
        stack.AddFilter(new cStepFilter(&stack, "n", true, 0, nullptr));
    }
    cConfigFile file;
    stack.Save(file, mSection, mFolder);
    for (const char16_t* key : {u"Filter_00", u"Filter_09", u"Filter_10", u"Filter_99", u"Filter_100"}) {
        // Ten units can be read from each literal: "Filter_100" has ten, "Filter_00" has nine and
        // its terminator.
        EXPECT_TRUE(file.HasKey(mSection, cWString(key))) << std::string(key, key + 10);
    }
    EXPECT_FALSE(file.HasKey(mSection, cWString(u"Filter_0")));
    EXPECT_FALSE(file.HasKey(mSection, cWString(u"Filter_101")));
}

TEST_F(FilterStackFileTest, AFilterPresetReplacesTheStack) {
    cFilterStack source(cWString(u"source"));
    Fill(source, {{u"preset", false}});
    cConfigFile file;
    // The section has to be called "Filter", the one LoadFilterPreset reads.
    source.FilterAt(0)->Save(file, mFolder, cWString(u"Filter"));

    cFilterStack stack(cWString(u"stack"));
    Fill(stack, {{u"a", true}, {u"b", true}});
    EXPECT_TRUE(stack.LoadFilterPreset(file, mFolder));
    EXPECT_EQ(Names(stack), (std::vector<std::string>{"preset-"}));

    // An unregistered class: the old filter is deleted, none takes its place, and the call still
    // returns true.
    file.SetString(cWString(u"Filter"), cWString(u"ClassAUID"), cWString(u"00000000-0000-0000-0000-00000000abcd"));
    EXPECT_TRUE(stack.LoadFilterPreset(file, mFolder));
    EXPECT_EQ(stack.FilterCount(), 0);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Time forwarding and the panel

class cPanelRecorder : public cRecordingHooks {
public:
    bool IsPanelOpen() override { return open; }
    nFilterStack::cFilter* SelectedFilter() override { return selected; }
    // Records the call and lets the base hook put the filter into the stack; without that the
    // reload test would find no filters.
    void InsertFilter(cFilterStack* stack, nFilterStack::cFilter* filter, int32_t index) override {
        calls.push_back("insert " + std::to_string(index));
        cRecordingHooks::InsertFilter(stack, filter, index);
    }
    void BeginReload(cFilterStack*, cConfigFile&, const cWString& section, const cFilePath&) override {
        calls.push_back("reload " + std::string(section.View().begin(), section.View().end()));
    }
    bool EffectKeyBarShown() override { return keyBarShown; }
    // Keeps the callbacks, so that a test can play the key bar and call them while its stack is
    // alive.
    void AttachKeyBar(cKeyList* keys, std::function<void(double)> timeChanged, std::function<void(double)> setTime,
                      std::function<double(double)> mapTime, std::function<void()> refresh) override {
        attached = keys;
        onTimeChanged = std::move(timeChanged);
        onSetTime = std::move(setTime);
        onMapTime = std::move(mapTime);
        onRefresh = std::move(refresh);
    }

    bool open = false;
    bool keyBarShown = false;
    nFilterStack::cFilter* selected = nullptr;
    std::vector<std::string> calls;
    cKeyList* attached = nullptr;
    std::function<void(double)> onTimeChanged;
    std::function<void(double)> onSetTime;
    std::function<double(double)> onMapTime;
    std::function<void()> onRefresh;
};

class FilterStackPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        nFilterStackNeighbours::InstallHooks(&mHooks);
        RegisterStepFilter();
    }
    void TearDown() override { nFilterStackNeighbours::InstallHooks(nullptr); }

    cPanelRecorder mHooks;
};

TEST_F(FilterStackPanelTest, TimesReachEveryFilterWhileTheStackIsBusy) {
    cFilterStack stack(cWString(u"stack"));
    std::vector<std::string> heard;
    for (const char* tag : {"a", "b"}) {
        auto* filter = new cStepFilter(&stack, tag, true, 0, nullptr);
        // Each listener notes the busy depth at the moment it is told the time; it has to be 1
        // inside the call and 0 again at the end.
        filter->SetTimeListener([&heard, &stack, tag](double time) {
            heard.push_back(std::string(tag) + " " + std::to_string(int(time)) + " busy " +
                            std::to_string(stack.BusyDepth()));
        });
        stack.AddFilter(filter);
    }
    stack.SetTimeAll(5);
    stack.TimeChangedAll(8);
    EXPECT_EQ(heard, (std::vector<std::string>{"a 5 busy 1", "b 5 busy 1", "a 8 busy 1", "b 8 busy 1"}));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(stack.FilterAt(i)->KeyList()->currentTime, 8.0);
    }
    heard.clear();
    // Moves b's key list alone, with no word to the listener; RefreshTimes then reports 8 for a
    // and 3 for b.
    stack.FilterAt(1)->KeyList()->SetTime(3, false);
    stack.RefreshTimes();
    EXPECT_EQ(heard, (std::vector<std::string>{"a 8 busy 1", "b 3 busy 1"}));
    EXPECT_EQ(stack.BusyDepth(), 0);
}

TEST_F(FilterStackPanelTest, TheKeyBarGetsTheKeysOnlyWhileItShowsEffectKeys) {
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new cStepFilter(&stack, "a", true, 0, nullptr);
    stack.AddFilter(filter);
    ASSERT_NE(stack.Keys(), nullptr);
    EXPECT_EQ(stack.Keys()->owner, &stack);
    EXPECT_STREQ(stack.Keys()->idText, "fakekeys");

    // Key bar hidden: the list comes back, but nothing is attached.
    EXPECT_EQ(stack.BindKeyList(stack.Keys()), stack.Keys());
    EXPECT_EQ(mHooks.attached, nullptr);

    mHooks.keyBarShown = true;
    EXPECT_EQ(stack.BindKeyList(filter->KeyList()), filter->KeyList());
    EXPECT_EQ(mHooks.attached, filter->KeyList());
    // The list attached is the filter's, yet the callbacks go to the stack and through it to every
    // filter.
    mHooks.onSetTime(4);
    EXPECT_DOUBLE_EQ(filter->KeyList()->currentTime, 4.0);
    mHooks.onTimeChanged(6);
    EXPECT_DOUBLE_EQ(filter->KeyList()->currentTime, 6.0);
    // No panel is open, so MapTime returns its argument.
    EXPECT_DOUBLE_EQ(mHooks.onMapTime(2.5), 2.5);
}

TEST_F(FilterStackPanelTest, MapTimeFollowsTheSelectedFiltersWrapper) {
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new cStepFilter(&stack, "a", true, 0, nullptr);
    stack.AddFilter(filter);
    cKeyList* keys = filter->KeyList();
    keys->CreateTrack(5, "t", 1, cKeyArgs::Real(0.0));
    // Two keys, at 0 and 10, give the wrapper a range to map within.
    for (double time : {0.0, 10.0}) {
        keys->SetTime(time, false);
        keys->AddKey(5);
    }
    cProfile* curve = filter->TimeWrapperProfile();
    // The curve falls from 1 to 0, which runs time backwards: 3 of 10 is 0.3, the curve gives 0.7,
    // and the mapped time is 7.
    curve->SetPoint(0, {0, 1});
    curve->SetPoint(1, {1, 0});
    filter->SetTimeWrapper(true);

    struct cCase {
        bool open;
        bool selected;
        double mapped;
    };
    // Mapping needs both an open panel and a selected filter; if either is missing, 3 stays 3.
    for (const cCase& c : std::vector<cCase>{{false, true, 3.0}, {true, false, 3.0}, {true, true, 7.0}}) {
        mHooks.open = c.open;
        mHooks.selected = c.selected ? filter : nullptr;
        EXPECT_DOUBLE_EQ(stack.MapTime(3.0), c.mapped) << c.open << c.selected;
    }
}

TEST_F(FilterStackPanelTest, AnOpenPanelReloadsTheStackThroughItsRows) {
    cFilterStack saved(cWString(u"saved"));
    saved.AddFilter(new cStepFilter(&saved, "a", true, 0, nullptr));
    saved.AddFilter(new cStepFilter(&saved, "b", true, 0, nullptr));
    cConfigFile file;
    const cWString section(u"Stack");
    saved.Save(file, section, cFilePath());

    struct cCase {
        bool open;
        bool withoutPanel;
        std::vector<std::string> calls;
    };
    // Only the first row goes through the panel: withoutPanel wins over an open panel, and a
    // closed one is passed by. The filters arrive in all three cases; -1 asks for the end of the
    // list.
    const std::vector<cCase> cases = {
        {true, false, {"reload Stack", "insert -1", "insert -1"}},
        {true, true, {}},
        {false, false, {}},
    };
    for (const cCase& c : cases) {
        mHooks.open = c.open;
        mHooks.calls.clear();
        cFilterStack loaded(cWString(u"loaded"));
        loaded.Load(file, section, cFilePath(), false, c.withoutPanel);
        EXPECT_EQ(mHooks.calls, c.calls);
        EXPECT_EQ(loaded.FilterCount(), 2);
    }
}

TEST_F(FilterStackPanelTest, SnapshotsTouchOnlyActiveFilters) {
    cFilterStack stack(cWString(u"stack"));
    // A bare double parameter that starts at 1.0. Its empty overrides keep key tracks and
    // notifications out of the test, so that nothing but SetValue and RestoreActive changes the
    // value.
    struct cCountingParameter : public nFilterStack::cSimpleParameter<double> {
        explicit cCountingParameter(nFilterStack::cFilter* filter)
            : cSimpleParameter(filter, cWString(u"p"), nFilterStack::kParameterTypeDouble, true, 0, 0, cWString(),
                               cWString(), 1.0, 1.0) {
            AddKeyTrackId(0, 0);
        }
        void SetKeyTrackIds(const cValueArray<int32_t>&) override {}
        void NotifyValueChanged(nFilterStack::tPassThrough, nFilterStack::tPassThrough) override {}
        void EvaluateAt(double, double) override {}
    };
    std::vector<cCountingParameter*> parameters;
    // Index 0 becomes the active filter, index 1 the inactive one.
    for (bool active : {true, false}) {
        auto* filter = new cStepFilter(&stack, "f", true, 0, nullptr);
        filter->SetActive(active);
        parameters.push_back(new cCountingParameter(filter));
        filter->AddParameter(parameters.back());
        stack.AddFilter(filter);
    }
    stack.SnapshotActive(0, 10);
    EXPECT_TRUE(parameters[0]->SnapshotTaken());
    EXPECT_FALSE(parameters[1]->SnapshotTaken());
    parameters[0]->SetValue(5.0);
    stack.RestoreActive(0, 10);
    // Restoring uses the snapshot up and brings 5.0 back to the 1.0 held when it was taken.
    EXPECT_FALSE(parameters[0]->SnapshotTaken());
    EXPECT_DOUBLE_EQ(parameters[0]->Value(), 1.0);
}

} // namespace

namespace {

// Writes its keyframed level into the blue byte.
class cLevelFilter : public nFilterStack::cFilter {
public:
    static const cGUID& StaticClassAUID() {
        static const cGUID id = cGUID::Parse("7e1b53a0-3c41-4c7e-9a55-0d7f3a1c2b11");
        return id;
    }
    explicit cLevelFilter(cFilterStack* stack) : cFilter(stack, cWString(u"Level"), cWString(u"Level"), true) {
        // The bounds of 0 and 255 keep the value within the uint8_t it is cast to when rendering.
        mLevel = new nFilterStack::cParameterBoundedDouble(this, cWString(u"Level"), 50.0, 0.0, 255.0, false, 0, 0,
                                                           cWString(u"Level"), cWString(), 1.0);
        AddParameter(mLevel);
    }
    bool IsInPlace() override { return true; }
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticClassAUID(); }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext&) override {
        for (int64_t i = 0; i < int64_t(image->Width()) * image->Height(); ++i) {
            // Value() is the level at the frame's time, which the stack set before calling this.
            image->Pixels()[i].b = uint8_t(mLevel->Value());
        }
    }
    nFilterStack::cParameterBoundedDouble* mLevel;
};

nFilterStack::cFilter* CreateLevelFilter(const cGUID&, cFilterStack* stack, cConfigFile*) {
    return new cLevelFilter(stack);
}

// Keys of 10 at frame 0 and 90 at frame 8 rise by 10 a frame, so frames 0, 2, 4, 6 and 8 give 10,
// 30, 50, 70 and 90. The bytes are compared between the two stacks and the levels with these
// numbers, so two equal but wrong renders would fail as well.
TEST_F(FilterStackFileTest, AKeyframedStackRendersTheSameFramesAfterReloading) {
    static const int32_t token =
        RegisterFilterClass(0, cLevelFilter::StaticClassAUID(), cWString(u"Level"), CreateLevelFilter);
    (void)token;
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cLevelFilter(&saved);
    saved.AddFilter(filter);
    // The key button sets the first key; a value set later, at another time, keys itself.
    filter->SetCurrentTime(0);
    filter->mLevel->SetValue(10);
    filter->mLevel->ToggleKey();
    filter->SetCurrentTime(8);
    filter->mLevel->SetValue(90);
    ASSERT_EQ(filter->KeyList()->KeyCount(0), 2);
    cConfigFile file;
    saved.Save(file, mSection, mFolder);
    cFilterStack loaded(cWString(u"loaded"));
    loaded.Load(file, mSection, mFolder, false, true);
    ASSERT_EQ(loaded.FilterCount(), 1);

    std::vector<int> levels;
    for (int32_t frame = 0; frame <= 8; frame += 2) {
        cRGBABlock source = Image(3);
        cRGBABlock first = Image(0);
        cRGBABlock second = Image(0);
        cFilterRenderContext one = Context(frame);
        cFilterRenderContext two = Context(frame);
        ASSERT_EQ(saved.Render(&source, &first, nullptr, one), 0);
        ASSERT_EQ(loaded.Render(&source, &second, nullptr, two), 0);
        // 3 x 2 pixels of 4 bytes: the whole image, not blue alone.
        EXPECT_EQ(std::memcmp(first.Pixels(), second.Pixels(), 3 * 2 * 4), 0) << "frame " << frame;
        levels.push_back(second.Pixels()[0].b);
    }
    EXPECT_EQ(levels, (std::vector<int>{10, 30, 50, 70, 90}));
}

} // namespace
