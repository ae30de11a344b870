/*
 * Moves custom panels between memory and their stored forms: a project's archive, a single panel
 * file, an exported package, the configuration set's own list and the tool-box bin. Panels from
 * archives and files share one path: LoadCustomPanelFile checks the record, loads it, brings its
 * icons, presets and scripts into the set's folders and marks the panel as foreign and received.
 * Panels going out pass through WriteToArchive, whose entry names the reading side relies on. The
 * state they share is CustomPanelList, which a panel joins when it is constructed and leaves when
 * it is deleted. The purge judges files by that list, so at the end of the program saving has to
 * come before the panels are deleted.
 */
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_system.h"
#include "foundation/file_system_tar.h"
#include "foundation/result_code.h"
#include "foundation/tar_archive.h"
#include "foundation/system_folders.h"
#include "foundation/user_interaction.h"
#include "platform/file_io.h"
#include "formats/deep_file.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/custom/custom_panel.h"
#include "script/script_files.h"

namespace {

constexpr uint32_t kTextDamagedPanelFile = 10551031;
// The section of a panel's own file, whose keys carry no panel number, such as "_id" and "_count".
const char16_t kPanelSection[] = u"ToolBox";
// The section of the set's configuration that holds many panels side by side, told apart by a
// two-digit prefix: "00_id", "01_id".
const char16_t kListSection[] = u"ToolBoxList";
// The most bytes of a panel archive read into memory.
constexpr int64_t kMostArchiveBytes = int64_t(256) << 20;

// A folder of the current configuration set; an empty path while no set is selected.
cFilePath SetFolder(const char16_t* name) {
    // The empty path is how this reports that there is no set. Callers test GetComponentCount()
    // before they append a name, because a name appended to an empty path would no longer lie
    // inside the set.
    cConfigManager* manager = cConfigManager::Get();
    if (manager == nullptr || manager->GetSetFolder().GetComponentCount() == 0)
        return cFilePath();
    return manager->GetSetFolderFile(cWString(name));
}

// The set's script folder that a panel from outside runs its scripts from: "tolvex" / folder / the ".tlx" name.
cFilePath ReceivedScriptFolder(const cWString& folder, const cWString& tlxName) {
    // Both names come from outside, so each is used only if it is a single safe component and
    // otherwise replaced by a fixed name; neither can lead out of "tolvex". A project's
    // "/CustomPanel 0/custompanel.bin" gives tolvex/CustomPanel 0/custompanel.tlx.
    cFilePath path = SetFolder(u"tolvex");
    if (path.GetComponentCount() == 0)
        return path;
    path.AppendComponent(cFilePath::IsSafeComponent(folder) ? folder : cWString(u"received"));
    path.AppendComponent(cFilePath::IsSafeComponent(tlxName) ? tlxName : cWString(u"custompanel.tlx"));
    return path;
}

// Reads a configuration from wherever the path points. The path's own file system is tried first,
// which is how a file inside an open archive is reached; if that gives no file, it is opened as a
// plain disk file. False means that it could not be opened or read.
bool ReadConfig(const cFilePath& path, cConfigFile& config) {
    cFileSystemInterface* system = path.GetFileSystem();
    std::unique_ptr<cFileInterface> file(system != nullptr ? system->Open(path, 1) : nullptr);
    if (!file) {
        cFileBasic* basic = new (std::nothrow) cFileBasic();
        if (basic == nullptr || basic->OpenRead(path) != 0) {
            delete basic;
            return false;
        }
        file.reset(basic);
    }
    const int32_t result = config.Read(*file);
    file->Close();
    return result == 0;
}

// Reads a whole stream into memory, within the bound; false when it is larger or cannot be read.
bool ReadWhole(cFileInterface& stream, std::vector<uint8_t>& bytes) {
    // Counts from the current position, so a stream that was already partly read gives its
    // remainder only. The size is checked before the buffer is allocated, so a huge announced size
    // costs no memory.
    const int64_t size = stream.Size() - stream.Tell();
    if (size < 0 || size > kMostArchiveBytes)
        return false;
    bytes.resize(size_t(size));
    int64_t done = 0;
    while (done < size) {
        // Read takes a 32-bit count, so the data comes in steps of at most 1 MiB: 2.5 MiB are read
        // as 1, 1 and 0.5. A step that returns fewer bytes than asked for fails the whole read.
        const int32_t chunk = int32_t(std::min<int64_t>(size - done, 1 << 20));
        if (stream.Read(bytes.data() + done, chunk) != chunk)
            return false;
        done += chunk;
    }
    return true;
}

// The window is made even for a panel that stays closed, and one that exists already is kept. Bin
// numbers 1 and 2 both reach Open as true, 0 as false.
void ShowPanelOpened(cCustomPanel* panel, int32_t binId, bool open) {
    if (panel->window == nullptr)
        panel->CreateWindow(binId);
    if (open && panel->window != nullptr)
        panel->Open(binId != 0);
}

// Makes a panel of each usable panel file one folder deep in the archive. An unreadable stream, a
// bad archive or lack of memory ends it with a code; a damaged panel file is skipped and the
// others still load, so 0 does not promise that any panel was made. Panels made before a failure
// stay.
int32_t ReadPanelArchive(cFileInterface& stream, cStoryboard* document, const cWString* givenName) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(stream, bytes))
        return FourCC("read");
    // The archive works on the bytes in memory. The buffer is declared before it and so outlives
    // it, and the paths below that carry &archive must not be used after this function returns.
    cFileSystemTarReadOnly archive(new cFileMemory(bytes.data(), int64_t(bytes.size())));
    if (const int32_t result = archive.GetOpenResult())
        return result;
    cWStringList folders;
    archive.List(cFilePath(cWString(u"/"), &archive), folders, kSortNone, kListSkipDotEntries);
    for (int32_t f = 0; f < folders.Count(); ++f) {
        // Names in an archive are free text. One that is not a single safe component is passed
        // over before a path is built from it.
        if (!cFilePath::IsSafeComponent(folders[f]))
            continue;
        const cWString folder = cWString(u"/") + folders[f];
        cWStringList inner;
        archive.List(cFilePath(folder, &archive), inner, kSortNone, kListSkipDotEntries);
        for (int32_t i = 0; i < inner.Count(); ++i) {
            if (!cFilePath::IsSafeComponent(inner[i]) || inner[i].Find(u".bin") < 0)
                continue;
            const cFilePath bin(folder + u"/" + inner[i], &archive);
            auto* panel = new (std::nothrow) cCustomPanel();
            if (panel == nullptr)
                return FourCC("aloc");
            // The owner decides where the panel is saved later: with its project, or with the
            // set's list when it is null.
            panel->owner = document;
            if (!LoadCustomPanelFile(panel, bin, false)) {
                // The constructor has already put the panel into CustomPanelList, so a refused one
                // must be deleted or it would stay there as an empty panel.
                delete panel;
                continue;
            }
            // The file is read a second time because LoadCustomPanelFile hands back neither the
            // identifier nor the bin and open state.
            cConfigFile config;
            ReadConfig(bin, config);
            const cGUID id = config.GetGUID(cWString(kPanelSection), cWString(u"_id"), cGUID());
            // The stored identifier is taken over only while no other panel has it. Reading the
            // same archive twice therefore gives two panels with different identifiers, the second
            // keeping the one it was constructed with.
            if (id.IsSet() && FindCustomPanel(id) == nullptr)
                panel->id = id;
            // WriteToArchive leaves out both keys when it is given a package name, so such a panel
            // gets the defaults: bin 2, opened. The number is clamped below because it comes from
            // the file.
            const int32_t binId = config.GetInt(cWString(kPanelSection), cWString(u"_bin"), 2);
            const bool open = config.GetBool(cWString(kPanelSection), cWString(u"_open"), true);
            if (givenName != nullptr)
                panel->SetName(*givenName);
            ShowPanelOpened(panel, std::clamp(binId, 0, 2), open);
        }
    }
    return 0;
}

