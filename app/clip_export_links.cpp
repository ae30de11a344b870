#include "app/clip_export_links.h"

#include "app/shell_helpers.h"
#include "document/neighbours.h"
#include "effects/values/profile.h"
#include "formats/savers/ae_saver.h"
#include "formats/savers/flix_saver.h"
#include "foundation/config_file.h"
#include "shell/unattended_run.h"

namespace {

// The profile keys as the clip's information file keeps them, read back by the profile itself.
cWString CameraProfileText(const cCameraPath& path) {
    const cWString section(u"Camera");
    const cWString prefix(u"mProfile_");
    cConfigFile keys;
    path.mProfile.Save(keys, section, prefix);
    cProfile profile;
    profile.Load(keys, section, prefix);
    return profile.ToString();
}

} // namespace

bool OpenFlixLink(const cWString& link) {
    if (IsUnattendedRun())
        return false;
    return OpenInBrowser(link);
}

void InstallClipExportLinks() {
    SetCameraProfileTextHook(CameraProfileText);
    SetFlixLinkOpener(OpenFlixLink);
}
