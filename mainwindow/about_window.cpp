/*
 * Builds and runs a modal credits window in which firework bursts play behind fading text pages.
 * OpenAboutWindow lays out the gadgets, makes the images and blocks in the modal run;
 * AboutWindowCallback turns pointer events into clock ticks and passes them to AnimateAboutWindow.
 * Each animation step draws the bursts into the work image, blurs it into the display image, feeds
 * the result back as the next step's work image and lays the current page over the display only.
 * Window, images, bursts and phases are file-level globals, so one window exists at a time and its
 * closing event must clear them. Calls to other parts of the program go through replaceable
 * function pointers.
 */
#include "mainwindow/about_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "config/product.h"
#include "foundation/geometry.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "image/stock_images.h"
#include "mainwindow/internal/window_events.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// Window size in interface units.
constexpr int32_t kWindowWidth = 573;
constexpr int32_t kWindowHeight = 500;
constexpr int32_t kMargin = 6;
constexpr int32_t kLogoWidth = 191;
constexpr int32_t kLogoHeight = 76;
constexpr int32_t kLinkRowWidth = 270;
constexpr int32_t kLinkGap = 24;
constexpr int32_t kLinkHeight = 25;
constexpr int32_t kInfoHeight = 21;
constexpr int32_t kCloseHeight = 17;

// Gadgets.
enum : int32_t {
    kLogoArea = 1,
    kInfoBox = 10,
    kInfoLine = 11,
    kCreditsBox = 17,
    kCreditsArea = 20,
    kCloseButton = 40,
    // The four link buttons need consecutive numbers in the order of kLinkImages: OpenAboutWindow
    // computes each as kFacebookButton + i.
    kFacebookButton = 60,
    kYouTubeButton = 61,
    kDeviantArtButton = 62,
    kInstagramButton = 63,
};

constexpr uint32_t kTextInfoLine = 29119;
constexpr uint32_t kTextClose = 1005;
constexpr uint32_t kTextThanksTitle = 29117;
constexpr uint32_t kTextLibrariesTitle = 11029123;
constexpr uint32_t kTextModulesTitle = 11029122;
constexpr uint32_t kTextLibrariesNote = 11029124;

// The page animation's phases, in ticks, and the fade per tick.
constexpr int32_t kFadeInEnd = 40;
// The hold lasts 160 ticks, far more than the kMaxTicks of one event, so the window's animation
// cannot jump over it.
constexpr int32_t kHoldEnd = 200;
constexpr int32_t kFadeOutEnd = 240;
// At 7 per tick the fade passes 255 after 37 ticks (37 * 7 = 259, clamped), so the page is at full
// strength before the 40-tick phase ends.
constexpr int32_t kFadeStep = 7;
// Ticks per second of the animation clock, and the most ticks one pointer event advances.
constexpr double kTicksPerSecond = 35.0;
constexpr int32_t kMaxTicks = 8;
// The page phase runs through the three pages, 240 ticks each.
constexpr int32_t kPagePhaseEnd = 720;
constexpr int32_t kBurstSlots = 3;
constexpr int32_t kBurstParticles = 2500;

// Ties a gadget number to the text number of its address; the callback looks the text up at the
// moment of the click.
struct cLink {
    int32_t gadget;
    uint32_t address;
};
// The addresses that the link gadgets open (localised texts: a translation may point to its own pages).
constexpr cLink kLinks[] = {{5, 66669},     {50, 11066671}, {55, 11066670}, {60, 11066669},
                            {61, 11066672}, {62, 11066673}, {63, 11066682}};

constexpr const char16_t* kLinkImages[] = {u"SocialNetwork-FacebookLarge.dip", u"SocialNetwork-YouTubeLarge.dip",
                                           u"SocialNetwork-DeviantArtLarge.dip", u"SocialNetwork-InstagramLarge.dip"};

constexpr const char16_t* kCompany = u"Corvana Studio";
constexpr const char16_t* kTeam[] = {u"Design and programming",  u"The Corvana Studio", u"developers",
                                     u"Testing and translation", u"The Corvana Studio", u"community"};
constexpr const char16_t* kThanks[] = {u"The beta testers",  u"The translators",      u"The animation schools",
                                       u"The forum helpers", u"Every user who wrote", u"Our families"};
