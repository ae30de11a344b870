/*
 * Turns typed calls into numbered messages for the host program: the arguments are packed into a
 * zero-filled block of 64-bit slots and passed to the callback in the plugin record. Most wrappers
 * go through Send, which builds the block; those that read answers from the slots or fill them in
 * a loop build their own. Both ways end in HostSendMessage, the one place that checks for a
 * missing record or callback. Slot order is the contract with the host, so a wrapper's slots must
 * not be reordered even where its C++ parameters come in another order. Some messages carry a
 * second number in slot 0 that picks an operation. HostMakePixel sends nothing and works from the
 * record alone.
 */
#include "videodevice/host_messages.h"

#include <cmath>
#include <cstring>

#include "foundation/plugin_record.h"

namespace {

// Slot encoders: each argument kind has its own, so no overload picks a wrong extension.
int64_t I(int32_t value) { return int64_t(value); }
// Zero-extends, so a colour of 0xFFFFFFFF fills the slot as 4294967295. The signed encoder would
// sign-extend the same bits to -1 and set the upper half of the slot.
int64_t U(uint32_t value) { return int64_t(uint64_t(value)); }
// The slot carries only the address. Whatever it points to has to stay alive at least until the
// callback returns.
int64_t P(const void* pointer) { return int64_t(reinterpret_cast<uintptr_t>(pointer)); }
// For values that are already 64 bits wide. Sending one through the 32-bit encoder would lose its
// upper half.
int64_t W(int64_t value) { return value; }
// Reals sent this way arrive as fixed point with 16 fraction bits: 2.5 becomes 163840.
int64_t X(double value) { return HostFixedSlot(value); }
// Carries the float's own bit pattern in the low 32 bits, with the upper half zero: 1.0f gives
// 0x3F800000, not 65536. The overlay messages take this form, so it must not be swapped with the
// fixed-point encoder. The copy through memcpy reads the bits without breaking the aliasing rules.
int64_t R(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return int64_t(uint64_t(bits));
}

// Sends the message with the given slots first and the rest of the block zero.
template <class... tSlots>
int64_t Send(cPluginRecord* record, int32_t message, tSlots... slots) {
    // A message with too many slots stops the build instead of writing past the block.
    static_assert(sizeof...(slots) <= size_t(kHostMessageSlots));
    // The cast lets plain literals such as 0 or an operation number stand beside encoded slots.
    // Since missing initialisers become zero, the trailing zeros in the wrappers below do not
    // change what is sent.
    int64_t block[kHostMessageSlots] = {int64_t(slots)...};
    // The block lives on this stack frame, so anything the host writes into its slots is gone on
    // return. A wrapper that needs such answers has to own its block, as HostGetRequesterRect
    // does.
    return HostSendMessage(record, message, block);
}

// An answer of 0 becomes a null pointer, and 0 is also what HostSendMessage gives when there is no
// callback. Callers of the pointer-returning wrappers therefore see null in both cases.
template <class T>
T* AsPointer(int64_t answer) {
    return reinterpret_cast<T*>(uintptr_t(answer));
}

} // namespace

// Without a record or a callback the message is dropped and the answer is 0. The caller cannot
// tell that 0 from one the host gave itself.
int64_t HostSendMessage(cPluginRecord* record, int32_t message, int64_t* block) {
    if (record == nullptr || record->hostCallback == nullptr)
        return 0;
    // The block goes to the host as it is, without a copy, so the host can write answers into it.
    // A null block is passed on too.
    return record->hostCallback(record, message, block, 0);
}

// Converts to fixed point with 16 fraction bits and cuts toward zero: 1.5 gives 98304, -0.25 gives
// -16384, and 0.00001 gives 0. Values beyond the slot's range are clamped, and a NaN gives 0.
int64_t HostFixedSlot(double value) {
    // Multiplying by a power of two only moves the exponent, so no precision is lost here. A huge
    // value may become infinite, which the range checks below catch.
    const double scaled = value * 65536.0;
    if (std::isnan(scaled))
        return 0;
    // Casting a double that does not fit the integer type is undefined behaviour, so the range is
    // settled before each cast. Both limits are powers of two and exact as doubles, while
    // INT64_MAX is not and would round up to 2^63.
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr double kTwo64 = 18446744073709551616.0;
    if (scaled >= kTwo64)
        return -1;  // all bits set: the largest unsigned value
    // The upper half of the unsigned range does not fit int64_t, so it is cast as unsigned and its
    // bits are kept. For example 2^47 scales to 2^63 and yields a slot with only the top bit set.
    if (scaled >= kTwo63)
        return int64_t(uint64_t(scaled));
    // Exactly -2^63 is not caught here, because it still fits and the plain cast below handles it.
    if (scaled < -kTwo63)
        return INT64_MIN;
    return int64_t(scaled);
}