// True only for leading + identifier of 36 characters + extension. With "_" and ".dip" the length
// must be 1 + 36 + 4 = 41, so "_mine.dip" fails at once. The length is tested first because the
// last line reads 36 characters from behind the leading part.
bool IsGeneratedName(const cWString& name, const char16_t* leading, const char16_t* extension) {
    const cWString head(leading), tail(extension);
    if (name.Length() != head.Length() + 36 + tail.Length())
        return false;
    if (!head.IsEmpty() && !name.EqualsNoCase(head, head.Length()))
        return false;
    if (!name.EndsWithNoCase(tail))
        return false;
    return cGUID::IsValidString(cWString(name.Text() + head.Length(), 36));
}

} // namespace

// Has to pass before a record from a file or from the tool-box bin is loaded, as its counts decide
// how much is read. It refuses a missing section, a negative or too large number of elements or
// lines, and a shortcut that is no identifier. Absent keys count as 0 or empty and pass. For
// element 2 the keys are "2_count" and "2_keyboardshortcut".
int32_t CheckCustomPanelRecords(const cConfigFileInterface& config, const cWString& section) {
    if (!config.HasSection(section))
        return FourCC("form");
    const int32_t count = config.GetInt(section, cWString(u"_count"), 0);
    if (count < 0 || count > kMostCustomPanelElements)
        return FourCC("form");
    for (int32_t i = 0; i < count; ++i) {
        const cWString prefix = cWString::Format(u"%d", i);
        const int32_t lines = config.GetInt(section, prefix + u"_count", 0);
        if (lines < 0 || lines > kMostCustomPanelLines)
            return FourCC("form");
        const cWString& id = config.GetValue(section, prefix + u"_keyboardshortcut");
        if (!id.IsEmpty() && !cGUID::IsValidString(id))
            return FourCC("form");
    }
    return 0;
}

