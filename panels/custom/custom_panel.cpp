/*
 * Holds the user-made panels in memory and moves them to and from a configuration section. Each
 * cCustomPanel enters CustomPanelList in its constructor and leaves it in its destructor, and
 * names, identifiers and the per-document functions are resolved by walking that list. Load and
 * Save pass a key prefix down from the panel to its export settings and its elements, so that one
 * section can hold many of them. The window is optional: CreateWindow links it to the panel
 * through its user data, and StoreGeometry reads its place back before a clone or a save.
 */
#include "panels/custom/custom_panel.h"

#include <algorithm>
#include <cstdio>

#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/config_key_count.h"
#include "foundation/result_code.h"
#include "gui/interface_scale.h"
#include "gui/req_bin.h"
#include "gui/requester.h"

namespace {

constexpr uint32_t kTextDefaultPanelName = 10551000;
constexpr uint32_t kTextDefaultUniqueName = 151011;
constexpr uint32_t kTextDefaultPackageName = 151013;
// Window creation flags of a panel: a sizable child window of the main window.
constexpr uint32_t kCustomPanelWindowFlags = 0x900040;

cCustomPanelSeams gCustomPanelSeams;

cWString Key(const cWString& prefix, const char16_t* suffix) {
    cWString key = prefix;
    key += suffix;
    return key;
}

cWString LineKey(const cWString& prefix, int32_t line) {
    return Key(prefix, cWString::Format(u"_cmd%d", line).Text());
}

bool BeginsNoCase(const cWString& text, const char16_t* prefix) {
    const cWString head(prefix);
    return text.Length() >= head.Length() && text.EqualsNoCase(head, head.Length());
}

// The file name of a script path, after backslashes read as separators.
cWString ScriptFileName(const cWString& path) {
    cWString name = path;
    name.ReplaceAll(u"\\", 1, u"/", 1);
    // Finds the last separator: work\run.tlx has become work/run.tlx and gives run.tlx. A path
    // that ends in a separator gives an empty name.
    const int32_t slash = [&] {
        int32_t found = -1;
        for (int32_t i = 0; i < name.Length(); ++i)
            if (name[i] == u'/')
                found = i;
        return found;
    }();
    return slash < 0 ? name : cWString(name.Text() + slash + 1);
}

} // namespace

void SetCustomPanelSeams(const cCustomPanelSeams& seams) {
    gCustomPanelSeams = seams;
}

const cCustomPanelSeams& CustomPanelSeams() {
    return gCustomPanelSeams;
}

// The list does not own the panels: the constructor adds a pointer and the destructor removes it.
// Being a function static, it exists by the first use whatever the start order of other globals.
std::vector<cCustomPanel*>& CustomPanelList() {
    static std::vector<cCustomPanel*> list;
    return list;
}

std::vector<cCustomPanelElement>& CustomPanelElementClipboard() {
    static std::vector<cCustomPanelElement> clipboard;
    return clipboard;
}

bool CustomPanelClipboardIsCut = false;

cCurrentToolButton& CurrentToolButton() {
    static cCurrentToolButton button;
    return button;
}

std::vector<cFilePath>& PendingDeleteFiles() {
    static std::vector<cFilePath> files;
    return files;
}

// --- export settings ---

cCustomPanelExportSettings::cCustomPanelExportSettings()
    : uniqueName(GetLocalizedText(kTextDefaultUniqueName)), name(GetLocalizedText(kTextDefaultPackageName)) {}

cCustomPanelExportSettings cCustomPanelExportSettings::CopyForClone() const {
    cCustomPanelExportSettings copy = *this;
    if (savePath.GetComponentCount() > 0 && !savePath.GetText().IsEmpty()) {
        const cWString extension = savePath.GetExtension();
        cFilePath path = savePath;
        path.RemoveExtension();
        cWString base = path.GetFileName();
        base += u"-copy";
        path.RemoveLast();
        path.AppendComponent(base);
        if (!extension.IsEmpty())
            path.SetExtension(extension);
        copy.savePath = path;
    }
    copy.uniqueName += u"-copy";
    copy.name += u"-copy";
    return copy;
}

// A missing key gives the default text or an empty value, not the value held before, unlike the
// Load of elements and panels.
void cCustomPanelExportSettings::Load(const cConfigFileInterface& config, const cWString& section,
                                      const cWString& prefix) {
    savePath = config.GetPath(section, Key(prefix, u"_crvxexport_savepath"), cFilePath());
    uniqueName = config.GetString(section, Key(prefix, u"_crvxexport_uniquename"),
                                  GetLocalizedText(kTextDefaultUniqueName));
    name = config.GetString(section, Key(prefix, u"_crvxexport_name"), GetLocalizedText(kTextDefaultPackageName));
    author = config.GetString(section, Key(prefix, u"_crvxexport_author"), u"");
    copyright = config.GetString(section, Key(prefix, u"_crvxexport_copyright"), u"");
    licenceFile = config.GetPath(section, Key(prefix, u"_crvxexport_license"), cFilePath());
    splashKind = config.GetInt(section, Key(prefix, u"_crvxexport_splashscreen"), 1);
}

