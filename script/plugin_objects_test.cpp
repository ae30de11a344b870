#include "script/plugin_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "effects/keys/key_list.h"
#include "effects/values/profile.h"
#include "script/internal/plugin_test_support.h"
#include "script/plugin_protocol.h"

namespace {

class PluginObjects : public cPluginHostTest {
protected:
    void SetUp() override {
        cPluginHostTest::SetUp();
        PutPlugin("plain", mPlugins + "/objects.so");
        ASSERT_EQ(LoadPlugin("objects.so", cWString()), 1);
        mRecord = FindPluginByPath("objects");
        ASSERT_NE(mRecord, nullptr);
    }
    void TearDown() override {
        SetPluginProfileEditorHooks(nullptr);
        cPluginHostTest::TearDown();
    }

    int64_t Call(int32_t message, std::vector<uint64_t> slots) {
        slots.resize(16, 0);
        return PluginHostCallback(mRecord, message, slots.data(), 0);
    }
    template <class T> T* Object(int32_t message, std::vector<uint64_t> slots) {
        return reinterpret_cast<T*>(uintptr_t(Call(message, std::move(slots))));
    }

    cPluginRecord* mRecord = nullptr;
};

cPluginKeyValue Real(double value) {
    cPluginKeyValue result{};
    result.d[0] = value;
    return result;
}

// Message 1428: the list works through the object's operations; refused arguments and objects the host does not
// hold do nothing; the list goes with its object and with the plug-in.
TEST_F(PluginObjects, KeyListObjectsForwardToTheirListAndRefuseObjectsTheHostDoesNotHold) {
    const int32_t before = KeyListCount();
    auto* keys = Object<cPluginKeyListObject>(1428, {P("Wobble"), P("plugin")});
    ASSERT_NE(keys, nullptr);
    EXPECT_STREQ(keys->name, "Wobble");
    EXPECT_EQ(KeyListCount(), before + 1);
    ASSERT_NE(FindPluginKeyList(keys), nullptr);

    const cPluginKeyValue zero = Real(0);
    ASSERT_EQ(keys->AddTrack(keys, 7, "amount", kKeyTypeReal, &zero), 1);
    EXPECT_EQ(keys->HasTrack(keys, 7), 1);
    EXPECT_EQ(keys->TrackIdAt(keys, 0), 7);
    for (const auto& [time, value] : {std::pair{0.0, 10.0}, std::pair{10.0, 30.0}}) {
        keys->SetTime(keys, time);
        const cPluginKeyValue v = Real(value);
        EXPECT_NE(keys->SetValue(keys, 7, &v), 0);
        keys->AddKey(keys, 7);
    }
    EXPECT_EQ(keys->KeyCount(keys, 7), 2);
    EXPECT_DOUBLE_EQ(keys->KeyTime(keys, 7, 1), 10.0);
    EXPECT_DOUBLE_EQ(keys->FirstKeyTime(keys, 7), 0.0);
    EXPECT_DOUBLE_EQ(keys->LastKeyTime(keys, 7), 10.0);
    cPluginKeyValue out{};
    EXPECT_NE(keys->Evaluate(keys, 7, 5.0, &out), 0);
    EXPECT_GT(out.d[0], 10.0);
    EXPECT_LT(out.d[0], 30.0);
    keys->SetTime(keys, 10.0);
    EXPECT_NE(keys->GetValue(keys, 7, &out), 0);
    EXPECT_DOUBLE_EQ(out.d[0], 30.0);

    // Bad arguments: a track id of 0, null values, indexes outside the keys.
    EXPECT_EQ(keys->AddTrack(keys, 0, "none", kKeyTypeReal, &zero), 0);
    EXPECT_EQ(keys->SetValue(keys, 7, nullptr), 0);
    EXPECT_EQ(keys->Evaluate(keys, 7, 1.0, nullptr), 0);
    EXPECT_EQ(keys->DeleteKey(keys, 7, 2), 0);
    EXPECT_EQ(keys->DeleteKey(keys, 7, -1), 0);
    EXPECT_DOUBLE_EQ(keys->KeyTime(keys, 7, 5), 0.0);
    EXPECT_EQ(keys->TrackIdAt(keys, -1), 0);
    EXPECT_EQ(keys->RemoveTrack(keys, 99), 0);
    EXPECT_EQ(keys->DeleteKey(keys, 7, 0), 1);
    EXPECT_EQ(keys->KeyCount(keys, 7), 1);

    // A copy of the object is not the object: its operations do nothing.
    cPluginKeyListObject forged = *keys;
    EXPECT_EQ(forged.KeyCount(&forged, 7), 0);
    EXPECT_EQ(forged.AddTrack(&forged, 8, "x", kKeyTypeReal, &zero), 0);
    EXPECT_EQ(FindPluginKeyList(&forged), nullptr);
    EXPECT_EQ(FindPluginKeyList(nullptr), nullptr);

    // Deleted: the list is gone, and a second delete or a late call through the stale object is harmless.
    auto deleteObject = keys->Delete;
    auto keyCount = keys->KeyCount;
    deleteObject(keys);
    EXPECT_EQ(KeyListCount(), before);
    EXPECT_EQ(keyCount(keys, 7), 0);
    deleteObject(keys);

    // A plug-in's lists go when it is unloaded; the name may be null.
    ASSERT_NE(Object<cPluginKeyListObject>(1428, {0, 0}), nullptr);
    EXPECT_EQ(KeyListCount(), before + 1);
    UnloadAllPlugins();
    EXPECT_EQ(KeyListCount(), before);
}

struct cOutline {
    int32_t moves = 0, lines = 0, closes = 0;
    double minY = 1e9, maxY = -1e9;
};

void CountMove(cPluginFontObject* object, double, double y) {
    auto* outline = static_cast<cOutline*>(object->userData);
    ++outline->moves;
    outline->minY = std::min(outline->minY, y);
    outline->maxY = std::max(outline->maxY, y);
}
void CountLine(cPluginFontObject* object, double, double y) {
    auto* outline = static_cast<cOutline*>(object->userData);
    ++outline->lines;
    outline->minY = std::min(outline->minY, y);
    outline->maxY = std::max(outline->maxY, y);
}
void CountClose(cPluginFontObject* object) {
    ++static_cast<cOutline*>(object->userData)->closes;
}

// Message 1638: the font's outlines reach the plug-in's callbacks with its object; metrics come through; a missing
// family refuses; a stale object does nothing.
TEST_F(PluginObjects, VectorFontObjectsDrawOutlinesThroughThePluginsCallbacks) {
    EXPECT_EQ(Call(1638, {0, 0, 0, 0}), 0);
    EXPECT_EQ(Call(1638, {P(""), 0, 0, 0}), 0);
    auto* font = Object<cPluginFontObject>(1638, {P("DejaVu Sans"), P("DejaVu Sans"), 0, 0});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, 72);