// Fills an existing panel from a file on disk or in an open archive. False is returned only for a
// damaged record, after a warning to the user; callers that made the panel for this file then
// delete it.
bool LoadCustomPanelFile(cCustomPanel* panel, const cFilePath& path, bool resetPosition) {
    nBase::nUserInteraction::cWaitCursor wait;
    cConfigFile config;
    if (!ReadConfig(path, config))
        return true; // a missing file gives the defaults
    if (CheckCustomPanelRecords(config, cWString(kPanelSection)) != 0) {
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextDamagedPanelFile) + u"\n" +
                                                      path.GetText());
        return false;
    }
    // Nothing in the panel changes before the check has passed, so importing a damaged file into
    // an open panel leaves its buttons as they were.
    panel->elements.clear();
    panel->Load(config, cWString(kPanelSection), cWString());
    if (resetPosition) {
        panel->geometry.x = 300;
        panel->geometry.y = 200;
    }
    // The companions of a panel file differ from it only in the extension: inks.bin has its icons
    // and presets in inks.data and its scripts in inks.tlx. The element's number goes along
    // because it is part of the preset file names.
    cFilePath data = path;
    data.SetExtensionName(cWString(u"data"));
    for (size_t i = 0; i < panel->elements.size(); ++i)
        panel->elements[i].ImportData(data, int32_t(i));
    // Scripts of a panel from outside are copied into the set and run from that copy only.
    cFilePath scripts = path;
    scripts.SetExtensionName(cWString(u"tlx"));
    const cFilePath parent = path.GetParent();
    // The folder around the file names the copy, so from/panel.bin runs its scripts from
    // tolvex/from/panel.tlx. A file without a parent folder uses "received".
    const cWString folder = parent.GetComponentCount() > 0 ? parent.GetFileName() : cWString(u"received");
    panel->scriptFolder = ReceivedScriptFolder(folder, scripts.GetFileName());
    // Set after Load, so nothing that was read from the file can clear them. The first makes the
    // panel ask before it runs code, the second ties its script lines to scriptFolder.
    panel->foreign = true;
    panel->received = true;
    // Without a selected set scriptFolder is empty and nothing is copied. Only the parent is made
    // here; the folder of the scripts itself comes with the copy.
    if (panel->scriptFolder.GetComponentCount() > 0 && scripts.IsDirectory()) {
        panel->scriptFolder.GetParent().MakeDirectory(true, 0777);
        cFilePath::CopyRecursive(scripts, panel->scriptFolder);
    }
    if (CustomPanelSeams().actionsChanged != nullptr)
        CustomPanelSeams().actionsChanged();
    return true;
}

// Copies a preset's .ini and .dip into the set under a new identifier, so it cannot collide with a
// preset already there. A half that does not exist is skipped. The new identifier is returned even
// if nothing could be copied, for instance while no set is selected.
cGUID DuplicateCustomBrushPreset(const cFilePath& preset) {
    cGUID id;
    id.Create();
    const cFilePath folder = SetFolder(u"CustomPanel");
    if (folder.GetComponentCount() == 0 || !folder.MakeDirectory(true, 0777))
        return id;
    for (const char16_t* extension : {u"ini", u"dip"}) {
        cFilePath source = preset;
        source.SetExtensionName(cWString(extension));
        cFilePath target = folder;
        target.AppendComponent(id.ToString() + u"." + extension);
        if (source.IsFile())
            cFilePath::CopyRecursive(source, target);
    }
    return id;
}

// Unlike DuplicateCustomBrushPreset this keeps the identifier as the file name, so lines that
// already refer to it stay valid. The result is true on each path, also when there was nothing to
// copy, and so does not tell whether the preset is present.
bool ImportCustomBrushPreset(const cGUID& id, const cFilePath& folder) {
    const cFilePath into = SetFolder(u"CustomPanel");
    if (into.GetComponentCount() == 0 || !into.MakeDirectory(true, 0777))
        return true;
    for (const char16_t* extension : {u"ini", u"dip"}) {
        const cWString name = id.ToString() + u"." + extension;
        cFilePath source = folder;
        source.AppendComponent(name);
        cFilePath target = into;
        target.AppendComponent(name);
        if (source.IsFile())
            cFilePath::CopyRecursive(source, target);
    }
    return true;
}

void cCustomPanelElement::ImportData(const cFilePath& dataFolder, int32_t index) {
    if (!iconName.IsEmpty()) {
        // Only an icon of one safe name is taken over, and only into the set's icon folder.
        const cWString name = cFilePath(iconName).GetFileName();
        // A name that is unsafe even after its folders were cut off is cleared, and the button
        // then has no icon.
        if (!cFilePath::IsSafeComponent(name)) {
            iconName = cWString();
        } else {
            cFilePath source = dataFolder;
            source.AppendComponent(name);
            cFilePath target = SetFolder(u"icons");
            if (target.GetComponentCount() > 0 && source.IsFile() && target.MakeDirectory(true, 0777)) {
                target.AppendComponent(name);
                cFilePath::CopyRecursive(source, target);
            }
            // The bare name is kept even if the file brought no such icon, because the set's icon
            // folder may already hold one of that name.
            iconName = name;
        }
    }
    // The tool presets of the buttons: a file's own pair becomes a preset of the set under a fresh identifier; a
    // preset named by its identifier keeps it. Identifiers are checked before they name a file.
    for (int32_t j = 0; j < commands.Count(); ++j) {
        const cWString& line = commands[j];
        // The length is tested before the prefix in both branches. "CBTool:" does not match here,
        // since its second letter differs, and falls through to the branch below.
        if (line.Length() >= 6 && line.EqualsNoCase(cWString(u"CTool:"), 6)) {
            // Only where the file brings the pair: a tool preset line of this program's own files stays as it is.
            cFilePath pair = dataFolder;
            // The name is built from element and line number: the third line of the first button
            // looks for cb_0_2.ini. If it is there, the line turns into "CBTool:" and the new
            // identifier, which ExportData and the purge both recognise.
            pair.AppendComponent(cWString::Format(u"cb_%d_%d.ini", index, j));
            if (pair.IsFile())
                commands[j] = cWString(u"CBTool:") + DuplicateCustomBrushPreset(pair).ToString();
        } else if (line.Length() >= 7 && line.EqualsNoCase(cWString(u"CBTool:"), 7)) {
            const cWString text(line.Text() + 7);
            cGUID id;
            if (cGUID::IsValidString(text) && id.FromString(text))
                ImportCustomBrushPreset(id, dataFolder);
        }
    }
}