constexpr const char16_t* kArtwork = u"Artwork: the Corvana Studio team";

// The libraries of the program; the first five show fixed versions, the other four theirs as read at run time.
struct cLibrary {
    const char16_t* name;
    const char16_t* version; // null: read at run time, index into the seam
    // Handed to getLibraryVersion only when version is null; entries with a fixed version carry
    // -1.
    int32_t versionIndex;
    const char16_t* address;
};
constexpr cLibrary kLibraries[] = {
    {u"libHaru ", u"2.2.0", -1, u"http://libharu.org"},
    {u"libJPEG ", u"1.5.1", -1, u"https://www.ijg.org"},
    {u"libPNG ", u"1.6.28", -1, u"http://www.libpng.org"},
    {u"libTIFF ", nullptr, 0, u"http://www.libtiff.org"},
    {u"TinyXML2 ", nullptr, 1, u"https://github.com/leethomason/tinyxml2"},
    {u"zlib ", u"1.2.11", -1, u"https://zlib.net"},
    {u"jansson ", u"2.10", -1, u"http://www.digip.org/jansson"},
    {u"libcurl ", nullptr, 3, u"https://curl.se"},
    {u"openssl ", nullptr, 2, u"https://www.openssl.org"},
};

// The functions plugged in from outside. Each pointer may be null and is tested before its call.
cAboutWindowSeams gAboutSeams;
cCreditsAnimationState gCredits;

// The window and its images: the display image belongs to the credits area's gadget.
cAIRequester* gAboutWindow = nullptr;
cRGBABlock* gDisplay = nullptr;
// The picture carried from step to step, without the credits text.
cRGBABlock* gWork = nullptr;
// The rendered credits page, kept between steps so that text is drawn only when the page or the
// size changes.
cRGBABlock* gPage = nullptr;
// An empty slot is refilled with a new burst at the next animation step.
cFireworkBurst* gBursts[kBurstSlots] = {};
// The time of the last step taken; 0.0 means that no pointer event has started the clock yet.
double gLastStepTime = 0.0;
// Chooses the page. It counts apart from gCredits.phase, which drives the fading within a page.
int32_t gPagePhase = 0;

// The images the blur works on while a run is active.
const cRGBABlock* gBlurWork = nullptr;
cRGBABlock* gBlurDisplay = nullptr;

// The C library's generator, in the range 0 to 32767.
int32_t Random() {
    return std::rand() & 0x7fff;
}

const cRGBAPixel kBlack = ArgbPixel(0xff000000u);
const cRGBAPixel kWhite = ArgbPixel(0xffffffffu);

// The black copy goes first, one pixel right and down, so that the white text covers it where they
// overlap.
void DrawShadowedAt(cRGBABlock* image, int32_t x, int32_t y, const cWString& text) {
    cRGBABlock::DrawText(image, x + 1, y + 1, text, &kBlack);
    cRGBABlock::DrawText(image, x, y, text, &kWhite);
}

// Centres between margins of 20 pixels: an image 500 wide and a text 100 wide give (500 - 100 -
// 40) / 2 + 20 = 200.
void DrawCentred(cRGBABlock* image, int32_t y, const cWString& text) {
    DrawShadowedAt(image, (image->Width() - GetTextWidth(text) - 40) / 2 + 20, y, text);
}

int32_t LinePitch() {
    return 2 * GetTextLineHeight();
}

// Names in two columns from `top`: the first half down the left column, the rest down the right one.
template <size_t N> void DrawTwoColumns(cRGBABlock* image, int32_t top, const char16_t* const (&names)[N]) {
    const int32_t middle = image->Width() / 2;
    const int32_t leftCount = int32_t((N + 1) / 2);
    for (int32_t i = 0; i < int32_t(N); ++i) {
        const bool left = i < leftCount;
        const int32_t columnLeft = left ? 20 : middle;
        const int32_t columnWidth = left ? middle - 20 : image->Width() - 20 - middle;
        const cWString name(names[i]);
        const int32_t y = top + (left ? i : i - leftCount) * LinePitch();
        DrawShadowedAt(image, columnLeft + (columnWidth - GetTextWidth(name)) / 2, y, name);
    }
}

