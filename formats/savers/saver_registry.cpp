/*
 * Lists the available savers and creates them by id. One state object holds the list, the
 * installed factories, the external formats and the DPS hook. GetSaverInfoList fills the list on
 * first use, and an entry creates its saver through the global CreateSaver. Creation tries a
 * factory, then an external module, then the built-in classes, and at last falls back to
 * cSaverDeep.
 */
#include "formats/savers/saver_registry.h"

#include <map>
#include <memory>
#include <new>

#include "formats/image_files.h"
#include "formats/probe/alpha_modes.h"
#include "formats/savers/avi_saver.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/dps_saver.h"
#include "formats/savers/saver_mode.h"

namespace {

// Owns the row objects; the pointers given out through the list are only borrowed.
struct cRegistryState {
    // The rows live for the run and go with it.
    ~cRegistryState() {
        for (cSaverInfo* info : rows)
            delete info;
    }
    std::vector<cSaverInfo*> rows;
    bool built = false;
    std::map<int32_t, tSaverFactory> factories;
    cExternalSaverFormats external;
    bool (*dpsPresent)() = nullptr;
};

cRegistryState& State() {
    // Built on the first call, so the setters below also work while other files are still
    // initialising their globals.
    static cRegistryState state;
    return state;
}

int32_t ExternalCount() {
    const cExternalSaverFormats& external = State().external;
    // Without a count hook there are no external formats, which also keeps CreateOwnSaver away
    // from the external range.
    return external.count != nullptr ? external.count() : 0;
}

// A new built-in saver of the id; null for ids without a class of their own.
cFileFormatSaver* CreateBuiltinSaver(int32_t id) {
    switch (id) {
    case kSaverIdILBM:
        return new (std::nothrow) cSaverILBM;
    case kSaverIdTGA:
        return new (std::nothrow) cSaverTGA;
    case kSaverId6RN:
        return new (std::nothrow) cSaver6RN;
    case kSaverIdJPEG:
        return new (std::nothrow) cSaverJPG;
    case kSaverIdSUN:
        return new (std::nothrow) cSaverSUN;
    case kSaverIdBMP:
        return new (std::nothrow) cSaverBMP;
    case kSaverIdPCX:
        return new (std::nothrow) cSaverPCX;
    case kSaverIdSoftimage:
        return new (std::nothrow) cSaverSoftimage;
    case kSaverIdPNG:
        return new (std::nothrow) cSaverPNG;
    case kSaverIdPSD:
        return new (std::nothrow) cSaverPS;
    case kSaverIdCineon:
        return new (std::nothrow) cSaverCINEON;
    case kSaverIdVPB:
        return new (std::nothrow) cSaverVPB;
    case kSaverIdTIFF:
        return new (std::nothrow) cSaverTIFF;
    case kSaverIdSGI:
        return new (std::nothrow) cSaverSGI;
    case kSaverIdDPX:
        return new (std::nothrow) cSaverDPX;
    case kSaverIdDeep:
        return new (std::nothrow) cSaverDeep;
    case kSaverIdFLI:
        return new (std::nothrow) cSaverFLI;
    case kSaverIdGIF:
        return new (std::nothrow) cSaverGif;
    case kSaverIdVBX:
        return new (std::nothrow) cSaverVBX;
    case kSaverIdDPS:
        return new (std::nothrow) cSaverDPS;
    case kSaverIdAVIBasic:
        return new (std::nothrow) cSaverAVIBasic;
    // An unknown id and a failed allocation both give null, and callers cannot tell them apart.
    default:
        return nullptr;
    }
}

} // namespace

cSaverInfo::~cSaverInfo() = default;

cFileFormatSaver* cSaverInfo::CreateSaver() {
    // The leading :: is needed, since the plain name would find this member, which takes no
    // argument.
    return ::CreateSaver(mId);
}

const std::vector<cSaverInfo*>& GetSaverInfoList() {
    cRegistryState& state = State();
    // The list is built once. Formats or a DPS hook installed later show up only after
    // ResetSaverInfoList and another call.
    if (state.built)
        return state.rows;
    state.built = true;
    state.rows.reserve(16);
    struct cRow {
        const char16_t* name;
        int32_t id;
    };
    // The order of the rows is the order of the list, with the external formats following.
    constexpr cRow kRows[] = {
        {u"DEEP", kSaverIdDeep},
        {u"GIF", kSaverIdGIF},
        {u"FLI", kSaverIdFLI},
        {u"AVI (Internal)", kSaverIdAVIBasic},
        {u"AVI (DirectShow)", kSaverIdVBX},
        {u"DPS", kSaverIdDPS},
        {u"TGA", kSaverIdTGA},
        {u"JPG", kSaverIdJPEG},
        {u"ILBM", kSaverIdILBM},
        {u"SUNRASTER", kSaverIdSUN},
        {u"BMP", kSaverIdBMP},
        {u"PCX", kSaverIdPCX},
        {u"PNG", kSaverIdPNG},
        {u"CINEON", kSaverIdCineon},
        {u"DPX", kSaverIdDPX},
        {u"VPB", kSaverIdVPB},
        {u"TIFF", kSaverIdTIFF},
        {u"SGI", kSaverIdSGI},
        {u"PSD", kSaverIdPSD},
        {u"SOFTIMAGE", kSaverIdSoftimage},
    };
    for (const cRow& row : kRows) {
        // The DPS row appears only when a hook is installed and reports the board as present.
        if (row.id == kSaverIdDPS && (state.dpsPresent == nullptr || !state.dpsPresent()))
            continue;
        if (cSaverInfo* info = new (std::nothrow) cSaverInfo(cWString(row.name), row.id))
            state.rows.push_back(info);
    }
    const int32_t external = ExternalCount();
    // Every collected format is listed; only those up to the last external id are made into savers.
    for (int32_t n = 0; n < external; ++n) {
        const cWString name = state.external.name != nullptr ? state.external.name(n) : cWString();
        // The id carries the index: format n gets kSaverIdExternalFirst + n, and CreateOwnSaver
        // subtracts the base again for its range check.
        if (cSaverInfo* info = new (std::nothrow) cSaverInfo(name, kSaverIdExternalFirst + n))
            state.rows.push_back(info);
    }
    return state.rows;
}

