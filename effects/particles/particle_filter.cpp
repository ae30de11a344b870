/*
 * Keeps a particle effect's settings as a tree of parameters and turns them into a simulation
 * drawn over each frame. BuildSimulation is the single point where settings become a
 * cRenderParticle; rendering and the on-screen overlay both go through it. SnapshotValues and
 * RestoreValues bracket a batch of frames that shares one simulation, while a frame rendered
 * outside a batch builds its own. Edits reach the live preview through ParameterListChanged. The
 * on-screen handles refer to the emitters' parameters, so Load and Reset take them down first and
 * build them again afterwards.
 */
#include "effects/particles/particle_filter.h"

#include <algorithm>
#include <new>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_angle_cones.h"
#include "effects/manipulators/meta_box_line.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_preview.h"
#include "effects/params/parameter_sequence_source.h"
#include "effects/particles/particle_browser.h"
#include "effects/particles/particle_simulation.h"
#include "effects/values/gradient.h"
#include "effects/values/image_source.h"
#include "effects/values/profile.h"
#include "image/pixel_conversion.h"

namespace nFilterStack {

namespace {

constexpr int32_t kParticlesGroupStyle = 2;
constexpr int32_t kParticlesTabsStyle = 8;
constexpr int32_t kParticlesDefaultSeed = 123456;

cWString ParticlesText(uint32_t id) {
    return GetLocalizedText(id);
}

// The frame rate of the current clip's document, 24 without one.
double ClipFrameRate() {
    // Callers divide by the result, so a document rate of zero or below also falls back to 24.
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
}

// The picture of an image source in an image of the size: copied with the field when of that size, else scaled.
bool FillFromSource(cImageSource& picture, const cRGBABlock* current, cRGBABlock& into, int32_t field) {
    // The fetched image is owned here and goes back through DeleteImage on each way out.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> image(picture.GetImage(current, true, false),
                                                             nImageSource::DeleteImage);
    // On false the target has not been touched, so callers must not use it as the picture.
    if (image == nullptr || !image->HasPixels() || !into.HasPixels())
        return false;
    // The field only matters for the copy of equal size; the scaled path ignores it and fills the
    // whole target.
    if (image->Width() == into.Width() && image->Height() == into.Height())
        image->DeinterlaceTo(field, &into, 0);
    else
        image->ScaleToRect(0, &into, 0, 0, 0, into.Width(), into.Height(), 0);
    return true;
}

} // namespace

const cGUID& cFSFParticles::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("674f2770-c806-11d7-9f98-00105aafaaab");
    return id;
}

const cGUID& cFSFParticles::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("675037dc-c806-11d7-899c-00105aafaaab");
    return id;
}

void cFSFParticles::Register() {
    RegisterFilterClassAndBin<cFSFParticles>(cWString(u"Particles"));
}

// Builds two tab pages, the world settings and the emitters, with the preview panel beside the
// tabs as a parameter of its own. The preview browser is created last: a change reported before
// that finds a null browser in ParameterListChanged and stops there.
cFSFParticles::cFSFParticles(cFilterStack* stack)
    : cFilter(stack, cWString(u"Particles"), GetLocalizedText(42700), true) {
    mTabs = new cParameterGroupEnum(this, ParticlesText(42710), 0, kParticlesTabsStyle, ParticlesText(42800));
    mWorld = new cParameterGroup(this, ParticlesText(42711), kParticlesGroupStyle, cWString());
    mOverlay = new cParameterBool(this, ParticlesText(42715), true, true, 0, 0, ParticlesText(42802));
    mSeed = new cParameterInteger(this, ParticlesText(42716), kParticlesDefaultSeed, true, 0, 0, ParticlesText(42803),
                                  cWString());
    mGravity =
        new cParameterDouble(this, ParticlesText(42717), 9.81, false, 0, 0, ParticlesText(42804), cWString(), 1.0);
    mWindDirection = new cParameterAngle(this, ParticlesText(42718), 0.0, false, 0, 0, ParticlesText(42805));
    mWindStrength =
        new cParameterDouble(this, ParticlesText(42719), 0.0, false, 0, 0, ParticlesText(42806), cWString(), 1.0);
    mObstacleSwitch = new cParameterGroupBool(this, ParticlesText(42725), false, 0, ParticlesText(42807));
    mObstacle =
        new cParameterImageSource(this, ParticlesText(42726), cImageSource(0), false, 0, 0, ParticlesText(42808));
    // The picture sits inside its switch's group; PrepareObstacle and DrawHud read the switch
    // before they fetch the picture.
    mObstacleSwitch->Add(mObstacle);
    mWorld->Add(mOverlay);
    mWorld->Add(mSeed);
    mWorld->Add(mGravity);
    mWorld->Add(mWindDirection);
    mWorld->Add(mWindStrength);
    mWorld->Add(mObstacleSwitch);
    mEmittersPage = new cParameterGroup(this, ParticlesText(42712), kParticlesGroupStyle, cWString());
    mEmitters = new nFSFEmittersLOCAL::cEM_Array(this);
    mEmittersPage->Add(mEmitters);
    mTabs->Add(mWorld);
    mTabs->Add(mEmittersPage);
    AddParameter(mTabs);
    mPreview = new cParameterPreviewPanel(this, 0);
    AddParameter(mPreview);
    mPreviewBrowser = std::make_unique<cParticlesBrowser>(this, cParticlesBrowser::kModePreview, mPreview);
}

