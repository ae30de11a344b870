/*
 * The application core sees tools and kinds only as opaque pointers, and here those pointers are
 * really the fake's own small records, cast on the way in and out of the hooks. Kinds live in a
 * map and each holds one current record, while a separate pointer marks the selected tool. Hooks
 * either answer from this state, change it, or append to logs that a test reads afterwards. The
 * fixture starts the configuration before it installs the fake, and takes the fake out again
 * before its members are destroyed.
 */
#pragma once
// Test support for the application core's use of the tool framework: a fake framework with tool kinds whose records
// carry one setting and a paint mode, a current tool, paper text and blend matrix, recording what it was asked; and a
// fixture that gives the tests a current configuration set in private folders with the fake installed. For tests
// only.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "app/pen_colors.h"
#include "app/tool_seams.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

class cFakeToolFramework : public nToolFramework::cToolFrameworkHooks {
public:
    struct cKind;
    struct cFakeTool {
        // Points into mKinds and is not owned; a clone keeps the same pointer as its source.
        cKind* kind = nullptr;
        int32_t setting = 0;
        int32_t paintMode = 0;
        // Only the answer given by CanCloneTool; CloneTool itself does not look at it, so a caller
        // has to ask first.
        bool canClone = true;
        bool canCompare = true;
    };
    struct cKind {
        int32_t number = 0;
        // Owned by the kind: the framework's destructor deletes whichever record stands here at
        // the end.
        cFakeTool* current = nullptr;
    };

    cFakeToolFramework() = default;
    // Records from CloneTool and CreateToolOfKind are not tracked. Each must go back through
    // DeleteTool or become a kind's current record, or it leaks.
    ~cFakeToolFramework() override {
        for (auto& [number, kind] : mKinds) {
            delete kind.current;
        }
    }

    // The result is only a handle: nothing may use it as a real cTool, and it must be cast back
    // with Fake before its fields are read. Null stays null in both directions.
    static cTool* AsTool(cFakeTool* tool) { return reinterpret_cast<cTool*>(tool); }
    static cFakeTool* Fake(const cTool* tool) { return reinterpret_cast<cFakeTool*>(const_cast<cTool*>(tool)); }
    static cToolKind* AsKind(cKind* kind) { return reinterpret_cast<cToolKind*>(kind); }
    static cKind* Kind(const cToolKind* kind) { return reinterpret_cast<cKind*>(const_cast<cToolKind*>(kind)); }

    // A kind with its current record (setting 0); the first kind added becomes the current tool.
    cFakeTool* AddKind(int32_t number) {
        // A map keeps its elements in place as others are added, so the kind pointers stored in
        // tools stay valid.
        cKind& kind = mKinds[number];
        kind.number = number;
        kind.current = new cFakeTool{&kind};
        if (mCurrent == nullptr) {
            mCurrent = kind.current;
        }
        return kind.current;
    }
    cKind* FindKind(int32_t number) {
        auto found = mKinds.find(number);
        return found == mKinds.end() ? nullptr : &found->second;
    }
    cFakeTool* Current() const { return mCurrent; }
    int32_t CurrentKind() const { return mCurrent != nullptr ? mCurrent->kind->number : -1; }
    // The kind must have been added, since the lookup's result is used without a check.
    void MakeCurrent(int32_t number) { mCurrent = FindKind(number)->current; }

