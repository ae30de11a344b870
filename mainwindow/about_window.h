#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cRGBABlock;
class cWStringList;

// The About window: the logo, four buttons to the maker's pages, and an animated credits area in which bursts of
// coloured particles fall and fade while the picture is blurred upward and swirled, with three credit pages (the
// makers, the thanks, the libraries and external modules) faded in and out on top. It runs modally; everything runs
// on the user-interface thread except the blur, whose rows are spread over the worker pool.

// Builds the window and runs it modally until it is closed.
void OpenAboutWindow();

// Renders page 0 (makers), 1 (thanks) or 2 (libraries and modules) into the image, cleared first; returns the image.
cRGBABlock* RenderCreditsPage(int32_t page, cRGBABlock* image);
// The lines of page 2 between its title and the module lines, in order: each library with its version and address.
void GetLibraryLines(cWStringList& lines);

// The page animation: phase counter 0 to 240 (fade in below 40, hold to 200, fade out to 240) and fade level 0 to
// 255. One step renders the page when the page image holds another one, composes it onto the image, and with
// `advance` moves the phase and the fade by `steps`.
void StepCreditsAnimation(int32_t steps, int32_t page, cRGBABlock* image, bool advance);
// The state of the page animation, for the window's callback and for tests.
struct cCreditsAnimationState {
    int32_t phase = 0;
    int32_t fade = 0;
    int32_t renderedPage = -1;
    bool phaseStarted = false;
};
cCreditsAnimationState& GetCreditsAnimationState();
// Forgets the rendered page and starts at phase 0.
void ResetCreditsAnimation();

// One particle of a burst (40 bytes): canvas position and velocity times 256, alive, colour.
struct cFireworkParticle {
    double x;
    double y;
    double vx;
    double vy;
    uint8_t alive;
    uint32_t color;
};
struct cFireworkBurst {
    cFireworkParticle* particles = nullptr; // count + 1 zeroed records, count - 1 of them filled
    int32_t count = 0;
    int32_t intensity = 500;
    int32_t decay = 1;
    int32_t gravity = 0;
    int32_t startDelay = 0;
};
// A burst of count / 2 to count - 1 particles from (x, y), in two speed rings of one random colour and its inverse;
// null when memory runs out. The work image's width sets the speed range.
cFireworkBurst* CreateFireworkBurst(int32_t count, int32_t x, int32_t y, int32_t workWidth);
void FreeFireworkBurst(cFireworkBurst* burst);
// Advances the burst by `ticks` ticks and adds its particles into the work image: each particle moves, dies past the
// right or left edge, bounces off the bottom edge (losing half or two thirds of its speed; a weak bounce ends it), is
// drawn in its colour scaled by the burst's intensity (above 255 brightening, below darkening), slows down and falls.
// Returns 1 for no ticks or while the burst waits, else the particles that were alive at this step (0: the burst is
// over). The intensity fades by the fade rate per tick, eight times as fast while above 255.
int32_t StepFireworkBurst(cFireworkBurst* burst, int32_t ticks, cRGBABlock* work);

// The row job of the blur: rows first to last of the display image from the rows of the work image.
void BlurAboutRows(void* userData, int32_t first, int32_t last);
// Blurs the work image into the display image (same size) over the worker pool.
void BlurAboutImage(const cRGBABlock* work, cRGBABlock* display);

// Draws the text in the interface font, in opaque black one pixel right and down, then in opaque white. Alignment 0
// left at x, 1 right (the text ends at x), 2 centred in the width starting at x.
void DrawTextWithShadow(int32_t x, int32_t y, int32_t width, int32_t alignment, cRGBABlock* image,
                        const cWString& text);

int64_t AboutWindowCallback(cAIRequester* requester, uint32_t code, void* data);
// One animation step of `steps` ticks of the open window.
void AnimateAboutWindow(cAIRequester* requester, int32_t steps);
// The open window, or null.
cAIRequester* GetAboutWindow();

// Calls into parts of the program that live elsewhere or are not built yet. Each null entry has a safe default.
struct cAboutWindowSeams {
    // Opens an address in the web browser. Default: nothing.
    void (*openInBrowser)(const cWString& address) = nullptr;
    // The names of the external saver and loader modules. Default: none.
    void (*getSaverModules)(cWStringList& names) = nullptr;
    void (*getLoaderModules)(cWStringList& names) = nullptr;
    // The version texts of the libraries whose version is read at run time: "libTIFF ", "TinyXML2 ", "openssl " and
    // "libcurl " (index 0 to 3). Default: the library is shown without a version.
    cWString (*getLibraryVersion)(int32_t index) = nullptr;
    // Moves the burst's particles by `ticks` and adds their colours into the work image; the number of live
    // particles. Default: StepFireworkBurst.
    int32_t (*advanceFireworkBurst)(cFireworkBurst* burst, int32_t ticks, cRGBABlock* work) = nullptr;
    // Swirls the source into the destination (radius, centre, angle in degrees, field, pixel aspect). Default: a
    // plain copy.
    void (*swirl)(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
                  double angle, int32_t field, double aspect) = nullptr;
};
void SetAboutWindowSeams(const cAboutWindowSeams& seams);