cFSFParticles::~cFSFParticles() {
    // The browsers go first: closing a window sets the preview toggle off, which tells this filter.
    mPresetBrowser.reset();
    // The pointer is already null while the browser is being deleted, so the toggle's notification
    // returns at the null check in ParameterListChanged instead of calling into a half-destroyed
    // browser.
    mPreviewBrowser.reset();
}

// The base class hears of the change first. The preview panel's own change opens or closes the
// window; a change of another parameter asks an open preview to restart, but not during a batch,
// when mBatchDepth is above zero.
void cFSFParticles::ParameterListChanged(cParameter* parameter) {
    cFilter::ParameterListChanged(parameter);
    if (mPreviewBrowser == nullptr)
        return;
    if (parameter == mPreview)
        mPreviewBrowser->OnToggleChanged();
    else if (mBatchDepth == 0 && mPreviewBrowser->IsOpen())
        mPreviewBrowser->RequestRestart();
}

// The returned action holds a plain pointer to this effect and must not be called after the effect
// is gone.
tBrowseAction cFSFParticles::BrowseAction() {
    return [this] { OpenPresetBrowser(); };
}

// The browser is created at the first call and kept, so later calls open the same object again. It
// has no toggle to switch, hence the null.
void cFSFParticles::OpenPresetBrowser() {
    if (mPresetBrowser == nullptr)
        mPresetBrowser = std::make_unique<cParticlesBrowser>(this, cParticlesBrowser::kModeBrowser, nullptr);
    mPresetBrowser->OpenWindow();
}

// The new effect shares the stack but starts from default settings, not from this effect's values.
// The result is null when there is no memory for the object.
cFilter* cFSFParticles::NewInstance() {
    return new (std::nothrow) cFSFParticles(Stack());
}

// The handles are removed before the base class loads, because they point at parameters of the
// present emitters. They are built again even when loading fails, so they match whatever emitters
// are there afterwards.
bool cFSFParticles::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    mEmitters->SetNameCounter(1);
    RemoveMetaObjects(Hud());
    const bool loaded = cFilter::Load(file, folder, section);
    BuildMetaObjects(Hud());
    return loaded;
}

void cFSFParticles::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)parameter;
    (void)a;
    (void)b;
}

// Handles go before the emitters they refer to; building them comes last, from the emitters left
// after the base class's reset.
void cFSFParticles::Reset() {
    RemoveMetaObjects(Hud());
    mEmitters->RemoveAll();
    cFilter::Reset();
    BuildMetaObjects(Hud());
}

