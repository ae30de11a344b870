#pragma once
#include <cstdint>

class cAIRequester;
class cRGBABlock;
class cWString;
struct cIntPoint;
struct cIntRect;

// Every length of the toolkit is written in interface units and multiplied by one integer interface scale (1, 2 or
// 3) before use, so the whole interface can be drawn two or three times larger. The configured scale is the value
// kept in the settings; it takes effect at the next start. User-interface thread only.

// Sets both the interface scale and the configured scale to n clamped to 1..3.
void SetUiScale(int32_t n);
int32_t GetUiScale();
int32_t UiScale(int32_t n);
double UiScaleReal(double x);
// n / scale, truncated toward zero.
int32_t UiUnscale(int32_t n);
// n / scale rounded up for pixel widths: (n + scale - n mod scale) / scale when there is a remainder.
int32_t UiUnscaleCeil(int32_t n);
// (n - n mod scale) / scale.
int32_t UiUnscaleFloor(int32_t n);
// Clear the rectangle's empty flag and multiply (divide, truncating) its position and size by the scale.
void ScaleLayoutRect(cIntRect& rect);
void UnscaleLayoutRect(cIntRect& rect);
void ScalePoint(cIntPoint& point);
int32_t GetConfiguredUiScale();
// Not clamped.
void SetConfiguredUiScale(int32_t n);

// The size of slot index when length is cut into count slots: the remainder goes to the outer slots, half at each
// end, and an odd unit to the middle slot of an odd count, so the slots always add up to the length. 0 when count
// is 0 or less.
int32_t SpreadRemainder(int32_t length, int32_t count, int32_t index);

// The icon images come from the icon theme, which installs its lookup (the cache, else the theme's file) here; until
// then every icon is missing. The images it returns belong to it and live for the whole run.
using tThemeIconLoader = cRGBABlock* (*)(const cWString& name);
void SetThemeIconLoader(tThemeIconLoader loader);
// The icon for the current scale: at a scale other than 1 the variant "<stem>-x<scale>.dip" first, else the name
// itself; null when missing. Callers draw the image and never free it.
cRGBABlock* LoadIcon(const cWString& name);
// A private copy of LoadIcon's image that the caller owns and deletes; null when the icon is missing.
cRGBABlock* LoadIconCopy(const cWString& name);
// An image button's icon, each colour channel scaled by the tint's (0xRRGGBB; 0 leaves the icon as it is); while the
// icon is missing the button carries the fallback label instead, in the tint when there is one.
void SetGadgetIconTinted(cAIRequester* window, int32_t id, const cWString& name, const cWString& fallback,
                         uint32_t tint);
