// The crop shape and the crop tool on real documents: the first rectangle, the drags of the handles and of the whole
// rectangle, the ratio lock, the tool's script arguments and presets, and Apply making the cropped copy current.
#include "tools/shapes/crop_shape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "config/config_access.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "tools/crop/crop_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using nShapeTest::Event;
using nShapeTest::kCtrl;
using nShapeTest::kLeft;

class cEntryRecorder : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
    void SelectMainPanelEntry(int32_t type) override { entries.push_back(type); }
    std::vector<int32_t> entries;
};

class CropShape : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        RegisterCropTool();
        nToolKindHooks::InstallHooks(&mKinds);
        nShapeNeighbours::InstallHooks(&mClip);
        ResetCropShapeForTest();
    }
    void TearDown() override {
        ResetCropShapeForTest();
        nShapeNeighbours::InstallHooks(nullptr);
        FreeToolKindTools();
        DestroyToolKinds();
        nToolKindHooks::InstallHooks(nullptr);
        RegisterToolFactory(kToolKindCrop, nullptr);
        GetMainPaintContext() = cPaintContext{};
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        cProjectTest::TearDown();
    }

    // A current document of the size; the shape selected and activated on the main paint context.
    cShape* Open(int32_t width, int32_t height) {
        cStoryboard* document = NewDocument(width, height);
        document->Activate();
        cShape* shape = SelectCropShape();
        shape->paintContext = &GetMainPaintContext();
        shape->Activate(shape);
        GetMainPaintContext().tool = GetCurrentTool();
        return shape;
    }
    static void Send(cShape* shape, cPenEvent event) { shape->PenEvent(shape, event); }
    // Press at a, a move to b, release at b.
    static void Drag(cShape* shape, double ax, double ay, double bx, double by, uint32_t modifiers = 0) {
        Send(shape, Event(ax, ay, kLeft, modifiers));
        Send(shape, Event(bx, by, kLeft, modifiers));
        Send(shape, Event(bx, by, 0, modifiers));
    }
    static std::string Text(const cCropRect& r) {
        char text[96];
        std::snprintf(text, sizeof(text), "%g %g %g %g lock %d ratio %g", r.left, r.top, r.right, r.bottom, r.constrain,
                      r.ratio);
        return text;
    }

    cEntryRecorder mKinds;
    nShapeTest::cClipRecorder mClip;
};

// The first activation places the rectangle over the middle half of the clip and hands it to the crop tool, which
// becomes current; a later activation keeps the rectangle, also on a clip of another size.
TEST_F(CropShape, FirstActivationTakesTheMiddleHalfOfTheClip) {
    struct cCase {
        int32_t width, height;
        const char* rect;
    };
    for (const cCase& c :
         {cCase{1920, 1080, "480 270 1439 809 lock 0 ratio 1"}, cCase{63, 33, "15 8 45.5 23.5 lock 0 ratio 1"}}) {
        SCOPED_TRACE(c.width);
        ResetCropShapeForTest();
        Open(c.width, c.height);
        EXPECT_EQ(Text(GetCropShapeRect()), c.rect);
        cCropTool* tool = AsCropTool(GetCurrentTool());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(GetToolKindNumber(tool), kToolKindCrop);
        EXPECT_EQ(Text(tool->rect), c.rect);
    }
    Open(200, 100);
    EXPECT_EQ(Text(GetCropShapeRect()), "15 8 45.5 23.5 lock 0 ratio 1");
}

// Drags on a rectangle 10, 20 to 109, 69: a handle moves its corner or edge, an edge dragged past the opposite one
// flips the rectangle, a press away from every handle or a drag with a modifier key moves the whole rectangle; with
// the ratio lock at 2 a corner moves the width in steps of 2 and the height follows at half the width. The tool
// receives every rectangle.
TEST_F(CropShape, DragsMoveHandlesOrTheWholeRectangle) {
    struct cCase {
        const char* name;
        uint8_t lock;
        double ax, ay, bx, by;
        uint32_t modifiers;
        const char* rect;
    };
    const cCase cases[] = {
        {"right edge past the left", 0, 110, 45, 0, 45, 0, "0 20 9 69"},
        {"bottom-right corner", 0, 110, 70, 121, 75, 0, "10 20 120 74"},
        {"top edge", 0, 60, 20, 60, 10, 0, "10 10 109 69"},
        {"away from the handles", 0, 60, 45, 65, 48, 0, "15 23 114 72"},
        {"corner with Ctrl", 0, 110, 70, 114, 74, kCtrl, "14 24 113 73"},
        {"corner with the ratio lock", 1, 110, 70, 114, 70, 0, "10 20 113 71"},
        {"odd step with the ratio lock", 1, 110, 70, 115, 70, 0, "10 20 115 72"},
    };
    cShape* shape = Open(160, 100);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cCropRect start;
        start.left = 10;
        start.top = 20;
        start.right = 109;
        start.bottom = 69;
        start.constrain = c.lock;
        start.ratio = 2.0;
        SetCropRect(start);
        Drag(shape, c.ax, c.ay, c.bx, c.by, c.modifiers);
        const std::string expected = std::string(c.rect) + " lock " + std::to_string(c.lock) + " ratio 2";
        EXPECT_EQ(Text(GetCropShapeRect()), expected);
        ASSERT_NE(AsCropTool(GetCurrentTool()), nullptr);
        EXPECT_EQ(Text(AsCropTool(GetCurrentTool())->rect), expected);
    }
}