// Gravity and wind are handed over as parameter objects, while the seed and most type settings are
// read once here. The result therefore must not outlive this effect, and an edit of a value read
// here needs a new build. The caller still has to set frameRate before using it.
std::unique_ptr<cRenderParticle> cFSFParticles::BuildSimulation() {
    auto simulation = std::make_unique<cRenderParticle>();
    const cMultiProject* clip = GetCurrentProject();
    // Seconds, not frames: a clip whose first frame is 48 at 24 frames a second starts at 2.0.
    simulation->startTime = clip != nullptr ? clip->GetFirstFrame() / ClipFrameRate() : 0.0;
    simulation->pixelAspect = clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
    simulation->seed = mSeed->Value();
    simulation->gravity = mGravity;
    simulation->windDirection = mWindDirection;
    simulation->windStrength = mWindStrength;
    for (int32_t i = 0; i < mEmitters->ChildCount(); ++i) {
        const cEmitterParameters e = mEmitters->Emitter(i);
        // An emitter that lacks some of its parameters is left out, so the code below can use them
        // without checks; types are treated the same way.
        if (!e.Complete())
            continue;
        auto emitter = std::make_unique<cRenderParticle::cEmitter>();
        emitter->parameters = e;
        emitter->preRoll = e.preRoll->Value();
        for (int32_t j = 0; j < e.types->ChildCount(); ++j) {
            const cParticleTypeParameters t = e.types->Type(j);
            if (!t.Complete())
                continue;
            auto type = std::make_unique<cRenderParticle::cParticleType>();
            // This plain pointer stays valid when the emitter is moved into the simulation, since
            // the move passes on ownership and the object stays where it is.
            type->emitter = emitter.get();
            type->parameters = t;
            type->oneAtATime = t.oneAtATime->Value();
            uint16_t table[1025];
            for (int32_t c = 0; c < 8; ++c) {
                // Clearing for each curve keeps values of the previous curve out of entries the
                // profile does not write.
                std::fill(std::begin(table), std::end(table), uint16_t(0));
                t.curves[c]->VariationProfile().EvaluateTable16(table, 1023);
                // Maps 0 to 65535 onto 0 to 1: 65535 becomes 1.0 and 13107 becomes 0.2.
                for (int32_t k = 0; k < 1024; ++k)
                    type->curves[c][k] = float(table[k] / 65535.0);
            }
            cGradient gradient = t.gradient->Value();
            gradient.EvaluateTable(nullptr, type->gradient, 256);
            type->colourMode = t.colouring->Value();
            const cRGBAPixel tint = t.tint->Value();
            PremultiplySpan(&tint, &type->tint, 1);
            type->gradientMode = t.gradientMode->Value();
            // A percentage becomes a factor: 50 gives 0.5.
            type->gradientAmount = t.gradientAmount->Value() * 0.01;
            type->animType = t.animation->Value();
            type->antialias = t.antialias->Value();
            type->imageRate = t.imageRate->Value();
            type->paintMode = t.paintMode->Value();
            type->source = t.image->Value();
            emitter->types.push_back(std::move(type));
        }
        simulation->AddEmitter(std::move(emitter));
    }
    return simulation;
}

void cFSFParticles::SnapshotValues(int32_t firstFrame, int32_t lastFrame) {
    // Raised before the base class runs, so changes it reports do not restart the preview.
    ++mBatchDepth;
    mSimulation = BuildSimulation();
    cFilter::SnapshotValues(firstFrame, lastFrame);
}

void cFSFParticles::RestoreValues(int32_t firstFrame, int32_t lastFrame) {
    mSimulation.reset();
    cFilter::RestoreValues(firstFrame, lastFrame);
    // Lowered last, so changes reported by the base class's restore still count as part of the
    // batch. The lower bound keeps a call without a matching snapshot from making the depth
    // negative.
    mBatchDepth = std::max(0, mBatchDepth - 1);
}

// Gives null when the switch is off or no picture can be had. Otherwise the result is the
// context's work image, which the caller borrows and must not delete.
const cRGBABlock* cFSFParticles::PrepareObstacle(const cRGBABlock* source, cFilterRenderContext& context,
                                                 int32_t field) {
    if (!mObstacleSwitch->Value())
        return nullptr;
    cImageSource picture = mObstacle->Value();
    picture.SetContext(context);
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || !FillFromSource(picture, source, *work, field))
        return nullptr;
    return work;
}

// Missing, empty or differently sized images end the call with the destination unchanged.
void cFSFParticles::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // The batch's simulation keeps its state between frames, so the next frame can advance from
    // there.
    if (mSimulation != nullptr) {
        RenderWith(*mSimulation, source, destination, context);
        return;
    }
    // Outside a batch the frame is simulated afresh.
    std::unique_ptr<cRenderParticle> simulation = BuildSimulation();
    RenderWith(*simulation, source, destination, context);
}

// Draws one pass for a whole frame or two passes for fields, the second half a frame later. Frame
// 10 at 25 frames a second gives 0.4 seconds, then 0.42.
void cFSFParticles::RenderWith(cRenderParticle& simulation, cRGBABlock* source, cRGBABlock* destination,
                               cFilterRenderContext& context) {
    simulation.frameRate = context.FrameRate > 0 ? context.FrameRate : 24.0;
    // A preview is drawn as a whole frame, whatever the field mode.
    const bool fields = (context.FieldMode == 1 || context.FieldMode == 2) && context.Preview == 0;
    int32_t field = fields ? context.FieldMode : 0;
    // The particles are drawn over this copy. The obstacle below is still made from the source, so
    // particles of the first field do not get into it.
    cRGBABlock::CopyPixelsTo(source, destination);
    double time = context.Frame / simulation.frameRate;
    for (int32_t pass = 0; pass < (fields ? 2 : 1); ++pass) {
        simulation.obstacleScaleX = 1.0;
        simulation.obstacleAspect = context.PixelAspect > 0 ? context.PixelAspect : 1.0;
        // Prepared anew in each pass, because the field differs and the picture's settings may
        // change over time.
        simulation.obstacle = PrepareObstacle(source, context, field);
        simulation.AdvanceTo(time);
        simulation.Draw(destination, context.Preview != 0, field);
        if (fields && pass == 0) {
            time = (context.Frame + 0.5) / simulation.frameRate;
            // The other field follows: 1 then 2, or 2 then 1, as the context's field mode says.
            field = field == 1 ? 2 : 1;
            // Moves the effect's own time along too, so parameters read in the second pass match
            // the later field.
            SetTime(context.Frame + 0.5);
        }
    }
    // The obstacle belongs to the context, but a batch's simulation lives on after this call, so
    // the pointer must not stay in it.
    simulation.obstacle = nullptr;
}