// Gives the path where the icon would be, without testing that the file exists; ExportData does
// that itself. After false the path must not be used, as it may have been emptied.
bool cCustomPanelElement::GetIconPath(cFilePath& path) const {
    // A name from a file becomes a path only as one safe component inside the icon folder.
    if (iconName.IsEmpty() || !cFilePath::IsSafeComponent(iconName))
        return false;
    path = SetFolder(u"icons");
    if (path.GetComponentCount() == 0)
        return false;
    path.AppendComponent(iconName);
    return true;
}

// Adds the element's icon and presets to the archive under the prefix. An icon that exists but
// cannot be opened or added ends the export with its error, whereas presets never do.
int32_t cCustomPanelElement::ExportData(cTarWriter& tar, const cWString& prefix) const {
    cFilePath icon;
    if (GetIconPath(icon) && icon.IsFile()) {
        cFileBasic file;
        if (const int32_t opened = file.OpenRead(icon))
            return opened;
        const int32_t result = tar.AddFile(prefix + icon.GetFileName(), &file);
        file.Close();
        if (result != 0)
            return result;
    }
    // The custom brush presets the buttons select go along; one that is missing is left out.
    const cFilePath presets = SetFolder(u"CustomPanel");
    for (int32_t j = 0; j < commands.Count() && presets.GetComponentCount() > 0; ++j) {
        const cWString& line = commands[j];
        if (line.Length() < 7 || !line.EqualsNoCase(cWString(u"CBTool:"), 7))
            continue;
        // The text behind the prefix becomes part of a file name, so it must be a valid identifier
        // first; a line such as "CBTool:../x" is passed over.
        const cWString text(line.Text() + 7);
        if (!cGUID::IsValidString(text))
            continue;
        for (const char16_t* extension : {u"ini", u"dip"}) {
            cFilePath file = presets;
            file.AppendComponent(text + u"." + extension);
            cFileBasic source;
            if (source.OpenRead(file) != 0)
                continue;
            (void)tar.AddFile(prefix + file.GetFileName(), &source);
            source.Close();
        }
    }
    return 0;
}

int32_t cCustomPanelElement::ExportScripts(cTarWriter& tar, const cWString& prefix) const {
    // Each script line's script and the files it includes, found as the script runs would find them; a file that is
    // not there is left out, and no failure ends the export.
    cWStringList added;
    // Scripts from different folders all land in one flat folder, so the bare file name decides
    // what is a duplicate: an include shared by two buttons is stored once, and of two different
    // files with the same name the first is kept. A name is noted only after AddFile succeeded, so
    // a failed one can be tried again.
    const auto add = [&](const cFilePath& file) {
        const cWString name = file.GetFileName();
        for (int32_t i = 0; i < added.Count(); ++i)
            if (added[i] == name)
                return;
        cFileBasic source;
        if (!cFilePath::IsSafeComponent(name) || source.OpenRead(file) != 0)
            return;
        if (tar.AddFile(prefix + name, &source) == 0)
            added.Append(name);
        source.Close();
    };
    for (int32_t j = 0; j < commands.Count(); ++j) {
        const cWString& line = commands[j];
        if (line.Length() < 4 || !line.EqualsNoCase(cWString(u"Tlx:"), 4))
            continue;
        const cFilePath script = LocateScriptFile(cFilePath(cWString(line.Text() + 4)));
        if (!script.IsFile())
            continue;
        add(script);
        cWStringList includes;
        CollectScriptIncludes(script, includes);
        for (int32_t i = 0; i < includes.Count(); ++i) {
            const cWString& name = includes[i];
            if (name.Find(u"/") >= 0 && name.Find(u"\\") >= 0)
                continue;
            // An include is first looked up in the way scripts are, and only if that finds
            // nothing, beside the script that names it.
            cFilePath included = LocateScriptFile(cFilePath(name));
            if (!included.Exists())
                included = cFilePath::Combine(script.GetParent(), name);
            if (included.IsFile())
                add(included);
        }
    }
    return 0;
}