    cOutline outline;
    font->MoveTo = CountMove;
    font->LineTo = CountLine;
    font->Close = CountClose;
    font->userData = &outline;
    double advanceX = 0, advanceY = 0;
    font->DrawChar(font, 'H', 100.0, &advanceX, &advanceY);
    EXPECT_GE(outline.moves, 1);
    EXPECT_GE(outline.lines, 4);
    EXPECT_EQ(outline.closes, outline.moves);
    EXPECT_GT(advanceX, 0.0);
    // Size 1 text: y grows downwards, so the letter lies above the baseline at negative y, within the cell.
    EXPECT_LT(outline.minY, -1.0);
    EXPECT_LE(outline.maxY, 0.5);
    EXPECT_GT(outline.minY, -100.0);

    double metrics[6] = {};
    font->GetCharMetrics(font, 'H', 100.0, metrics);
    EXPECT_GT(metrics[4], 0.0);
    EXPECT_GT(metrics[5], 0.0);
    double ax = 0, ay = 0, dx = 0, dy = 0, hx = 0, hy = 0;
    font->GetAscent(font, 100.0, &ax, &ay);
    font->GetDescent(font, 100.0, &dx, &dy);
    font->GetLineHeight(font, 100.0, &hx, &hy);
    EXPECT_NEAR(std::fabs(ay) + std::fabs(dy), std::fabs(hy), 1e-6);
    font->GetCharMetrics(font, 'H', 100.0, nullptr); // null outputs are skipped
    font->GetAscent(font, 100.0, nullptr, &ay);

