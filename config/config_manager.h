#pragma once
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cConfigFile;

// The one object that knows where settings live. A configuration set is a folder under the configuration root that
// holds a complete copy of the user's settings: its "config.ini" and every other per-set file. The root's
// "system.ini" names the set in use (section "System", key "Config"). New sets are copied from the installation's
// template folder "Default Config".
//
// Set names are single path components: a name that is empty, "." or "..", longer than 255 bytes in UTF-8, or that
// holds a separator ('/' or '\\'), a control character or U+FFFD (bytes that were not UTF-8) is refused wherever it
// comes from (callers or "system.ini"). A name in "system.ini" that is refused is reported, and "default" is used.
//
// The folders made here (the root, its missing parents, the sets) are private to the user (0700) whatever the umask,
// and the files copied into a set 0600. A set folder without its "config.ini" (left half-made when the disk ran full)
// is completed from the template when it is taken into use. A set's "config.ini" that is there but cannot be read
// is reported when the set is taken into use; the set then runs on defaults and the file is never saved over. A line
// longer than a settings file's line (32765 bytes) is reported too.
//
// Used by the user-interface thread only; the first Get happens at start-up before other threads exist.
class cConfigManager {
public:
    // The manager, made empty on first use (empty paths, no set, no files).
    static cConfigManager* Get();
    // Frees the manager and its configuration objects without saving them; a later Get makes a new empty one.
    static void Destroy();

    // Start-up: takes a root into use (the override when it names an existing folder, else the default root; a
    // root that cannot be made falls back to the default), makes sure "system.ini" exists, reads the set names and
    // selects the set "system.ini" names, or the first set folder when it names none. The installation folder's
    // data/registry.ini becomes the registry's machine file. Temporary files of interrupted saves (".tmp" and six
    // letters or digits, plain files older than ten minutes) are removed from the root and the selected set.
    void Initialise(const cFilePath& installFolder, const cWString& rootOverride);
    // Changes to another root at run time (nothing happens when it is the current one). A missing root is made (its
    // parent must exist) with a "default" set from the template. The current set's unsaved changes are saved first;
    // when they cannot be saved the root stays as it was and the result is false.
    bool SetRootFolder(const cFilePath& folder);

    cFilePath GetRootFolder() const { return mRoot; }
    // The user's application-data folder followed by the product name in lower case.
    static cFilePath GetDefaultRootFolder();
    const cFilePath& GetInstallFolder() const { return mInstallFolder; }
    const cFilePath& GetPluginsFolder() const { return mPluginsFolder; }
    void SetPluginsFolder(const cFilePath& folder) { mPluginsFolder = folder; }
    const cFilePath& GetSetFolder() const { return mSetFolder; }
    cWString GetSetName() const { return mSetName; }
    // The current set folder joined with a relative name.
    cFilePath GetSetFolderFile(const cWString& relativeName) const;
    // The current set's "config.ini"; never null once a set is selected.
    cConfigFile* ConfigFile() const { return mSetConfig; }

    // The set names, in the order the root's listing gave them, later additions at the end. With refresh the list
    // is first rebuilt from the root's folders.
    const cWStringList& GetSetNames(bool refresh);

    // Makes the set current and records it in "system.ini". A set whose folder is missing is made from the template.
    // The unsaved changes of the set being left are saved first; false (and nothing changed) when they cannot be
    // saved or the name is not a safe set name.
    bool SelectSet(const cWString& name);
    // A new set from the template, then selected. 0, 'name' (unsafe name), 'exis' (name listed or folder present),
    // 'copy' (the template could not be copied) or 'writ' (made, but the set being left could not be saved, so the
    // current set stays).
    int32_t CreateSet(const cWString& name);
    // A new set copied from an existing one, then selected. Results as CreateSet ('copy' also when the source set
    // has no folder).
    int32_t DuplicateSet(const cWString& newName, const cWString& sourceName);
    // Deletes a set's folder (permanently, without following links). When it was the current set the first set of
    // the list becomes current; another current set stays current. The last set is replaced by a fresh "default".
    // 0, 'name', 'exis' (the name is not listed) or 'remv' (the folder could not be deleted; nothing changes).
    int32_t DeleteSet(const cWString& name);

    // A name that may become a set folder's name.
    static bool IsSafeSetName(const cWString& name);

    // Whether the settings can be kept where they are: 0; 'root' when the root is not a folder holding
    // "system.ini" that files can be written into; 'set ' when the current set is not a folder (with its
    // "config.ini" when the template has one) that files can be written into. failed receives that folder.
    int32_t CheckWritable(cFilePath& failed) const;

private:
    cConfigManager();
    ~cConfigManager();
    cConfigManager(const cConfigManager&) = delete;
    cConfigManager& operator=(const cConfigManager&) = delete;

    cFilePath RootEntry(const cWString& name) const;
    cFilePath TemplateFolder() const;
    bool CopyTemplate(const cFilePath& destination) const;
    // Copies the template's entries that a set folder without "config.ini" lacks.
    void CompleteSet(const cFilePath& folder) const;
    bool IsListed(const cWString& name) const;
    // Appends the names of the root's folders that are safe set names, in listing order.
    void ListSetFolders(cWStringList& names) const;
    void EnsureSystemIni();
    // Takes up the root as it is on disk: makes its "system.ini" when missing, lists its sets, drops the current
    // set's configuration unsaved and selects the set "system.ini" names.
    void ReadRoot();
    // Opens the root's "system.ini" and selects the set it names, else the first set, else "default".
    void SelectFromSystemIni();
    // A safe name that does not name a root entry other than a folder.
    bool IsUsableSetName(const cWString& name) const;
    // Saves (when asked) and frees the current set's configuration; false when saving failed (nothing freed).
    bool ReleaseSetConfig(bool save);
    // Makes the set current; the previous set's configuration must be released.
    void OpenSet(const cWString& name);
    // Select after an addition; 'writ' when the set being left could not be saved.
    int32_t SelectAdded(const cWString& name);

    cFilePath mRoot;
    cWStringList mSetNames;
    cFilePath mInstallFolder;
    cFilePath mPluginsFolder;
    cWString mSetName;
    cFilePath mSetFolder;
    cConfigFile* mSetConfig;
    cConfigFile* mRootConfig;
};