int64_t HostProcessImage(cPluginRecord* r) { return Send(r, 130, 0, 0, 0); }
int64_t HostOpenProgress(cPluginRecord* r, const char* text) { return Send(r, 131, P(text)); }
int64_t HostUpdateProgress(cPluginRecord* r, int32_t position, int32_t total) {
    return Send(r, 132, I(position), I(total));
}
// Sends a null block instead of a zeroed one, unlike the other wrappers here.
int64_t HostCloseProgress(cPluginRecord* r) { return HostSendMessage(r, 133, nullptr); }
int64_t HostShowMessage(cPluginRecord* r, const char* text) { return Send(r, 134, P(text)); }
int64_t HostAskYesNo(cPluginRecord* r, const char* text, const char* yes, const char* no) {
    return Send(r, 135, P(text), P(yes), P(no));
}
// The limits travel by value in slots 2 and 3, while value travels as an address, so it must point
// to a live integer during the call.
int64_t HostRequestInteger(cPluginRecord* r, const char* text, int32_t* value, int32_t min, int32_t max) {
    return Send(r, 136, P(text), P(value), I(min), I(max));
}
int64_t HostRequestString(cPluginRecord* r, const char* prompt, char* buffer, int32_t length) {
    return Send(r, 137, P(prompt), P(buffer), I(length));
}
int64_t HostUpdateImageRect(cPluginRecord* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Send(r, 138, I(x1), I(y1), I(x2), I(y2));
}
int64_t HostRunCommand(cPluginRecord* r, const char* command, char* result) {
    return Send(r, 139, P(command), P(result));
}
// The pixel messages share one order of slots: pointer, x, y, width, height, extra per row, then
// one slot of the message's own. Here that last slot is source.
int64_t HostGetImagePixels(cPluginRecord* r, void* buffer, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t extraPerRow, int32_t source) {
    return Send(r, 140, P(buffer), I(x), I(y), I(width), I(height), I(extraPerRow), I(source));
}
// Same slots as message 140, except that the last one carries update.
int64_t HostPutImagePixels(cPluginRecord* r, const void* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t extraPerRow, int32_t update) {
    return Send(r, 141, P(pixels), I(x), I(y), I(width), I(height), I(extraPerRow), I(update));
}
int64_t HostSetCustomBrush(cPluginRecord* r, const void* pixels, int32_t width, int32_t height) {
    return Send(r, 142, P(pixels), I(width), I(height), 0, 0, 0, 0);
}
// The four doubles go out as fixed point but value stays a plain integer: x = 10.0 arrives as
// 655360, value = 10 as 10.
int64_t HostViewQueryRect(cPluginRecord* r, double x, double y, double width, double height, int32_t value) {
    return Send(r, 143, X(x), X(y), X(width), X(height), I(value), 0, 0, 0, 0);
}
int64_t HostViewQueryPoint(cPluginRecord* r, double a, double b, double c, int32_t value) {
    return Send(r, 144, X(a), X(b), X(c), I(value), 0, 0, 0, 0, 0);
}
// Unlike the integer request, the limits are sent as addresses of doubles, in slots 2 and 3. They
// point at the two locals, which live only until this call returns.
int64_t HostRequestReal(cPluginRecord* r, const char* text, double* value, double min, double max) {
    double lower = min;
    double upper = max;
    return Send(r, 145, P(text), P(value), P(&lower), P(&upper), 0, 0);
}
int64_t HostViewQueryText(cPluginRecord* r, double x, double y, const char* text, int32_t flags) {
    return Send(r, 146, X(x), X(y), P(text), I(flags), 0, 0, 0, 0, 0);
}

