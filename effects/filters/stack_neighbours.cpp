/*
 * Gives the filters one replaceable object through which they reach the panel, cursor, key bar and
 * Escape test. Hooks() hands out whatever InstallHooks set last, starting with a built-in
 * instance, and the built-in methods either forward to a neighbouring service or do nothing.
 */
#include "effects/filters/stack_neighbours.h"

#include <cstdio>

#include "document/neighbours.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "shell/desktop_services.h"

namespace nFilterStackNeighbours {

namespace {
cStackHooks gDefaultHooks;
// Never null, so callers use Hooks() without a test.
cStackHooks* gHooks = &gDefaultHooks;
} // namespace

bool cStackHooks::IsPanelOpen() {
    return nEffectStackPanel::Hooks().IsOpen();
}

void cStackHooks::RefreshPanel() {
    nEffectStackPanel::Hooks().Refresh();
}

nFilterStack::cFilter* cStackHooks::SelectedFilter() {
    return nullptr;
}

void cStackHooks::InsertFilter(cFilterStack* stack, nFilterStack::cFilter* filter, int32_t index) {
    // With 3 filters, indexes 0 to 3 insert, while -1 and 4 append.
    if (index < 0 || index > stack->FilterCount()) {
        stack->AddFilter(filter);
    } else {
        stack->InsertFilter(index, filter);
    }
}

void cStackHooks::BeginReload(cFilterStack* stack, cConfigFile& file, const cWString& section,
                              const cFilePath& folder) {
    (void)stack;
    (void)file;
    (void)section;
    (void)folder;
}

bool cStackHooks::EffectKeyBarShown() {
    return false;
}

void cStackHooks::AttachKeyBar(cKeyList* keys, std::function<void(double)> timeChanged,
                               std::function<void(double)> setTime, std::function<double(double)> mapTime,
                               std::function<void()> refresh) {
    (void)keys;
    (void)timeChanged;
    (void)setTime;
    (void)mapTime;
    (void)refresh;
}

bool cStackHooks::IsUserBreak() {
    // The leading :: picks the free function; without it the method would call itself for ever.
    return ::IsUserBreak();
}

void cStackHooks::ReportMissingRender(const nFilterStack::cFilter& filter) {
    const cNarrowText name(*filter.Name());
    std::fprintf(stderr, "The effect filter \"%s\" has no render operation; its frames pass through unchanged.\n",
                 name.Data());
}

int32_t cStackHooks::PushWaitCursor() {
    int32_t slot = 0;
    PushCursor(slot, 2);
    return slot;
}

void cStackHooks::PopWaitCursor(int32_t slot) {
    PopCursor(slot);
}

cStackHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cStackHooks* hooks) {
    // Only the pointer is kept, so the caller still owns its hooks and must install null, or
    // others, before destroying them.
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nFilterStackNeighbours
