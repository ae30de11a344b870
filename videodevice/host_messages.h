#pragma once
// The client side of the host callback protocol for PI_ plug-ins: one function per host message (or per message and
// sub-code) that packs its arguments into a block of 64-bit slots in the layout the program expects and calls the
// host callback of the plug-in's record, plus HostMakePixel. The functions hold no state; each block lives on the
// caller's stack for the duration of the call.
//
// Slot encodings: int32 values are sign-extended, uint32 values zero-extended, pointers and 64-bit values stored as
// they are, "fixed" values are doubles in 16.16 fixed point (value x 65536 as a 64-bit integer), floats are the 32
// bits of the float in the low half of a slot. Each function returns the host's answer unchanged unless its comment
// says otherwise; a record without a host callback answers 0 without calling anything.
//
// Plug-ins link the static library corvana_host_messages (position-independent, hidden symbols).

#include <cstdint>

struct cPluginRecord;
struct cVideoInDriver;

// The callback of HostRunParallel: (worker, first, last, user data).
using tHostParallelFunction = void (*)(int32_t worker, int32_t first, int32_t last, void* userData);

// Every function's block has this many slots; slots past those a message lists are zero and not read by the host.
inline constexpr int kHostMessageSlots = 20;

// Sends a prepared block (null for message 133) and returns the answer; 0 without a record or callback.
int64_t HostSendMessage(cPluginRecord* record, int32_t message, int64_t* block);
// The 16.16 fixed-point slot of a double. Values from 2^63 upward are converted as unsigned; values outside the
// 64-bit range saturate and NaN gives 0.
int64_t HostFixedSlot(double value);

// Progress, messages and simple requesters.
int64_t HostProcessImage(cPluginRecord* record);                                                      // 130
int64_t HostOpenProgress(cPluginRecord* record, const char* text);                                    // 131
int64_t HostUpdateProgress(cPluginRecord* record, int32_t position, int32_t total);                  // 132
int64_t HostCloseProgress(cPluginRecord* record);                                                     // 133
int64_t HostShowMessage(cPluginRecord* record, const char* text);                                     // 134
int64_t HostAskYesNo(cPluginRecord* record, const char* text, const char* yes, const char* no);       // 135
int64_t HostRequestInteger(cPluginRecord* record, const char* text, int32_t* value, int32_t min,
                           int32_t max);                                                               // 136
