#pragma once
// What the filters and the effect stack need of the parts of the program above them: the effect-stack panel (is it
// open, its selected filter, inserting a filter with its row, its reload and refresh), the main window's key bar and
// the Escape test of a running render. The defaults act as if the panel were closed and the key bar showed no effect
// keys; the application installs its own at start-up and tests install recorders. Installing null restores the
// defaults.
#include <cstdint>
#include <functional>

class cConfigFile;
class cFilePath;
class cFilterStack;
class cKeyList;
class cWString;

namespace nFilterStack {
class cFilter;
}

namespace nFilterStackNeighbours {

class cStackHooks {
public:
    virtual ~cStackHooks() = default;

    // Whether the effect-stack panel is open; the default asks the document's effect-stack panel hooks.
    virtual bool IsPanelOpen();
    // Marks the panel's preview out of date and redraws its overlay; the default asks the same hooks.
    virtual void RefreshPanel();
    // The filter of the panel's selected row, or null.
    virtual nFilterStack::cFilter* SelectedFilter();
    // The panel adds the filter to the stack at the index (-1: at the end) and creates its row. Default: the filter
    // is inserted into the stack directly.
    virtual void InsertFilter(cFilterStack* stack, nFilterStack::cFilter* filter, int32_t index);
    // Told before the stack reloads itself from the file's section.
    virtual void BeginReload(cFilterStack* stack, cConfigFile& file, const cWString& section, const cFilePath& folder);

    // Whether the main window's key bar shows the effect stack's keys (default: no).
    virtual bool EffectKeyBarShown();
    // Makes the key list the key bar's keys; later key-bar time changes call the four callables.
    virtual void AttachKeyBar(cKeyList* keys, std::function<void(double)> timeChanged,
                              std::function<void(double)> setTime, std::function<double(double)> mapTime,
                              std::function<void()> refresh);

    // Escape held while the main window has the focus; the default asks the desktop services.
    virtual bool IsUserBreak();
    // A filter class overrides neither of the two render operations; told once per filter. The default writes the
    // filter's name to standard error.
    virtual void ReportMissingRender(const nFilterStack::cFilter& filter);
    // The wait cursor around loading a filter (push returns what the pop restores).
    virtual int32_t PushWaitCursor();
    virtual void PopWaitCursor(int32_t slot);
};

cStackHooks& Hooks();
void InstallHooks(cStackHooks* hooks);

} // namespace nFilterStackNeighbours