    // A copy of the object is not the object.
    cPluginFontObject forged = *font;
    outline = cOutline();
    forged.DrawChar(&forged, 'H', 100.0, &advanceX, &advanceY);
    EXPECT_EQ(outline.moves, 0);

    auto deleteObject = font->Delete;
    deleteObject(font);
    deleteObject(font);

    // A plug-in that deletes its font from inside an outline callback: the outline ends, then the font goes.
    auto* doomed = Object<cPluginFontObject>(1638, {P("DejaVu Sans"), P("DejaVu Sans"), 0, 0});
    ASSERT_NE(doomed, nullptr);
    outline = cOutline();
    doomed->userData = &outline;
    doomed->MoveTo = [](cPluginFontObject* object, double, double) {
        ++static_cast<cOutline*>(object->userData)->moves;
        object->Delete(object);
    };
    doomed->LineTo = CountLine;
    auto drawChar = doomed->DrawChar;
    drawChar(doomed, 'H', 100.0, &advanceX, &advanceY);
    EXPECT_GE(outline.lines, 4);
    const int32_t moves = outline.moves;
    drawChar(doomed, 'H', 100.0, &advanceX, &advanceY); // gone now: nothing is drawn
    EXPECT_EQ(outline.moves, moves);
}

// Message 1678: the end points by curve kind, the curve read as values, saved and loaded under "Prof_", and the
// editor's window through the hooks.
TEST_F(PluginObjects, ProfileEditorObjectsTakeTheirEndPointsByKindAndKeepTheirCurve) {
    struct cCase {
        int32_t kind;
        double start, end;
    };
    for (const cCase& c : {cCase{0, 0, 0}, cCase{1, 0, 1}, cCase{2, 1, 0}, cCase{3, 1, 1}, cCase{9, 0, 1}}) {
        auto* editor = Object<cPluginProfileObject>(1678, {P("Falloff"), uint64_t(c.kind)});
        ASSERT_NE(editor, nullptr) << c.kind;
        EXPECT_EQ(editor->size, 72);
        double values[3] = {-1, -1, -1};
        ASSERT_EQ(editor->Read(editor, values, 3), 1);
        EXPECT_NEAR(values[0], c.start, 1e-3) << c.kind;
        EXPECT_NEAR(values[1], (c.start + c.end) / 2, 1e-3) << c.kind;
        EXPECT_NEAR(values[2], c.end, 1e-3) << c.kind;
        EXPECT_EQ(editor->Read(editor, values, 0), 0);
        EXPECT_EQ(editor->Read(editor, values, 65537), 0);
        EXPECT_EQ(editor->Read(editor, nullptr, 3), 0);
        // No window without the panels.
        EXPECT_EQ(editor->Open(editor, 10, 10), 0);
        EXPECT_EQ(editor->Close(editor), 0);
        editor->Delete(editor);
    }

    // Saved into the set's file under the prefix and read back into another editor.
    auto* first = Object<cPluginProfileObject>(1678, {P("A"), 2});
    auto* second = Object<cPluginProfileObject>(1678, {P("B"), 1});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->profile->AddPoint(0.5, 0.25);
    EXPECT_EQ(first->Save(first, nullptr, "Curves", "Edge"), 1);
    EXPECT_EQ(Narrow(GetConfigString(u"Curves", u"EdgeProf_NumPoint", cWString())), "3");
    EXPECT_EQ(second->Load(second, nullptr, "Curves", "Edge"), 1);
    double a[5] = {}, b[5] = {};
    first->Read(first, a, 5);
    second->Read(second, b, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9) << i;
    // A handle the host did not give out, a missing section, a forged object.
    int64_t made = 0;
    EXPECT_EQ(first->Save(first, &made, "Curves", "Edge"), 0);
    EXPECT_EQ(first->Load(first, nullptr, nullptr, "Edge"), 0);
    cPluginProfileObject forged = *first;
    EXPECT_EQ(forged.Read(&forged, a, 5), 0);
    EXPECT_EQ(forged.Save(&forged, nullptr, "Curves", "Edge"), 0);

    // With the panels' window: made on the curve, opened, closed, deleted with the object.
    struct cWindowLog {
        int32_t made = 0, opened = 0, closed = 0, destroyed = 0;
        cProfile* profile = nullptr;
    };
    static cWindowLog log;
    log = cWindowLog();
    static const cPluginProfileEditorHooks hooks = {[](const cWString&, cProfile* profile) -> void* {
                                                        ++log.made;
                                                        log.profile = profile;
                                                        return &log;
                                                    },
                                                    [](void*, int32_t, int32_t) {
                                                        ++log.opened;
                                                        return true;
                                                    },
                                                    [](void*) {
                                                        ++log.closed;
                                                        return true;
                                                    },
                                                    [](void*) { ++log.destroyed; }};
    SetPluginProfileEditorHooks(&hooks);
    auto* shown = Object<cPluginProfileObject>(1678, {P("Shown"), 0});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(log.made, 1);
    EXPECT_EQ(log.profile, shown->profile);
    EXPECT_EQ(shown->Open(shown, 20, 30), 1);
    EXPECT_EQ(shown->Close(shown), 1);
    shown->Delete(shown);
    EXPECT_EQ(log.destroyed, 1);
    // The plug-in's remaining editors go when it is unloaded.
    ASSERT_NE(Object<cPluginProfileObject>(1678, {P("Left"), 0}), nullptr);
    UnloadAllPlugins();
    EXPECT_EQ(log.destroyed, 2);
}

