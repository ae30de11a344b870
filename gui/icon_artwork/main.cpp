// Draws the toolkit's interface icons from simple vector shapes and writes them as DEEP stills into an "icons"
// folder: corvana_icon_artwork <icons folder>. Each icon is drawn afresh at scales 1, 2 and 3 (lines stay sharp,
// strokes grow with the scale) in light ink and in dark ink. Runs at build time; exit code 0 when every file was
// written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/deep_file.h"
#include "gui/icon_artwork/icon_list.h"
#include "image/rgba_block.h"

namespace {

struct cPoint {
    double x;
    double y;
};

// Coverage canvas in interface units: shapes are given in units of the icon's base size, sampled 4 x 4 per pixel at
// the drawing scale, and joined by taking the larger coverage; Erase cuts a shape out again.
class cCanvas {
public:
    cCanvas(int32_t width, int32_t height, int32_t scale)
        : mWidth(width * scale), mHeight(height * scale), mScale(scale), mCover(size_t(mWidth) * mHeight, 0.0) {}

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    double CoverAt(int32_t x, int32_t y) const { return mCover[size_t(y) * mWidth + x]; }

    // Applies the shape given by inside(x, y) in units to every pixel.
    template <typename tInside> void Paint(const tInside& inside, bool erase = false) {
        constexpr int kSub = 4;
        for (int32_t py = 0; py < mHeight; ++py) {
            for (int32_t px = 0; px < mWidth; ++px) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy) {
                    for (int sx = 0; sx < kSub; ++sx) {
                        const double x = (px + (sx + 0.5) / kSub) / mScale;
                        const double y = (py + (sy + 0.5) / kSub) / mScale;
                        hits += inside(x, y) ? 1 : 0;
                    }
                }
                const double cover = double(hits) / (kSub * kSub);
                double& cell = mCover[size_t(py) * mWidth + px];
                cell = erase ? std::min(cell, 1.0 - cover) : std::max(cell, cover);
            }
        }
    }

    // A stroke of the given width (in units) with round ends.
    void Line(cPoint a, cPoint b, double width, bool erase = false) {
        const double half = width / 2;
        Paint(
            [=](double x, double y) {
                const double dx = b.x - a.x;
                const double dy = b.y - a.y;
                const double length2 = dx * dx + dy * dy;
                double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - x;
                const double ey = a.y + t * dy - y;
                return ex * ex + ey * ey <= half * half;
            },
            erase);
    }
    void Polyline(const std::vector<cPoint>& points, double width) {
        for (size_t i = 1; i < points.size(); ++i) {
            Line(points[i - 1], points[i], width);
        }
    }
    void Rect(double x0, double y0, double x1, double y1, bool erase = false) {
        Paint([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, erase);
    }
    // The outline of a rectangle, drawn inside its edges.
    void Frame(double x0, double y0, double x1, double y1, double width) {
        Paint([=](double x, double y) {
            const bool outer = x >= x0 && x < x1 && y >= y0 && y < y1;
            const bool inner = x >= x0 + width && x < x1 - width && y >= y0 + width && y < y1 - width;
            return outer && !inner;
        });
    }
    void Disc(cPoint c, double radius, bool erase = false) {
        Paint([=](double x, double y) { return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= radius * radius; },
              erase);
    }
    // A circle outline: the band between radius - width and radius.
    void Ring(cPoint c, double radius, double width) {
        Paint([=](double x, double y) {
            const double d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
            return d2 <= radius * radius && d2 >= (radius - width) * (radius - width);
        });
    }
    // A filled polygon (even-odd rule).
    void Polygon(const std::vector<cPoint>& points, bool erase = false) {
        Paint(
            [&points](double x, double y) {
                bool inside = false;
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const cPoint& p = points[i];
                    const cPoint& q = points[j];
                    if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) {
                        inside = !inside;
                    }
                }
                return inside;
            },
            erase);
    }

private:
    int32_t mWidth;
    int32_t mHeight;
    int32_t mScale;
    std::vector<double> mCover;
};

// Points turned by the angle (degrees, clockwise on screen) about the centre.
std::vector<cPoint> Turned(std::vector<cPoint> points, cPoint centre, double degrees) {
    const double angle = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (cPoint& p : points) {
        const double x = p.x - centre.x;
        const double y = p.y - centre.y;
        p = {centre.x + x * c - y * s, centre.y + x * s + y * c};
    }
    return points;
}

