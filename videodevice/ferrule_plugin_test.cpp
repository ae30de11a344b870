// A small host that loads the built plug-in module as the program does and answers the four messages it sends.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/plugin_record.h"
#include "videodevice/capture_io.h"
#include "videodevice/internal/recorded_frames_test_support.h"

namespace {

using tOpen = int32_t (*)(cPluginRecord*);
using tAbout = int64_t (*)(cPluginRecord*);
using tParameters = int32_t (*)(cPluginRecord*);
using tMsg = int32_t (*)(cPluginRecord*, int32_t, void*, void*);
using tClose = void (*)(cPluginRecord*);

// What the fake program will answer and what it has been told. Tests set hasTable and texts before
// calling an entry; the callback appends to the vectors, and nothing empties them in between, so a
// test that opens several times sees the sum of its calls.
struct cTestHost {
    bool hasTable = false;
    std::map<uint32_t, std::string> texts;
    std::vector<std::string> tableFiles;
    std::vector<cVideoInDriver*> drivers;
    std::vector<std::string> shown;
    // Its address, not its value, is used: it is the non-null handle the plug-in gets for its text
    // table.
    int table = 0;
    // Keeps the last text handed out alive, because the plug-in receives a bare pointer into it.
    // The next lookup overwrites it.
    std::string answer;
};
// The host of the running test. The callback does not use the record it is given and reaches the
// test's data through this pointer.
cTestHost* gHost = nullptr;

// The block is read as an array of 64-bit slots, with pointers carried as integers. A message
// without a case here fails the running test, so a new request made by the plug-in needs its own
// case.
int64_t HostCallback(cPluginRecord*, int32_t message, void* block, int64_t) {
    auto* slots = static_cast<int64_t*>(block);
    const auto text = [](int64_t slot) { return reinterpret_cast<const char*>(uintptr_t(slot)); };
    switch (message) {
    case 1228:
        gHost->tableFiles.push_back(text(slots[0]));
        return gHost->hasTable ? int64_t(reinterpret_cast<uintptr_t>(&gHost->table)) : 0;
    case 1230: {
        // The handle must come back exactly as it was given out.
        EXPECT_EQ(slots[0], int64_t(reinterpret_cast<uintptr_t>(&gHost->table)));
        auto found = gHost->texts.find(uint32_t(slots[1]));
        // An unknown text id gets an empty string, not null. The plug-in is expected to use its
        // default then, just as it does without a table.
        gHost->answer = found != gHost->texts.end() ? found->second : "";
        return int64_t(reinterpret_cast<uintptr_t>(gHost->answer.c_str()));
    }
    // The driver stays the property of the plug-in: PI_Close destroys it, so a test must not use
    // the stored pointer after closing.
    case 1528:
        gHost->drivers.push_back(reinterpret_cast<cVideoInDriver*>(uintptr_t(slots[0])));
        return 0;
    case 134:
        gHost->shown.push_back(text(slots[0]));
        return 0;
    default:
        ADD_FAILURE() << "unexpected message " << message;
        return 0;
    }
}

// The names the module's dynamic symbol table defines for other objects to bind to (global, weak and unique symbols
// that are not hidden), read from the file as the dynamic linker sees it; empty when the file is not a 64-bit ELF.
std::set<std::string> ExportedSymbols(const char* path) {
    // A file that cannot be opened gives an empty string, which the header check then turns into
    // an empty set.
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compares the size with what is left after the offset instead of adding the two: values read
    // from a file could wrap a 64-bit sum round to a small number and pass.
    const auto fits = [&](uint64_t offset, uint64_t size) { return offset <= file.size() && size <= file.size() - offset; };
    std::set<std::string> names;
    Elf64_Ehdr header;
    if (!fits(0, sizeof header) || file.compare(0, SELFMAG, ELFMAG) != 0 || file[EI_CLASS] != ELFCLASS64)
        return names;
    std::memcpy(&header, file.data(), sizeof header);
    // Copies one section header out and succeeds only if the section's contents lie inside the
    // file too, so the loop below can use sh_offset and sh_size without checking them again.
    const auto section = [&](uint32_t index, Elf64_Shdr& out) {
        const uint64_t at = header.e_shoff + uint64_t(index) * sizeof out;
        if (index >= header.e_shnum || !fits(at, sizeof out))
            return false;
        std::memcpy(&out, file.data() + at, sizeof out);
        return fits(out.sh_offset, out.sh_size);
    };
    for (uint32_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols, strings;
        // In a dynamic symbol section, sh_link is the index of the string table that holds its
        // names.
        if (!section(i, symbols) || symbols.sh_type != SHT_DYNSYM || !section(symbols.sh_link, strings))
            continue;
        for (uint64_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + at, sizeof symbol);
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            const bool bindable = binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE;
            // Undefined entries are names the module imports, not ones it offers. The test of
            // st_name keeps the name pointer below inside the string table.
            if (symbol.st_shndx == SHN_UNDEF || !bindable || ELF64_ST_VISIBILITY(symbol.st_other) != STV_DEFAULT ||
                symbol.st_name >= strings.sh_size)
                continue;
            const char* name = file.data() + strings.sh_offset + symbol.st_name;
            // The length is bounded by the end of the table, in case the last name has no
            // terminating zero.
            names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
        }
    }
    return names;
}

