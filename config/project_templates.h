#pragma once
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

// Project templates: small configuration files in the folder "templates" of the current configuration set, each
// describing the camera and the starting content of a new clip (section "project" and one section per layer). This
// file holds what every party that lists or names templates shares: the folder, the listing rule and the program-wide
// current template name. Applying a template to a clip lives with the clip.

// One entry of the templates folder.
struct sProjectTemplate {
    cWString fileName; // the entry's name in the folder (no extension is ever added)
    cWString name;     // its "project"/"name" value; empty when the file has none
    // The label menus show: the name, or the file name when the name is empty.
    const cWString& Label() const { return name.IsEmpty() ? fileName : name; }
};

// The templates folder of the current configuration set.
cFilePath ProjectTemplatesFolder();
// The file of the template named fileName in that folder.
cFilePath ProjectTemplatePath(const cWString& fileName);

// The "project"/"name" of the template named fileName; empty when it has none, cannot be read, or fileName is not a
// single plain file name.
cWString ProjectTemplateName(const cWString& fileName);

// The files of the templates folder (folders skipped) in the order the file system lists them, each with its
// "project"/"name". False, with the list empty, when the folder cannot be listed (it is missing, for one).
bool ListProjectTemplates(std::vector<sProjectTemplate>& templates);

// The program-wide current template name: the file name of the template last chosen in the new project panel or the
// project settings panel; empty means no template. Empty at start; kept in [Config] Template of the set's
// configuration.
const cWString& GetTemplateName();
void SetTemplateName(const cWString& name);
// Writes the current template name to [Config] Template (done when the program saves its settings at shut-down).
void SaveTemplateName();
// Reads [Config] Template into the current template name (done at start, once the configuration set is chosen).
void LoadTemplateName();
