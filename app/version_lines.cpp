/*
 * Builds three version strings, each longer one made by appending to the shorter, so a change to
 * the short line shows in all of them. Separately, it runs the start-up splash as a modal
 * question: find an image, check that someone can answer, ask until the answer is not the web
 * site, then free the image.
 */
#include "app/version_lines.h"

#include <string_view>

#include "app/application_run.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "config/product.h"
#include "app/shell_helpers.h"
#include "formats/deep_file.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "gui/messages.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/main_window.h"

namespace {

constexpr uint32_t kTextVersionWord = 2;
constexpr uint32_t kTextSplashOk = 1005;
constexpr uint32_t kTextSplashQuit = 1006;
constexpr uint32_t kTextWebAddress = 11066674;

// The values follow the button order in the AskWithImage call: second and third. Any other answer
// just closes the splash.
enum eSplashAnswer : int32_t {
    kSplashWebsite = 2,
    kSplashQuit = 3,
};

// The splash needs someone to answer it: on the headless screen it is left out.
bool CanShowDialogs() {
    const nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    return GetMainDisplay() != nullptr && backend != nullptr && std::string_view(backend->GetName()) != "headless";
}

} // namespace

cWString GetProgramVersionText() {
    cWString text = MultiByteToWString(GetProductName(), 0);
    text += u" (";
    text += GetVersionText(7);
    // Pointer size gives the word size: 8 bytes yield "-64 bits". The cast matches the size_t
    // product to %d.
    text += cWString::Format(u"-%d bits", int32_t(sizeof(void*) * 8));
    text += u") ";
    text += nBase::nUserInteraction::LocalizedText(kTextVersionWord);
    return text;
}

cWString GetProgramVersionLong() {
    return GetProgramVersionText() + u" " + MultiByteToWString(GetBuildDate(), 0);
}

cWString GetProgramVersionWithPlatform() {
    // The platform word is the platform's name without the "k" of its constant: "Linux".
    return GetProgramVersionLong() + u" Linux";
}

void ShowSplash() {
    const cConfigManager* manager = cConfigManager::Get();
    if (manager == nullptr)
        return;
    const cFilePath data = cFilePath::Combine(manager->GetInstallFolder(), u"data");
    cRGBABlock* image = nullptr;
    // The choice rests on existence alone: a splash.jpg that fails to load does not fall back to
    // splash.dip.
    if (const cFilePath jpeg = cFilePath::Combine(data, u"splash.jpg"); jpeg.Exists())
        image = nApplicationRun::Seams().LoadSplashImage(cNarrowText(jpeg.GetText()).Data());
    else if (const cFilePath deep = cFilePath::Combine(data, u"splash.dip"); deep.Exists())
        image = LoadDeepImageFile(deep);
    // The image is owned here, so this early exit frees it too; deleting null is harmless.
    if (image == nullptr || !image->HasPixels() || !CanShowDialogs()) {
        delete image;
        return;
    }
    int32_t answer;
    // The same image is shown on every pass, so it must outlive the loop.
    while ((answer = AskWithImage(image, nBase::nUserInteraction::LocalizedText(kTextSplashOk), u"Corvana website",
                                  nBase::nUserInteraction::LocalizedText(kTextSplashQuit))) == kSplashWebsite)
        OpenInBrowser(nBase::nUserInteraction::LocalizedText(kTextWebAddress));
    if (answer == kSplashQuit)
        SetQuitRequested(1);
    delete image;
}
