/*
 * Fills the filter registry at run time by calling one static Register function for each built-in
 * filter class. The bin side is set up first through RegisterBinableClasses, then the filter
 * classes follow one after another on the same thread. The whole sequence sits behind a once flag,
 * so a caller that needs the registry can simply call the function again without entering anything
 * twice. Code that creates a filter by its class id, or looks up its bin, has to run after this
 * call. A new built-in filter needs its header in the include list and its own line in the
 * sequence.
 */
#include "effects/filters/filter_registry.h"

#include <mutex>

#include "effects/bins/bin.h"
#include "effects/filters/anti_aliasing_filter.h"
#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/advanced_keyer_filter.h"
#include "effects/filters/background_generator_filter.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/bomber_filter.h"
#include "effects/filters/bump_filter.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/chroma_blur_filter.h"
#include "effects/filters/color_eraser_filter.h"
#include "effects/filters/color_keyer_filter.h"
#include "effects/filters/color_replacer_filter.h"
#include "effects/filters/convolution_filter.h"
#include "effects/filters/cross_keyer_filter.h"
#include "effects/filters/cubic_blur_filter.h"
#include "effects/filters/deinterlace_filter.h"
#include "effects/filters/directional_blur_filter.h"
#include "effects/filters/displacement_filter.h"
#include "effects/filters/dust_cleaner_filter.h"
#include "effects/filters/easy_keyer_filters.h"
#include "effects/filters/erode_filter.h"
#include "effects/filters/expand_filter.h"
#include "effects/filters/fade_filter.h"
#include "effects/filters/half_tone_filter.h"
#include "effects/filters/healing_tracking_filter.h"
#include "effects/filters/highlight_filter.h"
#include "effects/filters/histogram_filter.h"
#include "effects/filters/image_source_filters.h"
#include "effects/filters/lighting_filter.h"
#include "effects/filters/line_colorize_enhanced_filter.h"
#include "effects/filters/line_colorize_filter.h"
#include "effects/filters/luma_pattern_filters.h"
#include "effects/filters/gaussian_blur_filter.h"
#include "effects/filters/glow_filter.h"
#include "effects/filters/grain_filter.h"
#include "effects/filters/matte_control_filter.h"
#include "effects/filters/median_blur_filter.h"
#include "effects/filters/mirror_mosaic_filters.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/filters/pixel_filters.h"
#include "effects/filters/perlin_noise_filter.h"
#include "effects/filters/plasma_filter.h"
#include "effects/filters/print_filter.h"
#include "effects/filters/radial_blur_filter.h"
#include "effects/filters/shadow_filter.h"
#include "effects/filters/shape_filters.h"
#include "effects/filters/scan_cleanup_filters.h"
#include "effects/filters/shaker_tornado_filters.h"
#include "effects/filters/texture_bomber_filter.h"
#include "effects/filters/time_code_filter.h"
#include "effects/filters/tint_replacer_filter.h"
#include "effects/filters/tone_filters.h"
#include "effects/filters/toon_shading_filter.h"
#include "effects/filters/wipe_filters.h"
#include "effects/filters/volumetric_light_filter.h"
#include "effects/filters/wave_filter.h"
#include "effects/filters/wrapper_filter.h"
#include "effects/motion/lens_flare_filter.h"
#include "effects/motion/key_framer_filter.h"
#include "effects/motion/motion_grid_filters.h"
#include "effects/motion/motion_stab_filters.h"
#include "effects/motion/wrapping_grid_filter.h"
#include "effects/particles/particle_filter.h"
#include "effects/text/multi_line_text_filter.h"
#include "effects/text/simple_text_filter.h"
#include "effects/motion/multi_plane_camera_filter.h"
#include "effects/motion/roto_tracking_filter.h"