int32_t cCustomPanel::WriteToArchive(cTarWriter& tar, const cWString& folder, const cWString* packageName) {
    nBase::nUserInteraction::cWaitCursor wait;
    if (const int32_t result = tar.AddDirectory(folder))
        return result;
    cConfigFile config;
    const cWString section(kPanelSection);
    Save(config, section, cWString(), true, folder + u"/", true);
    // Written after Save, so a package carries the name given for it while the open panel keeps
    // its own.
    config.SetString(section, cWString(u"_name"), packageName != nullptr ? *packageName : name);
    if (packageName == nullptr) {
        const int32_t bin = window != nullptr && window->mBin != nullptr ? 2 : 0;
        config.SetInt(section, cWString(u"_bin"), bin);
        config.SetBool(section, cWString(u"_open"), IsOpen());
    }
    cFileMemory memory;
    if (const int32_t written = config.Write(memory, true))
        return written;
    // The text was just written to this memory file, so it has to be set back to its start before
    // AddFile can read it.
    memory.Close();
    memory.Seek(0, 0);
    if (const int32_t result = tar.AddFile(folder + u"/custompanel.bin", &memory))
        return result;
    if (const int32_t result = tar.AddDirectory(folder + u"/custompanel.data"))
        return result;
    for (const cCustomPanelElement& element : elements)
        if (const int32_t result = element.ExportData(tar, folder + u"/custompanel.data/"))
            return result;
    if (const int32_t result = tar.AddDirectory(folder + u"/custompanel.tlx"))
        return result;
    for (const cCustomPanelElement& element : elements)
        if (const int32_t result = element.ExportScripts(tar, folder + u"/custompanel.tlx/"))
            return result;
    return 0;
}

// Stores the panels that belong to this document as "CustomPanel 0", "CustomPanel 1" and so on;
// the number rises only for panels that are written, so there are no gaps. A null document writes
// none, since panels without an owner belong to the set. Finish runs even if no panel matched,
// which gives an empty but complete archive.
int32_t WriteDocumentCustomPanels(cFileInterface& chunk, cStoryboard* document) {
    cTarWriter tar(&chunk, false);
    const std::vector<cCustomPanel*> panels = CustomPanelList();
    int32_t n = 0;
    for (cCustomPanel* panel : panels) {
        if (panel->owner != document || document == nullptr)
            continue;
        if (const int32_t result = panel->WriteToArchive(tar, cWString::Format(u"CustomPanel %d", n++)))
            return result;
    }
    return tar.Finish();
}

int32_t ReadDocumentCustomPanels(cFileInterface& chunk, cStoryboard* document) {
    return ReadPanelArchive(chunk, document, nullptr);
}

// Received panels get no owner, so SaveOpenCustomPanels keeps them with the set, and each takes
// the given name in place of its stored one.
int32_t ReadReceivedCustomPanels(cFileInterface& file, const cWString& name) {
    return ReadPanelArchive(file, nullptr, &name);
}

// Loads a panel file as a new panel and opens it. The result is 0 on each path, also when the file
// was refused, in which case the panel is deleted again.
int32_t InstallCustomPanelFile(const cFilePath& path) {
    auto* panel = new (std::nothrow) cCustomPanel();
    if (panel == nullptr)
        return 0;
    if (!LoadCustomPanelFile(panel, path, true)) {
        delete panel;
        return 0;
    }
    cConfigFile config;
    ReadConfig(path, config);
    const cGUID id = config.GetGUID(cWString(kPanelSection), cWString(u"_id"), cGUID());
    // Taking over the file's identifier is what lets RemoveInstalledCustomPanel find this panel
    // later from the same file.
    if (id.IsSet())
        panel->id = id;
    panel->geometry.x = 300;
    panel->geometry.y = 200;
    panel->Open(false);
    return 0;
}

// Only the identifier in the file is used to find the panel. A file without one, or one whose
// panel is no longer there, gives "UNKW" and removes nothing.
int32_t RemoveInstalledCustomPanel(const cFilePath& path) {
    cConfigFile config;
    ReadConfig(path, config);
    const cGUID id = config.GetGUID(cWString(kPanelSection), cWString(u"_id"), cGUID());
    cCustomPanel* panel = id.IsSet() ? FindCustomPanel(id) : nullptr;
    if (panel == nullptr)
        return FourCC("UNKW");
    delete panel;
    return 0;
}

// Deletes generated presets and icons that no panel in CustomPanelList uses, those of open
// projects included. It must run while all panels are still in the list: with an empty list each
// generated file would count as unused.
void PurgeCustomPanelFiles() {
    auto referenced = [](auto test) {
        for (const cCustomPanel* panel : CustomPanelList())
            for (const cCustomPanelElement& element : panel->elements)
                if (test(element))
                    return true;
        return false;
    };
    // Presets and icons the program generated carry an identifier in their names; nothing else is touched.
    cFilePath presets = SetFolder(u"CustomPanel");
    cWStringList names;
    if (presets.GetComponentCount() > 0 && presets.ListNames(names)) {
        for (int32_t i = 0; i < names.Count(); ++i) {
            // Only the .ini names are looked at and the .dip goes with its partner, so a .dip
            // without an .ini stays.
            if (!IsGeneratedName(names[i], u"", u".ini"))
                continue;
            // The first 36 characters are the identifier. The whole line is compared without
            // regard to case, so a button with "cbtool:" and the same identifier keeps the preset.
            const cWString line = cWString(u"CBTool:") + cWString(names[i].Text(), 36);
            const bool used = referenced([&](const cCustomPanelElement& element) {
                for (int32_t j = 0; j < element.commands.Count(); ++j)
                    if (element.commands[j].EqualsNoCase(line))
                        return true;
                return false;
            });
            if (used)
                continue;
            cFilePath ini = presets;
            ini.AppendComponent(names[i]);
            ini.Delete();
            ini.SetExtensionName(cWString(u"dip"));
            ini.Delete();
        }
    }
    cFilePath icons = SetFolder(u"icons");
    names = cWStringList();
    if (icons.GetComponentCount() > 0 && icons.ListNames(names)) {
        for (int32_t i = 0; i < names.Count(); ++i) {
            // The same rule for icons, whose generated names start with "_": "_mine.dip" and
            // "plain.dip" fail the test and are left alone.
            if (!IsGeneratedName(names[i], u"_", u".dip"))
                continue;
            const bool used = referenced(
                [&](const cCustomPanelElement& element) { return element.iconName.EqualsNoCase(names[i]); });
            if (used)
                continue;
            cFilePath icon = icons;
            icon.AppendComponent(names[i]);
            icon.Delete();
        }
    }
    // These files were listed for deletion elsewhere and go without a test for use. The list is
    // emptied so that the next purge does not try them again.
    for (const cFilePath& file : PendingDeleteFiles())
        file.Delete();
    PendingDeleteFiles().clear();
}