// Messages 928 and 929: the browser is stored in the block and taken back only from the block that holds it.
TEST_F(PluginObjects, FileBrowsersAreStoredInTheirBlockAndOnlyTheirOwnPointerIsTakenBack) {
    auto block = std::make_unique<cPluginBrowserBlock>();
    std::memset(block.get(), 0, sizeof(cPluginBrowserBlock));
    block->pattern = "<*.png";
    std::strcpy(block->title, "Pick");
    EXPECT_EQ(Call(928, {0}), 0);
    EXPECT_EQ(Call(929, {0}), 0);
    EXPECT_EQ(Call(930, {0}), 0);
    ASSERT_EQ(Call(928, {P(block.get())}), 1);
    ASSERT_NE(block->browser, nullptr);

    // A pointer the host did not give out is left alone and not freed; a block naming it cannot run.
    int32_t stranger = 0;
    void* forged = &stranger;
    EXPECT_EQ(Call(929, {P(&forged)}), 0);
    EXPECT_EQ(forged, &stranger);
    auto other = std::make_unique<cPluginBrowserBlock>();
    std::memset(other.get(), 0, sizeof(cPluginBrowserBlock));
    other->browser = &stranger;
    EXPECT_EQ(Call(930, {P(other.get())}), 0);

    void* pointer = block->browser;
    EXPECT_EQ(Call(929, {P(&pointer)}), 0);
    EXPECT_EQ(pointer, nullptr);
    // Deleted: the block's stale pointer runs nothing.
    EXPECT_EQ(Call(930, {P(block.get())}), 0);

    // Browsers left by a plug-in go when it is unloaded (the leak checker sees the rest).
    ASSERT_EQ(Call(928, {P(block.get())}), 1);
    UnloadAllPlugins();
}

} // namespace