// Frees all but gDisplay, which the credits gadget still refers to. Every pointer is set to null,
// so a second call does nothing.
void FreeImages() {
    delete gWork;
    gWork = nullptr;
    delete gPage;
    gPage = nullptr;
    for (cFireworkBurst*& burst : gBursts) {
        FreeFireworkBurst(burst);
        burst = nullptr;
    }
}

// Adapts the blur to the callback form of the parallel run; the process argument is not needed.
void BlurJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    BlurAboutRows(user, first, last);
}

// Used when no swirl function is plugged in: the picture passes through unturned and the geometry
// is ignored.
void CopySwirl(const cRGBABlock* source, cRGBABlock* destination, double, double, double, double, int32_t, double) {
    cRGBABlock::CopyPixelsTo(source, destination);
}

cWString LibraryVersion(const cLibrary& library) {
    if (library.version != nullptr) {
        return cWString(library.version);
    }
    // Without the seam the version stays empty and the rest of the line is still shown.
    return gAboutSeams.getLibraryVersion != nullptr ? gAboutSeams.getLibraryVersion(library.versionIndex) : cWString();
}

} // namespace

// Keeps a copy of the table, so the caller's object need not outlive the call. What the pointers
// refer to must stay usable while the window runs.
void SetAboutWindowSeams(const cAboutWindowSeams& seams) {
    gAboutSeams = seams;
}

// Null while no window is open; the closing event clears it.
cAIRequester* GetAboutWindow() {
    return gAboutWindow;
}

// Alignment 1 takes x as the right edge of the text, 2 centres the text in width from x, and any
// other value takes x as the left edge. Only alignment 2 uses width: x 20, width 460 and a text
// 100 wide start at 20 + 180 = 200.
void DrawTextWithShadow(int32_t x, int32_t y, int32_t width, int32_t alignment, cRGBABlock* image,
                        const cWString& text) {
    if (image == nullptr) {
        return;
    }
    int32_t left = x;
    if (alignment == 1) {
        left = x - GetTextWidth(text);
    } else if (alignment == 2) {
        left = x + (width - GetTextWidth(text)) / 2;
    }
    DrawShadowedAt(image, left, y, text);
}

void GetLibraryLines(cWStringList& lines) {
    for (const cLibrary& library : kLibraries) {
        // The names in the table end with a space, so name and version join directly, as in "zlib
        // 1.2.11 from" followed by the address.
        lines.Append(cWString(library.name) + LibraryVersion(library) + u" from " + cWString(library.address));
    }
}

// Draws one page over the whole image and returns the same pointer, also when it is null or has no
// pixels and nothing is drawn. Any page other than 0 and 1 gives the page of libraries and
// modules.
cRGBABlock* RenderCreditsPage(int32_t page, cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels()) {
        return image;
    }
    // The same page image serves all pages in turn, so the previous text has to go first.
    image->Clear();
    const int32_t height = image->Height();
    const int32_t pitch = LinePitch();
    switch (page) {
    case 0:
        // Heights are percentages in whole numbers. The multiplication must come first, since 12 /
        // 100 alone would be 0; a height of 330 gives 39.
        DrawCentred(image, height * 12 / 100, cWString(kCompany));
        DrawTwoColumns(image, height * 30 / 100, kTeam);
        break;
    case 1:
        DrawCentred(image, height * 10 / 100, nUI::LocalizedText(kTextThanksTitle));
        DrawTwoColumns(image, height * 20 / 100, kThanks);
        break;
    default: {
        const int32_t width = image->Width() - 40;
        DrawTextWithShadow(20, height * 10 / 100, width, 2, image, nUI::LocalizedText(kTextLibrariesTitle));
        int32_t y = height * 20 / 100;
        cWStringList lines;
        GetLibraryLines(lines);
        // y moves on with the index, so after the loop it stands one line below the last library
        // and the module title follows from there.
        for (int32_t i = 0; i < lines.Count(); ++i, y += pitch) {
            DrawTextWithShadow(20, y, width, 2, image, lines[i]);
        }
        y += pitch;
        DrawTextWithShadow(20, y, width, 2, image, nUI::LocalizedText(kTextModulesTitle));
        y += pitch;
        cWStringList savers;
        cWStringList loaders;
        if (gAboutSeams.getSaverModules != nullptr) {
            gAboutSeams.getSaverModules(savers);
        }
        if (gAboutSeams.getLoaderModules != nullptr) {
            gAboutSeams.getLoaderModules(loaders);
        }
        for (int32_t i = 0; i < savers.Count(); ++i, y += pitch) {
            DrawTextWithShadow(20, y, width, 2, image, u"saver " + savers[i]);
        }
        for (int32_t i = 0; i < loaders.Count(); ++i, y += pitch) {
            DrawTextWithShadow(20, y, width, 2, image, u"loader " + loaders[i]);
        }
        DrawTextWithShadow(20, height * 85 / 100, width, 2, image, nUI::LocalizedText(kTextLibrariesNote));
        DrawTextWithShadow(20, height * 90 / 100, width, 2, image, cWString(kArtwork));
        break;
    }
    }
    return image;
}