void cCustomPanelExportSettings::Save(cConfigFileInterface& config, const cWString& section,
                                      const cWString& prefix) const {
    config.SetPath(section, Key(prefix, u"_crvxexport_savepath"), savePath);
    config.SetString(section, Key(prefix, u"_crvxexport_uniquename"), uniqueName);
    config.SetString(section, Key(prefix, u"_crvxexport_name"), name);
    config.SetString(section, Key(prefix, u"_crvxexport_author"), author);
    config.SetString(section, Key(prefix, u"_crvxexport_copyright"), copyright);
    config.SetPath(section, Key(prefix, u"_crvxexport_license"), licenceFile);
    config.SetInt(section, Key(prefix, u"_crvxexport_splashscreen"), splashKind);
}

// --- elements ---

cCustomPanelElement::cCustomPanelElement() {
    id.Create();
}

cWString cCustomPanelElement::GetTooltip() const {
    cWString tip;
    if (!text.IsEmpty()) {
        tip = text;
        if (!comment.IsEmpty()) {
            tip += GetLocalizedText(40);
            tip += u"\n";
            tip += comment;
        }
    } else {
        tip = comment;
    }
    // Runs over the joined text, so a typed backslash followed by n becomes a line break in the
    // text and the comment alike.
    tip.ReplaceAll(u"\\n", 2, u"\n", 1);
    return tip;
}

// Values already in the element serve as the defaults for missing keys; commands are appended, so
// loading twice would double them. held caps the number of lines.
void cCustomPanelElement::Load(const cConfigFileInterface& config, const cWString& section, const cWString& prefix,
                               int32_t held) {
    kind = config.GetInt(section, Key(prefix, u"_type"), kind);
    text = config.GetString(section, Key(prefix, u"_text"), text);
    comment = config.GetString(section, Key(prefix, u"_comment"), comment);
    collapsed = config.GetBool(section, Key(prefix, u"_collapsed"), collapsed);
    const cGUID read = config.GetGUID(section, Key(prefix, u"_keyboardshortcut"), id);
    // Element identifiers name actions: one already loaded anywhere makes this element take a fresh one.
    bool taken = false;
    // The element itself is skipped because it is already in its panel's list and, without a
    // stored identifier, reads back its own; counting that would replace it for nothing.
    for (const cCustomPanel* panel : CustomPanelList())
        for (const cCustomPanelElement& other : panel->elements)
            if (&other != this && other.id == read)
                taken = true;
    if (taken)
        id.Create();
    else
        id = read;
    iconName = config.GetString(section, Key(prefix, u"_file"), iconName);
    cWString bare = iconName;
    bare.RemoveFirst(u".dip");
    cGUID iconId;
    if (cGUID::IsValidString(bare) && iconId.FromString(bare))
        iconName = iconId.ToString() + u".dip";
    // The smallest of three limits wins: a stored count of 5000 in a section of 40 keys reads at
    // most 40 lines. A negative count reads none.
    const int32_t count = std::min({config.GetInt(section, Key(prefix, u"_count"), 0), held, kMostCustomPanelLines});
    for (int32_t j = 0; j < count; ++j) {
        const cWString line = config.GetString(section, LineKey(prefix, j), u"");
        commands.Append(line);
    }
}

void cCustomPanelElement::Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix,
                               bool relocateScripts, const cWString& scriptFolder) const {
    config.SetInt(section, Key(prefix, u"_type"), kind);
    config.SetString(section, Key(prefix, u"_text"), text);
    config.SetString(section, Key(prefix, u"_comment"), comment);
    config.SetBool(section, Key(prefix, u"_collapsed"), collapsed);
    config.SetGUID(section, Key(prefix, u"_keyboardshortcut"), id);
    config.SetString(section, Key(prefix, u"_file"), iconName);
    config.SetInt(section, Key(prefix, u"_count"), commands.Count());
    for (int32_t j = 0; j < commands.Count(); ++j) {
        const cWString& line = commands[j];
        // Relocation keeps the script's file name and swaps its folder: with scriptFolder data/
        // the line Tlx:work/run.tlx is written as Tlx:data/run.tlx. No separator is added, so
        // scriptFolder must end in one. The element's own line is unchanged.
        if (relocateScripts && BeginsNoCase(line, u"Tlx:")) {
            cWString moved(u"Tlx:");
            moved += scriptFolder;
            moved += ScriptFileName(cWString(line.Text() + 4));
            config.SetString(section, LineKey(prefix, j), moved);
        } else {
            config.SetString(section, LineKey(prefix, j), line);
        }
    }
}