// The flags take a full 64-bit slot between the rectangle and the title. The result is null when
// the host answers 0.
void* HostOpenRequester(cPluginRecord* r, int32_t x, int32_t y, int32_t width, int32_t height, int64_t flags,
                        const char* title) {
    return AsPointer<void>(Send(r, 228, I(x), I(y), I(width), I(height), W(flags), P(title)));
}
int64_t HostCloseRequester(cPluginRecord* r, void* requester) { return Send(r, 229, P(requester)); }
// Keeps its own block because the rectangle comes back in slots 2 to 5 rather than through
// pointers. When the answer is 0 the outputs are left untouched, so callers must check the answer
// or set them beforehand.
int64_t HostGetRequesterRect(cPluginRecord* r, void* requester, int32_t* x, int32_t* y, int32_t* width,
                             int32_t* height) {
    // Message 230 is shared by many operations, told apart by the number in slot 0. The requester
    // usually follows in slot 1.
    int64_t block[kHostMessageSlots] = {1, P(requester), 0, 0, 0, 0};
    const int64_t answer = HostSendMessage(r, 230, block);
    if (answer != 0) {
        // The order matches slots 2 to 5; changing one without the other would mix up the values.
        int32_t* outputs[4] = {x, y, width, height};
        // An output the caller does not want may be null. Only the low 32 bits of a slot count, so
        // -1 is read correctly whether the host stored it as 0xFFFFFFFF or sign-extended to 64
        // bits.
        for (int i = 0; i < 4; ++i)
            if (outputs[i] != nullptr)
                *outputs[i] = int32_t(uint32_t(uint64_t(block[2 + i])));
    }
    return answer;
}
int64_t HostSetRequesterTitle(cPluginRecord* r, void* requester, const char* text) {
    return Send(r, 230, 2, P(requester), P(text), 0, 0, 0);
}
int64_t HostRaiseRequester(cPluginRecord* r, void* requester) { return Send(r, 230, 3, P(requester)); }
int64_t HostRedrawRequester(cPluginRecord* r, void* requester) { return Send(r, 230, 4, P(requester)); }
int64_t HostMoveRequester(cPluginRecord* r, void* requester, int32_t x, int32_t y) {
    return Send(r, 230, 5, P(requester), I(x), I(y));
}
int64_t HostSetRequesterBounds(cPluginRecord* r, void* requester, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    return Send(r, 230, 6, P(requester), I(x), I(y), I(width), I(height), 0);
}
// The gadget's number comes after its rectangle, in slot 6, whereas the later gadget operations
// expect it in slot 2, right after the requester.
int64_t HostAddGadget(cPluginRecord* r, void* requester, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t gadgetId, int64_t flags, const char* text) {
    return Send(r, 230, 10, P(requester), I(x), I(y), I(width), I(height), I(gadgetId), W(flags), P(text));
}
int64_t HostRemoveGadget(cPluginRecord* r, void* requester, int32_t gadgetId) {
    return Send(r, 230, 11, P(requester), I(gadgetId));
}
int64_t HostSetGadgetState(cPluginRecord* r, void* requester, int32_t gadgetId, void* pointer, int64_t value) {
    return Send(r, 230, 12, P(requester), I(gadgetId), P(pointer), W(value));
}
int64_t HostSetGadgetHelp(cPluginRecord* r, void* requester, int32_t gadgetId, const char* text) {
    return Send(r, 230, 13, P(requester), I(gadgetId), P(text));
}
// The text moves ahead of the coordinates: it is the fifth parameter after the record's requester
// and position, but fills slot 2, with x and y in slots 3 and 4.
int64_t HostDrawRequesterText(cPluginRecord* r, void* requester, int32_t x, int32_t y, const char* text,
                              int64_t value, uint32_t colour, uint32_t background) {
    return Send(r, 230, 20, P(requester), P(text), I(x), I(y), W(value), U(colour), U(background));
}
int64_t HostFillRequesterRect(cPluginRecord* r, void* requester, int32_t x, int32_t y, int32_t width, int32_t height,
                              int64_t value, uint32_t colour) {
    return Send(r, 230, 21, P(requester), I(x), I(y), I(width), I(height), W(value), U(colour));
}
// Only the rectangle, in slots 2 to 5, is fixed point. The other numbers are plain integers, with
// c at full width in slot 8 and d zero-extended in slot 9.
int64_t HostDrawRequesterImage(cPluginRecord* r, void* requester, double x, double y, double width, double height,
                               int32_t a, int32_t b, int64_t c, uint32_t d, int32_t e, int32_t f, int32_t g,
                               int32_t h) {
    return Send(r, 230, 22, P(requester), X(x), X(y), X(width), X(height), I(a), I(b), W(c), U(d), I(e), I(f), I(g),
                I(h));
}
int64_t HostGetGadgetText(cPluginRecord* r, void* requester, int32_t gadgetId, char* buffer, int32_t size) {
    return Send(r, 230, 24, P(requester), I(gadgetId), P(buffer), I(size));
}
int64_t HostSetGadgetText(cPluginRecord* r, void* requester, int32_t gadgetId, const char* text) {
    return Send(r, 230, 25, P(requester), I(gadgetId), P(text), 0);
}
int64_t HostSetRequesterOption(cPluginRecord* r, void* requester, int32_t flag) {
    return Send(r, 230, 26, P(requester), I(flag), 0, 0);
}
// Slots 1 to 7 match operation 20, and the four clip values follow in slots 8 to 11. A change to
// the order of one operation's shared slots has to be weighed against the other.
int64_t HostDrawRequesterTextClipped(cPluginRecord* r, void* requester, int32_t x, int32_t y, const char* text,
                                     int64_t value, uint32_t colour, uint32_t background, int32_t clipX1,
                                     int32_t clipY1, int32_t clipX2, int32_t clipY2) {
    return Send(r, 230, 27, P(requester), P(text), I(x), I(y), W(value), U(colour), U(background), I(clipX1),
                I(clipY1), I(clipX2), I(clipY2));
}
int64_t HostSetTickFlags(cPluginRecord* r, void* requester, int32_t flags) {
    return Send(r, 230, 28, P(requester), I(flags), 0, 0);
}
// This operation takes no requester, so slot 1 holds value instead.
int64_t HostMeasureText(cPluginRecord* r, int64_t value, const char* text, int32_t count) {
    return Send(r, 230, 29, W(value), P(text), I(count), 0, 0, 0, 0);
}
int64_t HostSetGadgetSuffix(cPluginRecord* r, void* requester, int32_t gadgetId, const char* text) {
    return Send(r, 230, 30, P(requester), I(gadgetId), P(text), 0);
}
int64_t HostSetGadgetImage(cPluginRecord* r, void* requester, int32_t gadgetId, void* image, int64_t flags) {
    return Send(r, 230, 31, P(requester), I(gadgetId), P(image), W(flags), 0, 0, 0, 0, 0, 0);
}
// Of the twelve numbers only v6 is 64 bits wide, in slot 7. With its trailing zeros this is the
// longest list given to Send here, 19 slots, so the block size cannot go below 19 without failing
// the build.
int64_t HostAddValueGadget(cPluginRecord* r, void* requester, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                           int32_t v5, int64_t v6, int32_t v7, int32_t v8, int32_t v9, int32_t v10, int32_t v11,
                           int32_t v12) {
    return Send(r, 230, 32, P(requester), I(v1), I(v2), I(v3), I(v4), I(v5), W(v6), I(v7), I(v8), I(v9), I(v10),
                I(v11), I(v12), 0, 0, 0, 0, 0);
}
// The values go in pairs, X before Y: position in slots 3 and 4, visible in 5 and 6, total in 7
// and 8.
int64_t HostSetScrollerValuesXY(cPluginRecord* r, void* requester, int32_t gadgetId, int32_t valueX, int32_t valueY,
                                int32_t visibleX, int32_t visibleY, int32_t totalX, int32_t totalY) {
    return Send(r, 230, 33, P(requester), I(gadgetId), I(valueX), I(valueY), I(visibleX), I(visibleY), I(totalX),
                I(totalY), 0, 0, 0, 0, 0, 0, 0);
}
int64_t HostSetGadgetLabel(cPluginRecord* r, void* requester, int32_t gadgetId, const char* text, int64_t alignment) {
    return Send(r, 230, 34, P(requester), I(gadgetId), P(text), W(alignment));
}
int64_t HostSetGadgetStateDefault(cPluginRecord* r, void* requester, int32_t gadgetId, void* pointer) {
    return Send(r, 230, 35, P(requester), I(gadgetId), P(pointer), 0);
}
// The texts are sent as the address of an array of string pointers in slot 9, and their count goes
// separately in slot 7. The array and its strings must both outlive the call.
int64_t HostAddListGadget(cPluginRecord* r, void* requester, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                          int32_t v5, int32_t textCount, int32_t v7, const char* const* texts) {
    return Send(r, 230, 36, P(requester), I(v1), I(v2), I(v3), I(v4), I(v5), I(textCount), I(v7), P(texts), 0, 0, 0,
                0);
}
int64_t HostSetScrollerValue(cPluginRecord* r, void* requester, int32_t gadgetId, int32_t value) {
    return Send(r, 230, 37, P(requester), I(gadgetId), I(value), 0, 0, 0, 0);
}
void* HostGetGadgetImage(cPluginRecord* r, void* requester, int32_t gadgetId, int64_t which) {
    return AsPointer<void>(Send(r, 230, 38, P(requester), I(gadgetId), W(which), 0, 0, 0, 0, 0, 0, 0));
}
int64_t HostDrawImageInGadget(cPluginRecord* r, void* requester, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                              int32_t v5) {
    return Send(r, 230, 39, P(requester), I(v1), I(v2), I(v3), I(v4), I(v5), 0, 0, 0, 0);
}
int64_t HostOpenAngleDial(cPluginRecord* r, void* requester, int32_t gadgetId, double angle) {
    // Cuts the fixed-point angle to 32 bits, which the signed encoder then extends again. An angle
    // of -90 stays -5898240, but 32768 reaches 2^31 and wraps to -2^31. Operation 41 sends the
    // whole 64-bit value instead.
    const int32_t fixed = int32_t(uint32_t(uint64_t(HostFixedSlot(angle))));
    return Send(r, 230, 40, P(requester), I(gadgetId), I(fixed), 0, 0, 0, 0);
}
// Slot 1 holds the angle, since no requester is passed to this operation.
int64_t HostDrawAngleDial(cPluginRecord* r, double angle) { return Send(r, 230, 41, X(angle), 0, 0, 0, 0, 0, 0); }
int64_t HostCloseAngleDial(cPluginRecord* r) { return Send(r, 230, 42, 0, 0, 0, 0, 0, 0, 0); }
int64_t HostAddVideoPreviewGadget(cPluginRecord* r, void* requester, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                                  int32_t v5, int64_t value, int32_t v7, int32_t v8) {
    return Send(r, 230, 43, P(requester), I(v1), I(v2), I(v3), I(v4), I(v5), W(value), I(v7), I(v8));
}
int64_t HostLoadRequesterLayout(cPluginRecord* r, void* requester, const char* section, const char* key) {
    return Send(r, 230, 44, P(requester), P(section), P(key), 0, 0);
}
int64_t HostSaveRequesterLayout(cPluginRecord* r, void* requester, const char* section, const char* key) {
    return Send(r, 230, 45, P(requester), P(section), P(key), 0, 0);
}
int64_t HostRequesterVisibility(cPluginRecord* r, void* requester, int32_t action) {
    return Send(r, 230, 46, P(requester), I(action), 0, 0, 0);
}
// Same layout as message 140, with the requester in the last slot although other requester calls
// put it near the front.
int64_t HostGetRequesterPixels(cPluginRecord* r, void* buffer, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t extraPerRow, void* requester) {
    return Send(r, 231, P(buffer), I(x), I(y), I(width), I(height), I(extraPerRow), P(requester));
}
int64_t HostPutRequesterPixels(cPluginRecord* r, const void* pixels, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t extraPerRow, void* requester) {
    return Send(r, 232, P(pixels), I(x), I(y), I(width), I(height), I(extraPerRow), P(requester));
}
// The first six slots are those of message 228; the user data is added in slot 6 under a message
// number of its own.
void* HostOpenRequesterEx(cPluginRecord* r, int32_t x, int32_t y, int32_t width, int32_t height, int64_t flags,
                          const char* title, void* userData) {
    return AsPointer<void>(
        Send(r, 233, I(x), I(y), I(width), I(height), W(flags), P(title), P(userData), 0, 0, 0, 0));
}
// Leaves slot 5 at zero, so it sends exactly the same block as HostOpenChildRequesterEx with e =
// 0.
void* HostOpenChildRequester(cPluginRecord* r, int32_t a, int32_t b, void* pointer, int64_t c, int64_t d) {
    return AsPointer<void>(Send(r, 234, I(a), I(b), P(pointer), W(c), W(d), 0, 0, 0, 0));
}
void* HostOpenChildRequesterEx(cPluginRecord* r, int32_t a, int32_t b, void* pointer, int64_t c, int64_t d,
                               int64_t e) {
    return AsPointer<void>(Send(r, 234, I(a), I(b), P(pointer), W(c), W(d), W(e), 0, 0, 0));
}