// The tool's script arguments set the rectangle by position (the third and fourth are the width and height) and the
// shape's overlay follows; a word that is not a number is 0 and missing words change nothing. Presets keep the lock
// and the ratio, clamped to 0.001 .. 1000.
TEST_F(CropShape, ScriptArgumentsAndPresetsOfTheTool) {
    Open(400, 300);
    cTool* tool = GetCurrentTool();
    ASSERT_NE(AsCropTool(tool), nullptr);
    cWString answer;
    tool->ParseScriptArgs(tool, cWString(u"10 20 300 200 1"), answer);
    EXPECT_EQ(Text(AsCropTool(tool)->rect), "10 20 309 219 lock 1 ratio 1");
    EXPECT_EQ(Text(GetCropShapeRect()), "10 20 309 219 lock 1 ratio 1");
    tool->ParseScriptArgs(tool, cWString(u"x"), answer);
    EXPECT_EQ(Text(AsCropTool(tool)->rect), "0 20 309 219 lock 1 ratio 1");

    char folder[] = "/tmp/crop_tool_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/preset.ini";
    tConfigFileHandle file = OpenConfigFile(cWString(std::u16string(path.begin(), path.end()).c_str()));
    ASSERT_NE(file, nullptr);
    const cWString section(u"Crop");
    EXPECT_EQ(tool->SavePreset(tool, file, section), 1);
    EXPECT_TRUE(GetConfigFileString(file, section, cWString(u"constrain"), cWString()) == cWString(u"1"));
    EXPECT_TRUE(GetConfigFileString(file, section, cWString(u"ratio"), cWString()) == cWString(u"1.000000"));
    struct cRatio {
        const char16_t* stored;
        double read;
    };
    for (const cRatio& r : {cRatio{u"0", 0.001}, cRatio{u"5000", 1000.0}, cRatio{u"2.5", 2.5}}) {
        SetConfigFileString(file, section, cWString(u"ratio"), cWString(r.stored));
        SetConfigFileString(file, section, cWString(u"constrain"), cWString(u"0"));
        EXPECT_EQ(tool->LoadPreset(tool, file, section), 1);
        EXPECT_DOUBLE_EQ(AsCropTool(tool)->rect.ratio, r.read);
        EXPECT_EQ(AsCropTool(tool)->rect.constrain, 0);
    }
    CloseConfigFile(file);
    std::remove(path.c_str());
    rmdir(folder);
}

// Apply makes a document of the rectangle's whole pixels, taken at its floored corner, and makes it current; without
// a copy (an empty rectangle) the document stays current. Either way the freehand line is chosen again.
TEST_F(CropShape, ApplyMakesTheCroppedCopyCurrent) {
    struct cCase {
        double left, top, right, bottom;
        bool made;
        int32_t width, height;
    };
    for (const cCase& c : {cCase{10.5, 0, 109.5, 49, true, 100, 50}, cCase{20, 10, 18, 30, false, 0, 0}}) {
        SCOPED_TRACE(c.made);
        cShape* shape = Open(128, 64);
        cStoryboard* before = GetCurrentStoryboard();
        cCropRect rect;
        rect.left = c.left;
        rect.top = c.top;
        rect.right = c.right;
        rect.bottom = c.bottom;
        SetCropRect(rect);
        mKinds.entries.clear();
        EXPECT_EQ(shape->Apply(shape), 1);
        cStoryboard* after = GetCurrentStoryboard();
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after != before, c.made);
        if (c.made) {
            EXPECT_EQ(after->GetWidth(), c.width);
            EXPECT_EQ(after->GetHeight(), c.height);
            ASSERT_NE(GetCurrentProject(), nullptr);
            EXPECT_EQ(GetCurrentProject()->mWidth, c.width);
        }
        EXPECT_EQ(mKinds.entries, std::vector<int32_t>{2});
    }
}

} // namespace