// A push pin standing upright in a 13 x 13 box, turned by the angle about the box's centre.
void DrawPin(cCanvas& canvas, double degrees) {
    const cPoint centre{6.5, 6.5};
    canvas.Polygon(
        Turned({{4.0, 1.0}, {9.0, 1.0}, {9.0, 2.5}, {8.0, 2.5}, {8.0, 6.0}, {5.0, 6.0}, {5.0, 2.5}, {4.0, 2.5}}, centre,
               degrees));                                                                        // head and body
    canvas.Polygon(Turned({{2.5, 6.0}, {10.5, 6.0}, {10.5, 7.5}, {2.5, 7.5}}, centre, degrees)); // collar
    const std::vector<cPoint> needle = Turned({{6.5, 7.5}, {6.5, 12.0}}, centre, degrees);
    canvas.Line(needle[0], needle[1], 1.0);
}

// A slider knob: a block with a point toward the track, along the vertical axis or (turned) the horizontal one.
void DrawKnob(cCanvas& canvas, bool vertical, bool filled) {
    // Drawn for a 9 x 15 box pointing down; the vertical slider's 15 x 9 box takes it turned a quarter left.
    std::vector<cPoint> outline = {{0.5, 0.5}, {8.5, 0.5}, {8.5, 10.5}, {4.5, 14.5}, {0.5, 10.5}};
    if (vertical) {
        for (cPoint& p : outline) {
            p = {p.y, 9.0 - p.x};
        }
    }
    if (filled) {
        canvas.Polygon(outline);
        return;
    }
    outline.push_back(outline.front());
    canvas.Polyline(outline, 1.0);
}

using tDrawIcon = void (*)(cCanvas& canvas);

struct cIconDrawing {
    std::string_view name;
    tDrawIcon draw;
};

const cIconDrawing kDrawings[] = {
    {"SystemClose",
     [](cCanvas& c) {
         c.Line({2.5, 2.5}, {8.5, 8.5}, 1.5);
         c.Line({8.5, 2.5}, {2.5, 8.5}, 1.5);
     }},
    {"SystemIconify", [](cCanvas& c) { c.Rect(2.0, 7.0, 9.0, 9.0); }},
    {"SystemMaximize",
     [](cCanvas& c) {
         c.Frame(1.0, 1.0, 10.0, 10.0, 1.0);
         c.Rect(1.0, 1.0, 10.0, 3.0);
     }},
    {"SystemUserUI",
     [](cCanvas& c) {
         for (double y : {2.0, 5.0, 8.0}) {
             c.Rect(1.0, y, 10.0, y + 1.0);
         }
     }},
    {"SystemCollapsed",
     [](cCanvas& c) {
         c.Polygon({{1.0, 3.0}, {10.0, 3.0}, {5.5, 8.0}});
     }},
    {"SystemUncollapsed",
     [](cCanvas& c) {
         c.Polygon({{3.0, 1.0}, {8.0, 5.5}, {3.0, 10.0}});
     }},
    {"SystemCheck",
     [](cCanvas& c) {
         c.Polyline({{2.5, 6.5}, {5.0, 9.0}, {9.5, 3.0}}, 1.6);
     }},
    {"SystemRadioSelect",
     [](cCanvas& c) {
         c.Ring({6.0, 6.0}, 5.0, 1.0);
         c.Disc({6.0, 6.0}, 2.5);
     }},
    {"SystemRadioUnselect",
     [](cCanvas& c) {
         c.Ring({6.0, 6.0}, 5.0, 1.0);
     }},
    {"SystemMiniSlider",
     [](cCanvas& c) {
         c.Rect(1.0, 4.5, 13.0, 5.5);
         c.Rect(8.0, 1.5, 11.0, 8.5);
     }},
    {"SystemPopup",
     [](cCanvas& c) {
         c.Polygon({{0.0, 2.0}, {7.0, 2.0}, {3.5, 5.5}});
     }},
    {"SystemSticky",
     [](cCanvas& c) {
         c.Rect(0.0, 0.0, 7.0, 1.0);
         c.Polygon({{0.0, 3.0}, {7.0, 3.0}, {3.5, 6.5}});
     }},
    {"SystemPopupRight",
     [](cCanvas& c) {
         c.Polygon({{2.0, 0.0}, {5.5, 3.5}, {2.0, 7.0}});
     }},
    {"SystemLeft",
     [](cCanvas& c) {
         c.Polygon({{6.0, 1.0}, {6.0, 8.0}, {2.0, 4.5}});
     }},
    {"SystemRight",
     [](cCanvas& c) {
         c.Polygon({{3.0, 1.0}, {3.0, 8.0}, {7.0, 4.5}});
     }},
    {"SystemUp",
     [](cCanvas& c) {
         c.Polygon({{1.0, 6.0}, {8.0, 6.0}, {4.5, 2.0}});
     }},
    {"SystemDown",
     [](cCanvas& c) {
         c.Polygon({{1.0, 3.0}, {8.0, 3.0}, {4.5, 7.0}});
     }},
    {"SystemUpDown",
     [](cCanvas& c) {
         c.Polygon({{1.0, 4.5}, {8.0, 4.5}, {4.5, 0.5}});
         c.Polygon({{1.0, 6.5}, {8.0, 6.5}, {4.5, 10.5}});
     }},
    {"SystemScrollbarHorizontal",
     [](cCanvas& c) {
         for (double x : {1.0, 3.0, 5.0}) {
             c.Rect(x, 1.0, x + 1.0, 6.0);
         }
     }},
    {"SystemScrollbarVertical",
     [](cCanvas& c) {
         for (double y : {1.0, 3.0, 5.0}) {
             c.Rect(1.0, y, 6.0, y + 1.0);
         }
     }},
    {"SliderHorizontalActive", [](cCanvas& c) { DrawKnob(c, false, true); }},
    {"SliderHorizontalInactive", [](cCanvas& c) { DrawKnob(c, false, false); }},
    {"SliderVerticalActive", [](cCanvas& c) { DrawKnob(c, true, true); }},
    {"SliderVerticalInactive", [](cCanvas& c) { DrawKnob(c, true, false); }},
    {"GadgetTabsPopup",
     [](cCanvas& c) {
         c.Rect(1.0, 1.5, 8.0, 2.5);
         c.Polygon({{1.0, 4.0}, {8.0, 4.0}, {4.5, 8.0}});
     }},
    {"Pin", [](cCanvas& c) { DrawPin(c, 0.0); }},
    {"Unpin", [](cCanvas& c) { DrawPin(c, 45.0); }},
    {"InfoBarRooms",
     [](cCanvas& c) {
         // Four rooms side by side.
         for (double x : {1.5, 7.5}) {
             for (double y : {1.5, 7.5}) {
                 c.Rect(x, y, x + 4.0, y + 4.0);
             }
         }
     }},
};