int64_t HostStartCallbackTool(cPluginRecord* r, int32_t flags) { return Send(r, 328, I(flags), 0, 0); }
int64_t HostStopCallbackTool(cPluginRecord* r) { return Send(r, 329, 0, 0, 0); }
int64_t HostEncodeRunLengthRow(cPluginRecord* r, const void* source, void* destination, int32_t count) {
    return Send(r, 428, P(source), P(destination), I(count));
}
int64_t HostDecodeRunLengthRow(cPluginRecord* r, const void* source, void* destination, int32_t count) {
    return Send(r, 429, P(source), P(destination), I(count));
}
int64_t HostPopupMenu(cPluginRecord* r, const void* items, int32_t count, int32_t initial) {
    return Send(r, 528, P(items), I(count), I(initial));
}
int64_t HostBlendPixelRows(cPluginRecord* r, void* a, int32_t b, void* c, int32_t d, int64_t e, int32_t f, int32_t g,
                           int32_t h, int32_t i, int32_t j) {
    return Send(r, 628, P(a), I(b), P(c), I(d), W(e), I(f), I(g), I(h), I(i), I(j));
}
int64_t HostBlendPixelsInMode(cPluginRecord* r, const void* base, const void* blended, void* destination,
                              int32_t count, int32_t mode) {
    return Send(r, 629, P(base), P(blended), P(destination), I(count), I(mode), 0, 0);
}