// --- panels ---

cWString UniqueCustomPanelName(const cWString& base, const cCustomPanel* except) {
    // except leaves a panel out of the test, so that it can keep its own name. Taken names get a
    // number from 1 up: Tools, Tools (1), Tools (2).
    cWString candidate = base;
    for (int32_t counter = 0;;) {
        const auto& list = CustomPanelList();
        const bool clash = std::any_of(list.begin(), list.end(), [&](const cCustomPanel* other) {
            return other != except && other->name == candidate;
        });
        if (!clash)
            return candidate;
        candidate = base + cWString::Format(u" (%d)", ++counter);
    }
}

cCustomPanel::cCustomPanel() {
    id.Create();
    // The name is chosen before the panel joins the list, so it is not compared with itself and
    // needs no exception.
    name = UniqueCustomPanelName(GetLocalizedText(kTextDefaultPanelName), nullptr);
    CustomPanelList().push_back(this);
}

cCustomPanel::~cCustomPanel() {
    // The links between window and panel are cut in both directions before the window is deleted,
    // so that events raised by the deletion do not reach a panel that is being destroyed.
    if (window != nullptr) {
        cAIRequester* gone = window;
        cAIRequester::SetUserData(gone, nullptr);
        window = nullptr;
        cAIRequester::Delete(gone);
    }
    auto& list = CustomPanelList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (gCustomPanelSeams.actionsChanged != nullptr)
        gCustomPanelSeams.actionsChanged();
}

bool cCustomPanel::IsOpen() const {
    return window != nullptr && window->mOpen;
}

// Keeps the place in unscaled units, so it does not depend on the interface scale in force when it
// was taken. Without a window the last stored geometry stands.
void cCustomPanel::StoreGeometry() {
    if (window == nullptr)
        return;
    int32_t x = 0, y = 0, w = 0, h = 0;
    window->GetGeometry(&x, &y, &w, &h);
    geometry = cIntRect{false, UiUnscaleFloor(x), UiUnscaleFloor(y), UiUnscaleFloor(w), UiUnscaleFloor(h)};
}

void cCustomPanel::CreateWindow(int32_t binId) {
    if (window != nullptr)
        return;
    cAIRequester* made = CreateChildRequester(geometry, kCustomPanelWindowFlags, name, HandleWindowEvent);
    if (made == nullptr)
        return;
    window = made;
    cAIRequester::SetUserData(made, this);
    Rebuild(false);
    if (cAIReqBin* bin = binId != 0 ? FindBinById(binId) : nullptr)
        made->DockInto(bin);
}

// The constructor gives the clone its own id and list entry. Its name is then set to the
// original's, so two panels share a name until one is renamed. owner, the window and editMode are
// not copied; CopyDocumentCustomPanels sets the owner.
cCustomPanel* cCustomPanel::Clone() {
    auto* clone = new (std::nothrow) cCustomPanel();
    if (clone == nullptr)
        return nullptr;
    StoreGeometry();
    clone->geometry = geometry;
    clone->elements = elements;
    for (cCustomPanelElement& element : clone->elements) {
        // Element identifiers name actions and must differ between panels. The editor pointers
        // belong to the original's windows, so the copies start without them.
        element.RenewId();
        element.editorWindow = nullptr;
        element.commandListArea = nullptr;
    }
    clone->name = name;
    clone->hideText = hideText;
    clone->exported = exported;
    clone->exportSettings = exportSettings.CopyForClone();
    clone->foreign = foreign;
    clone->received = received;
    clone->scriptFolder = scriptFolder;
    return clone;
}

void cCustomPanel::Load(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    name = config.GetString(section, Key(prefix, u"_name"), name);
    geometry.x = config.GetInt(section, Key(prefix, u"_x"), geometry.x);
    geometry.y = config.GetInt(section, Key(prefix, u"_y"), geometry.y);
    geometry.width = std::clamp(config.GetInt(section, Key(prefix, u"_w"), geometry.width), 37, 4096);
    geometry.height = std::clamp(config.GetInt(section, Key(prefix, u"_h"), geometry.height), 9, 4096);
    // Two switches are stored in the opposite sense. The default is negated as well, so a missing
    // key leaves the field as it was: hideText true asks with false and negates it back to true.
    hideText = !config.GetBool(section, Key(prefix, u"_showtext"), !hideText);
    editMode = !config.GetBool(section, Key(prefix, u"_editable"), !editMode);
    exportSettings.Load(config, section, prefix);
    exported = config.GetBool(section, Key(prefix, u"_saveexportcrvx"), exported);
    // A stored count is clipped to the entries the section holds: each element and line takes a key at least.
    const int32_t held = CountSectionKeys(config, section);
    const int32_t count = std::min({config.GetInt(section, Key(prefix, u"_count"), 0), held, kMostCustomPanelElements});
    for (int32_t i = 0; i < count; ++i) {
        // Element 2 under prefix P reads P2_type, P2_text and so on, the names Save writes.
        elements.emplace_back();
        elements.back().Load(config, section, prefix + cWString::Format(u"%d", i), held);
    }
}