    void ToolContextChanged(uint32_t reason) override { mReasons.push_back(reason); }
    void AddMainDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
        mDirtyRects.push_back({x0, y0, x1, y1});
    }
    void GetPaintContextSize(int32_t& width, int32_t& height) override {
        width = 64;
        height = 48;
    }
    void ClearFeedbackRect() override { mCalls.push_back("clear feedback"); }
    cTool* GetCurrentTool() override { return AsTool(mCurrent); }
    cShape* GetCurrentShape() override { return mShape; }
    // Every shape shares the selected tool; only a null shape has none.
    cTool* GetShapeContextTool(cShape* shape) override { return shape != nullptr ? AsTool(mCurrent) : nullptr; }

    bool CanCloneTool(const cTool* tool) override { return Fake(tool)->canClone; }
    bool CanCompareTool(const cTool* tool) override { return Fake(tool)->canCompare; }
    cTool* CloneTool(const cTool* tool) override {
        if (mFailClones) {
            return nullptr;
        }
        // Counts successful clones only, as a forced failure has returned before this.
        mClones++;
        return AsTool(new cFakeTool(*Fake(tool)));
    }
    // Kind and the two capability flags take no part, so tools of different kinds with setting 3
    // and paint mode 0 compare equal.
    bool ToolEquals(const cTool* tool, const cTool* other) override {
        return Fake(tool)->setting == Fake(other)->setting && Fake(tool)->paintMode == Fake(other)->paintMode;
    }
    void DeleteTool(cTool* tool) override { delete Fake(tool); }
    cTool* CreateToolOfKind(int32_t number) override {
        cKind* kind = FindKind(number);
        // A fresh record with setting 0 and paint mode 0, not a copy of the kind's current one;
        // the caller owns it.
        return kind != nullptr ? AsTool(new cFakeTool{kind}) : nullptr;
    }
    cToolKind* GetToolKind(const cTool* tool) override { return tool != nullptr ? AsKind(Fake(tool)->kind) : nullptr; }
    void SetToolKind(cTool* tool, cToolKind* kind) override { Fake(tool)->kind = Kind(kind); }
    int32_t GetKindNumber(const cToolKind* kind) override { return kind != nullptr ? Kind(kind)->number : -1; }
    cTool* GetKindCurrentTool(cToolKind* kind) override { return AsTool(Kind(kind)->current); }
    // Swaps the pointer only. The earlier record is not deleted and mCurrent does not follow, so
    // the selected tool changes only with a later MakeCurrent.
    void SetKindCurrentTool(cToolKind* kind, cTool* tool) override { Kind(kind)->current = Fake(tool); }
    int32_t GetToolPaintMode(const cTool* tool) override { return Fake(tool)->paintMode; }
    // The tool's one parameter goes into its own section as "Setting".
    bool ReadToolSettings(cTool* tool, const cWString& section) override {
        // A missing key reads as "0", which gives setting 0.
        Fake(tool)->setting = GetConfigString(section, u"Setting", u"0").ToInt();
        return true;
    }
    bool WriteToolSettings(cTool* tool, const cWString& section) override {
        SetConfigString(section, u"Setting", cWString::Format(u"%d", Fake(tool)->setting));
        return true;
    }

    void SettleCurrentTool() override { mCalls.push_back("settle"); }
    bool CheckToolKindForLayer(int32_t number) override { return number != mRefusedKind; }
    void SelectKindRecord(int32_t number) override {
        mCalls.push_back("select record " + std::to_string(number));
        MakeCurrent(number);
    }
    bool SelectToolKind(int32_t number) override {
        // Logged before the check, so a refused selection still shows in mCalls while the current
        // tool stays as it was.
        mCalls.push_back("select kind " + std::to_string(number));
        if (FindKind(number) == nullptr || number == mRefusedKind) {
            return false;
        }
        MakeCurrent(number);
        return true;
    }
    // Logged only; the paint mode of the current tool does not change.
    void SelectDrawingMode(int32_t mode) override { mCalls.push_back("drawing mode " + std::to_string(mode)); }
    void ResetSelectedTool() override {
        mCalls.push_back("reset");
        mCurrent->setting = 0;
    }
    void SetSelectedToolEraser(bool on) override { mCalls.push_back(on ? "eraser on" : "eraser off"); }
    void FollowToolPresets() override { mCalls.push_back("presets"); }

    cWString GetPaperSettingsText() override { return mPaper; }
    void SetPaperSettingsText(const cWString& text) override { mPaper = text; }
    void GetCustomBlendMatrix(float* values, bool& premultiply) override {
        for (int32_t i = 0; i < nToolFramework::kBlendMatrixSize; i++) {
            values[i] = mMatrix[i];
        }
        premultiply = mPremultiply;
    }
    void SetCustomBlendMatrix(const float* values, bool premultiply) override {
        for (int32_t i = 0; i < nToolFramework::kBlendMatrixSize; i++) {
            mMatrix[i] = values[i];
        }
        mPremultiply = premultiply;
    }

    std::map<int32_t, cKind> mKinds;
    cFakeTool* mCurrent = nullptr;
    cShape* mShape = nullptr;
    bool mFailClones = false;
    // The one kind number that selection and the layer check turn down; -1 is also the number
    // reported for no kind.
    int32_t mRefusedKind = -1;
    int32_t mClones = 0;
    cWString mPaper;
    float mMatrix[nToolFramework::kBlendMatrixSize] = {};
    bool mPremultiply = true;
    std::vector<uint32_t> mReasons;
    // One entry per call, in the order x0, y0, x1, y1.
    std::vector<std::vector<int32_t>> mDirtyRects;
    std::vector<std::string> mCalls;
};

// A current configuration set under private folders, the fake framework installed and both pen colours set to known
// values.
class cToolSeamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        mManager = cConfigManager::Get();
        mManager->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(mManager->ConfigFile(), nullptr);
        nToolFramework::InstallHooks(&mFramework);
        SetAPenColor({0, 0, 0, 255});
        SetBPenColor({255, 255, 255, 255});
        ClearColorHistory();
        // Drops whatever the colour calls above recorded, so that a test sees only its own
        // entries.
        mFramework.mReasons.clear();
        mFramework.mDirtyRects.clear();
    }

    void TearDown() override {
        // The fake is a member of the fixture, so the framework must stop pointing at it before it
        // is destroyed.
        nToolFramework::InstallHooks(nullptr);
        ClearColorHistory();
        cConfigManager::Destroy();
    }

    // Saves the set and reads its file again, as the next run would.
    void ReloadConfiguration() {
        ASSERT_TRUE(SaveConfiguration());
        // The manager has to be destroyed for the file to be read afresh, and mManager fetched
        // again because the old pointer is then stale.
        cConfigManager::Destroy();
        mManager = cConfigManager::Get();
        mManager->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(mManager->ConfigFile(), nullptr);
    }

    // Members are initialised in this order: the folder gives mBase its path, and the environment
    // variable is built from mBase and set before SetUp starts the manager.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cConfigManager* mManager = nullptr;
    cFakeToolFramework mFramework;
};