int64_t HostSetConfigString(cPluginRecord* r, const char* section, const char* key, const char* value) {
    return Send(r, 728, P(section), P(key), P(value), 0, 0);
}
// The size stands after the fallback but belongs to buffer, the one writable pointer of the call.
int64_t HostGetConfigString(cPluginRecord* r, const char* section, const char* key, char* buffer,
                            const char* fallback, int32_t size) {
    return Send(r, 729, P(section), P(key), P(buffer), P(fallback), I(size));
}
int64_t HostRemoveConfigSection(cPluginRecord* r, const char* section) {
    return Send(r, 730, P(section), 0, 0, 0, 0);
}
int64_t HostSetClipSetting(cPluginRecord* r, const char* section, const char* key, const char* value) {
    return Send(r, 733, P(section), P(key), P(value), 0, 0);
}
// Takes the same slots as message 729, so the two differ only in the message number.
int64_t HostGetClipSetting(cPluginRecord* r, const char* section, const char* key, char* buffer, const char* fallback,
                           int32_t size) {
    return Send(r, 734, P(section), P(key), P(buffer), P(fallback), I(size));
}
int64_t HostRemoveClipSection(cPluginRecord* r, const char* section) { return Send(r, 735, P(section), 0, 0, 0, 0); }
// The returned handle goes into slot 0 of messages 739 to 742. It is null when the host answers 0,
// so check it before passing it on.
void* HostOpenConfigFile(cPluginRecord* r, const char* path, int64_t create) {
    return AsPointer<void>(Send(r, 738, P(path), W(create), 0, 0, 0, 0));
}
int64_t HostCloseConfigFile(cPluginRecord* r, void* handle, int64_t value) {
    return Send(r, 739, P(handle), W(value), 0, 0, 0, 0);
}
// The handle in slot 0 pushes the section, key, buffer, fallback and size one slot further than in
// message 729.
int64_t HostGetConfigFileString(cPluginRecord* r, void* handle, const char* section, const char* key, char* buffer,
                                const char* fallback, int32_t size) {
    return Send(r, 740, P(handle), P(section), P(key), P(buffer), P(fallback), I(size), 0, 0);
}
int64_t HostSetConfigFileString(cPluginRecord* r, void* handle, const char* section, const char* key,
                                const char* value) {
    return Send(r, 741, P(handle), P(section), P(key), P(value), 0, 0, 0, 0, 0);
}
int64_t HostRemoveConfigFileSection(cPluginRecord* r, void* handle, const char* section) {
    return Send(r, 742, P(handle), P(section), 0, 0, 0, 0, 0, 0);
}