// The handle lists are forgotten, not deleted, and the built flag is cleared; with the flag still
// set, BuildMetaObjects would return at once and the new context would have no handles.
cMetaHudContext* cFSFParticles::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    mMetaObjects.clear();
    mMetaOwners.clear();
    mMetaBuilt = 0;
    BuildMetaObjects(context);
    return context;
}

void cFSFParticles::DrawHud(cMetaHudContext* context) {
    cFilter::DrawHud(context);
    if (context == nullptr || !mOverlay->Value())
        return;
    // A separate simulation is built for the overlay, so drawing it does not disturb the state of
    // a running batch.
    std::unique_ptr<cRenderParticle> simulation = BuildSimulation();
    simulation->frameRate = ClipFrameRate();
    // The current frame in seconds: frame 36 at 24 frames a second is 1.5. Without a key list the
    // time is 0.
    const double time = (KeyList() != nullptr ? KeyList()->currentTime : 0.0) / simulation->frameRate;
    cRGBABlock obstacle(1, 1);
    const cMultiProject* clip = GetCurrentProject();
    if (mObstacleSwitch->Value() && clip != nullptr) {
        obstacle.Resize(clip->mWidth, clip->mHeight);
        cImageSource picture = mObstacle->Value();
        // There is no rendered frame here, so the picture is fetched without a current image and
        // without a field.
        if (FillFromSource(picture, nullptr, obstacle, 0)) {
            simulation->obstacle = &obstacle;
            simulation->obstacleAspect = clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
        }
    }
    simulation->Restart(time);
    simulation->DrawOutlines(*context);
}

// Does nothing when the handles exist already or the context is not a HUD context, null included.
// Each complete emitter gets a path and an angle range; a line emitter also gets a line handle,
// and an ellipse or rectangle a box.
void cFSFParticles::BuildMetaObjects(cMetaContext* context) {
    if (mMetaBuilt != 0 || dynamic_cast<cMetaHudContext*>(context) == nullptr)
        return;
    for (int32_t i = 0; i < mEmitters->ChildCount(); ++i) {
        const cEmitterParameters e = mEmitters->Emitter(i);
        if (e.position == nullptr || !e.Complete())
            continue;
        cParameter* owner = mEmitters->Child(i);
        // Taking hold of a handle selects its emitter in the list. The index is looked up at that
        // moment, as it may have changed since the handle was built; if the emitter is no longer
        // listed, nothing happens.
        const tMetaCallable begin = [this, owner](cMetaObject&) {
            for (int32_t k = 0; k < mEmitters->ChildCount(); ++k)
                if (mEmitters->Child(k) == owner) {
                    mEmitters->SetValue(k);
                    mEmitters->NotifyChanged(0);
                    return;
                }
        };
        // Both lists grow together, so the entries at one index are a handle and the emitter it
        // belongs to.
        auto add = [&](cMetaObject* object) {
            object->SetBeginCallback(begin);
            context->AddMetaObject(object);
            mMetaObjects.push_back(object);
            mMetaOwners.push_back(owner);
        };
        auto* path = new cMetaPath(e.position, e.group->Name(), 0, begin);
        path->SetEnabled(1);
        add(path);
        add(new cFilterStackMetaAngleRange(e.position, e.orientation, e.direction, e.spread));
        if (e.kind == eEmitterLine)
            add(new cFilterStackMetaManipulationLine(e.position, e.length, e.orientation));
        else if (e.kind == eEmitterEllipse || e.kind == eEmitterRectangle)
            add(new cFilterStackMetaManipulationBox(e.position, e.width, e.height, e.orientation,
                                                    e.kind == eEmitterEllipse ? 1 : 0));
    }
    // Set even when there were no emitters; a later build needs RemoveMetaObjects or
    // CreateHudContext to clear it first.
    mMetaBuilt = 1;
}

// Handles are deleted through the HUD context. With another kind of context they are only
// forgotten; in either case the flag is cleared, so the next build starts afresh.
void cFSFParticles::RemoveMetaObjects(cMetaContext* context) {
    if (mMetaBuilt != 0)
        if (auto* hud = dynamic_cast<cMetaHudContext*>(context))
            hud->DeleteMetaObjects(mMetaObjects);
    mMetaObjects.clear();
    mMetaOwners.clear();
    mMetaBuilt = 0;
}

} // namespace nFilterStack
