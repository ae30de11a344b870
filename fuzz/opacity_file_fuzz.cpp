// fuzz-deps: corvana_tools corvana_config corvana_image corvana_foundation
// Opacity files (".opm") are shared and edited by hand. The bytes are written to a private file and read as one into
// a mapping: a refused file must leave the mapping as it was; a read one must hold curves the program can use (at
// least two and at most the limit of points, rising x from 0 to 1, a known interpolation and known axis modes unless
// it was named damaged), evaluate into tables without writing past them, and come back the same when written out and
// read again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"
#include "tools/framework/opacity_map.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

cFilePath PathOf(const std::string& text) {
    return cFilePath(cWString(std::u16string(text.begin(), text.end()).c_str()));
}

// The curve's points and fields as text with the file's two decimals.
std::string CurveText(const cOpacityCurve& curve) {
    std::string text = std::to_string(curve.Count()) + "/" + std::to_string(curve.Current()) + "/" +
                       std::to_string(curve.Mode()) + "/" + std::to_string(curve.Select());
    for (int32_t i = 0; i < curve.Count(); ++i) {
        char point[64];
        std::snprintf(point, sizeof point, " %.2f %.2f", curve.Point(i).x, curve.Point(i).y);
        text += point;
    }
    return text;
}

std::string MappingText(const cOpacityMapping& mapping) {
    return std::to_string(mapping.XMode()) + "," + std::to_string(mapping.YMode()) + "|" + CurveText(mapping.XCurve()) +
           "|" + CurveText(mapping.YCurve());
}

void CheckCurve(const cOpacityCurve& curve) {
    Check(curve.Count() >= 2 && curve.Count() <= kOpacityCurveMaxPoints);
    Check(curve.Current() >= 0 && curve.Current() < curve.Count());
    Check(curve.Mode() <= kOpacityCurvePolynomial);
    for (int32_t i = 1; i < curve.Count(); ++i)
        Check(curve.Point(i).x > curve.Point(i - 1).x);
    // Guard entries on both sides catch a write past the table.
    for (int32_t n : {1, 2, 37}) {
        std::vector<uint16_t> table(size_t(n) + 2, 0xABCD);
        curve.Evaluate(table.data() + 1, n);
        Check(table.front() == 0xABCD && table.back() == 0xABCD);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cFuzzScratchFile scratch("opacity");
    scratch.Write(data, size);
    std::unique_ptr<cOpacityMapping> mapping(cOpacityMapping::Create(cWString(u"Fuzz")));
    Check(mapping != nullptr);
    mapping->XCurve().SetPoint(0.5, 0.25);
    const std::string before = MappingText(*mapping);
    int32_t problem = 0;
    if (mapping->ReadFile(PathOf(scratch.Path()), &problem) == 0) {
        Check(MappingText(*mapping) == before);
        return 0;
    }
    CheckCurve(mapping->XCurve());
    CheckCurve(mapping->YCurve());
    Check(mapping->XMode() >= kOpacityMapOff && mapping->XMode() <= kOpacityMapCenter);
    Check(mapping->YMode() >= kOpacityMapOff && mapping->YMode() <= kOpacityMapCenter);

    // Written and read twice, the second reading gives what the first wrote: nothing moves once on two decimals.
    cFilePath once = PathOf(scratch.Beside("once.opm"));
    Check(mapping->WriteFile(once) == 0);
    std::unique_ptr<cOpacityMapping> first(cOpacityMapping::Create(cWString(u"First")));
    Check(first->ReadFile(once, &problem) == 1);
    cFilePath twice = PathOf(scratch.Beside("twice.opm"));
    Check(first->WriteFile(twice) == 0);
    std::unique_ptr<cOpacityMapping> second(cOpacityMapping::Create(cWString(u"Second")));
    Check(second->ReadFile(twice, &problem) == 1 && problem == 0);
    Check(MappingText(*second) == MappingText(*first));
    return 0;
}