int64_t HostComposeFrame(cPluginRecord* r, void* buffer, int32_t bufferBytes, int32_t frame, int32_t flags) {
    return Send(r, 778, P(buffer), I(bufferBytes), I(frame), I(flags), 0);
}
int64_t HostGetLayerImage(cPluginRecord* r, void* image, int32_t clip, int32_t layer, int32_t frame) {
    return Send(r, 779, P(image), I(clip), I(layer), I(frame), 0, 0, 0, 0);
}
int64_t HostLoadImageFile(cPluginRecord* r, const char* path, void* pixels, int32_t width, int32_t height) {
    return Send(r, 828, P(path), P(pixels), I(width), I(height), 0, 0, 0, 0);
}
void* HostCreateImage(cPluginRecord* r, int32_t width, int32_t height, int64_t flag) {
    return AsPointer<void>(Send(r, 838, I(width), I(height), W(flag), 0, 0, 0, 0, 0));
}
int64_t HostDeleteImage(cPluginRecord* r, void* image) { return Send(r, 839, P(image), 0, 0, 0, 0, 0, 0, 0); }
int64_t HostCreateFileBrowser(cPluginRecord* r, void* descriptor) {
    return Send(r, 928, P(descriptor), 0, 0, 0, 0, 0, 0, 0);
}
int64_t HostDeleteFileBrowser(cPluginRecord* r, void* descriptor) {
    return Send(r, 929, P(descriptor), 0, 0, 0, 0, 0, 0, 0);
}
int64_t HostAskFilePath(cPluginRecord* r, void* descriptor) {
    return Send(r, 930, P(descriptor), 0, 0, 0, 0, 0, 0, 0);
}
int64_t HostMakePluginPath(cPluginRecord* r, const char* name, char* buffer) {
    return Send(r, 948, P(name), P(buffer), 0, 0, 0, 0);
}
// The eight values become fixed point in slots 2 to 9, so steps finer than 1/65536 are lost. Slots
// 10 and 11 stay zero, which makes this the same message as HostPerspectiveMapImageEx with a = 0
// and b = 0.
int64_t HostPerspectiveMapImage(cPluginRecord* r, void* source, void* destination, double v0, double v1, double v2,
                                double v3, double v4, double v5, double v6, double v7) {
    return Send(r, 958, P(source), P(destination), X(v0), X(v1), X(v2), X(v3), X(v4), X(v5), X(v6), X(v7), 0, 0, 0, 0,
                0, 0);
}
int64_t HostPerspectiveMapImageEx(cPluginRecord* r, void* source, void* destination, double v0, double v1, double v2,
                                  double v3, double v4, double v5, double v6, double v7, int32_t a, int32_t b) {
    return Send(r, 958, P(source), P(destination), X(v0), X(v1), X(v2), X(v3), X(v4), X(v5), X(v6), X(v7), I(a),
                I(b), 0, 0, 0, 0);
}
// The function must cope with being called once for the whole range as well as by the host. The
// answer does not show whether work was done: it is 0 after the direct call below, and also 0 when
// a null record means that nothing ran.
int64_t HostRunParallel(cPluginRecord* r, tHostParallelFunction function, int32_t first, int32_t last,
                        void* userData) {
    // Versions 4.x and 5.0 take the direct path, 5.1 and 6.0 send the message. A null record skips
    // this test, since it has no version to read.
    if (r != nullptr &&
        (r->hostMajorVersion < 5 || (r->hostMajorVersion == 5 && r->hostMinorVersion == 0))) {
        // Runs on the calling thread before returning, with 0 as the first argument and the range
        // undivided: first = 0 and last = 99 give the single call function(0, 0, 99, userData).
        if (function != nullptr)
            function(0, first, last, userData);
        return 0;
    }
    return Send(r, 968, P(reinterpret_cast<const void*>(function)), I(first), I(last), P(userData), 0, 0, 0, 0);
}

