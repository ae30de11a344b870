#include "config/project_templates.h"

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/wide_string_list.h"

namespace {

cWString& CurrentTemplateName() {
    static cWString name;
    return name;
}

} // namespace

cFilePath ProjectTemplatesFolder() {
    cConfigManager* manager = cConfigManager::Get();
    return manager != nullptr ? manager->GetSetFolderFile(u"templates") : cFilePath();
}

cFilePath ProjectTemplatePath(const cWString& fileName) {
    return cFilePath::Combine(ProjectTemplatesFolder(), fileName);
}

cWString ProjectTemplateName(const cWString& fileName) {
    if (!cFilePath::IsSafeComponent(fileName)) {
        return cWString();
    }
    const cConfigFile file(ProjectTemplatePath(fileName));
    return file.GetString(u"project", u"name", u"");
}

bool ListProjectTemplates(std::vector<sProjectTemplate>& templates) {
    templates.clear();
    const cFilePath folder = ProjectTemplatesFolder();
    cWStringList names;
    if (folder.GetText().IsEmpty() || !folder.ListNames(names)) {
        return false;
    }
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath path = cFilePath::Combine(folder, names[i]);
        if (path.IsDirectory()) {
            continue;
        }
        templates.push_back({names[i], ProjectTemplateName(names[i])});
    }
    return true;
}

const cWString& GetTemplateName() {
    return CurrentTemplateName();
}

void SetTemplateName(const cWString& name) {
    CurrentTemplateName() = name;
}

void SaveTemplateName() {
    SetConfigString(u"Config", u"Template", CurrentTemplateName());
}

void LoadTemplateName() {
    CurrentTemplateName() = GetConfigString(u"Config", u"Template", cWString());
}
