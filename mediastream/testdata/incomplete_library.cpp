// A media stream library that lacks one export (VBXGetAudio) and answers every other with a fixed value, for the
// binding's tests.
#include "mediastream/vbx_interface.h"

// Holds no state and ignores all arguments; the macro gives the functions plain C names and keeps
// them visible, so they can be looked up by name at run time.
#define STUB extern "C" __attribute__((visibility("default")))

// Answers yes but writes none of the output values, so they keep what the caller put there.
STUB int32_t VBXIsSequence(const char*, int32_t*, int32_t*, int32_t*, int32_t*, double*, double*) {
    return 1;
}
STUB int32_t VBXGetFrame(tVBXReader*, int32_t, tVBXImage*) {
    return 1;
}
STUB void VBXClose(tVBXReader*) {}
STUB tVBXReader* VBXOpen(const char*) {
    return nullptr;
}
STUB bool VBXIsAudioSequence(const char*, int32_t*, int32_t*, int32_t*, int64_t*) {
    return true;
}
STUB tVBXReader* VBXOpenAudio(const char*) {
    return nullptr;
}
STUB void VBXCloseAudio(tVBXReader*) {}
STUB tVBXWriter* VBXCreateFile(const char*, int32_t, int32_t, int32_t, double, double, int32_t, int32_t, int32_t,
                               bool) {
    return nullptr;
}
STUB void VBXFinish(tVBXWriter*) {}
// Never null, whatever the index, so a loop that walks the list to its null end would not finish
// on this library.
STUB const char16_t* VBXEnumVideoCodec(int32_t) {
    return u"stub";
}
STUB int32_t VBXGetVideoCodec() {
    return 7;
}
STUB void VBXSelectVideoCodec(int32_t) {}
STUB bool VBXConfigureVideoCodec(void*) {
    return true;
}
STUB bool VBXPutVideoSample(tVBXWriter*, const tVBXImage*) {
    return true;
}
STUB const char16_t* VBXEnumAudioCodec(int32_t) {
    return u"stub";
}
STUB int32_t VBXGetAudioCodec() {
    return 7;
}
STUB void VBXSelectAudioCodec(int32_t) {}
STUB void VBXConfigureAudioCodec(void*) {}
STUB bool VBXPutAudioSample(tVBXWriter*, const void*, int64_t) {
    return true;
}
STUB bool VBXGetAudioSample(tVBXReader*, VBXAudioCallback, void*) {
    return true;
}