cCreditsAnimationState& GetCreditsAnimationState() {
    return gCredits;
}

// Also drops the page image, so the next step allocates it anew at the size of the image it is
// given.
void ResetCreditsAnimation() {
    gCredits = cCreditsAnimationState();
    delete gPage;
    gPage = nullptr;
}

// Blends the page onto the image at the present fade level and then moves on by steps ticks, so a
// new cycle begins at level 0. With advance false neither fade nor phase counts on, but a finished
// cycle is still reset.
void StepCreditsAnimation(int32_t steps, int32_t page, cRGBABlock* image, bool advance) {
    if (image == nullptr || !image->HasPixels()) {
        return;
    }
    if (gPage != nullptr && (gPage->Width() != image->Width() || gPage->Height() != image->Height())) {
        delete gPage;
        gPage = nullptr;
        // -1 matches no page number, which forces the new page image to be rendered.
        gCredits.renderedPage = -1;
    }
    if (gPage == nullptr) {
        gPage = new (std::nothrow) cRGBABlock(image->Width(), image->Height());
        if (gPage == nullptr || !gPage->HasPixels()) {
            delete gPage;
            gPage = nullptr;
            return;
        }
        gCredits.renderedPage = -1;
    }
    if (page != gCredits.renderedPage) {
        RenderCreditsPage(page, gPage);
        gCredits.renderedPage = page;
    }
    // The fade level runs 0 to 255; the composition takes 256 as full.
    const auto compose = [&](int32_t level) {
        // The added bit lifts the top half of the scale by one: 255 becomes 256, 128 becomes 129,
        // and 127 stays 127.
        gPage->BlendOnto(0, 0, image, 0, 0, image->Width(), image->Height(), level + (level >> 7));
    };
    const int32_t d = gCredits.phase;
    if (d < kFadeInEnd) {
        // phaseStarted marks that the starting level of this fade has been set; without it each
        // step would begin again from 0.
        if (!gCredits.phaseStarted) {
            gCredits.fade = 0;
            gCredits.phaseStarted = true;
        }
        compose(gCredits.fade);
        if (advance) {
            gCredits.fade = std::min(255, gCredits.fade + steps * kFadeStep);
        }
    } else if (d < kHoldEnd) {
        compose(255);
        // Cleared during the hold so that the fade-out sets its own starting level of 255.
        gCredits.phaseStarted = false;
    } else if (d < kFadeOutEnd) {
        if (!gCredits.phaseStarted) {
            gCredits.fade = 255;
            gCredits.phaseStarted = true;
        }
        compose(gCredits.fade);
        if (advance) {
            gCredits.fade = std::max(0, gCredits.fade - steps * kFadeStep);
        }
    } else {
        // The cycle is over: the next step starts fading in again.
        gCredits.phase = 0;
        gCredits.phaseStarted = false;
        // This step blends no page and does not advance the phase.
        return;
    }
    if (advance) {
        gCredits.phase = d + steps;
    }
}