// --- the configuration set's panels ---

void SaveOpenCustomPanels() {
    cConfigFile* config = GetConfigFile(nullptr);
    if (config != nullptr) {
        const cWString section(kListSection);
        // The section is written anew each time; otherwise the keys of panels closed since the
        // last save would stay in it.
        config->RemoveSection(section);
        int32_t n = 0;
        for (cCustomPanel* panel : CustomPanelList()) {
            // Panels with an owner are stored in their project's archive instead. The limit of 100
            // keeps the numbers within 00 to 99, the two digits of the prefix, and
            // LoadOpenCustomPanels clamps to the same limit.
            if (panel->owner != nullptr || n >= 100)
                continue;
            const cWString prefix = cWString::Format(u"%02d", n);
            panel->Save(*config, section, prefix, false, cWString(), false);
            config->SetGUID(section, prefix + u"_id", panel->id);
            config->SetBool(section, prefix + u"_open", panel->IsOpen());
            // Where the panel came from stays with it: one from outside asks again at the next start until the
            // user agreed, and a received one runs the scripts of its own folder only.
            config->SetBool(section, prefix + u"_foreign", panel->foreign);
            config->SetBool(section, prefix + u"_received", panel->received);
            if (panel->received)
                config->SetString(section, prefix + u"_scriptfolder", panel->scriptFolder.GetText());
            ++n;
        }
        config->SetInt(section, cWString(u"count"), n);
    }
    // Runs even without a configuration to save to, and while the panels still exist, as the purge
    // needs them to see what is in use.
    PurgeCustomPanelFiles();
}

// Rebuilds the panels that SaveOpenCustomPanels stored, in the same order and under the same
// prefixes. The count comes from the file and is held to 0 to 100.
void LoadOpenCustomPanels() {
    cConfigFile* config = GetConfigFile(nullptr);
    if (config == nullptr)
        return;
    const cWString section(kListSection);
    const int32_t count = std::clamp(config->GetInt(section, cWString(u"count"), 0), 0, 100);
    for (int32_t i = 0; i < count; ++i) {
        const cWString prefix = cWString::Format(u"%02d", i);
        auto* panel = new (std::nothrow) cCustomPanel();
        if (panel == nullptr)
            return;
        panel->Load(*config, section, prefix);
        cGUID fresh;
        fresh.Create();
        // An entry without an identifier gets a fresh one, so FindCustomPanel can tell it from the
        // others.
        panel->id = config->GetGUID(section, prefix + u"_id", fresh);
        // These come from the list, not from a panel file, so a panel the user has agreed to does
        // not ask again after a restart, while a declined one does.
        panel->foreign = config->GetBool(section, prefix + u"_foreign", false);
        panel->received = config->GetBool(section, prefix + u"_received", false);
        if (panel->received)
            panel->scriptFolder = cFilePath(config->GetString(section, prefix + u"_scriptfolder", u""));
        // A panel that was closed gets its window too, but only one saved as open is shown.
        if (panel->window == nullptr)
            panel->CreateWindow(0);
        if (config->GetBool(section, prefix + u"_open", false))
            panel->Open(false);
    }
}

void StartCustomPanels() {
    LoadOpenCustomPanels();
    if (CustomPanelSeams().actionsChanged != nullptr)
        CustomPanelSeams().actionsChanged();
}

void StopCustomPanels() {
    // The order matters: saving reads the panels and purges by them. Deleting them first would
    // store an empty list and remove the presets and icons they use.
    SaveOpenCustomPanels();
    while (!CustomPanelList().empty())
        delete CustomPanelList().front();
    FreeCustomPanelFileChooser();
}

// --- the tool-box bin ---