int64_t HostRegisterVideoOutDevice(cPluginRecord* r, void* device, uint32_t value) {
    return Send(r, 1128, P(device), U(value), 0, 0, 0, 0, 0, 0);
}
const char* HostGetVideoOutDeviceName(cPluginRecord* r, int32_t index, uint32_t value) {
    return AsPointer<const char>(Send(r, 1129, I(index), U(value), 0, 0, 0, 0, 0, 0));
}
void* HostOpenVideoOutDevice(cPluginRecord* r, const char* name, uint32_t value) {
    return AsPointer<void>(Send(r, 1130, P(name), U(value), 0, 0, 0, 0, 0, 0));
}
int64_t HostCloseVideoOutDevice(cPluginRecord* r, void* device) {
    return Send(r, 1131, P(device), 0, 0, 0, 0, 0, 0, 0);
}
// The host receives the address of the driver itself, not a copy of it.
int64_t HostAddVideoInDriver(cPluginRecord* r, cVideoInDriver* driver) {
    return Send(r, 1528, P(driver), 0, 0, 0, 0, 0, 0, 0);
}
cVideoInDriver* HostGetVideoInDriver(cPluginRecord* r, int32_t index) {
    return AsPointer<cVideoInDriver>(Send(r, 1529, I(index), 0, 0, 0, 0, 0, 0, 0));
}

void* HostOpenTextTable(cPluginRecord* r, const char* fileName, uint32_t value) {
    return AsPointer<void>(Send(r, 1228, P(fileName), U(value), 0, 0, 0, 0, 0, 0));
}
int64_t HostCloseTextTable(cPluginRecord* r, void* table) { return Send(r, 1229, P(table), 0, 0, 0, 0, 0, 0, 0); }
const char* HostGetTableText(cPluginRecord* r, void* table, uint32_t textId) {
    return AsPointer<const char>(Send(r, 1230, P(table), U(textId), 0, 0, 0, 0, 0, 0));
}