// Makes a burst at pixel (x, y), or returns null on bad arguments or lack of memory. The caller
// owns it and releases it with FreeFireworkBurst.
cFireworkBurst* CreateFireworkBurst(int32_t count, int32_t x, int32_t y, int32_t workWidth) {
    // Both limits keep the remainders below from dividing by zero: count / 2 must be at least 1,
    // and so must workWidth.
    if (count < 2 || workWidth < 1) {
        return nullptr;
    }
    // Between half of count and one less than twice that half: 2500 gives 1250 to 2499 particles.
    const int32_t n = count / 2 + Random() % (count / 2);
    auto* burst = new (std::nothrow) cFireworkBurst;
    if (burst == nullptr) {
        return nullptr;
    }
    burst->particles = new (std::nothrow) cFireworkParticle[n + 2]();
    if (burst->particles == nullptr) {
        delete burst;
        return nullptr;
    }
    // StepFireworkBurst loops over count + 1 entries, which is n + 2, exactly the size allocated
    // above. Change the three together.
    burst->count = n + 1;
    burst->intensity = 500;
    burst->decay = 1;
    burst->gravity = Random() % 2;
    // Speeds are in 1/256 pixel per tick, like the positions: 1024 moves a particle four pixels
    // each tick.
    const int32_t speed = 800 + Random() % workWidth;
    static constexpr uint32_t kColors[] = {0xffff0000u, 0xff00ff00u, 0xffffff00u,
                                           0xff0000ffu, 0xffff00ffu, 0xff00ffffu};
    const uint32_t color = kColors[Random() % 6];
    // One step of a circle cut into 32768 parts, matching the 32768 values that Random can return.
    constexpr double kTurn = 2.0 * 3.14159265358979323846 / 32768.0;
    for (int32_t i = 0; i < n; ++i) {
        // The second half of the particles flies at three fifths of the speed in the complementary
        // colour, forming an inner ball; red 0xffff0000 turns into cyan 0xff00ffff with alpha
        // unchanged.
        const bool inner = i >= n / 2;
        const double s = inner ? speed * 3 / 5 : speed;
        const double a = Random() * kTurn;
        const double b = Random() * kTurn;
        cFireworkParticle& p = burst->particles[i];
        p.x = x * 256.0;
        p.y = y * 256.0;
        // The sine of the second angle shortens the vector as if a sphere were seen from the
        // front, so the particles fill the disc and not just its rim.
        p.vx = std::cos(a) * s * std::sin(b);
        p.vy = std::sin(a) * s * std::sin(b);
        p.alive = 1;
        p.color = inner ? (color ^ 0x00ffffffu) : color;
    }
    burst->startDelay = Random() % 90;
    return burst;
}

// Moves and draws one burst. The result is 0 once the burst is spent, which tells the caller to
// free it; a waiting burst or a call with no ticks returns 1 to stay alive.
int32_t StepFireworkBurst(cFireworkBurst* burst, int32_t ticks, cRGBABlock* work) {
    if (ticks == 0)
        return 1;
    if (burst->startDelay > 0) {
        burst->startDelay -= ticks;
        return 1;
    }
    // Without a usable image both sizes are 0, so the bounds test before the drawing rejects every
    // pixel and work is never dereferenced.
    const int32_t width = work != nullptr && work->HasPixels() ? work->Width() : 0;
    const int32_t height = work != nullptr && work->HasPixels() ? work->Height() : 0;
    const int32_t c = burst->intensity;
    int32_t alive = 0;
    if (c > 0) {
        for (int32_t i = 0; i < burst->count + 1; ++i) {
            cFireworkParticle& p = burst->particles[i];
            if (p.alive == 0)
                continue;
            p.x += ticks * p.vx;
            // Counted before the edge tests, so a particle that dies in this step still counts and
            // the burst is released at a later step.
            ++alive;
            if (p.x / 256 > width) {
                p.alive = 0;
            } else if (p.x >= 0) {
                p.y += ticks * p.vy;
                if (p.y / 256 > height) {
                    // The bottom edge: the particle bounces back with a third or half of its speed, and a weak
                    // bounce ends it there.
                    p.y = height * 256.0;
                    p.vy = -p.vy / (2 + Random() % 2);
                    // 512 is two pixels per tick. A fall at 1200 rebounds at 600 and lives on with
                    // divisor 2, but at 400 with divisor 3 it ends.
                    if (p.vy > -512)
                        p.alive = 0;
                }
            } else {
                p.alive = 0;
            }
            if (p.alive == 0)
                continue;
            cRGBAPixel colour = ArgbPixel(p.color);
            uint8_t* channels[4] = {&colour.b, &colour.g, &colour.r, &colour.a};
            // Above 255 the intensity whitens the colour, below 256 it dims it: at 500 a channel
            // of 0 becomes 245, at 128 a channel of 255 becomes 127.
            for (uint8_t* channel : channels)
                *channel = c < 256 ? uint8_t(*channel * c / 256) : uint8_t(std::min(255, *channel + c - 255));
            p.vx *= 0.97;
            p.vy *= 0.97;
            p.vy += ticks * burst->gravity;
            const int32_t px = int32_t(p.x / 256), py = int32_t(p.y / 256);
            // Particles above the top edge are only skipped here, not ended, so they can fall back
            // into view.
            if (px < 0 || py < 0 || px >= width || py >= height)
                continue;
            cRGBAPixel& pixel = work->At(px, py);
            // Added with a ceiling of 255, so that crossing particles brighten each other and do
            // not wrap round to dark.
            pixel.b = uint8_t(std::min(255, pixel.b + colour.b));
            pixel.g = uint8_t(std::min(255, pixel.g + colour.g));
            pixel.r = uint8_t(std::min(255, pixel.r + colour.r));
            pixel.a = uint8_t(std::min(255, pixel.a + colour.a));
        }
    }
    // The bright start fades eight times as fast as the rest: with 2 ticks a call, 500 falls by 16
    // a call to 244 and then by 2 a call.
    burst->intensity = c < 256 ? c - ticks * burst->decay : c - ticks * burst->decay * 8;
    return alive;
}

