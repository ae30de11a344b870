#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class cFileInterface;
class cFilePathList;
class cMultiProject;
class cRGBABlock;
class cWString;

// Counted references to frame slots of packed animation sources, as image-list entries hold them. A slot reference
// is the address of the slot's entry in its source (document/layers/pack_anim_parent.h); null means none.
using tPackSlot = void*;

void PackSlotAddRef(tPackSlot slot);
void PackSlotRelease(tPackSlot slot);
// 1 for the same slot, 0 for two slots of one source, -1 otherwise (also when one is null).
int32_t PackSlotCompare(tPackSlot a, tPackSlot b);
// Renders the slot at full size into the image: 1 on success, 0 on failure.
int32_t PackSlotGetImage(tPackSlot slot, cRGBABlock* image);
// As PackSlotGetImage, for a slot rendered for the last time, its image about to be stored: a source frame that fills
// the image as it stands is read straight into it, without a copy kept by the source (cPackAnimParent::TakeSlot).
int32_t PackSlotTakeImage(tPackSlot slot, cRGBABlock* image);
// Runs `render`, which renders slots of the slot's source one after the other on this thread, with the source's
// frames read ahead on the worker pool where they can be (cPackAnimParent::RenderWithReadAhead).
void PackSlotRenderWithReadAhead(tPackSlot slot, const std::function<void()>& render);
// Renders the slot blended over the image with an opacity and a paint mode: 1 on success, 0 on failure.
int32_t PackSlotBlendImage(tPackSlot slot, cRGBABlock* image, int32_t opacity, int32_t mode);
// The slot's preview fitted to the image; null when there is none.
cRGBABlock* PackSlotGetPreview(tPackSlot slot, cRGBABlock* image);
// Hands the slot to the in-use registry.
void MarkPackSlotInUse(tPackSlot slot);
// True when the slot belongs to the source (a slot reference of that source's parent).
bool PackSlotBelongsTo(tPackSlot slot, const void* source);
// The slot at index of the first source with that identifier (the numbering of the saved sources); null when there
// is none or the index is out of its range. No reference is taken.
tPackSlot FindPackSlot(int32_t index, int32_t sourceId);
// Writes the 16-byte image record that names the slot by its index and its source's identifier; false when the slot
// has no identified source or the write falls short.
bool WritePackSlotReference(tPackSlot slot, cFileInterface& stream);
// Reads the "PRTL" payload of a clip content stream (length bytes from the stream's position): the packed animation
// sources that the clip's layers use, their files found through the search list. A record whose file is missing
// (and not replaced by the user) or is not a regular file is skipped alone. 0, or a result code when the payload
// ends early; the caller goes on at the end of the payload whatever was read. The files that cannot be found (a
// record's own file, or files of its numbered sequence) are added to `missing` when it is given.
int32_t ReadPackSources(cFileInterface& stream, cMultiProject* clip, int64_t length, const cFilePathList* searchList,
                        std::vector<cWString>* missing = nullptr);
// Writes the "PRTL" chunk of a clip content stream, one 4212-byte record per packed animation source that the
// clip's layers use, when there is at least one; nothing otherwise. 0, or a result code when a write fell short.
int32_t WritePackSources(cFileInterface& stream, const cMultiProject& clip);
