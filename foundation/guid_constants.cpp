/*
 * Defines the identifier constants, gathers their addresses in one private table, and offers that
 * table for listing and for lookup by identifier. Both functions work from the table alone, so a
 * constant left out of it can still be used by name but is neither listed nor found. Nothing
 * changes after compilation, so any thread may read it without a lock.
 */
#include "foundation/guid_constants.h"

#include <iterator>

// The compiler rejects a constinit definition that would need code at start-up. It does not check
// the text: Parse turns a malformed one into the all-zero identifier and the build still succeeds.
// The extern declaration in the header gives these const objects external linkage.
constinit const cGUIDConstant kGuidFileSystemOS = {cGUID::Parse("331cd636-bc40-11d7-8381-00105aafaaab"),
                                                   "cFileSystemOS"};
constinit const cGUIDConstant kGuidSoundAudioRaw = {cGUID::Parse("33fc7638-bc40-11d7-864b-00105aafaaab"),
                                                    "Sound.AudioRaw"};
constinit const cGUIDConstant kGuidUserData = {cGUID::Parse("b2427e3f-511d-45fd-827e-49fc31668337"), "user data"};
constinit const cGUIDConstant kGuidImageListRemoved = {cGUID::Parse("336e74c8-bc40-11d7-9474-00105aafaaab"),
                                                       "image lists"};
constinit const cGUIDConstant kGuidSaverAfterEffects = {cGUID::Parse("ba63df1b-222a-4e8a-a8fa-2fd30fee4bde"), "savers"};
constinit const cGUIDConstant kGuidSaverSpriteSheet = {cGUID::Parse("155c1321-f8d5-4f45-ade1-137bb89a16b2"), "savers"};

// Several constants share this name, so a name does not single out a constant; only the identifier
// does.
constinit const cGUIDConstant kGuidWarpingData = {cGUID::Parse("fcc67372-d0fb-455f-b49e-63e07f2415ea"), "warping data"};
constinit const cGUIDConstant kGuidWarpingSettings = {cGUID::Parse("dbcad79a-7cd6-41cd-9f0c-ac3f3d2dbeca"),
                                                      "warping data"};
constinit const cGUIDConstant kGuidWarpingTriplesFirst = {cGUID::Parse("9dafbd68-d44c-4b78-879f-0246e1dfbf5b"),
                                                          "warping data"};
constinit const cGUIDConstant kGuidWarpingTriplesSecond = {cGUID::Parse("5e0fcb21-7ada-4db5-9e3f-2cd551b26cbb"),
                                                           "warping data"};
constinit const cGUIDConstant kGuidWarpingTriplesThird = {cGUID::Parse("6d4cd3a1-e6f9-4d59-91dc-94e8d55470b3"),
                                                          "warping data"};
constinit const cGUIDConstant kGuidWarpingIndexLists = {cGUID::Parse("139dcdfe-d77f-4f0f-8ca5-178355e7e9f1"),
                                                        "warping data"};
constinit const cGUIDConstant kGuidWarpingIndexList = {cGUID::Parse("7c398067-13ae-4c24-956f-d36f488675e7"),
                                                       "warping data"};

constinit const cGUIDConstant kGuidScribbleColours = {cGUID::Parse("32a77d20-f7a9-4830-b95f-f7aba38d5396"),
                                                      "scribble colours"};
constinit const cGUIDConstant kGuidScribbleColourList = {cGUID::Parse("d81456a9-4559-4c46-b899-9cab3b189368"),
                                                         "scribble colours"};
constinit const cGUIDConstant kGuidScribbleColour = {cGUID::Parse("9a7fbdc1-6895-4d0e-aa4e-31901a4ce0af"),
                                                     "scribble colours"};

namespace {

// Holds pointers to the constants and not copies, so a lookup returns the same object that other
// code refers to by name. The order here is the order in which callers see the constants.
constinit const cGUIDConstant* const kAllConstants[] = {
    &kGuidFileSystemOS,         &kGuidSoundAudioRaw,       &kGuidUserData,
    &kGuidImageListRemoved,     &kGuidSaverAfterEffects,   &kGuidSaverSpriteSheet,
    &kGuidWarpingData,          &kGuidWarpingSettings,     &kGuidWarpingTriplesFirst,
    &kGuidWarpingTriplesSecond, &kGuidWarpingTriplesThird, &kGuidWarpingIndexLists,
    &kGuidWarpingIndexList,     &kGuidScribbleColours,     &kGuidScribbleColourList,
    &kGuidScribbleColour,
};

} // namespace

// The table has no terminating null, so a caller that walks it needs the count; passing null for
// count is allowed. The array is static and must not be freed.
const cGUIDConstant* const* GetGUIDConstants(int32_t* count) {
    if (count != nullptr)
        *count = int32_t(std::size(kAllConstants));
    return kAllConstants;
}

// Compares all 16 bytes with each entry in table order and returns the first match. The result
// points to a constant that lives as long as the program.
const cGUIDConstant* FindGUIDConstant(const cGUID& id) {
    for (const cGUIDConstant* constant : kAllConstants) {
        if (cGUID::Equals(constant->id, id))
            return constant;
    }
    return nullptr;
}