// The filter classes built into the program, in the order of the program's table. Each class's registration
// function makes its two entries (filter and bin) under its registered name.
void RegisterBuiltinFilters() {
    // The flag is a function-local static, so all callers share one flag for the life of the
    // program. Its constructor is constexpr, which means it is ready before any code runs, even if
    // the first call comes from the initialisation of another static object.
    static std::once_flag once;
    // Threads that arrive while the first call is still running wait here until it has finished,
    // so no caller returns with a half-filled registry. If a registration throws, the flag stays
    // unset and the exception reaches that caller; the next call then starts again from the first
    // line, repeating the registrations that had already succeeded. The sequence must not call
    // RegisterBuiltinFilters itself, because entering call_once again on the same flag from inside
    // its own function would deadlock.
    std::call_once(once, [] {
        // Stays ahead of the filters: each registration below also makes a bin entry, and this
        // call does the general bin set-up within the same once guard, so it too happens a single
        // time.
        RegisterBinableClasses();
        // From here on the order of the lines is the order of registration. It differs from the
        // order of the includes, so a new line belongs where the table wants it and not where its
        // header sorts.
        nFilterStack::cFSFBlender::Register();
        nFilterStack::cFSFAddBorder::Register();
        nFilterStack::cFSFClone::Register();
        nFilterStack::cFSFBlackAndWhite::Register();
        nFilterStack::cFSFBloom::Register();
        nFilterStack::cFSFBevel::Register();
        nFilterStack::cFSFCurves::Register();
        nFilterStack::cFSFCCorrect::Register();
        nFilterStack::cFSFColorAdjust::Register();
        // A typical case: cFSFBump::Register hands its class and the name "Bump" to
        // RegisterFilterClassAndBin. Afterwards the filter can be created with StaticClassAUID and
        // its bin found with StaticBinAUID, which is what the Bump test checks.
        nFilterStack::cFSFBump::Register();
        nFilterStack::cFSFCenterBlur::Register();
        nFilterStack::cFSFChromaBlur::Register();
        nFilterStack::cFSFCrazyBlur::Register();
        nFilterStack::cFSFChromaEraser::Register();
        nFilterStack::cFSFColorKeyer::Register();
        nFilterStack::cFSFColorReplacer::Register();
        nFilterStack::cFSFMultiColorReplacer::Register();
        nFilterStack::cFSFConvolution::Register();
        nFilterStack::cFSFBackgroundGenerator::Register();
        nFilterStack::cFSFDustCleaner::Register();
        nFilterStack::cFSFCrossKeyer::Register();
        nFilterStack::cFSFAutoPaint::Register();
        nFilterStack::cFSFLineColorizeEnhanced::Register();
        nFilterStack::cFSFBomber::Register();
        nFilterStack::cFSFChromaKeyer::Register();
        nFilterStack::cFSFDirectionalBlur::Register();
        nFilterStack::cFSFDisplacment::Register();
        nFilterStack::cFSFGaussianBlur::Register();
        nFilterStack::cFSFCubicBlur::Register();
        nFilterStack::cFSFAntiAliasing::Register();
        nFilterStack::cFSFDeinterlace::Register();
        nFilterStack::cFSFEasyChromaKeyer::Register();
        nFilterStack::cFSFEasyLumaKeyer::Register();
        nFilterStack::cFSFErode::Register();
        nFilterStack::cFSFExpand::Register();
        nFilterStack::cFSFFade::Register();
        // There are fewer filter headers than registrations, so some headers declare several
        // classes. Adding a class to a header that is already included therefore has no effect on
        // the registry until it gets a line here as well.
        nFilterStack::cFSFShaker::Register();
        nFilterStack::cFSFTornado::Register();
        nFilterStack::cFSFNegative::Register();
        nFilterStack::cFSFSolarize::Register();
        nFilterStack::cFSFPosterize::Register();
        nFilterStack::cFSFNoise::Register();
        nFilterStack::cFSFMirrorClassic::Register();
        nFilterStack::cFSFMosaic::Register();
        nFilterStack::cFSFWrapper::Register();
        nFilterStack::cFSFHalfTone::Register();
        nFilterStack::cFSFHealingSpline::Register();
        nFilterStack::cFSFWave::Register();
        nFilterStack::cFSFGlow::Register();
        nFilterStack::cFSFGrain::Register();
        nFilterStack::cFSFShadow::Register();
        nFilterStack::cFSFMatteControl::Register();
        nFilterStack::cFSFHistogram::Register();
        nFilterStack::cFSFRadialBlur::Register();
        nFilterStack::cFSFHighlight::Register();
        nFilterStack::cFSFImageSource::Register();
        nFilterStack::cFSFLumaRange::Register();
        nFilterStack::cFSFLumix::Register();
        nFilterStack::cFSFPatternGenerator::Register();
        nFilterStack::cFSFKaleidoscop::Register();
        nFilterStack::cFSFScanCleanup::Register();
        nFilterStack::cFSFScanCleanupRGB::Register();
        nFilterStack::cFSFPrint::Register();
        nFilterStack::cFSFLineColorize::Register();
        nFilterStack::cFSFTintReplacer::Register();
        nFilterStack::cFSFToonShading::Register();
        nFilterStack::cFSFWipeBlind::Register();
        nFilterStack::cFSFWipeBlock::Register();
        nFilterStack::cFSFWipeClassic::Register();
        nFilterStack::cFSFWipePageTurn::Register();
        nFilterStack::cFSFWipeRotary::Register();
        nFilterStack::cFSFWipeSlide::Register();
        nFilterStack::cFSFPerlinNoise::Register();
        nFilterStack::cFSFPlasma::Register();
        nFilterStack::cFSFTimeCodeGenerator::Register();
        nFilterStack::cFSFTextureBomber::Register();
        nFilterStack::cFSFVolumetricLight::Register();
        nFilterStack::cFSFLighting::Register();
        // Headers from the motion, particle and text directories feed this same list. Their
        // classes also live in nFilterStack and offer the same static Register function, so they
        // need no separate start-up step.
        nFilterStack::cFSFLensFlare::Register();
        nFilterStack::cFSFMotionStab1Pts::Register();
        nFilterStack::cFSFMotionStab2Pts::Register();
        nFilterStack::cFSFMotionBlur::Register();
        nFilterStack::cFSFOpticFlow::Register();
        nFilterStack::cFSFKeyFramer::Register();
        nFilterStack::cFSFWrappingGrid::Register();
        nFilterStack::cFSFParticles::Register();
        nFilterStack::cFSFSimpleText::Register();
        nFilterStack::cFSFMultiLineSimpleText::Register();
        nFilterStack::cFSFMultiPlaneCamera::Register();
        // Once this last call returns, the lambda ends and the flag is marked done. Later calls of
        // RegisterBuiltinFilters then pass straight through.
        nFilterStack::cFSFRotoSpline::Register();
    });
}
