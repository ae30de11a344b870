#include "app/display_about_install.h"

#include <openssl/crypto.h>

#include "app/main_settings.h"
#include "app/shell_helpers.h"
#include "document/layer_info.h"
#include "document/multi_project.h"
#include "formats/modules/external_modules.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "timeline/xsheet_panel.h"
#include "mainwindow/about_window.h"
#include "mainwindow/display_modes.h"
#include "mainwindow/display_options.h"

namespace {

// The display options panel shows the attenuation that the layer code set.
class cAttenuationNotice : public nLayerInfo::cLayerInfoHooks {
public:
    void ShowAttenuation(bool on, const cWString& percent) override {
        (void)on;
        (void)percent;
        RefreshDisplayOptionsForClip();
    }
    void RefreshXSheetPanel() override { ::RefreshXSheetPanel(); }
};

uint32_t StencilColor() {
    const cRGBAPixel p = GetMainSettings().stencilColor;
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

void SetStencilColor(uint32_t color) {
    GetMainSettings().stencilColor = ArgbPixel(color);
}

// Of the libraries that the About window lists with a version read at run time, the program links OpenSSL only.
cWString LibraryVersion(int32_t index) {
    if (index != 2) {
        return cWString();
    }
    const unsigned long number = OpenSSL_version_num();
    // 0xMNN00PP0: major, minor, patch; releases since 3.0 carry no patch letter.
    return cWString::Format(u"%d.%d.%d", int32_t(number >> 28 & 0xf), int32_t(number >> 20 & 0xff),
                            int32_t(number >> 4 & 0xff));
}

} // namespace

void InstallDisplayAndAboutSeams() {
    InstallDisplayModeObserver();
    static cAttenuationNotice notice;
    nLayerInfo::InstallHooks(&notice);

    cDisplayOptionsSeams options;
    options.getStencilColor = StencilColor;
    options.setStencilColor = SetStencilColor;
    // The selection's outline is drawn with the clip's overlays.
    options.refreshSelectionDisplay = [](cMultiProject* clip) {
        if (clip != nullptr) {
            clip->SetRedrawPending();
        }
    };
    SetDisplayOptionsSeams(options);

    cAboutWindowSeams about;
    about.openInBrowser = [](const cWString& address) { OpenInBrowser(address); };
    about.getLibraryVersion = LibraryVersion;
    about.getSaverModules = GetSaverModuleDescriptions;
    about.getLoaderModules = GetLoaderModuleDescriptions;
    SetAboutWindowSeams(about);
}