// The module is loaded once for the whole program: its fake device comes from a recording named by the environment,
// which it reads when it first looks for devices.
class cPluginModule {
public:
    // Built on the first call, which comes from SetUp, and destroyed when the program ends, so
    // state inside the module carries over from one test to the next.
    static cPluginModule& Get() {
        static cPluginModule module;
        return module;
    }
    void* handle = nullptr;
    tOpen open = nullptr;
    tAbout about = nullptr;
    tParameters parameters = nullptr;
    tMsg msg = nullptr;
    tClose close = nullptr;
    std::string recording;
    std::filesystem::path folder;

    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    ~cPluginModule() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

private:
    cPluginModule() {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("ferrule_plugin_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        recording = (folder / "camera.frames").string();
        cRecordedDevice device;
        device.name = "Recorded camera";
        // The order matters: the tests ask for YUYV as format 0 and BGR24 as format 1.
        device.formats = {Format(V4L2_PIX_FMT_YUYV, 6, 4), Format(V4L2_PIX_FMT_BGR24, 6, 4, 1, 25)};
        // The luma values are 16, 56, 96, 136 and 176, so the first byte of a frame tells which
        // one it is.
        for (uint8_t shade = 0; shade < 5; ++shade)
            device.frames.push_back(FlatFrame(V4L2_PIX_FMT_YUYV, 6, 4, {uint8_t(16 + 40 * shade), 100, 16, 200}));
        device.frames.push_back(FlatFrame(V4L2_PIX_FMT_BGR24, 6, 4, {10, 20, 30}));
        EXPECT_TRUE(SaveRecordedFrames(recording, device));
        setenv(kFakeVideoDevicesVariable, recording.c_str(), 1);
        // RTLD_NOW makes an unresolved symbol fail here, as a null handle, and not in the middle
        // of a test. RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
        handle = dlopen(CORVANA_FERRULE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        open = reinterpret_cast<tOpen>(dlsym(handle, "PI_Open"));
        about = reinterpret_cast<tAbout>(dlsym(handle, "PI_About"));
        parameters = reinterpret_cast<tParameters>(dlsym(handle, "PI_Parameters"));
        msg = reinterpret_cast<tMsg>(dlsym(handle, "PI_Msg"));
        close = reinterpret_cast<tClose>(dlsym(handle, "PI_Close"));
    }
};

class FerrulePlugin : public ::testing::Test {
protected:
    void SetUp() override {
        gHost = &mHost;
        // A null pluginData is what makes PI_Open treat the call as a first open. Clearing comes
        // before the assertion because TearDown reads the field even when SetUp fails.
        std::memset(&mRecord, 0, sizeof mRecord);
        ASSERT_NE(Module().handle, nullptr) << dlerror();
        mRecord.hostMajorVersion = kPluginHostMajorVersion;
        mRecord.interfaceVersion = kPluginInterfaceVersion;
        mRecord.hostCallback = &HostCallback;
        std::snprintf(mRecord.name, sizeof mRecord.name, "Ferrule64.so");
    }
    void TearDown() override {
        // Closes what a test left open, also after a failed assertion. A test that closed the
        // record itself left pluginData null and is passed over.
        if (mRecord.pluginData != nullptr && Module().close != nullptr)
            Module().close(&mRecord);
        gHost = nullptr;
    }
    static cPluginModule& Module() { return cPluginModule::Get(); }

    cTestHost mHost;
    cPluginRecord mRecord;
};

TEST_F(FerrulePlugin, ExportsOnlyTheEntriesOfAVideoDevicePlugin) {
    // Nothing else of the module is visible to the program or to other plug-ins: no C++ template or library code.
    EXPECT_EQ(ExportedSymbols(CORVANA_FERRULE_PLUGIN),
              (std::set<std::string>{"PI_About", "PI_Close", "PI_Msg", "PI_Open", "PI_Parameters"}));
    EXPECT_NE(Module().open, nullptr);
    EXPECT_NE(Module().about, nullptr);
    EXPECT_NE(Module().parameters, nullptr);
    EXPECT_NE(Module().msg, nullptr);
    EXPECT_NE(Module().close, nullptr);
    for (const char* absent : {"PI_Start", "PI_Work", "PI_Finish", "PI_SequenceStart", "PI_SequenceFinish",
                               "PI_PlayPrevAnim", "PI_MakePrevAnim", "PI_RemovePrevAnim"})
        EXPECT_EQ(dlsym(Module().handle, absent), nullptr) << absent;
    // PI_Msg ignores its arguments, so it can be called on a record that was never opened.
    EXPECT_EQ(Module().msg(&mRecord, 300, nullptr, nullptr), 1);
}

TEST_F(FerrulePlugin, OpenRegistersOneDriverOnceAndCloseReleasesIt) {
    ASSERT_EQ(Module().open(&mRecord), 1);
    EXPECT_EQ(mHost.tableFiles, std::vector<std::string>{"ferrule.loc"});
    EXPECT_STREQ(mRecord.name, "Direct Show");
    EXPECT_EQ(mRecord.pluginMajorVersion, 1);
    EXPECT_EQ(mRecord.pluginMinorVersion, 0);
    ASSERT_NE(mRecord.pluginData, nullptr);
    EXPECT_EQ(mRecord.pluginDataSize, 8);
    ASSERT_EQ(mHost.drivers.size(), 1u);
    cVideoInDriver* driver = mHost.drivers[0];
    // pluginData points to a block holding one driver pointer. It equals the registered address,
    // which is that of the driver's base member, only while base sits at the very start of the
    // driver.
    EXPECT_EQ(*static_cast<void**>(mRecord.pluginData), driver);
    EXPECT_EQ(driver->version, 2);
    EXPECT_STREQ(driver->name, "WDM");
    EXPECT_EQ(driver->GrabStill, nullptr);

    // A second open refreshes the name and registers nothing.
    testing::internal::CaptureStdout();
    // pluginData is set by now, so PI_Open prints its line and returns before it creates a driver.
    // The captured output shows that this branch ran.
    EXPECT_EQ(Module().open(&mRecord), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "coucou\n");
    EXPECT_EQ(mHost.drivers.size(), 1u);

    Module().close(&mRecord);
    EXPECT_EQ(mRecord.pluginData, nullptr);
    EXPECT_EQ(mRecord.pluginDataSize, 0);
    EXPECT_TRUE(mHost.shown.empty());
}

TEST_F(FerrulePlugin, TheNameAndTextsComeFromItsTableWithDefaults) {
    // The last two cases sit on either side of the limit: 127 characters and the final zero fill
    // the name field, while 128 leave no room for the zero and bring back the default.
    struct cCase {
        bool table;
        std::string text100;
        std::string name;
    } cases[] = {
        {false, "ignored", "Direct Show"},
        {true, "Video capture", "Video capture"},
        {true, "", "Direct Show"},
        {true, std::string(127, 'n'), std::string(127, 'n')},
        {true, std::string(128, 'n'), "Direct Show"},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.text100.substr(0, 20));
        mHost.hasTable = test.table;
        mHost.texts = {{100, test.text100}};
        ASSERT_EQ(Module().open(&mRecord), 1);
        EXPECT_EQ(std::string(mRecord.name), test.name);
        // Closing in each round makes the next open a first open again.
        Module().close(&mRecord);
    }
    mHost.hasTable = true;
    mHost.texts = {{100, std::string(127, 'n')}, {10100, "Nothing to set"}};
    ASSERT_EQ(Module().open(&mRecord), 1);
    EXPECT_EQ(Module().parameters(&mRecord), 1);
    Module().about(&mRecord);
    // The record stays open while the texts vanish: PI_Parameters looks its text up at each call,
    // so the default must now appear.
    mHost.texts = {};
    EXPECT_EQ(Module().parameters(&mRecord), 1);
    ASSERT_EQ(mHost.shown.size(), 3u);
    EXPECT_EQ(mHost.shown[0], "Nothing to set");
    // The about text stays inside its buffer however long the name is.
    EXPECT_EQ(mHost.shown[1].substr(0, 133), std::string(127, 'n') + " V1,0\n");
    EXPECT_LT(mHost.shown[1].size(), 256u);
    EXPECT_EQ(mHost.shown[2], "No Option Settings");
}

TEST_F(FerrulePlugin, TheFakeDeviceIsListedAndDeliversTenFramesWithTheirPixels) {
    ASSERT_EQ(Module().open(&mRecord), 1);
    ASSERT_EQ(mHost.drivers.size(), 1u);
    cVideoInDriver* driver = mHost.drivers[0];
    EXPECT_STREQ(driver->GetDeviceName(driver, 0), "Recorded camera");
    EXPECT_EQ(driver->GetDeviceName(driver, 1), nullptr);
    cVideoInFormat format{};
    ASSERT_EQ(driver->GetFormat(driver, 0, 0, &format), 1);
    // The texts show the subtype names, so YUYV is listed as YUY2 and BGR24 as RGB24.
    EXPECT_STREQ(format.text, "6 X 4 30.00 YUY2");
    ASSERT_EQ(driver->GetFormat(driver, 0, 1, &format), 1);
    EXPECT_STREQ(format.text, "6 X 4 25.00 RGB24");
    EXPECT_EQ(driver->GetFormat(driver, 0, 2, &format), 0);

    cFrameSink sink;
    cCaptureClient* client = driver->StartCapture(driver, 0, 0, &cFrameSink::Take, &sink);
    ASSERT_NE(client, nullptr);
    // Ten frames are twice the five recorded, so the recording has to start over at least once.
    ASSERT_TRUE(sink.WaitFor(10));
    EXPECT_EQ(driver->StopCapture(driver, client), 0);
    std::lock_guard guard(sink.lock);
    // The recorded frames come in order and over again.
    const size_t start = size_t(sink.pixels[0][0] - 16) / 40;
    for (size_t i = 0; i < 10; ++i) {
        // The first frame received need not be the first recorded. If its luma is 136, start is
        // (136 - 16) / 40 = 3, and the third frame received must be shade 0 again, with luma 16.
        const uint8_t shade = uint8_t(16 + 40 * ((start + i) % 5));
        EXPECT_EQ(sink.pixels[i], FlatFrame(V4L2_PIX_FMT_YUYV, 6, 4, {shade, 100, 16, 200}).bytes) << i;
        EXPECT_EQ(sink.frames[i].pixelKind, kVideoInPixelYUYV);
    }
}

TEST_F(FerrulePlugin, CloseStopsACaptureThatIsStillRunning) {
    ASSERT_EQ(Module().open(&mRecord), 1);
    cVideoInDriver* driver = mHost.drivers.at(0);
    cFrameSink sink;
    // The client is never stopped by the test, which leaves that to PI_Close.
    ASSERT_NE(driver->StartCapture(driver, 0, 1, &cFrameSink::Take, &sink), nullptr);
    ASSERT_TRUE(sink.WaitFor(1));
    Module().close(&mRecord);
    // Counted after PI_Close has returned, so a frame that arrives while it is closing is not held
    // against it.
    const size_t count = sink.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sink.Count(), count);
    std::lock_guard guard(sink.lock);
    EXPECT_EQ(sink.frames[0].pixelKind, kVideoInPixelBGRX);
    // BGR24 arrives widened to four bytes a pixel, with the fourth set to 255.
    EXPECT_EQ(sink.pixels[0], FlatFrame(V4L2_PIX_FMT_BGR32, 6, 4, {10, 20, 30, 255}).bytes);
}

} // namespace