// The colour is zero-extended in slot 4, after the text, so a high alpha byte does not spill into
// the upper half.
int64_t HostDrawTextInImage(cPluginRecord* r, void* image, int32_t x, int32_t y, const char* text, uint32_t colour) {
    return Send(r, 1328, P(image), I(x), I(y), P(text), U(colour), 0, 0, 0);
}
void* HostNewKeyList(cPluginRecord* r, const char* name, const char* idText) {
    return AsPointer<void>(Send(r, 1428, P(name), P(idText), 0, 0, 0, 0, 0, 0));
}
// Message 1628 is shared with HostBlurImage; slot 0 holds 1 here and 2 there, and the image
// pointers start at slot 1.
int64_t HostScaleImage(cPluginRecord* r, void* source, void* destination) {
    return Send(r, 1628, 1, P(source), P(destination), 0, 0, 0, 0, 0, 0);
}
// The radii are fixed point, so 1.5 is sent as 98304, while flag is a plain integer.
int64_t HostBlurImage(cPluginRecord* r, void* image, double radiusX, double radiusY, int32_t flag) {
    return Send(r, 1628, 2, P(image), X(radiusX), X(radiusY), I(flag), 0, 0, 0, 0);
}
// The name fills both slot 0 and slot 1, so the two numbers begin at slot 2.
void* HostCreateVectorFont(cPluginRecord* r, const char* name, uint32_t a, uint32_t b) {
    return AsPointer<void>(Send(r, 1638, P(name), P(name), U(a), U(b), 0, 0, 0, 0, 0));
}
// Message 1648 has four operations, chosen by slot 0. In this one the destination is in slot 2 and
// the alpha in slot 3.
int64_t HostPixelsToUYVY(cPluginRecord* r, const void* source, void* destination, void* alpha, int32_t count) {
    return Send(r, 1648, 1, P(source), P(destination), P(alpha), I(count), 0, 0, 0, 0);
}
// Here slots 2 and 3 trade places compared with operation 1: alpha comes first, then the
// destination. Copying the order from the other direction would make the host take one buffer for
// the other.
int64_t HostUYVYToPixels(cPluginRecord* r, const void* source, const void* alpha, void* destination, int32_t count) {
    return Send(r, 1648, 2, P(source), P(alpha), P(destination), I(count), 0, 0, 0, 0);
}
int64_t HostUnpremultiplyPixels(cPluginRecord* r, void* first, void* second, int32_t count) {
    return Send(r, 1648, 3, P(first), P(second), I(count), 0, 0, 0, 0, 0);
}
int64_t HostPremultiplyPixels(cPluginRecord* r, void* first, void* second, int32_t count) {
    return Send(r, 1648, 4, P(first), P(second), I(count), 0, 0, 0, 0, 0);
}
int64_t HostMessage1658(cPluginRecord* r, void* pointer, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                        int64_t f, int32_t g, int32_t h, int32_t i, int32_t j) {
    return Send(r, 1658, P(pointer), I(a), I(b), I(c), I(d), I(e), W(f), I(g), I(h), I(i), I(j));
}
void* HostLoadImageRecord(cPluginRecord* r, const char* path, int32_t mode) {
    return AsPointer<void>(Send(r, 1668, P(path), I(mode), 0, 0, 0, 0, 0, 0));
}
int64_t HostOpenProfileEditor(cPluginRecord* r, void* pointer, int32_t value) {
    return Send(r, 1678, P(pointer), I(value), 0, 0, 0, 0, 0, 0);
}
// Message 1688 covers the overlay operations, with slot 0 choosing among 0 to 5. Their float
// coordinates travel as raw bit patterns, not as fixed point.
int64_t HostOverlayClear(cPluginRecord* r) { return Send(r, 1688, 0, 0, 0, 0, 0, 0, 0, 0); }
int64_t HostOverlayLine(cPluginRecord* r, float x1, float y1, float x2, float y2, uint32_t colour) {
    return Send(r, 1688, 1, R(x1), R(y1), R(x2), R(y2), U(colour), 0, 0);
}
int64_t HostOverlayTriangle(cPluginRecord* r, float x1, float y1, float x2, float y2, float x3, float y3,
                            uint32_t colour) {
    return Send(r, 1688, 2, R(x1), R(y1), R(x2), R(y2), R(x3), R(y3), U(colour), 0, 0);
}
// The colour sits between the two plain integers, in slot 5, as in the parameter list.
int64_t HostOverlayText(cPluginRecord* r, float x, float y, const char* text, int32_t a, uint32_t colour, int32_t b) {
    return Send(r, 1688, 3, R(x), R(y), P(text), I(a), U(colour), I(b), 0, 0);
}
int64_t HostOverlayDot(cPluginRecord* r, float x, float y, int32_t size, uint32_t colour, int32_t a) {
    return Send(r, 1688, 4, R(x), R(y), I(size), U(colour), I(a), 0, 0, 0);
}
// Fills its block by hand because the corners come as an array: they take slots 3 to 10, and the
// image follows in slot 11.
int64_t HostOverlayImage(cPluginRecord* r, float x, float y, const float corners[8], void* image) {
    // Slots not named here start at zero, so the image pointer and corners can be filled in
    // afterwards.
    int64_t block[kHostMessageSlots] = {5, R(x), R(y)};
    for (int i = 0; i < 8; ++i)
        block[3 + i] = corners != nullptr ? R(corners[i]) : 0;
    // The image keeps slot 11 even when corners is null; the eight corner slots are then zero, the
    // same bits as eight corners of 0.0f.
    block[11] = P(image);
    return HostSendMessage(r, 1688, block);
}
int64_t HostTrackPointer(cPluginRecord* r, void* pointer) { return Send(r, 1698, P(pointer), 0, 0, 0, 0, 0, 0, 0); }
int64_t HostGetImageIds(cPluginRecord* r, int32_t clip, int32_t layer, int32_t frame, char* layerId, char* imageId) {
    return Send(r, 1708, I(clip), I(layer), I(frame), P(layerId), P(imageId), 0, 0, 0);
}

// Builds a pixel in the channel order the host uses. The four bytes of the record's interface
// version, in memory order, give the byte positions of red, green, blue and alpha. With bytes 2,
// 1, 0, 3 the channels 10, 20, 30, 40 are stored as 30, 20, 10, 40, which a little-endian machine
// reads as 0x280A141E.
uint32_t HostMakePixel(cPluginRecord* r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // Without a record the order comes from the interface version this code was built with.
    uint32_t positions = r != nullptr ? r->interfaceVersion : kPluginInterfaceVersion;
    uint8_t table[4];
    std::memcpy(table, &positions, sizeof table);
    const uint8_t channels[4] = {red, green, blue, alpha};
    uint8_t bytes[4] = {0, 0, 0, 0};
    // The mask keeps the index within the four bytes whatever the record holds. If two positions
    // were equal, the later channel would win and the byte nobody claimed would stay 0.
    for (int i = 0; i < 4; ++i)
        bytes[table[i] & 3] = channels[i];
    uint32_t pixel = 0;
    // Copying the bytes instead of shifting them keeps their memory order on any byte order,
    // matching how the table was read.
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}