int64_t HostRequestString(cPluginRecord* record, const char* prompt, char* buffer, int32_t length);  // 137
int64_t HostUpdateImageRect(cPluginRecord* record, int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // 138
int64_t HostRunCommand(cPluginRecord* record, const char* command, char* result);                    // 139
int64_t HostGetImagePixels(cPluginRecord* record, void* buffer, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t extraPerRow, int32_t source);                                       // 140
int64_t HostPutImagePixels(cPluginRecord* record, const void* pixels, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t extraPerRow, int32_t update);                       // 141
int64_t HostSetCustomBrush(cPluginRecord* record, const void* pixels, int32_t width, int32_t height);  // 142
int64_t HostViewQueryRect(cPluginRecord* record, double x, double y, double width, double height,
                          int32_t value);                                                              // 143
int64_t HostViewQueryPoint(cPluginRecord* record, double a, double b, double c, int32_t value);       // 144
// Passes pointers to local copies of the bounds.
int64_t HostRequestReal(cPluginRecord* record, const char* text, double* value, double min, double max);  // 145
int64_t HostViewQueryText(cPluginRecord* record, double x, double y, const char* text, int32_t flags);   // 146

// Requesters (toolkit windows of the host) and their gadgets.
void* HostOpenRequester(cPluginRecord* record, int32_t x, int32_t y, int32_t width, int32_t height, int64_t flags,
                        const char* title);                                                            // 228
int64_t HostCloseRequester(cPluginRecord* record, void* requester);                                   // 229
// 230/1: copies the low 32 bits of slots 2-5 into the non-null outputs when the answer is non-zero.
int64_t HostGetRequesterRect(cPluginRecord* record, void* requester, int32_t* x, int32_t* y, int32_t* width,
                             int32_t* height);
int64_t HostSetRequesterTitle(cPluginRecord* record, void* requester, const char* text);              // 230/2
int64_t HostRaiseRequester(cPluginRecord* record, void* requester);                                   // 230/3
int64_t HostRedrawRequester(cPluginRecord* record, void* requester);                                  // 230/4
int64_t HostMoveRequester(cPluginRecord* record, void* requester, int32_t x, int32_t y);              // 230/5
int64_t HostSetRequesterBounds(cPluginRecord* record, void* requester, int32_t x, int32_t y, int32_t width,
                               int32_t height);                                                        // 230/6
int64_t HostAddGadget(cPluginRecord* record, void* requester, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t gadgetId, int64_t flags, const char* text);                              // 230/10
int64_t HostRemoveGadget(cPluginRecord* record, void* requester, int32_t gadgetId);                   // 230/11
int64_t HostSetGadgetState(cPluginRecord* record, void* requester, int32_t gadgetId, void* pointer,
                           int64_t value);                                                             // 230/12
int64_t HostSetGadgetHelp(cPluginRecord* record, void* requester, int32_t gadgetId, const char* text);  // 230/13
int64_t HostDrawRequesterText(cPluginRecord* record, void* requester, int32_t x, int32_t y, const char* text,
                              int64_t value, uint32_t colour, uint32_t background);                    // 230/20
int64_t HostFillRequesterRect(cPluginRecord* record, void* requester, int32_t x, int32_t y, int32_t width,
                              int32_t height, int64_t value, uint32_t colour);                         // 230/21
int64_t HostDrawRequesterImage(cPluginRecord* record, void* requester, double x, double y, double width,
                               double height, int32_t a, int32_t b, int64_t c, uint32_t d, int32_t e, int32_t f,
                               int32_t g, int32_t h);                                                  // 230/22
int64_t HostGetGadgetText(cPluginRecord* record, void* requester, int32_t gadgetId, char* buffer,
                          int32_t size);                                                               // 230/24
int64_t HostSetGadgetText(cPluginRecord* record, void* requester, int32_t gadgetId, const char* text);  // 230/25
int64_t HostSetRequesterOption(cPluginRecord* record, void* requester, int32_t flag);                  // 230/26
int64_t HostDrawRequesterTextClipped(cPluginRecord* record, void* requester, int32_t x, int32_t y, const char* text,
                                     int64_t value, uint32_t colour, uint32_t background, int32_t clipX1,
                                     int32_t clipY1, int32_t clipX2, int32_t clipY2);                  // 230/27
int64_t HostSetTickFlags(cPluginRecord* record, void* requester, int32_t flags);                       // 230/28
int64_t HostMeasureText(cPluginRecord* record, int64_t value, const char* text, int32_t count);       // 230/29
int64_t HostSetGadgetSuffix(cPluginRecord* record, void* requester, int32_t gadgetId, const char* text);  // 230/30
int64_t HostSetGadgetImage(cPluginRecord* record, void* requester, int32_t gadgetId, void* image,
                           int64_t flags);                                                             // 230/31
// 230/32: twelve values after the requester; the sixth (argument 7) is 64-bit.
int64_t HostAddValueGadget(cPluginRecord* record, void* requester, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                           int32_t v5, int64_t v6, int32_t v7, int32_t v8, int32_t v9, int32_t v10, int32_t v11,
                           int32_t v12);
int64_t HostSetScrollerValuesXY(cPluginRecord* record, void* requester, int32_t gadgetId, int32_t valueX,
                                int32_t valueY, int32_t visibleX, int32_t visibleY, int32_t totalX,
                                int32_t totalY);                                                       // 230/33
int64_t HostSetGadgetLabel(cPluginRecord* record, void* requester, int32_t gadgetId, const char* text,
                           int64_t alignment);                                                         // 230/34
int64_t HostSetGadgetStateDefault(cPluginRecord* record, void* requester, int32_t gadgetId, void* pointer);  // 230/35
// 230/36: the sixth value is the number of texts.
int64_t HostAddListGadget(cPluginRecord* record, void* requester, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                          int32_t v5, int32_t textCount, int32_t v7, const char* const* texts);
int64_t HostSetScrollerValue(cPluginRecord* record, void* requester, int32_t gadgetId, int32_t value);  // 230/37
void* HostGetGadgetImage(cPluginRecord* record, void* requester, int32_t gadgetId, int64_t which);      // 230/38
int64_t HostDrawImageInGadget(cPluginRecord* record, void* requester, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                              int32_t v5);                                                             // 230/39
// 230/40: the angle goes as a 16.16 value in an int32 slot.
int64_t HostOpenAngleDial(cPluginRecord* record, void* requester, int32_t gadgetId, double angle);
int64_t HostDrawAngleDial(cPluginRecord* record, double angle);                                        // 230/41
int64_t HostCloseAngleDial(cPluginRecord* record);                                                     // 230/42
int64_t HostAddVideoPreviewGadget(cPluginRecord* record, void* requester, int32_t v1, int32_t v2, int32_t v3,
                                  int32_t v4, int32_t v5, int64_t value, int32_t v7, int32_t v8);       // 230/43
int64_t HostLoadRequesterLayout(cPluginRecord* record, void* requester, const char* section,
                                const char* key);                                                      // 230/44
int64_t HostSaveRequesterLayout(cPluginRecord* record, void* requester, const char* section,
                                const char* key);                                                      // 230/45
int64_t HostRequesterVisibility(cPluginRecord* record, void* requester, int32_t action);              // 230/46
int64_t HostGetRequesterPixels(cPluginRecord* record, void* buffer, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t extraPerRow, void* requester);                 // 231
int64_t HostPutRequesterPixels(cPluginRecord* record, const void* pixels, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t extraPerRow, void* requester);                 // 232
void* HostOpenRequesterEx(cPluginRecord* record, int32_t x, int32_t y, int32_t width, int32_t height, int64_t flags,
                          const char* title, void* userData);                                         // 233
void* HostOpenChildRequester(cPluginRecord* record, int32_t a, int32_t b, void* pointer, int64_t c,
                             int64_t d);                                                               // 234
void* HostOpenChildRequesterEx(cPluginRecord* record, int32_t a, int32_t b, void* pointer, int64_t c, int64_t d,
                               int64_t e);                                                             // 234

// Canvas tool, pixel rows and menus.
int64_t HostStartCallbackTool(cPluginRecord* record, int32_t flags);                                  // 328
int64_t HostStopCallbackTool(cPluginRecord* record);                                                  // 329
int64_t HostEncodeRunLengthRow(cPluginRecord* record, const void* source, void* destination, int32_t count);  // 428
int64_t HostDecodeRunLengthRow(cPluginRecord* record, const void* source, void* destination, int32_t count);  // 429
int64_t HostPopupMenu(cPluginRecord* record, const void* items, int32_t count, int32_t initial);      // 528
int64_t HostBlendPixelRows(cPluginRecord* record, void* a, int32_t b, void* c, int32_t d, int64_t e, int32_t f,
                           int32_t g, int32_t h, int32_t i, int32_t j);                                // 628
int64_t HostBlendPixelsInMode(cPluginRecord* record, const void* base, const void* blended, void* destination,
                              int32_t count, int32_t mode);                                            // 629

// Configuration and clip settings.
int64_t HostSetConfigString(cPluginRecord* record, const char* section, const char* key, const char* value);  // 728
int64_t HostGetConfigString(cPluginRecord* record, const char* section, const char* key, char* buffer,
                            const char* fallback, int32_t size);                                       // 729
int64_t HostRemoveConfigSection(cPluginRecord* record, const char* section);                          // 730
int64_t HostSetClipSetting(cPluginRecord* record, const char* section, const char* key, const char* value);  // 733
int64_t HostGetClipSetting(cPluginRecord* record, const char* section, const char* key, char* buffer,
                           const char* fallback, int32_t size);                                        // 734
int64_t HostRemoveClipSection(cPluginRecord* record, const char* section);                            // 735
void* HostOpenConfigFile(cPluginRecord* record, const char* path, int64_t create);                   // 738
int64_t HostCloseConfigFile(cPluginRecord* record, void* handle, int64_t value);                     // 739
int64_t HostGetConfigFileString(cPluginRecord* record, void* handle, const char* section, const char* key,
                                char* buffer, const char* fallback, int32_t size);                    // 740
int64_t HostSetConfigFileString(cPluginRecord* record, void* handle, const char* section, const char* key,
                                const char* value);                                                    // 741
int64_t HostRemoveConfigFileSection(cPluginRecord* record, void* handle, const char* section);       // 742

// Frames, images, files.
int64_t HostComposeFrame(cPluginRecord* record, void* buffer, int32_t bufferBytes, int32_t frame, int32_t flags);  // 778
int64_t HostGetLayerImage(cPluginRecord* record, void* image, int32_t clip, int32_t layer, int32_t frame);  // 779
int64_t HostLoadImageFile(cPluginRecord* record, const char* path, void* pixels, int32_t width, int32_t height);  // 828
void* HostCreateImage(cPluginRecord* record, int32_t width, int32_t height, int64_t flag);           // 838
int64_t HostDeleteImage(cPluginRecord* record, void* image);                                          // 839
int64_t HostCreateFileBrowser(cPluginRecord* record, void* descriptor);                               // 928
int64_t HostDeleteFileBrowser(cPluginRecord* record, void* descriptor);                               // 929
int64_t HostAskFilePath(cPluginRecord* record, void* descriptor);                                     // 930
int64_t HostMakePluginPath(cPluginRecord* record, const char* name, char* buffer);                   // 948
int64_t HostPerspectiveMapImage(cPluginRecord* record, void* source, void* destination, double v0, double v1,
                                double v2, double v3, double v4, double v5, double v6, double v7);    // 958
int64_t HostPerspectiveMapImageEx(cPluginRecord* record, void* source, void* destination, double v0, double v1,
                                  double v2, double v3, double v4, double v5, double v6, double v7, int32_t a,
                                  int32_t b);                                                          // 958
// 968: with a host interface older than 5.1 the message is not sent; the function is called once as
// (0, first, last, userData) and the answer is 0.
int64_t HostRunParallel(cPluginRecord* record, tHostParallelFunction function, int32_t first, int32_t last,
                        void* userData);

// Video output and input devices.
int64_t HostRegisterVideoOutDevice(cPluginRecord* record, void* device, uint32_t value);             // 1128
const char* HostGetVideoOutDeviceName(cPluginRecord* record, int32_t index, uint32_t value);        // 1129
void* HostOpenVideoOutDevice(cPluginRecord* record, const char* name, uint32_t value);               // 1130
int64_t HostCloseVideoOutDevice(cPluginRecord* record, void* device);                                 // 1131
int64_t HostAddVideoInDriver(cPluginRecord* record, cVideoInDriver* driver);                          // 1528
cVideoInDriver* HostGetVideoInDriver(cPluginRecord* record, int32_t index);                           // 1529

// Localisation tables.
void* HostOpenTextTable(cPluginRecord* record, const char* fileName, uint32_t value);                // 1228
int64_t HostCloseTextTable(cPluginRecord* record, void* table);                                       // 1229
// 1230: the host answers an empty text for an identifier that the table lacks.
const char* HostGetTableText(cPluginRecord* record, void* table, uint32_t textId);

// Drawing, key lists, fonts, image operations.
int64_t HostDrawTextInImage(cPluginRecord* record, void* image, int32_t x, int32_t y, const char* text,
                            uint32_t colour);                                                          // 1328
void* HostNewKeyList(cPluginRecord* record, const char* name, const char* idText);                   // 1428
int64_t HostScaleImage(cPluginRecord* record, void* source, void* destination);                       // 1628/1
int64_t HostBlurImage(cPluginRecord* record, void* image, double radiusX, double radiusY, int32_t flag);  // 1628/2
// 1638: the name goes in slots 0 and 1.
void* HostCreateVectorFont(cPluginRecord* record, const char* name, uint32_t a, uint32_t b);
int64_t HostPixelsToUYVY(cPluginRecord* record, const void* source, void* destination, void* alpha,
                         int32_t count);                                                               // 1648/1
int64_t HostUYVYToPixels(cPluginRecord* record, const void* source, const void* alpha, void* destination,
                         int32_t count);                                                               // 1648/2
int64_t HostUnpremultiplyPixels(cPluginRecord* record, void* first, void* second, int32_t count);     // 1648/3
int64_t HostPremultiplyPixels(cPluginRecord* record, void* first, void* second, int32_t count);       // 1648/4
int64_t HostMessage1658(cPluginRecord* record, void* pointer, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                        int64_t f, int32_t g, int32_t h, int32_t i, int32_t j);                        // 1658
void* HostLoadImageRecord(cPluginRecord* record, const char* path, int32_t mode);                    // 1668
int64_t HostOpenProfileEditor(cPluginRecord* record, void* pointer, int32_t value);                  // 1678
int64_t HostOverlayClear(cPluginRecord* record);                                                      // 1688/0
int64_t HostOverlayLine(cPluginRecord* record, float x1, float y1, float x2, float y2, uint32_t colour);  // 1688/1
int64_t HostOverlayTriangle(cPluginRecord* record, float x1, float y1, float x2, float y2, float x3, float y3,
                            uint32_t colour);                                                          // 1688/2
int64_t HostOverlayText(cPluginRecord* record, float x, float y, const char* text, int32_t a, uint32_t colour,
                        int32_t b);                                                                    // 1688/3
int64_t HostOverlayDot(cPluginRecord* record, float x, float y, int32_t size, uint32_t colour, int32_t a);  // 1688/4
// 1688/5: corners are x1, y1, ... x4, y4.
int64_t HostOverlayImage(cPluginRecord* record, float x, float y, const float corners[8], void* image);
int64_t HostTrackPointer(cPluginRecord* record, void* pointer);                                       // 1698
int64_t HostGetImageIds(cPluginRecord* record, int32_t clip, int32_t layer, int32_t frame, char* layerId,
                        char* imageId);                                                                // 1708

// Builds a 32-bit pixel by writing each channel at the byte position that the record's channel table (offset 340)
// gives; sends nothing. Without a record the program's own order (B, G, R, A in memory) is used.
uint32_t HostMakePixel(cPluginRecord* record, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