// The ink of each theme: light strokes for dark schemes, dark strokes for light schemes.
struct cInk {
    const char* theme;
    uint8_t r, g, b;
};
constexpr cInk kInks[] = {{kIconArtworkThemes[0], 0xe6, 0xe6, 0xe6}, {kIconArtworkThemes[1], 0x30, 0x30, 0x30}};

// The canvas as a premultiplied image in the ink colour.
void Ink(const cCanvas& canvas, const cInk& ink, cRGBABlock& image) {
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const double cover = canvas.CoverAt(x, y);
            const auto times = [cover](uint8_t v) { return uint8_t(std::lround(v * cover)); };
            row[x] = {times(ink.b), times(ink.g), times(ink.r), times(255)};
        }
    }
}

const cIconDrawing* FindDrawing(std::string_view name) {
    for (const cIconDrawing& drawing : kDrawings) {
        if (drawing.name == name) {
            return &drawing;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <icons folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const cInk& ink : kInks) {
        std::error_code error;
        std::filesystem::create_directories(folder / ink.theme, error);
        if (error) {
            std::fprintf(stderr, "cannot create %s: %s\n", (folder / ink.theme).c_str(), error.message().c_str());
            return 1;
        }
    }
    for (const cIconArtworkEntry& entry : kIconArtwork) {
        const cIconDrawing* drawing = FindDrawing(entry.name);
        if (drawing == nullptr) {
            std::fprintf(stderr, "no artwork for the icon %s\n", entry.name);
            return 1;
        }
        for (int32_t scale = 1; scale <= 3; ++scale) {
            cCanvas canvas(entry.width, entry.height, scale);
            drawing->draw(canvas);
            cRGBABlock image(canvas.Width(), canvas.Height());
            if (!image.HasPixels()) {
                std::fprintf(stderr, "out of memory drawing %s\n", entry.name);
                return 1;
            }
            const std::string file =
                std::string(entry.name) + (scale == 1 ? std::string() : "-x" + std::to_string(scale)) + ".dip";
            for (const cInk& ink : kInks) {
                Ink(canvas, ink, image);
                const std::filesystem::path path = folder / ink.theme / file;
                if (SaveDeepImage(path.c_str(), &image) != 0) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}