void FreeFireworkBurst(cFireworkBurst* burst) {
    if (burst != nullptr) {
        delete[] burst->particles;
        delete burst;
    }
}

// Handles the row indices first to last, both included. Index y writes display row y + 1 and reads
// only from the work image, so separate ranges can run at the same time; row 0 is never written.
void BlurAboutRows(void* userData, int32_t first, int32_t last) {
    (void)userData;
    const cRGBABlock* work = gBlurWork;
    cRGBABlock* display = gBlurDisplay;
    if (work == nullptr || display == nullptr) {
        return;
    }
    const int32_t width = display->Width();
    const int32_t height = display->Height();
    // Narrower or lower images have no pixel with neighbours on both sides, or no row below the
    // first.
    if (width < 3 || height < 2) {
        return;
    }
    for (int32_t y = first; y <= last; ++y) {
        // Rows h - 2 and h - 1 both name the last row; it is written once.
        if (y == height - 1 && y > 0) {
            continue;
        }
        const int32_t r = std::min(y + 1, height - 1);
        const uint8_t* upper = reinterpret_cast<const uint8_t*>(work->Row(r - 1));
        const uint8_t* centre = reinterpret_cast<const uint8_t*>(work->Row(r));
        const uint8_t* lower = reinterpret_cast<const uint8_t*>(work->Row(std::min(r + 1, height - 1)));
        uint8_t* out = reinterpret_cast<uint8_t*>(display->Row(r));
        // x counts bytes, four to a pixel, so x - 4 and x + 4 are the same channel of the
        // neighbouring pixels. The first and last pixel of the row are left out.
        for (int32_t x = 4; x < (width - 1) * 4; ++x) {
            // The weights add up to 127 (5 * 12 + 3 * 16 + 19) against a divisor of 128, so the
            // trails slowly darken: an even 255 becomes 253. The heavier lower row makes the glow
            // drift upwards.
            const int32_t sum = 12 * (centre[x - 4] + centre[x + 4] + upper[x - 4] + upper[x] + upper[x + 4]) +
                                16 * (lower[x - 4] + lower[x] + lower[x + 4]) + 19 * centre[x];
            out[x] = uint8_t(sum / 128);
        }
    }
}

void BlurAboutImage(const cRGBABlock* work, cRGBABlock* display) {
    // The rows are read and written by index without further checks, so both images need pixels
    // and equal sizes.
    if (work == nullptr || display == nullptr || work->Width() != display->Width() ||
        work->Height() != display->Height() || !work->HasPixels() || !display->HasPixels()) {
        return;
    }
    gBlurWork = work;
    gBlurDisplay = display;
    // The jobs find their images in the two globals, which are cleared right afterwards; the run
    // must therefore be complete when this call returns. The last index is inclusive.
    nOS::RunParallelCallback(BlurJob, 0, display->Height() - 1, nullptr);
    gBlurWork = nullptr;
    gBlurDisplay = nullptr;
}