namespace {

struct cToolBoxBinEntry {
    cGUID id;
    cWString name;
};

// Filled once by LoadToolBoxBinIndex and then kept for the whole run. That it is not empty is the
// only sign that it was loaded.
std::vector<cToolBoxBinEntry>& ToolBoxBinIndex() {
    static std::vector<cToolBoxBinEntry> index;
    return index;
}

cFilePath ToolBoxBinFile() {
    return SetFolder(u"toolbox.bin");
}

// The pointer leads into the index vector and stays valid because a filled index is not changed
// again here. Null means that the identifier is not in the bin.
const cToolBoxBinEntry* FindToolBoxBinEntry(const cGUID& id) {
    LoadToolBoxBinIndex();
    for (const cToolBoxBinEntry& entry : ToolBoxBinIndex())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The icon cache: the names and one image (possibly null) for each.
struct cCustomPanelIconCache {
    // names[i] and images[i] belong together, so both must grow in the same step;
    // GetCustomPanelIconByIndex relies on that.
    cWStringList names;
    std::vector<std::unique_ptr<cRGBABlock>> images;
};

cCustomPanelIconCache& IconCache() {
    static cCustomPanelIconCache cache;
    return cache;
}

// The caller owns the copy. A block can exist without pixels when memory is short, so that is
// tested too and gives null.
cRGBABlock* CopyOfIcon(const cRGBABlock& image) {
    auto* copy = new (std::nothrow) cRGBABlock(image.Width(), image.Height());
    if (copy == nullptr || !copy->HasPixels()) {
        delete copy;
        return nullptr;
    }
    cRGBABlock::CopyPixelsTo(&image, copy);
    return copy;
}

} // namespace

void LoadToolBoxBinIndex() {
    std::vector<cToolBoxBinEntry>& index = ToolBoxBinIndex();
    // Returns at once when entries are present, which makes it cheap to call before each lookup.
    // An index that stayed empty is tried again at the next call.
    if (!index.empty())
        return;
    const cFilePath path = ToolBoxBinFile();
    if (path.GetComponentCount() == 0 || !path.IsFile())
        return;
    const cConfigFile file(path);
    // Each entry is at least a few bytes of the file: a larger count is damage.
    const int32_t count = std::clamp(file.GetInt(cWString(u"ToolBoxBin"), cWString(u"count"), 0), 0, 100000);
    index.reserve(size_t(count) + 16);
    for (int32_t k = 0; k < count; ++k) {
        cToolBoxBinEntry entry;
        const cWString id = file.GetString(cWString(u"ToolBoxBin"), cWString::Format(u"auid %d", k), cWString());
        // An entry with an unreadable identifier stays in the index with its name but gets an
        // unset identifier.
        if (!cGUID::IsValidString(id) || !entry.id.FromString(id))
            entry.id = cGUID();
        entry.name = file.GetString(cWString(u"ToolBoxBin"), cWString::Format(u"name %d", k), cWString());
        index.push_back(entry);
    }
}

cWString GetToolBoxBinName(const cGUID& id) {
    const cToolBoxBinEntry* entry = FindToolBoxBinEntry(id);
    return entry != nullptr ? entry->name : cWString();
}

void OpenToolBoxBin(const cGUID& id) {
    const cToolBoxBinEntry* entry = FindToolBoxBinEntry(id);
    if (entry == nullptr)
        return;
    // Each panel of the bin has its own section in the one bin file, named by its identifier.
    const cWString section = entry->id.ToString();
    auto* panel = new (std::nothrow) cCustomPanel();
    if (panel == nullptr)
        return;
    const cConfigFile file(ToolBoxBinFile());
    panel->elements.clear();
    LoadToolBoxBinIndex();
    // A missing or damaged section is not loaded, but the panel still opens, then without any
    // elements.
    if (CheckCustomPanelRecords(file, section) == 0)
        panel->Load(file, section, cWString());
    panel->Open(true);
}

// --- icons ---

cRGBABlock* LoadDeepIcon(const cFilePath& path) {
    return LoadDeepImageFile(path);
}

// Reads the icon from disk at each call and gives the image to the caller. The cache receives a
// separate copy the first time a name loads, for use by index. Null is returned for an unsafe
// name, no set or an icon that cannot be loaded, and such a name is not cached.
cRGBABlock* GetCustomPanelIcon(const cWString& fileName) {
    if (fileName.IsEmpty() || !cFilePath::IsSafeComponent(fileName))
        return nullptr;
    cFilePath path = SetFolder(u"icons");
    if (path.GetComponentCount() == 0)
        return nullptr;
    path.AppendComponent(fileName);
    cRGBABlock* image = LoadDeepIcon(path);
    cCustomPanelIconCache& cache = IconCache();
    bool cached = false;
    for (int32_t i = 0; i < cache.names.Count() && !cached; ++i)
        cached = cache.names[i] == fileName;
    if (image != nullptr && !cached) {
        cache.names.Append(fileName);
        // The copy may be null when memory is short. It is stored all the same to keep names and
        // images in step, and GetCustomPanelIconByIndex then loads it again.
        cache.images.emplace_back(CopyOfIcon(*image));
    }
    return image;
}

cRGBABlock* GetCustomPanelIconByIndex(int32_t index) {
    cCustomPanelIconCache& cache = IconCache();
    if (index < 0 || index >= int32_t(cache.images.size()))
        return nullptr;
    if (cache.images[size_t(index)] == nullptr) {
        cFilePath path = SetFolder(u"icons");
        path.AppendComponent(cache.names[index]);
        cache.images[size_t(index)].reset(LoadDeepIcon(path));
    }
    const cRGBABlock* image = cache.images[size_t(index)].get();
    // The caller gets its own copy, so whatever it does with the image leaves the cached one
    // intact.
    return image != nullptr ? CopyOfIcon(*image) : nullptr;
}

// --- packages ---

namespace {

// The splash image of a package: a copy of the picture, reduced to fit 290 x 250 keeping its shape.
std::unique_ptr<cRGBABlock> PackageSplash(const cRGBABlock* picture) {
    if (picture == nullptr || !picture->HasPixels())
        return nullptr;
    int32_t w = picture->Width(), h = picture->Height();
    if (w > 290 || h > 250) {
        // 290 / 250 is 1.16, so a wider picture is limited by its width and any other by its
        // height. 1160 x 500 becomes 290 x 125, and 500 x 1000 becomes 125 x 250. The division
        // drops fractions, so the lower bound of 1 keeps a very flat one, such as 5000 x 10, from
        // ending with height 0. Smaller pictures are not enlarged.
        if (double(w) / double(h) > 1.16) {
            h = std::max(1, h * 290 / w);
            w = 290;
        } else {
            w = std::max(1, w * 250 / h);
            h = 250;
        }
    }
    auto splash = std::make_unique<cRGBABlock>(w, h);
    if (!splash->HasPixels())
        return nullptr;
    if (w == picture->Width() && h == picture->Height())
        cRGBABlock::CopyPixelsTo(picture, splash.get());
    else
        picture->ScaleToRect(0, splash.get(), 0, 0, 0, w, h, 0);
    return splash;
}

// Writes a configuration as a text entry by way of memory, which is set back to its start before
// the archive reads it.
int32_t AddTextEntry(cTarWriter& tar, const cWString& name, cConfigFile& text) {
    cFileMemory memory;
    if (const int32_t written = text.Write(memory, true))
        return written;
    memory.Close();
    memory.Seek(0, 0);
    return tar.AddFile(name, &memory);
}

} // namespace

int32_t ExportCustomPanelPackage(cCustomPanel* panel, cFileInterface& file, const cCustomPanelExportSettings& settings,
                                 const cRGBABlock* splashPicture) {
    if (panel == nullptr)
        return 0;
    // Cleared first and set only after Finish, so each early return below leaves it false. An
    // error can leave a partly written archive in the file.
    panel->exported = false;
    nBase::nUserInteraction::cWaitCursor wait;
    cTarWriter tar(&file, false);
    cConfigFile config;
    // The unique name serves twice: as the section in config.txt that describes the panel and as
    // the archive folder that holds it, so the two must stay the same.
    const cWString& unique = settings.uniqueName;
    config.SetString(unique, cWString(u"name"), settings.name);
    config.SetString(unique, cWString(u"selected"), cWString(u"true"));
    config.SetString(unique, cWString(u"arch"), cWString(u"*/*"));
    config.SetString(unique, cWString(u"kind"), cWString(u"CustomPanel"));
    config.SetString(unique, cWString(u"tooltip"), settings.name);
    config.SetInt(unique, cWString(u"order"), 1000);
    if (!settings.author.IsEmpty())
        config.SetString(cWString(u"GLOBAL"), cWString(u"author"), settings.author);
    if (!settings.copyright.IsEmpty())
        config.SetString(cWString(u"GLOBAL"), cWString(u"copyright"), settings.copyright);
    if (const int32_t result = AddTextEntry(tar, cWString(u"config.txt"), config))
        return result;
    // The licence is optional, but one that is named and cannot be opened fails the whole package.
    // It is closed before the result is looked at, so it does not stay open after an error.
    if (settings.licenceFile.GetComponentCount() > 0) {
        cFileBasic licence;
        if (const int32_t opened = licence.OpenRead(settings.licenceFile))
            return opened;
        int32_t result = tar.AddDirectory(cWString(u"license"));
        if (result == 0)
            result = tar.AddDirectory(cWString(u"license/english"));
        if (result == 0)
            result = tar.AddFile(cWString(u"license/english/license.txt"), &licence);
        licence.Close();
        if (result != 0)
            return result;
    }
    // With no picture, or no memory for the reduced one, the package is made without a splash
    // image.
    if (const std::unique_ptr<cRGBABlock> splash = PackageSplash(splashPicture)) {
        int32_t result = tar.AddDirectory(cWString(u"splashscreen"));
        if (result == 0)
            result = tar.AddDirectory(cWString(u"splashscreen/english"));
        if (result != 0)
            return result;
        // The picture is written as a DEEP file in a private folder and added from there.
        std::string folder;
        // If the folder cannot be made or the picture cannot be saved, result is still 0 and the
        // package goes on without the image; an error while opening or adding the saved file ends
        // it.
        if (nPlatform::CreateUniqueFolder(cNarrowText(cWString(GetTempFolder().Text()), true).Data(), folder)) {
            cFilePath temporary(MultiByteToWString(folder.c_str(), 0));
            temporary.AppendComponent(cWString(u"splash.dip"));
            if (SaveDeepImage(temporary.GetNarrowText(), splash.get()) == 0) {
                cFileBasic picture;
                result = picture.OpenRead(temporary);
                if (result == 0)
                    result = tar.AddFile(cWString(u"splashscreen/english/splashscreen.dip"), &picture);
                picture.Close();
            }
            // Removed whether or not the saving worked, the picture before the folder that
            // contains it.
            temporary.Delete();
            cFilePath(MultiByteToWString(folder.c_str(), 0)).Delete();
        }
        if (result != 0)
            return result;
    }
    // Passing the name marks this as a package, so the panel's present bin and open state are not
    // written into it.
    if (const int32_t result = panel->WriteToArchive(tar, unique, &settings.name))
        return result;
    if (const int32_t result = tar.Finish())
        return result;
    panel->exported = true;
    return 0;
}