void cCustomPanel::Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix,
                        bool relocateScripts, const cWString& scriptFolderPrefix, bool freshId) {
    StoreGeometry();
    config.SetString(section, Key(prefix, u"_name"), name);
    config.SetInt(section, Key(prefix, u"_x"), geometry.x);
    config.SetInt(section, Key(prefix, u"_y"), geometry.y);
    config.SetInt(section, Key(prefix, u"_w"), geometry.width);
    config.SetInt(section, Key(prefix, u"_h"), geometry.height);
    config.SetBool(section, Key(prefix, u"_showtext"), !hideText);
    config.SetBool(section, Key(prefix, u"_editable"), !editMode);
    cGUID written = id;
    // A fresh id goes into the file only; the panel in memory keeps its own.
    if (freshId)
        written.Create();
    config.SetGUID(section, Key(prefix, u"_id"), written);
    config.SetInt(section, Key(prefix, u"_count"), int32_t(elements.size()));
    config.SetBool(section, Key(prefix, u"_saveexportcrvx"), exported);
    if (exported)
        exportSettings.Save(config, section, prefix);
    for (size_t i = 0; i < elements.size(); ++i)
        elements[i].Save(config, section, prefix + cWString::Format(u"%d", int32_t(i)), relocateScripts,
                         scriptFolderPrefix);
}

// --- per-document operations ---

int32_t CopyDocumentCustomPanels(cStoryboard* from, cStoryboard* to) {
    // A copy is walked because Clone adds to CustomPanelList, which would invalidate iterators
    // into it. When a clone fails, those made before it remain.
    const std::vector<cCustomPanel*> panels = CustomPanelList();
    for (cCustomPanel* panel : panels) {
        if (panel->owner != from)
            continue;
        cCustomPanel* clone = panel->Clone();
        if (clone == nullptr)
            return FourCC("copy");
        clone->owner = to;
    }
    return 0;
}

void DeleteDocumentCustomPanels(cStoryboard* document) {
    // Each delete removes the panel from CustomPanelList, so the walk needs its own copy. A null
    // document deletes nothing, which keeps panels without an owner.
    const std::vector<cCustomPanel*> panels = CustomPanelList();
    for (cCustomPanel* panel : panels)
        if (panel->owner == document && document != nullptr)
            delete panel;
}

void CloseDocumentCustomPanels(cStoryboard* document) {
    const std::vector<cCustomPanel*> panels = CustomPanelList();
    for (cCustomPanel* panel : panels)
        if (panel->owner == document && document != nullptr && panel->window != nullptr)
            panel->window->Close();
}

void CloseAllCustomPanels() {
    for (cCustomPanel* panel : CustomPanelList())
        if (panel->window != nullptr)
            panel->window->Close();
}

cCustomPanel* FindCustomPanel(const cGUID& id) {
    for (cCustomPanel* panel : CustomPanelList())
        if (panel->id == id)
            return panel;
    return nullptr;
}

cWString GetCustomPanelName(const cGUID& id) {
    const cCustomPanel* panel = FindCustomPanel(id);
    return panel != nullptr ? panel->name : cWString();
}

// Tools(3) first loses its number and becomes Tools; the candidates are then Tools(1), Tools(2)
// and so on, and the first that no panel has, ignoring case, is returned. The bare name is never
// offered.
cWString DuplicateCustomPanelName(const cWString& source) {
    cWString base = source;
    if (base.Length() > 1 && base[base.Length() - 1] == u')') {
        // For Tools(3) end starts at the 3, index 6, and stops at the bracket, index 5.
        int32_t end = base.Length() - 2;
        while (end >= 0 && base[end] >= u'0' && base[end] <= u'9')
            --end;
        // Keep the text up to and including the first non-digit; a "(" there goes as well.
        base = cWString(base.Text(), end + 1);
        if (!base.IsEmpty() && base[base.Length() - 1] == u'(')
            base = cWString(base.Text(), base.Length() - 1);
    }
    for (int32_t n = 1;; ++n) {
        cWString candidate = base + cWString::Format(u"(%d)", n);
        const auto& list = CustomPanelList();
        if (std::none_of(list.begin(), list.end(),
                         [&](const cCustomPanel* panel) { return panel->name.EqualsNoCase(candidate); }))
            return candidate;
    }
}