void AnimateAboutWindow(cAIRequester* requester, int32_t steps) {
    if (gDisplay == nullptr || gWork == nullptr) {
        return;
    }
    const int32_t width = gWork->Width();
    const int32_t height = gWork->Height();
    const auto advance =
        gAboutSeams.advanceFireworkBurst != nullptr ? gAboutSeams.advanceFireworkBurst : StepFireworkBurst;
    for (cFireworkBurst*& burst : gBursts) {
        if (burst == nullptr) {
            burst = CreateFireworkBurst(kBurstParticles, Random() % std::max(width, 1),
                                        Random() % std::max(height - 50, 1), width);
            if (burst == nullptr) {
                // Out of memory: the remaining slots wait for the next step, while the picture
                // still goes on.
                break;
            }
        }
        if (advance(burst, steps * 2, gWork) == 0) {
            FreeFireworkBurst(burst);
            burst = nullptr;
        }
    }
    BlurAboutImage(gWork, gDisplay);
    // The swirl reads the display and writes the work image, which here already holds the blurred
    // picture.
    cRGBABlock::CopyPixelsTo(gDisplay, gWork);
    const auto swirl = gAboutSeams.swirl != nullptr ? gAboutSeams.swirl : CopySwirl;
    swirl(gDisplay, gWork, height / 2.0, width / 2.0, height / 2.0, 2.356194490192345, 0, 1.0);
    // The work image is complete at this point. The text is blended onto the display only after
    // this copy, or it would be blurred into the following steps.
    cRGBABlock::CopyPixelsTo(gWork, gDisplay);
    const int32_t page = gPagePhase < 240 ? 0 : gPagePhase < 480 ? 1 : 2;
    StepCreditsAnimation(steps, page, gDisplay, true);
    cAIRequester::DrawImageInGadget(requester, kCreditsArea, 0, 0, gDisplay->Width(), gDisplay->Height());
    gPagePhase += steps;
    if (gPagePhase >= kPagePhaseEnd) {
        gPagePhase = 0;
    }
}

int64_t AboutWindowCallback(cAIRequester* requester, uint32_t code, void* data) {
    switch (code) {
    case kEventOpened:
        gLastStepTime = 0.0;
        gPagePhase = 0;
        ResetCreditsAnimation();
        return 1;
    case kEventClosing:
        FreeImages();
        // Only forgotten, not deleted, because the image belongs to the gadget.
        gDisplay = nullptr;
        if (gAboutWindow == requester) {
            gAboutWindow = nullptr;
        }
        return 1;
    case kEventReleased: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr) {
            return 1;
        }
        if (pointer->gadget == kCloseButton) {
            // The requester must not be touched after this, so the handler returns at once.
            cAIRequester::Delete(requester);
            return 1;
        }
        for (const cLink& link : kLinks) {
            if (link.gadget == pointer->gadget && gAboutSeams.openInBrowser != nullptr) {
                gAboutSeams.openInBrowser(nUI::LocalizedText(link.address));
            }
        }
        return 1;
    }
    case kEventPointerMoved:
    case kEventInnerPointer: {
        const double now = nOS::GetTime();
        // The first event only starts the clock; otherwise the time since the clock's zero would
        // count as elapsed.
        if (gLastStepTime == 0.0) {
            gLastStepTime = now;
            return 1;
        }
        const double ticks = (now - gLastStepTime) * kTicksPerSecond;
        // Less than one tick leaves gLastStepTime alone, so short intervals add up: 10 ms is 0.35
        // ticks and waits, 100 ms gives 3 steps, and a whole second is cut from 35 to 8. The bound
        // of 1e6 keeps the conversion within int32_t.
        int32_t steps = ticks >= 1.0 ? int32_t(std::min(ticks, 1e6)) : 0;
        if (steps != 0) {
            steps = std::clamp(steps, 1, kMaxTicks);
            gLastStepTime = now;
            AnimateAboutWindow(requester, steps);
        }
        return 1;
    }
    case kEventKey: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        // 13 is Enter and 27 is Escape; either closes the window.
        if (typed != nullptr && typed->text.Length() > 0 && (typed->text[0] == 13 || typed->text[0] == 27)) {
            cAIRequester::Delete(requester);
        }
        return 1;
    }
    default:
        return 1;
    }
}