// Row pointers taken earlier are dangling after this. The vector itself stays, so a reference to
// it remains valid but is empty until GetSaverInfoList runs again.
void ResetSaverInfoList() {
    cRegistryState& state = State();
    for (cSaverInfo* info : state.rows)
        delete info;
    state.rows.clear();
    state.built = false;
}

namespace {

// The saver of the id's own class: an installed factory's, an external module's or a built-in one; null for an id
// that has none.
cFileFormatSaver* CreateOwnSaver(int32_t id) {
    cRegistryState& state = State();
    // Factories come first, so an installed one can take over a built-in id. A factory that
    // returns null lets the search go on.
    if (const auto found = state.factories.find(id); found != state.factories.end() && found->second != nullptr)
        if (cFileFormatSaver* saver = found->second(id))
            return saver;
    // With three external formats, only the first three ids of the range pass, so the module is
    // not asked for an index it did not count.
    if (id >= kSaverIdExternalFirst && id <= kSaverIdExternalLast && id - kSaverIdExternalFirst < ExternalCount() &&
        state.external.create != nullptr)
        if (cFileFormatSaver* saver = state.external.create(id))
            return saver;
    return CreateBuiltinSaver(id);
}

} // namespace

cFileFormatSaver* CreateSaver(int32_t id) {
    if (cFileFormatSaver* saver = CreateOwnSaver(id))
        return saver;
    // An id without a saver still yields a usable object; null is left only for a failed
    // allocation.
    return new (std::nothrow) cSaverDeep;
}

bool SaverHasWriter(int32_t id) {
    // Asks CreateOwnSaver and not CreateSaver, because the fallback would answer for cSaverDeep
    // instead of the requested id. The saver made for the question is destroyed on return.
    const std::unique_ptr<cFileFormatSaver> saver(CreateOwnSaver(id));
    return saver && saver->HasWriter();
}

void SetSaverFactory(int32_t id, tSaverFactory factory) {
    // A null factory removes the entry, which brings back the external or built-in saver of that
    // id.
    if (factory == nullptr)
        State().factories.erase(id);
    else
        State().factories[id] = factory;
}

void SetExternalSaverFormats(const cExternalSaverFormats& formats) {
    // The struct is copied, so the caller's own may go away, but the functions it points to must
    // stay callable.
    State().external = formats;
}

const cExternalSaverFormats& GetExternalSaverFormats() {
    return State().external;
}

void SetDpsBoardPresentHook(bool (*present)()) {
    State().dpsPresent = present;
}

// Changes the options of the current save format through a short-lived saver and returns the alpha
// mode that held before. The change outlasts that saver because the options record belongs to its
// class.
int32_t SetCurrentSaverAlphaMode(int32_t kind) {
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(GetSaveFormat()));
    if (!saver || saver->GetOptions() == nullptr)
        return GetAlphaSaveMode();
    saver->SyncAlphaSaveMode();
    // Read after the sync and before the switch, so the result describes the old options and not
    // the new ones.
    const int32_t result = GetAlphaSaveMode();
    cSaverMode& options = *saver->GetOptions();
    // Each kind sets a Mode together with an alpha kind: 5 gives RGBA with two-level alpha, which
    // PrepareImage later turns into fully opaque or empty pixels. SetMode ignores a Mode the saver
    // does not allow, while the alpha kind is stored regardless.
    switch (kind) {
    case 0:
    case 1:
        options.SetMode(cSaverMode::kModeRGBA);
        // The direct setter is used so that no confirmation question interrupts the call.
        options.SetAlphaDirect(cSaverMode::kAlphaPremultiplied);
        break;
    case 2:
        options.SetMode(cSaverMode::kModeRGBA);
        options.SetAlphaDirect(cSaverMode::kAlphaStraight);
        break;
    case 3:
        options.SetMode(cSaverMode::kModeRGB);
        options.SetAlphaDirect(cSaverMode::kAlphaPremultiplied);
        break;
    case 4:
        options.SetMode(cSaverMode::kModeAlphaGrey);
        options.SetAlphaDirect(cSaverMode::kAlphaPremultiplied);
        break;
    case 5:
        options.SetMode(cSaverMode::kModeRGBA);
        options.SetAlphaDirect(cSaverMode::kAlphaTwoLevel);
        break;
    // Any other kind changes no option, so a value such as -1 serves to read the current alpha
    // mode.
    default:
        break;
    }
    return result;
}
