/*
 * Connects the clip's guideline hooks to cGuidelines, so that a list is created, loaded, saved,
 * drawn and deleted through the hook interface. One hook object without state of its own serves
 * every clip. A separate callback moves a whole list by a canvas offset; installing sets both and
 * removing clears both.
 */
#include "guidelines/clip_guidelines.h"

#include <new>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/storyboard/project_crop.h"
#include "guidelines/guidelines.h"

namespace {

class cClipGuidelineHooks : public nGuidelines::cGuidelineHooks {
public:
    // A failed allocation of the list object gives null instead of an exception.
    cGuidelines* CreateList(cMultiProject* clip) override { return new (std::nothrow) cGuidelines(clip); }
    void DeleteList(cGuidelines* list) override { delete list; }
    void LoadList(cGuidelines& list, const cConfigFileInterface& file, const cWString& section) override {
        list.LoadSettings(file, section);
    }
    void SaveList(cGuidelines& list, cConfigFileInterface& file, const cWString& section) override {
        list.SaveSettings(file, section);
    }
    void DrawList(cGuidelines& list, cMultiProject& clip, cHudContext& hud) override { list.Draw(clip, hud); }
};

// Installed by address, so it has static storage and outlives InstallClipGuidelines.
cClipGuidelineHooks gHooks;

} // namespace

void InstallClipGuidelines() {
    nGuidelines::InstallHooks(&gHooks);
    SetCropGuidelineMover([](cGuidelines& list, double dx, double dy) { list.TranslateAll(dx, dy); });
}

void RemoveClipGuidelines() {
    nGuidelines::InstallHooks(nullptr);
    SetCropGuidelineMover(nullptr);
}