// Returns only after the modal run has ended. A call while the window is open does nothing.
void OpenAboutWindow() {
    if (gAboutWindow != nullptr) {
        return;
    }
    cIntRect rect;
    rect.Set(0, 0, kWindowWidth, kWindowHeight);
    cAIRequester* window = CreateRequester(rect, cAIRequester::kCreateModal | cAIRequester::kCreatePopupPosition,
                                           GetProgramVersionShort(), AboutWindowCallback);
    if (window == nullptr) {
        return;
    }
    gAboutWindow = window;
    const cIntRect inner = window->GetRect(0);
    const int32_t left = kMargin;
    const int32_t width = inner.width - 2 * kMargin;
    int32_t y = kMargin;
    const auto at = [](int32_t x, int32_t top, int32_t w, int32_t h) {
        cIntRect r;
        r.Set(x, top, w, h);
        return r;
    };

    window->AddArea(kLogoArea, at(left + (width - kLogoWidth) / 2, y, kLogoWidth, kLogoHeight));
    cAIRequester::SetGadgetImage(window, kLogoArea, CreateStockImage(), 0);
    y += kLogoHeight + 4;

    // (270 - 72) / 4 gives 49 in whole numbers; four buttons and three gaps take 268 of the 270.
    const int32_t linkWidth = (kLinkRowWidth - 3 * kLinkGap) / 4;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t id = kFacebookButton + i;
        window->AddButton(
            id, at(left + (width - kLinkRowWidth) / 2 + i * (linkWidth + kLinkGap), y, linkWidth, kLinkHeight),
            cWString(), 0);
        cAIRequester::SetGadgetImage(window, id, LoadIconCopy(cWString(kLinkImages[i])), 0);
        window->SetGadgetUserValue(id, 3);
    }
    y += kLinkHeight + 4;

    window->AddGadgetKind13(kInfoBox, at(left, y, width, kInfoHeight), cWString(), 0);
    window->AddText(kInfoLine, at(left + 4, y + 2, width - 8, kInfoHeight - 4), nUI::LocalizedText(kTextInfoLine));
    y += kInfoHeight + 4;

    // Placed from the bottom up, so the credits box takes whatever height is left: an inner height
    // of 500 puts the button at 477 and makes the box 333 high from y = 140.
    const int32_t closeTop = inner.height - kMargin - kCloseHeight;
    window->AddGadgetKind13(kCreditsBox, at(left, y, width, closeTop - 4 - y), cWString(), 0);
    window->AddArea(kCreditsArea, at(left + 2, y + 2, width - 4, closeTop - 8 - y));
    window->AddDialogButton(kCloseButton, at(left + (width - 120) / 2, closeTop, 120, kCloseHeight),
                            nUI::LocalizedText(kTextClose));

    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    // The images take the size that the gadget reports, not the one computed for the layout.
    cAIRequester::GetGadgetSize(window, kCreditsArea, &areaWidth, &areaHeight);
    if (areaWidth > 0 && areaHeight > 0) {
        gDisplay = new (std::nothrow) cRGBABlock(areaWidth, areaHeight);
        gWork = new (std::nothrow) cRGBABlock(areaWidth, areaHeight);
        if (gDisplay != nullptr) {
            cAIRequester::SetGadgetImage(window, kCreditsArea, gDisplay, 0);
        }
        if (gDisplay == nullptr || gWork == nullptr || !gDisplay->HasPixels() || !gWork->HasPixels()) {
            // Without gWork, AnimateAboutWindow returns at once, so the window still opens and
            // works but stands still.
            FreeImages();
        }
    }
    // A fresh start: phase 0 and no page rendered (the page image is made at the first step).
    gLastStepTime = 0.0;
    gPagePhase = 0;
    ResetCreditsAnimation();

    // The run may destroy the window and its address may be used again, so the serial number is
    // noted to recognise this very window afterwards.
    const int32_t serial = window->mSerial;
    window->Open();
    cAIRequester::RunModal(window, 0);
    // A run ended by the program's quit request may leave the window.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        cAIRequester::Delete(window);
    }
    gAboutWindow = nullptr;
}
