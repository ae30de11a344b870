// The X11 back end. Everything runs on the user-interface thread except `Wake` (an eventfd write). Other programs'
// clipboard requests are answered whenever events are read, so they are served in every loop of the program.
#include "platform/display_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "platform/uri_list.h"

namespace nPlatform {

namespace {

// ---- process-wide Xlib error handling ----
// Xlib's default handlers end the process. Protocol errors (a clipboard requestor that went away, a window manager
// that refuses a request) are counted instead; a lost connection marks the display as lost.
std::atomic<uint64_t> gXErrorCount{0};

// The running count is what MakeImage compares before and after attaching shared memory, so a
// refused request shows up there as a changed number. The handler's return value is ignored by
// Xlib.
int CountXError(Display*, XErrorEvent*) {
    gXErrorCount.fetch_add(1);
    return 0;
}

// Returning here hands control back to Xlib, which then calls the display's own exit handler.
// Initialise replaces that handler with one that sets mLost, because the default one would end the
// process.
int IgnoreIOError(Display*) {
    return 0;
}

// Both handlers belong to the whole process and not to one connection, so they are installed once
// however many displays are opened. Open calls this before XOpenDisplay, so errors on a new
// connection are already covered.
void InstallErrorHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        XSetErrorHandler(CountXError);
        XSetIOErrorHandler(IgnoreIOError);
    });
}

// Translates an X state mask into the program's own bits. In core key and button events X reports
// the state just before the event, so the press of button 1 arrives without kModifierButton1 and
// its release arrives with it.
uint32_t ModifiersFromState(unsigned int state) {
    uint32_t bits = 0;
    if (state & ShiftMask)
        bits |= kModifierShift;
    if (state & ControlMask)
        bits |= kModifierControl;
    if (state & Mod1Mask)
        bits |= kModifierAlt;
    if (state & Button1Mask)
        bits |= kModifierButton1;
    if (state & Button2Mask)
        bits |= kModifierButton2;
    if (state & Button3Mask)
        bits |= kModifierButton3;
    return bits;
}

// Appends one code point as one to four bytes. For example 0x20AC gives 0xE2, 0x82, 0xAC: the top
// 4 bits, then two groups of 6. Values from 0x110000 up append nothing.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Latin-1 byte values equal their Unicode code points, so each byte goes straight to AppendUtf8.
// The cast through unsigned char matters: a plain char of 0xE9 may be negative and would become a
// huge code.
std::string Latin1ToUtf8(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i)
        AppendUtf8(out, static_cast<unsigned char>(text[i]));
    return out;
}

// UTF-8 to Latin-1 for the old STRING target; characters outside Latin-1 become '?'.
std::vector<uint8_t> Utf8ToLatin1(const std::vector<uint8_t>& text) {
    // Gives one output byte per character read. The bytes C3 A9 E2 82 AC become E9 3F: the first
    // pair is 0xE9, which fits Latin-1, and the three-byte character becomes a question mark.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = text[i];
        uint32_t code = '?';
        // A byte that starts no known sequence, such as a stray continuation byte or a two-byte
        // lead at the very end, keeps these defaults: one question mark and a step of one byte.
        size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Five bits come from the lead and six from the next byte, so the result can reach
            // 0x7FF. The check at the push below turns everything from 0x100 up into a question
            // mark.
            code = ((lead & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = '?';
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = '?';
        }
        out.push_back(code < 0x100 ? uint8_t(code) : uint8_t('?'));
        // The step may go past the end when a three- or four-byte character is cut off. That is
        // harmless because the loop compares i with the size before it reads again.
        i += length;
    }
    return out;
}

// One channel of a TrueColor visual: where its bits sit in a pixel.
struct cChannel {
    // Number of zero bits below the channel in a pixel; `bits` is the channel's width. Together
    // they describe one contiguous run of ones in the visual's mask.
    int shift = 0;
    int bits = 0;

    // Counts the zeros below the mask and then its ones. A green mask of 0x07E0 gives shift 5 and
    // bits 6.
    void FromMask(unsigned long mask) {
        shift = 0;
        bits = 0;
        // A zero mask has to leave early, since the loop that looks for the first set bit would
        // not end.
        if (mask == 0)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    // The top bits of an 8-bit value (a wider channel repeats them).
    uint32_t Encode(uint8_t value) const {
        // With 5 bits, 255 becomes 31, and 128 becomes 16. With 10 bits, 128 becomes 0x200 | 0x02
        // = 0x202 and 255 becomes 0x3FF, so full intensity stays full in wider channels.
        uint32_t v = value;
        if (bits <= 8)
            v >>= (8 - bits);
        else
            v = (v << (bits - 8)) | (v >> (16 - bits));
        return v << shift;
    }
};

// A selection transfer too large for one property, sent in pieces (the INCR protocol).
struct cIncrTransfer {
    // The requestor and the property together identify a transfer: HandleIncrProgress matches both
    // against a property deletion to find the piece to send next.
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    // The transfer keeps its own copy of the bytes, so a new SetClipboard or the loss of the
    // clipboard does not disturb a transfer that is still running.
    std::vector<uint8_t> data;
    size_t offset = 0;
    bool finished = false; // the closing zero-length piece is written
    // Set when the transfer starts and renewed with each piece. ReadEvents drops the transfer once
    // this is more than kIncrStaleMs old, so a requestor that vanished does not hold the data for
    // good.
    int64_t lastActivity = 0;
};

// The limit for one wait, not for a whole transfer. ConvertSelection starts it afresh for each
// piece, so a long incremental transfer may take longer in total as long as pieces keep coming.
constexpr int kClipboardTimeoutMs = 5000;
// 1 GiB. The size is checked after a chunk or piece has been added, so a buffer may exceed this by
// one chunk before the read is given up.
constexpr size_t kMaxPropertyBytes = size_t(1) << 30;
constexpr int kIncrStaleMs = 30000;

// One connection with one main window and one hidden helper window. ReadEvents drains Xlib and
// HandleEvent turns X events into platform events on mQueue, from which NextEvent takes them.
// Drawing goes into mFrame, Present collects rectangles in mDirty, and FlushPresents sends them.
// Clipboard traffic runs through the helper window, so it works with no main window open. Methods
// that talk to the server check Lost or mLost first, because the connection can end at any time.
class cX11DisplayImpl final : public cX11Display {
public:
    cX11DisplayImpl(Display* display, const cX11Options& options);
    ~cX11DisplayImpl() override;
    // Must succeed before the other methods are used: it sets up the visual, the wake descriptor,
    // the atoms and the helper window. After a failure the object can still be destroyed, since
    // the destructor tests what was made.
    bool Initialise();

    // --- cX11Display ---
    uint64_t GetWindowId() const override { return mWindow; }
    // Tells how the current output image was made, so it is false with no window open and may
    // change after a resize that had to fall back to an ordinary image.
    bool UsesSharedMemory() const override { return mImage != nullptr && mImageShared; }
    bool HasInputMethod() const override { return mIM != nullptr; }

    // --- cDisplayBackend ---
    const char* GetName() const override { return "x11"; }
    std::vector<cMonitorInfo> GetMonitors() override;
    int32_t GetDepth() override { return mReportedDepth; }
    // Twenty is the first ten and the last ten of the 256 palette entries, the ones Initialise
    // means to leave to the system's colours.
    int32_t GetReservedColorCount() override { return mReportedDepth == 8 ? 20 : 0; }
    bool OpenWindow(const cWindowOptions& options) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return mWindow != 0; }
    void Show() override;
    void SetTitle(const std::string& title) override;
    void SetResizable(bool resizable) override;
    cWindowGeometry GetGeometry() override;
    void SetClientRect(const cDisplayRect& client) override;
    int32_t GetWindowState() override { return mState; }
    void SetWindowState(int32_t state) override;
    cDisplayRect GetRestoredRect() override { return mRestored; }
    bool HasFocus() override { return mFocused; }
    // Hands out a description that holds a raw pointer. ResizeFrameBuffer and CloseWindow replace
    // or free the rows behind it, so it has to be fetched again after either.
    cFrameBuffer GetFrameBuffer() override { return mFrame; }
    bool ResizeFrameBuffer(int32_t width, int32_t height) override;
    void Present(const cDisplayRect& rect) override;
    void Flush() override;
    bool SetPalette(int32_t first, const std::vector<cPaletteColor>& colors) override;
    bool NextEvent(cPlatformEvent& event) override;
    uint32_t Wait(int32_t timeoutMilliseconds, const std::vector<int>& extraDescriptors,
                  std::vector<int>* readyDescriptors) override;
    void Wake() override;
    uint32_t GetModifierState() override;
    bool IsKeyDown(uint32_t keySym) override;
    void SetTextInput(bool active, const cDisplayRect& field, int32_t caretX, int32_t caretY) override;
    void FinishComposition() override;
    bool GetPointerPosition(int32_t& x, int32_t& y) override;
    void WarpPointer(int32_t x, int32_t y) override;
    void SetCursorShape(int32_t shape) override;
    bool SetCursorImage(const cCursorImage& image) override;
    void Beep(int32_t kind) override;
    bool SetClipboard(const std::vector<cClipboardItem>& items) override;
    std::vector<std::string> GetClipboardTypes() override;
    bool GetClipboard(const std::string& type, std::vector<uint8_t>& data) override;
    bool OpenAddress(const std::string& address) override { return LaunchAssociatedProgram(address); }
    int64_t NowMilliseconds() override { return GetMonotonicMilliseconds(); }
    // The grabber gets the display's name and not this connection. With the connection lost there
    // is no grabber at all.
    std::unique_ptr<cScreenGrabber> OpenScreenGrabber() override {
        return Lost() ? nullptr : OpenX11ScreenGrabber(DisplayString(mDisplay));
    }
    int32_t StartTabletInput() override;
    void StopTabletInput() override;
    bool ReplayTabletEvent(int32_t deviceId, const std::string& name, const std::vector<cTabletAxis>& axes,
                           const cRecordedTabletEvent& event) override;

private:
    Atom Intern(const char* name) { return XInternAtom(mDisplay, name, False); }
    bool Lost();
    void Push(cPlatformEvent event);
    // Reads every event the connection has now and handles it (without waiting).
    void ReadEvents();
    // Runs inside ReadEvents, which WaitFor also calls during clipboard waits. None of the
    // handlers reached from here calls WaitFor; one that did would read events again in the middle
    // of handling one.
    void HandleEvent(XEvent& event);
    void HandleKey(XKeyEvent& key, bool press);
    void HandleClientMessage(const XClientMessageEvent& message);
    void HandleConfigure(const XConfigureEvent& configure);
    void HandleSelectionRequest(const XSelectionRequestEvent& request);
    void HandleDropData(const XSelectionEvent& notify);
    void HandleIncrProgress(const XPropertyEvent& property);
    void UpdateState();
    // Waits (reading and handling events) until `done` holds or the time is up.
    template <class tDone> bool WaitFor(tDone done, int timeoutMs);
    Time ServerTime();
    bool ConvertSelection(Atom target, std::vector<uint8_t>& data, Atom& type);
    bool ReadProperty(Window window, Atom property, std::vector<uint8_t>& data, Atom& type, int& format);
    bool SendSelectionData(Window requestor, Atom property, Atom type, const std::vector<uint8_t>& data);

    // presenting
    bool MakeImage(int32_t width, int32_t height, XImage*& image, XShmSegmentInfo& shm, bool& shared);
    void DestroyImage(XImage*& image, XShmSegmentInfo& shm, bool shared);
    // The image takes the framebuffer's bytes as they are: blue, green, red and the fourth byte, in 32-bit pixels.
    bool IsDirectLayout(const XImage* image) const;
    // Copies a framebuffer rectangle into the output image in the screen's pixel format (nothing when the
    // framebuffer is the output image's own rows).
    void ConvertRect(const cDisplayRect& rect);
    void FlushPresents();

    // window management
    bool HasWindowManager();
    void SendWmState(bool add, Atom first, Atom second);
    void SetSizeHints(const cDisplayRect& client, bool resizable);
    void ApplyCursor();
    Cursor CursorForShape(int32_t shape);
    void OpenInputMethod();

    // tablets (XInput2)
    void ScanTabletDevices();
    void HandleTabletEvent(XGenericEventCookie& cookie);
    void HandleTabletDeviceEvent(int evtype, const XIDeviceEvent& event);

    Display* mDisplay = nullptr;
    cX11Options mOptions;
    int mScreen = 0;
    Window mRoot = 0;
    Visual* mVisual = nullptr;
    int mDepth = 24; // the visual's depth
    int32_t mReportedDepth = 24;
    bool mIndexed = false; // PseudoColor: pixels are palette indices
    Colormap mColormap = 0;
    // Whether mColormap is our own. Only then may its cells be stored into and the map be freed;
    // otherwise it is the screen's default map, shared with other programs.
    bool mOwnColormap = false;
    cChannel mRed, mGreen, mBlue;
    // An eventfd that Wake writes to and Wait polls next to the X connection. It exists from
    // Initialise to the destructor.
    int mWakeFd = -1;
    // Goes from false to true and stays there. Xlib's exit handler sets it, and so does Lost when
    // the socket reports a hang-up.
    bool mLost = false;
    // Starts as the option combined with the server's answer, and is switched off after the first
    // failed attempt in MakeImage, so later resizes go straight to ordinary images.
    bool mShmAvailable = false;

    // atoms
    Atom mWmProtocols = 0, mWmDeleteWindow = 0, mNetWmPing = 0, mNetWmName = 0, mNetWmIconName = 0, mUtf8String = 0;
    Atom mNetWmPid = 0, mNetWmState = 0, mNetWmStateFullscreen = 0, mNetWmStateMaxVert = 0, mNetWmStateMaxHorz = 0;
    Atom mNetWmStateHidden = 0, mWmState = 0, mNetFrameExtents = 0, mNetWorkArea = 0, mNetCurrentDesktop = 0;
    Atom mNetSupportingWmCheck = 0, mNetActiveWindow = 0;
    Atom mClipboard = 0, mTargets = 0, mTimestamp = 0, mIncr = 0, mText = 0, mTextPlain = 0, mTextPlainUtf8 = 0;
    Atom mTransferProperty = 0, mTimeProperty = 0;
    Atom mXdndAware = 0, mXdndEnter = 0, mXdndPosition = 0, mXdndStatus = 0, mXdndLeave = 0, mXdndDrop = 0;
    Atom mXdndFinished = 0, mXdndSelection = 0, mXdndActionCopy = 0, mXdndTypeList = 0, mUriList = 0;
    Atom mDropProperty = 0;

    // the helper window: clipboard owner and requestor, server time stamps
    Window mHelper = 0;

    // the main window
    Window mWindow = 0;
    GC mGC = nullptr;
    // The client area in screen coordinates, without the frame. HandleConfigure updates it from
    // what the server reports; a request such as SetClientRect does not change it by itself.
    cDisplayRect mClient;
    // The client area to go back to from the other states. It follows mClient while the state is
    // normal and is left alone otherwise, so the size of a maximised window does not replace it.
    cDisplayRect mRestored;
    bool mResizable = false;
    bool mMapped = false;
    bool mFocused = false;
    // With a window manager this changes when UpdateState reads the window's properties, so it
    // lags behind SetWindowState. Without one, SetWindowState sets it directly.
    int32_t mState = kWindowNormal;
    bool mEmulatedHidden = false; // minimised without a window manager: just unmapped
    bool mWindowGone = false;     // destroyed by another client: nothing more is drawn into it or asked of it
    // Keycodes seen pressed and not yet released. A press whose code is already here is reported
    // as a repeat. The set is emptied on focus loss, because the releases may then go to another
    // window.
    std::set<unsigned int> mKeysDown;
    bool mDetectableRepeat = false;

    // framebuffer and output image
    struct cFreePixels {
        void operator()(uint8_t* pixels) const { std::free(pixels); }
    };
    // Holds the framebuffer only when it is separate from the output image. When the image's rows
    // serve as the framebuffer this is null and mFrame.pixels points into mImage->data. The memory
    // comes from calloc, hence the deleter with free.
    std::unique_ptr<uint8_t, cFreePixels> mPixels;
    cFrameBuffer mFrame;
    XImage* mImage = nullptr;
    // The shared image refers to this record by address, so it has to stay in place for as long as
    // mImage is shared.
    XShmSegmentInfo mShm{};
    bool mImageShared = false;
    // Rectangles to be sent at the next FlushPresents, clipped to the framebuffer. Present keeps
    // the list short by dropping covered rectangles and merging others.
    std::vector<cDisplayRect> mDirty;

    // input method
    XIM mIM = nullptr;
    // Belongs to the current window and is destroyed with it, while mIM stays open for the next
    // window and is closed in the destructor.
    XIC mIC = nullptr;
    XIMStyle mICStyle = 0;
    bool mTextInputActive = false;

    // cursors
    int32_t mCursorShape = kCursorArrow;
    // Cursors already made, by shape. They belong to the connection and not to the window, so they
    // survive CloseWindow and are freed in the destructor.
    std::map<int32_t, Cursor> mCursors;
    Cursor mImageCursor = 0;

    // events
    std::deque<cPlatformEvent> mQueue;
    int mXIOpcode = -1;        // the input extension's major opcode; -1 without XInput 2
    bool mTabletInput = false; // tablet tools are reported
    std::vector<cTabletDevice> mTablets;
    // The newest server time seen in an event. It stamps selection requests, activation requests
    // and replayed tablet events, and it stands in when ServerTime gets no answer.
    Time mLastTime = CurrentTime;
    // Event number that RandR's events start at; -1 means the extension is missing, which also
    // switches off the monitor query in GetMonitors.
    int mRandrEventBase = -1;

    // clipboard
    std::vector<cClipboardItem> mClipboardItems;
    bool mClipboardOwned = false;
    // Server time at which we became the owner. Selection requests stamped earlier were meant for
    // the previous owner and are refused.
    Time mClipboardTime = CurrentTime;
    std::vector<cIncrTransfer> mIncrTransfers;
    // Cleared by ConvertSelection before it asks and set by HandleEvent together with
    // mSelectionReply, so the wait in between sees the answer to come and not an old one.
    bool mSelectionReplied = false;
    XSelectionEvent mSelectionReply{};
    uint64_t mTransferChanges = 0; // new values written to the transfer property of the helper window
    bool mTimeSeen = false;
    Time mTimeStamp = CurrentTime;

    // drag and drop (we are a target only)
    Window mDropSource = 0;
    long mDropVersion = 0;
    bool mDropAcceptable = false;
    int32_t mDropX = 0, mDropY = 0;
    // True between our request for the dropped data and its arrival. Meanwhile a leave message
    // does not clear mDropSource, because HandleDropData still has to report to that window.
    bool mDropPending = false;
};

cX11DisplayImpl::cX11DisplayImpl(Display* display, const cX11Options& options) : mDisplay(display), mOptions(options) {}

// Settles everything that depends on the screen before a window exists. It returns false for a
// screen it cannot draw on or a missing resource, and Open then destroys the object, which closes
// the connection.
bool cX11DisplayImpl::Initialise() {
    mScreen = DefaultScreen(mDisplay);
    mRoot = RootWindow(mDisplay, mScreen);
    mVisual = DefaultVisual(mDisplay, mScreen);
    mDepth = DefaultDepth(mDisplay, mScreen);
    mColormap = DefaultColormap(mDisplay, mScreen);

    const int visualClass = mVisual->c_class;
    if (visualClass == PseudoColor && mDepth == 8) {
        // A private colour map: the program's palette goes into it unchanged. The first and last ten entries keep
        // the system's colours so other windows flash less while ours has the focus.
        mIndexed = true;
        mReportedDepth = 8;
        // AllocAll makes all 256 cells writable, which XStoreColors needs both here and in
        // SetPalette. If no map can be made, the default one stays in use and SetPalette returns
        // false from then on.
        Colormap own = XCreateColormap(mDisplay, mRoot, mVisual, AllocAll);
        if (own) {
            std::vector<XColor> colors(256);
            for (int i = 0; i < 256; ++i) {
                colors[i].pixel = i;
                colors[i].flags = DoRed | DoGreen | DoBlue;
            }
            XQueryColors(mDisplay, mColormap, colors.data(), 256);
            for (XColor& color : colors)
                color.flags = DoRed | DoGreen | DoBlue;
            XStoreColors(mDisplay, own, colors.data(), 256);
            mColormap = own;
            mOwnColormap = true;
        }
    } else if (visualClass == TrueColor || visualClass == DirectColor) {
        mRed.FromMask(mVisual->red_mask);
        mGreen.FromMask(mVisual->green_mask);
        mBlue.FromMask(mVisual->blue_mask);
        // Only two values are reported here: depths of 15 and 16 count as 16, and 24, 30 or 32
        // count as 24. The real depth stays in mDepth for creating windows and images.
        mReportedDepth = mDepth <= 16 ? 16 : 24;
        if (mDepth < 15)
            return false; // too few colours to run
    } else {
        return false; // grey or static-colour screens are not supported
    }

    // The descriptor must not block: Wait empties it by reading until a read fails, and with a
    // blocking descriptor that last read would hang.
    mWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mWakeFd < 0)
        return false;

    // This runs after IgnoreIOError when the connection breaks. It replaces Xlib's default of
    // ending the process; the methods then find mLost set and return early.
    XSetIOErrorExitHandler(
        mDisplay, [](Display*, void* self) { static_cast<cX11DisplayImpl*>(self)->mLost = true; }, this);

    int major = 0, minor = 0;
    Bool pixmaps = False;
    mShmAvailable = mOptions.sharedMemory && XShmQueryVersion(mDisplay, &major, &minor, &pixmaps);

    int randrError = 0;
    if (XRRQueryExtension(mDisplay, &mRandrEventBase, &randrError)) {
        XRRSelectInput(mDisplay, mRoot, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    } else {
        mRandrEventBase = -1;
    }

    Bool supported = False;
    // With detectable repeat a held key sends presses without releases in between, so HandleKey
    // needs no look-ahead. The server must both take the setting and report that it supports it.
    mDetectableRepeat = XkbSetDetectableAutoRepeat(mDisplay, True, &supported) && supported;

    mWmProtocols = Intern("WM_PROTOCOLS");
    mWmDeleteWindow = Intern("WM_DELETE_WINDOW");
    mNetWmPing = Intern("_NET_WM_PING");
    mNetWmName = Intern("_NET_WM_NAME");
    mNetWmIconName = Intern("_NET_WM_ICON_NAME");
    mUtf8String = Intern("UTF8_STRING");
    mNetWmPid = Intern("_NET_WM_PID");
    mNetWmState = Intern("_NET_WM_STATE");
    mNetWmStateFullscreen = Intern("_NET_WM_STATE_FULLSCREEN");
    mNetWmStateMaxVert = Intern("_NET_WM_STATE_MAXIMIZED_VERT");
    mNetWmStateMaxHorz = Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
    mNetWmStateHidden = Intern("_NET_WM_STATE_HIDDEN");
    mWmState = Intern("WM_STATE");
    mNetFrameExtents = Intern("_NET_FRAME_EXTENTS");
    mNetWorkArea = Intern("_NET_WORKAREA");
    mNetCurrentDesktop = Intern("_NET_CURRENT_DESKTOP");
    mNetSupportingWmCheck = Intern("_NET_SUPPORTING_WM_CHECK");
    mNetActiveWindow = Intern("_NET_ACTIVE_WINDOW");
    mClipboard = Intern("CLIPBOARD");
    mTargets = Intern("TARGETS");
    mTimestamp = Intern("TIMESTAMP");
    mIncr = Intern("INCR");
    mText = Intern("TEXT");
    mTextPlain = Intern("text/plain");
    mTextPlainUtf8 = Intern(kClipboardText);
    mTransferProperty = Intern("CORVANA_TRANSFER");
    mTimeProperty = Intern("CORVANA_TIME");
    mDropProperty = Intern("CORVANA_DROP");
    mXdndAware = Intern("XdndAware");
    mXdndEnter = Intern("XdndEnter");
    mXdndPosition = Intern("XdndPosition");
    mXdndStatus = Intern("XdndStatus");
    mXdndLeave = Intern("XdndLeave");
    mXdndDrop = Intern("XdndDrop");
    mXdndFinished = Intern("XdndFinished");
    mXdndSelection = Intern("XdndSelection");
    mXdndActionCopy = Intern("XdndActionCopy");
    mXdndTypeList = Intern("XdndTypeList");
    mUriList = Intern("text/uri-list");

    XSetWindowAttributes attributes{};
    // Property events on the helper window drive ServerTime and the incremental reads in
    // ConvertSelection. Without this mask both would run into their time limits.
    attributes.event_mask = PropertyChangeMask;
    // An input-only window that is not mapped: it can own selections and carry properties but does
    // not show. It lives as long as the connection, so the clipboard outlasts the main window.
    mHelper = XCreateWindow(mDisplay, mRoot, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    if (!mHelper)
        return false;
    XFlush(mDisplay);
    return !Lost();
}

cX11DisplayImpl::~cX11DisplayImpl() {
    // The window goes first, as its input context, image and graphics context need the open
    // display. The input method is closed before the display for the same reason.
    CloseWindow();
    if (!mLost) {
        for (auto& [shape, cursor] : mCursors)
            XFreeCursor(mDisplay, cursor);
        if (mImageCursor)
            XFreeCursor(mDisplay, mImageCursor);
        if (mHelper)
            XDestroyWindow(mDisplay, mHelper);
        if (mOwnColormap)
            XFreeColormap(mDisplay, mColormap);
    }
    if (mIM)
        XCloseIM(mIM);
    XCloseDisplay(mDisplay);
    if (mWakeFd >= 0)
        close(mWakeFd);
}

bool cX11DisplayImpl::Lost() {
    // A hung-up connection is noticed by Xlib only when it reads; look at the socket first so Xlib is not asked
    // to read from a dead connection.
    if (!mLost) {
        // A zero timeout makes this a mere look at the socket. Waiting input alone does not count
        // as a loss; only a hang-up, an error or an invalid descriptor does.
        pollfd descriptor{ConnectionNumber(mDisplay), POLLIN, 0};
        if (poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)))
            mLost = true;
    }
    return mLost;
}

void cX11DisplayImpl::Push(cPlatformEvent event) {
    // Overwrites whatever time the event held with the local monotonic clock, so queued events
    // share one time base. Server times are kept apart in mLastTime.
    event.time = GetMonotonicMilliseconds();
    mQueue.push_back(std::move(event));
}

// ---------------------------------------------------------------------------------------------------------------
// monitors

std::vector<cMonitorInfo> cX11DisplayImpl::GetMonitors() {
    // Uses RandR's monitor list when it can, else one monitor as large as the screen, then cuts
    // each one down to the work area. The result is empty only when the connection is lost.
    std::vector<cMonitorInfo> monitors;
    if (Lost())
        return monitors;
    int major = 0, minor = 0;
    // XRRGetMonitors belongs to RandR 1.5, so 1.4 fails this test and 1.5 or 2.0 passes it.
    if (mRandrEventBase >= 0 && XRRQueryVersion(mDisplay, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(mDisplay, mRoot, True, &count)) {
            for (int i = 0; i < count; ++i) {
                cMonitorInfo monitor;
                monitor.area = {list[i].x, list[i].y, list[i].width, list[i].height};
                monitor.primary = list[i].primary != 0;
                if (list[i].name) {
                    if (char* name = XGetAtomName(mDisplay, list[i].name)) {
                        monitor.name = name;
                        XFree(name);
                    }
                }
                if (!monitor.area.IsEmpty())
                    monitors.push_back(monitor);
            }
            XRRFreeMonitors(list);
        }
    }
    // Reached without RandR 1.5 and also when the list held nothing but empty areas, so callers
    // with a live connection get at least one monitor.
    if (monitors.empty()) {
        cMonitorInfo monitor;
        monitor.area = {0, 0, DisplayWidth(mDisplay, mScreen), DisplayHeight(mDisplay, mScreen)};
        monitor.primary = true;
        monitors.push_back(monitor);
    }

    // The window manager's work area of the current desktop, when it publishes one.
    cDisplayRect workArea;
    long desktop = 0;
    {
        std::vector<uint8_t> data;
        Atom type = 0;
        int format = 0;
        if (ReadProperty(mRoot, mNetCurrentDesktop, data, type, format) && format == 32 && data.size() >= 4)
            desktop = *reinterpret_cast<const int32_t*>(data.data());
        // The property holds four values for each desktop. Desktop 2 needs at least 48 bytes, and
        // its rectangle starts at the ninth value. The upper bound of 64 keeps the arithmetic
        // small whatever the root window says.
        if (desktop >= 0 && desktop < 64 && ReadProperty(mRoot, mNetWorkArea, data, type, format) && format == 32 &&
            data.size() >= size_t(desktop + 1) * 16) {
            const int32_t* values = reinterpret_cast<const int32_t*>(data.data()) + desktop * 4;
            workArea = {values[0], values[1], values[2], values[3]};
        }
    }
    for (cMonitorInfo& monitor : monitors) {
        // The work area is one rectangle for the whole desktop, so each monitor takes its own
        // share of it. A monitor outside that rectangle would get nothing and therefore keeps its
        // full area.
        monitor.workArea = workArea.IsEmpty() ? monitor.area : IntersectRects(monitor.area, workArea);
        if (monitor.workArea.IsEmpty())
            monitor.workArea = monitor.area;
    }
    return monitors;
}

// Reads a whole property; 32-bit items come back as 32-bit values (Xlib hands them out as longs).
bool cX11DisplayImpl::ReadProperty(Window window, Atom property, std::vector<uint8_t>& data, Atom& type, int& format) {
    // The outputs are reset first, so after a failed read the type is None unless an earlier chunk
    // was already read. An existing property of zero length succeeds with empty data, which
    // ConvertSelection relies on to see the end of an incremental transfer.
    data.clear();
    type = None;
    format = 0;
    // Counted in units of four bytes whatever the item size, as XGetWindowProperty wants it. A
    // chunk is at most 0x100000 units, or 4 MiB, and the loop moves on by what it received.
    long offset = 0;
    for (;;) {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(mDisplay, window, property, offset, 0x100000, False, AnyPropertyType, &actualType,
                               &actualFormat, &items, &after, &value) != Success) {
            return false;
        }
        if (actualType == None) {
            if (value)
                XFree(value);
            return false;
        }
        type = actualType;
        format = actualFormat;
        if (actualFormat == 8) {
            data.insert(data.end(), value, value + items);
            // Four 8-bit items, two 16-bit items or one 32-bit item make one unit: 4000 bytes of
            // text move the offset by 1000.
            offset += long(items / 4);
        } else if (actualFormat == 16) {
            const short* shorts = reinterpret_cast<const short*>(value);
            for (unsigned long i = 0; i < items; ++i) {
                const uint16_t v = uint16_t(shorts[i]);
                data.insert(data.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 2);
            }
            offset += long(items / 2);
        } else if (actualFormat == 32) {
            const long* longs = reinterpret_cast<const long*>(value);
            for (unsigned long i = 0; i < items; ++i) {
                // Xlib stores a 32-bit item in a long, which takes eight bytes on 64-bit systems.
                // Narrowing it here lets callers step through the data in fours on either kind of
                // system.
                const uint32_t v = uint32_t(longs[i]);
                data.insert(data.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
            }
            offset += long(items);
        }
        if (value)
            XFree(value);
        // Nothing remains on the server, which is the usual way out. Properties up to 4 MiB are
        // read in one pass.
        if (after == 0)
            return true;
        if (data.size() > kMaxPropertyBytes)
            return false; // another client's property beyond anything we would use
        // 8-bit data read in 4-byte units: a part item would be read twice, so stop at whole units.
        if (actualFormat == 8 && items % 4 != 0)
            return true;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// the window

void cX11DisplayImpl::SetSizeHints(const cDisplayRect& client, bool resizable) {
    // Uses mWindow, so the window must exist. The hints are written as a whole, so callers pass
    // both the rectangle and whether it may be resized each time.
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    hints->flags = PPosition | USPosition | PSize | USSize | PWinGravity;
    hints->x = client.left;
    hints->y = client.top;
    hints->width = client.width;
    hints->height = client.height;
    hints->win_gravity = StaticGravity; // the position is the client area's, not the frame's
    // Equal minimum and maximum sizes are how X says that a window has a fixed size. That is why
    // SetClientRect has to renew the hints before it changes the size of such a window.
    if (!resizable) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = client.width;
        hints->min_height = hints->max_height = client.height;
    }
    XSetWMNormalHints(mDisplay, mWindow, hints);
    XFree(hints);
}

// Creates the window, its framebuffer, its properties and its input context, and maps it last. It
// refuses a second window while one is open, and a failure leaves mWindow at 0.
bool cX11DisplayImpl::OpenWindow(const cWindowOptions& options) {
    if (mWindow || Lost())
        return false;
    const cDisplayRect client = options.client;
    if (client.width < 1 || client.height < 1 || client.width > 32767 || client.height > 32767)
        return false;

    // The structure, focus and property bits of the mask feed HandleConfigure, the focus state and
    // UpdateState. Events not selected here or added later for the input method do not arrive.
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // the framebuffer paints everything; no flash of a background colour
    attributes.border_pixel = 0;
    attributes.colormap = mColormap;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                            PropertyChangeMask;
    mWindow =
        XCreateWindow(mDisplay, mRoot, client.left, client.top, client.width, client.height, 0, mDepth, InputOutput,
                      mVisual, CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &attributes);
    if (!mWindow)
        return false;
    mClient = client;
    mRestored = client;
    mResizable = options.resizable;
    mState = kWindowNormal;
    mMapped = false;
    mFocused = false;
    mEmulatedHidden = false;
    mKeysDown.clear();

    // Has to come after the window is made, because ResizeFrameBuffer refuses to work while
    // mWindow is 0. The graphics context and input context do not exist yet, so undoing means just
    // destroying the window.
    if (!ResizeFrameBuffer(client.width, client.height)) {
        XDestroyWindow(mDisplay, mWindow);
        mWindow = 0;
        return false;
    }
    mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);

    // Opting in to these protocols turns the close button into a message instead of a killed
    // connection, and lets the window manager ask whether the program still responds.
    // HandleClientMessage answers both.
    Atom protocols[] = {mWmDeleteWindow, mNetWmPing};
    XSetWMProtocols(mDisplay, mWindow, protocols, 2);
    SetSizeHints(client, mResizable);
    XWMHints* wmHints = XAllocWMHints();
    if (wmHints) {
        wmHints->flags = InputHint | StateHint;
        wmHints->input = True;
        wmHints->initial_state = NormalState;
        XSetWMHints(mDisplay, mWindow, wmHints);
        XFree(wmHints);
    }
    XClassHint* classHint = XAllocClassHint();
    if (classHint) {
        std::string name = options.appName.empty() ? std::string("corvana") : options.appName;
        classHint->res_name = name.data();
        classHint->res_class = name.data();
        XSetClassHint(mDisplay, mWindow, classHint);
        XFree(classHint);
    }
    // Must be a long: Xlib reads 32-bit property data from an array of longs, so passing a 32-bit
    // int would make it read past the variable on 64-bit systems.
    const long pid = getpid();
    XChangeProperty(mDisplay, mWindow, mNetWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // The presence of this property marks the window as a drop target and its value is the highest
    // protocol version offered. It is a long for the same reason as the process id.
    const long dndVersion = 5;
    XChangeProperty(mDisplay, mWindow, mXdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dndVersion), 1);
    SetTitle(options.title);
    OpenInputMethod();
    ApplyCursor();
    if (options.visible)
        Show();
    XFlush(mDisplay);
    return true;
}

// Finds an input style both sides support and makes the input context for the current window. Each
// early return leaves mIC null, and typing then goes through XLookupString in HandleKey.
void cX11DisplayImpl::OpenInputMethod() {
    if (!mOptions.inputMethod || mIC)
        return;
    // The empty modifier string takes the user's settings from the environment. If no input method
    // answers there, a second attempt asks for Xlib's built-in one, which needs no server.
    if (!mIM) {
        XSetLocaleModifiers("");
        mIM = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
        if (!mIM) {
            XSetLocaleModifiers("@im=none");
            mIM = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
        }
        if (!mIM)
            return;
    }
    XIMStyles* styles = nullptr;
    if (XGetIMValues(mIM, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles)
        return;
    // Over-the-spot when the input method offers it (the composition follows the caret), else root window.
    const XIMStyle preferred[] = {XIMPreeditPosition | XIMStatusNothing, XIMPreeditNothing | XIMStatusNothing,
                                  XIMPreeditNone | XIMStatusNone, XIMPreeditNothing | XIMStatusNone};
    mICStyle = 0;
    for (XIMStyle wanted : preferred) {
        // The outer loop goes by our preference and not by the order of the input method's list,
        // so the first style of `preferred` that is on offer wins.
        for (unsigned short i = 0; i < styles->count_styles && !mICStyle; ++i)
            if (styles->supported_styles[i] == wanted)
                mICStyle = wanted;
        if (mICStyle)
            break;
    }
    XFree(styles);
    if (!mICStyle)
        return;
    if (mICStyle & XIMPreeditPosition) {
        XPoint spot{0, 0};
        XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
        mIC = XCreateIC(mIM, XNInputStyle, mICStyle, XNClientWindow, mWindow, XNFocusWindow, mWindow,
                        XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
    } else {
        mIC = XCreateIC(mIM, XNInputStyle, mICStyle, XNClientWindow, mWindow, XNFocusWindow, mWindow, nullptr);
    }
    if (mIC) {
        // The input method may need events we did not ask for. XSelectInput replaces the whole
        // mask, so its bits are joined with those the window already has.
        unsigned long filterEvents = 0;
        XGetICValues(mIC, XNFilterEvents, &filterEvents, nullptr);
        XWindowAttributes current{};
        XGetWindowAttributes(mDisplay, mWindow, &current);
        XSelectInput(mDisplay, mWindow, current.your_event_mask | long(filterEvents));
        // The context starts without focus, so keys are not composed until SetTextInput turns text
        // input on.
        XUnsetICFocus(mIC);
    }
}

// Takes the window down and resets the state tied to it; calling it with no window open does
// nothing. Title, cursor shape and clipboard contents are not touched, and the pointer in an
// earlier GetFrameBuffer result becomes invalid.
void cX11DisplayImpl::CloseWindow() {
    if (!mWindow)
        return;
    // Has to come while mWindow is still set, since it withdraws the event selection from that
    // window.
    StopTabletInput();
    if (mIC) {
        XDestroyIC(mIC);
        mIC = nullptr;
    }
    mTextInputActive = false;
    // The image goes before mFrame is cleared. When the two share their rows, this call is what
    // releases the pixels, and mPixels is null.
    DestroyImage(mImage, mShm, mImageShared);
    if (mGC)
        XFreeGC(mDisplay, mGC); // frees Xlib's record even when the connection is gone
    // Skipped when another client already destroyed the window, since its id is no longer valid.
    // The test uses mLost so that no request goes to a connection known to be dead.
    if (!mLost && !mWindowGone)
        XDestroyWindow(mDisplay, mWindow);
    if (!mLost)
        XFlush(mDisplay);
    mGC = nullptr;
    mWindow = 0;
    mWindowGone = false;
    mPixels.reset();
    mFrame = {};
    mDirty.clear();
    mMapped = false;
    mFocused = false;
    mKeysDown.clear();
    mDropPending = false;
    mDropSource = 0;
}

void cX11DisplayImpl::Show() {
    if (!mWindow || Lost())
        return;
    // Maps and raises in one request. The window manager may act on it later, and the resulting
    // MapNotify makes HandleEvent read the state again.
    XMapRaised(mDisplay, mWindow);
    mEmulatedHidden = false;
    XFlush(mDisplay);
}

void cX11DisplayImpl::SetTitle(const std::string& title) {
    if (!mWindow || Lost())
        return;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(title.data());
    XChangeProperty(mDisplay, mWindow, mNetWmName, mUtf8String, 8, PropModeReplace, text, int(title.size()));
    XChangeProperty(mDisplay, mWindow, mNetWmIconName, mUtf8String, 8, PropModeReplace, text, int(title.size()));
    // The old name property for window managers that know no UTF-8 names: Latin-1 where the title allows.
    const std::vector<uint8_t> latin = Utf8ToLatin1(std::vector<uint8_t>(title.begin(), title.end()));
    // This property is declared as STRING, which means Latin-1, so it gets the converted text.
    // Sending UTF-8 under this type would show wrong characters for letters such as an accented e.
    XChangeProperty(mDisplay, mWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace, latin.data(), int(latin.size()));
    XFlush(mDisplay);
}

void cX11DisplayImpl::SetResizable(bool resizable) {
    // Remembered even without a window. SetClientRect and SetWindowState pass it on whenever they
    // write new hints.
    mResizable = resizable;
    if (!mWindow || Lost())
        return;
    SetSizeHints(mClient, resizable);
    XFlush(mDisplay);
}

cWindowGeometry cX11DisplayImpl::GetGeometry() {
    cWindowGeometry geometry;
    geometry.client = mClient;
    if (!mWindow || Lost())
        return geometry;
    std::vector<uint8_t> data;
    Atom type = 0;
    int format = 0;
    // The four values come as left, right, top, bottom. A full-screen window shows no frame, so
    // the property is not consulted in that state, even if an old value is still there.
    if (mState != kWindowFullScreen && ReadProperty(mWindow, mNetFrameExtents, data, type, format) && format == 32 &&
        data.size() >= 16) {
        const int32_t* values = reinterpret_cast<const int32_t*>(data.data());
        geometry.frameLeft = values[0];
        geometry.frameRight = values[1];
        geometry.frameTop = values[2];
        geometry.frameBottom = values[3];
    }
    return geometry;
}

void cX11DisplayImpl::SetClientRect(const cDisplayRect& client) {
    if (!mWindow || Lost() || client.width < 1 || client.height < 1 || client.width > 32767 || client.height > 32767)
        return;
    // The hints go first: for a window of fixed size they still demand the old size, and a window
    // manager could hold it to that. mClient changes later, when the server reports the move.
    SetSizeHints(client, mResizable);
    XMoveResizeWindow(mDisplay, mWindow, client.left, client.top, unsigned(client.width), unsigned(client.height));
    XFlush(mDisplay);
}

bool cX11DisplayImpl::HasWindowManager() {
    std::vector<uint8_t> data;
    Atom type = 0;
    int format = 0;
    // Only asks whether the root window carries this property, which window managers that follow
    // EWMH set there. The test is made anew each time, so one that starts later is noticed.
    return ReadProperty(mRoot, mNetSupportingWmCheck, data, type, format) && format == 32 && data.size() >= 4;
}

// Asks the window manager to change up to two states in one message; a second atom of 0 means
// there is just one. The message goes to the root window, where the window manager listens.
void cX11DisplayImpl::SendWmState(bool add, Atom first, Atom second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = mWindow;
    event.xclient.message_type = mNetWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? 1 : 0;
    event.xclient.data.l[1] = long(first);
    event.xclient.data.l[2] = long(second);
    event.xclient.data.l[3] = 1; // a normal application
    XSendEvent(mDisplay, mRoot, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

// With a window manager this only sends requests, and the state event follows when UpdateState
// sees the change. Without one the work is done here and the event is pushed at once.
void cX11DisplayImpl::SetWindowState(int32_t state) {
    if (!mWindow || Lost() || state < kWindowNormal || state > kWindowFullScreen)
        return;
    if (HasWindowManager()) {
        if (state == kWindowMinimised) {
            XIconifyWindow(mDisplay, mWindow, mScreen);
        } else {
            XMapRaised(mDisplay, mWindow);
            // Full screen and maximised are set or cleared on each call, so no old state is left
            // over. Going from full screen to maximised sends a removal of the first and then an
            // addition of the second.
            SendWmState(state == kWindowFullScreen, mNetWmStateFullscreen, 0);
            SendWmState(state == kWindowMaximised, mNetWmStateMaxVert, mNetWmStateMaxHorz);
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = mWindow;
            event.xclient.message_type = mNetActiveWindow;
            event.xclient.format = 32;
            event.xclient.data.l[0] = 1;
            // Carries the time of the user's latest action. A window manager can use it to judge
            // whether the request to come to the front is newer than what the user did elsewhere.
            event.xclient.data.l[1] = long(mLastTime);
            XSendEvent(mDisplay, mRoot, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
        }
        XFlush(mDisplay);
        return;
    }
    // No window manager: do its part here. Minimised is unmapped; the other states place the window.
    const int32_t previous = mState;
    if (state == kWindowMinimised) {
        // Unmapping is all that minimising can mean without a window manager. The flag keeps the
        // UpdateState call for MapNotify and the restored rectangle from being driven by this
        // hidden phase.
        XUnmapWindow(mDisplay, mWindow);
        mEmulatedHidden = true;
    } else {
        cDisplayRect target = mRestored;
        if (state != kWindowNormal) {
            const std::vector<cMonitorInfo> monitors = GetMonitors();
            cMonitorInfo monitor = PrimaryMonitor(monitors);
            // The centre of the client area decides the monitor. A window that hangs over two
            // monitors goes to the one holding its centre; if the centre is on none, the primary
            // one is used.
            const int32_t centreX = mClient.left + mClient.width / 2, centreY = mClient.top + mClient.height / 2;
            for (const cMonitorInfo& candidate : monitors)
                if (candidate.area.Contains(centreX, centreY))
                    monitor = candidate;
            target = state == kWindowFullScreen ? monitor.area : monitor.workArea;
        }
        // Saves the rectangle only when leaving the normal state. Going from maximised to full
        // screen keeps the older one, so a later return to normal finds the original place.
        if (previous == kWindowNormal)
            mRestored = mClient;
        mEmulatedHidden = false;
        mState = state; // before the configure arrives, so the restored rectangle is not overwritten
        SetSizeHints(target, mResizable || state != kWindowNormal);
        XMoveResizeWindow(mDisplay, mWindow, target.left, target.top, unsigned(target.width), unsigned(target.height));
        XMapRaised(mDisplay, mWindow);
        // Focus has to be requested after the map: X refuses it for a window that is not viewable.
        // No one else would give the window the focus when there is no window manager.
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
    }
    mState = state;
    if (state != previous) {
        cPlatformEvent event;
        event.kind = kEventState;
        event.state = state;
        Push(event);
    }
    XFlush(mDisplay);
}

// The state as the window manager set it (EWMH state and ICCCM WM_STATE).
void cX11DisplayImpl::UpdateState() {
    // Without a window manager the properties mean nothing and SetWindowState keeps mState itself,
    // so reading them here would reset its state to normal.
    if (!HasWindowManager())
        return;
    std::vector<uint8_t> data;
    Atom type = 0;
    int format = 0;
    bool hidden = false, fullScreen = false, maxVert = false, maxHorz = false;
    if (ReadProperty(mWindow, mNetWmState, data, type, format) && format == 32) {
        for (size_t i = 0; i + 4 <= data.size(); i += 4) {
            const Atom atom = *reinterpret_cast<const uint32_t*>(data.data() + i);
            hidden |= atom == mNetWmStateHidden;
            fullScreen |= atom == mNetWmStateFullscreen;
            maxVert |= atom == mNetWmStateMaxVert;
            maxHorz |= atom == mNetWmStateMaxHorz;
        }
    }
    if (ReadProperty(mWindow, mWmState, data, type, format) && format == 32 && data.size() >= 4)
        hidden |= *reinterpret_cast<const uint32_t*>(data.data()) == IconicState;
    // The order settles overlaps: a window that is hidden and maximised counts as minimised, and
    // one that is full screen and maximised as full screen. One maximised direction alone still
    // counts as normal.
    const int32_t state = hidden                 ? kWindowMinimised
                          : fullScreen           ? kWindowFullScreen
                          : (maxVert && maxHorz) ? kWindowMaximised
                                                 : kWindowNormal;
    if (state != mState) {
        mState = state;
        cPlatformEvent event;
        event.kind = kEventState;
        event.state = state;
        Push(event);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// framebuffer and presenting

bool cX11DisplayImpl::MakeImage(int32_t width, int32_t height, XImage*& image, XShmSegmentInfo& shm, bool& shared) {
    // Makes an output image with memory behind it, shared with the server if possible and from
    // calloc otherwise. After success the caller has to pass image, shm and shared together to
    // DestroyImage or keep them.
    image = nullptr;
    shared = false;
    if (mShmAvailable) {
        shm = {};
        image = XShmCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, nullptr, &shm, unsigned(width),
                                unsigned(height));
        if (image) {
            const size_t size = size_t(image->bytes_per_line) * size_t(image->height);
            shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
            bool attached = false;
            if (shm.shmid >= 0) {
                void* address = shmat(shm.shmid, nullptr, 0);
                if (address != reinterpret_cast<void*>(-1)) {
                    shm.shmaddr = static_cast<char*>(address);
                    image->data = shm.shmaddr;
                    shm.readOnly = False;
                    // The server may refuse (another machine, another user): that error arrives asynchronously.
                    const uint64_t errors = gXErrorCount.load();
                    if (XShmAttach(mDisplay, &shm)) {
                        XSync(mDisplay, False);
                        attached = gXErrorCount.load() == errors && !Lost();
                        if (!attached)
                            XShmDetach(mDisplay, &shm);
                    }
                    if (!attached) {
                        // The mapping is undone by hand and the data pointer cleared before the
                        // image is destroyed below, so that the image no longer refers to memory
                        // that is gone.
                        shmdt(address);
                        image->data = nullptr;
                    }
                }
                // Removed once both sides are detached; nothing is left behind if the process dies.
                shmctl(shm.shmid, IPC_RMID, nullptr);
            }
            if (attached) {
                shared = true;
                return true;
            }
            XDestroyImage(image);
            image = nullptr;
            // Shared memory does not work with this server: stop trying.
            mShmAvailable = false;
        }
    }
    image = XCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, 0, nullptr, unsigned(width), unsigned(height),
                         32, 0);
    if (!image)
        return false;
    const size_t size = size_t(image->bytes_per_line) * size_t(image->height);
    // The size uses bytes_per_line, which Xlib has padded to 32 bits. At 16 bits per pixel a width
    // of 3 takes 8 bytes a row and not 6. XDestroyImage later frees this block with the image.
    image->data = static_cast<char*>(std::calloc(size, 1));
    if (!image->data) {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    return true;
}

// Needs the same shared flag that MakeImage returned. For shared memory the server detaches first,
// confirmed by XSync, and then this process; an ordinary image is freed with its data by
// XDestroyImage.
void cX11DisplayImpl::DestroyImage(XImage*& image, XShmSegmentInfo& shm, bool shared) {
    if (!image)
        return;
    if (shared) {
        if (!mLost) {
            XShmDetach(mDisplay, &shm);
            XSync(mDisplay, False);
        }
        shmdt(shm.shmaddr);
        image->data = nullptr; // not ours to free
    }
    XDestroyImage(image);
    image = nullptr;
}

// Builds the new image and framebuffer completely before it touches the old ones, so a failure
// leaves the old framebuffer usable. Afterwards the old pixel pointer is invalid, even though the
// picture was carried over.
bool cX11DisplayImpl::ResizeFrameBuffer(int32_t width, int32_t height) {
    if (!mWindow || width < 1 || height < 1 || width > 32767 || height > 32767)
        return false;
    if (mFrame.pixels && width == mFrame.width && height == mFrame.height)
        return true;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;
    // With a lost connection no image is made but the framebuffer still is, so the program can go
    // on drawing into valid memory until it shuts down.
    if (!Lost() && !MakeImage(width, height, image, shm, shared))
        return false;
    // Where the screen takes the framebuffer's bytes as they are, the output image's rows are the framebuffer: a
    // present then copies nothing in this process (the server reads the rows where the program drew them). Any other
    // layout, or no image at all, keeps a framebuffer of its own that each present converts.
    const bool inPlace = image != nullptr && IsDirectLayout(image) && image->bytes_per_line >= width * 4;
    std::unique_ptr<uint8_t, cFreePixels> pixels;
    uint8_t* rows = nullptr;
    size_t stride = size_t(width) * 4;
    if (inPlace) {
        rows = reinterpret_cast<uint8_t*>(image->data);
        stride = size_t(image->bytes_per_line);
    } else {
        // Zeroed by the allocator: a large block comes as fresh pages, which no pass has to clear.
        pixels.reset(static_cast<uint8_t*>(std::calloc(stride * size_t(height), 1)));
        if (!pixels) {
            DestroyImage(image, shm, shared);
            return false;
        }
        rows = pixels.get();
    }
    // Carries over the part both sizes have in common, row by row, as the strides may differ.
    // Growing from 100x100 to 200x50 copies 50 rows of 400 bytes. It must happen before the old
    // image is destroyed, which may hold these rows.
    if (mFrame.pixels) {
        const int32_t keep = std::min(height, mFrame.height);
        const size_t bytes = size_t(std::min(width, mFrame.width)) * 4;
        for (int32_t y = 0; y < keep; ++y)
            std::memcpy(rows + size_t(y) * stride, mFrame.Row(y), bytes);
    }
    DestroyImage(mImage, mShm, mImageShared);
    mImage = image;
    mShm = shm;
    mImageShared = shared;
    // XShmCreateImage stored the address of the local `shm`, which ends with this call, so the
    // pointer is moved to the member that lives as long as the image.
    if (shared)
        mImage->obdata = reinterpret_cast<char*>(&mShm); // XShmPutImage finds the segment through it
    mPixels = std::move(pixels);
    mFrame.pixels = rows;
    mFrame.width = width;
    mFrame.height = height;
    mFrame.stride = int32_t(stride);
    // Rectangles still waiting are cut to the new size. One that ends up empty stays in the list,
    // and FlushPresents passes over it.
    for (cDisplayRect& rect : mDirty)
        rect = IntersectRects(rect, {0, 0, width, height});
    return true;
}

// Only notes what has to be shown; the pixels are read when FlushPresents runs, from Flush,
// NextEvent or Wait. Drawing done in between is therefore shown as well.
void cX11DisplayImpl::Present(const cDisplayRect& rect) {
    const cDisplayRect clipped = IntersectRects(rect, {0, 0, mFrame.width, mFrame.height});
    if (clipped.IsEmpty())
        return;
    for (const cDisplayRect& dirty : mDirty)
        if (IntersectRects(dirty, clipped) == clipped)
            return; // already covered
    // A band right under the last one, as wide: a picture shown band by band goes to the server as one rectangle.
    if (!mDirty.empty() && mDirty.back().left == clipped.left && mDirty.back().width == clipped.width &&
        mDirty.back().Bottom() == clipped.top) {
        // For example, {0, 0, 640, 16} followed by {0, 16, 640, 16} becomes {0, 0, 640, 32}. Only
        // the last entry is compared, which is enough for bands sent from top to bottom.
        mDirty.back().height += clipped.height;
        return;
    }
    // Many small rectangles cost more in requests than one larger copy.
    if (mDirty.size() >= 32) {
        // Replaces the 32 waiting rectangles and the new one by their common bounding box. It may
        // cover pixels that did not change, which costs time but shows nothing wrong.
        int32_t left = clipped.left, top = clipped.top, right = clipped.Right(), bottom = clipped.Bottom();
        for (const cDisplayRect& dirty : mDirty) {
            left = std::min(left, dirty.left);
            top = std::min(top, dirty.top);
            right = std::max(right, dirty.Right());
            bottom = std::max(bottom, dirty.Bottom());
        }
        mDirty.clear();
        mDirty.push_back({left, top, right - left, bottom - top});
        return;
    }
    mDirty.push_back(clipped);
}

// True for 32-bit little-endian pixels with red at bit 16, green at 8 and blue at 0, which puts
// the bytes in memory in the order blue, green, red. Indexed screens are excluded, since their
// pixels are palette numbers.
bool cX11DisplayImpl::IsDirectLayout(const XImage* image) const {
    return !mIndexed && image->bits_per_pixel == 32 && image->byte_order != MSBFirst && mRed.shift == 16 &&
           mRed.bits == 8 && mGreen.shift == 8 && mGreen.bits == 8 && mBlue.shift == 0 && mBlue.bits == 8;
}

// Expects a rectangle already clipped to both the framebuffer and the image, because it does no
// bounds checks of its own. FlushPresents does that clipping.
void cX11DisplayImpl::ConvertRect(const cDisplayRect& rect) {
    if (mFrame.pixels == reinterpret_cast<uint8_t*>(mImage->data))
        return; // the framebuffer is the image
    const int bytesPerPixel = mImage->bits_per_pixel / 8;
    const bool msbFirst = mImage->byte_order == MSBFirst;
    const bool direct = IsDirectLayout(mImage);
    for (int32_t y = rect.top; y < rect.Bottom(); ++y) {
        const uint8_t* source = mFrame.Row(y) + size_t(rect.left) * 4;
        uint8_t* target = reinterpret_cast<uint8_t*>(mImage->data) + size_t(y) * size_t(mImage->bytes_per_line) +
                          size_t(rect.left) * size_t(bytesPerPixel);
        if (direct) {
            std::memcpy(target, source, size_t(rect.width) * 4);
            continue;
        }
        for (int32_t x = 0; x < rect.width; ++x, source += 4, target += bytesPerPixel) {
            // On an indexed screen the fourth byte is the palette index and the colour bytes are
            // not used. For a 5-6-5 layout the bytes 0, 128, 255 give 0xF800 | 0x0400 | 0 =
            // 0xFC00.
            const uint32_t pixel =
                mIndexed ? source[3] : mBlue.Encode(source[0]) | mGreen.Encode(source[1]) | mRed.Encode(source[2]);
            for (int i = 0; i < bytesPerPixel; ++i) {
                // Writes the pixel byte by byte in the image's order, so the host's own order does
                // not matter. The value 0xFC00 is stored as 00 FC for least significant first and
                // as FC 00 for the other order.
                const int byteIndex = msbFirst ? bytesPerPixel - 1 - i : i;
                target[byteIndex] = uint8_t(pixel >> (8 * i));
            }
        }
    }
}

void cX11DisplayImpl::FlushPresents() {
    // When nothing can be drawn the list is still emptied, so it does not grow while the window is
    // gone. With nothing waiting there is also no round trip to the server.
    if (mDirty.empty() || !mWindow || mWindowGone || !mImage || Lost()) {
        mDirty.clear();
        return;
    }
    for (const cDisplayRect& rect : mDirty) {
        // Clips again to the smaller of framebuffer and image, which protects ConvertRect and the
        // put requests from rectangles that were emptied by a resize.
        const cDisplayRect clipped = IntersectRects(
            rect, {0, 0, std::min(mFrame.width, mImage->width), std::min(mFrame.height, mImage->height)});
        if (clipped.IsEmpty())
            continue;
        ConvertRect(clipped);
        // Both calls take the same source and target position because the image covers the whole
        // client area. XPutImage copies the pixels into the request, while the shared variant
        // makes the server read them itself.
        if (mImageShared) {
            XShmPutImage(mDisplay, mWindow, mGC, mImage, clipped.left, clipped.top, clipped.left, clipped.top,
                         unsigned(clipped.width), unsigned(clipped.height), False);
        } else {
            XPutImage(mDisplay, mWindow, mGC, mImage, clipped.left, clipped.top, clipped.left, clipped.top,
                      unsigned(clipped.width), unsigned(clipped.height));
        }
    }
    mDirty.clear();
    // Wait until the server has taken the pixels: shared memory is read after the request, so the next conversion
    // (or, where the framebuffer is the image, the program's next drawing) could tear the picture, and whatever reads
    // the screen next (another program too) sees the new pixels. One round trip per batch also keeps a fast drawing
    // loop from running ahead of the server.
    XSync(mDisplay, False);
}

void cX11DisplayImpl::Flush() {
    if (Lost())
        return;
    FlushPresents();
    XFlush(mDisplay);
}

bool cX11DisplayImpl::SetPalette(int32_t first, const std::vector<cPaletteColor>& colors) {
    // The range has to fit into the 256 entries as a whole: first 250 with 6 colours passes, with
    // 7 it fails. An empty list is accepted and changes nothing.
    if (!mIndexed || first < 0 || first > 256 || colors.size() > size_t(256 - first))
        return false;
    if (!mOwnColormap || Lost())
        return false; // no private colour map could be made: the screen keeps the system's colours
    std::vector<XColor> entries(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        entries[i].pixel = static_cast<unsigned long>(first) + i;
        // Widens 8 bits to X's 16 so that both ends are exact: 0 stays 0, 128 becomes 32896 and
        // 255 becomes 65535.
        entries[i].red = uint16_t(colors[i].red * 257);
        entries[i].green = uint16_t(colors[i].green * 257);
        entries[i].blue = uint16_t(colors[i].blue * 257);
        entries[i].flags = DoRed | DoGreen | DoBlue;
    }
    if (!entries.empty())
        XStoreColors(mDisplay, mColormap, entries.data(), int(entries.size()));
    XFlush(mDisplay);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// events

void cX11DisplayImpl::ReadEvents() {
    // Leaves before XPending would read from a dead socket. The loop tests mLost again because a
    // handler or the read itself can discover the loss halfway.
    if (Lost())
        return;
    while (!mLost && XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        HandleEvent(event);
    }
    // Pieces of outgoing transfers whose requestor stopped asking are given up after a while.
    const int64_t now = GetMonotonicMilliseconds();
    mIncrTransfers.erase(
        std::remove_if(mIncrTransfers.begin(), mIncrTransfers.end(),
                       [&](const cIncrTransfer& transfer) { return now - transfer.lastActivity > kIncrStaleMs; }),
        mIncrTransfers.end());
}

void cX11DisplayImpl::HandleEvent(XEvent& event) {
    // The input method sees events first while text input is on, and keeps those that belong to a
    // composition. It may later hand back text as a key press with keycode 0, which HandleKey
    // deals with.
    if (mIC && mTextInputActive && XFilterEvent(&event, None))
        return;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        mLastTime = event.xkey.time;
        if (event.xkey.window == mWindow)
            HandleKey(event.xkey, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease: {
        mLastTime = event.xbutton.time;
        if (event.xbutton.window != mWindow)
            break;
        cPlatformEvent out;
        out.x = event.xbutton.x;
        out.y = event.xbutton.y;
        out.modifiers = ModifiersFromState(event.xbutton.state);
        const unsigned int button = event.xbutton.button;
        // X reports wheel steps as presses of buttons 4 to 7: up, down, left and right. They
        // become +1, -1, -1 and +1 on the matching axis and are not reported as buttons.
        if (button >= 4 && button <= 7) {
            if (event.type == ButtonRelease)
                break; // a wheel step is one press
            out.kind = kEventWheel;
            if (button == 4)
                out.wheel = 1;
            else if (button == 5)
                out.wheel = -1;
            else
                out.horizontalWheel = button == 6 ? -1 : 1;
        } else {
            out.kind = event.type == ButtonPress ? kEventButtonDown : kEventButtonUp;
            out.button = int32_t(button);
        }
        Push(std::move(out));
        break;
    }
    case MotionNotify: {
        mLastTime = event.xmotion.time;
        if (event.xmotion.window != mWindow)
            break;
        cPlatformEvent out;
        out.kind = kEventMotion;
        out.x = event.xmotion.x;
        out.y = event.xmotion.y;
        out.modifiers = ModifiersFromState(event.xmotion.state);
        Push(std::move(out));
        break;
    }
    case LeaveNotify:
        // Grabs (a held button, a menu of the window manager) send crossings of their own; only a real leave counts.
        mLastTime = event.xcrossing.time;
        if (event.xcrossing.window == mWindow && event.xcrossing.mode == NotifyNormal &&
            event.xcrossing.detail != NotifyInferior) {
            cPlatformEvent out;
            out.kind = kEventPointerLeave;
            out.x = event.xcrossing.x;
            out.y = event.xcrossing.y;
            out.modifiers = ModifiersFromState(event.xcrossing.state);
            Push(std::move(out));
        }
        break;
    case Expose:
        if (event.xexpose.window == mWindow) {
            // The framebuffer still holds the picture: show it again at once, and tell the program.
            const cDisplayRect rect{event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height};
            // Marks the rectangle for redrawing; NextEvent and Wait flush once more after reading,
            // so the old picture returns without the program's help.
            Present(rect);
            cPlatformEvent out;
            out.kind = kEventExpose;
            out.rect = rect;
            Push(std::move(out));
        }
        break;
    case ConfigureNotify:
        if (event.xconfigure.window == mWindow)
            HandleConfigure(event.xconfigure);
        break;
    case MapNotify:
        if (event.xmap.window == mWindow) {
            mMapped = true;
            if (!mEmulatedHidden)
                UpdateState();
        }
        break;
    case DestroyNotify:
        // Another client destroyed the window (xkill, a window manager gone wrong): the program cannot show
        // anything any more, so this is a request to close like the user's.
        if (mWindow && event.xdestroywindow.window == mWindow && !mWindowGone) {
            // mWindow keeps its value until CloseWindow, so the program still sees an open window
            // it has to close. This flag stops drawing into it and a second destruction, and makes
            // a repeated event do nothing.
            mWindowGone = true;
            mMapped = false;
            mFocused = false;
            mKeysDown.clear();
            mDirty.clear();
            cPlatformEvent out;
            out.kind = kEventCloseRequest;
            Push(std::move(out));
        }
        break;
    case UnmapNotify:
        if (event.xunmap.window == mWindow) {
            mMapped = false;
            UpdateState();
        }
        break;
    case FocusIn:
    case FocusOut:
        // Grabs, such as a window manager's shortcut, take the focus away for a moment without the
        // user leaving the window. Reporting them would send pairs of false focus events and empty
        // mKeysDown.
        if (event.xfocus.window != mWindow || event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
            break;
        if ((event.type == FocusIn) != mFocused) {
            // The comparison just above lets through changes only, so the program sees focus-in
            // and focus-out in turn. The input context follows the window's focus as long as text
            // input is on.
            mFocused = event.type == FocusIn;
            if (mIC && mTextInputActive) {
                if (mFocused)
                    XSetICFocus(mIC);
                else
                    XUnsetICFocus(mIC);
            }
            if (!mFocused)
                mKeysDown.clear();
            cPlatformEvent out;
            out.kind = mFocused ? kEventFocusIn : kEventFocusOut;
            Push(std::move(out));
        }
        break;
    case ClientMessage:
        HandleClientMessage(event.xclient);
        break;
    case PropertyNotify:
        mLastTime = event.xproperty.time;
        if (event.xproperty.window == mHelper) {
            // The zero-length append made by ServerTime comes back here, and its time stamp is the
            // answer that call waits for.
            if (event.xproperty.atom == mTimeProperty) {
                mTimeSeen = true;
                mTimeStamp = event.xproperty.time;
            } else if (event.xproperty.atom == mTransferProperty && event.xproperty.state == PropertyNewValue) {
                // Counts new values only. Our own deletions of the property arrive here as well
                // and must not look like another piece to ConvertSelection.
                ++mTransferChanges;
            }
        } else if (event.xproperty.window == mWindow) {
            if (event.xproperty.atom == mNetWmState || event.xproperty.atom == mWmState)
                UpdateState();
        } else {
            // A window that is neither the helper nor the main one reports here because
            // SendSelectionData selected property events on it: it is the requestor of a transfer
            // in pieces.
            HandleIncrProgress(event.xproperty);
        }
        break;
    case SelectionClear:
        if (event.xselectionclear.window == mHelper && event.xselectionclear.selection == mClipboard) {
            // Another program has taken the clipboard. Dropping the items here makes later reads
            // ask the new owner. Transfers already under way go on with their own copies.
            mClipboardOwned = false;
            mClipboardItems.clear();
        }
        break;
    case SelectionRequest:
        HandleSelectionRequest(event.xselectionrequest);
        break;
    case SelectionNotify:
        if (event.xselection.requestor == mHelper) {
            // The answer is stored and not acted on, as ConvertSelection is waiting for it further
            // up the call stack. Answers for the main window belong to a drop and go to
            // HandleDropData.
            mSelectionReplied = true;
            mSelectionReply = event.xselection;
        } else if (event.xselection.requestor == mWindow && event.xselection.selection == mXdndSelection) {
            HandleDropData(event.xselection);
        }
        break;
    case MappingNotify:
        if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier)
            XRefreshKeyboardMapping(&event.xmapping);
        break;
    case GenericEvent:
        if (mXIOpcode >= 0 && event.xcookie.extension == mXIOpcode && XGetEventData(mDisplay, &event.xcookie)) {
            HandleTabletEvent(event.xcookie);
            XFreeEventData(mDisplay, &event.xcookie);
        }
        break;
    default:
        if (mRandrEventBase >= 0 && event.type >= mRandrEventBase && event.type <= mRandrEventBase + RRNotify) {
            // Updates the screen size that Xlib remembers; without it the fallback in GetMonitors
            // would go on returning the old size. One change of layout may send several events, so
            // consecutive ones are reported once.
            XRRUpdateConfiguration(&event);
            if (mQueue.empty() || mQueue.back().kind != kEventDisplayChange) {
                cPlatformEvent out;
                out.kind = kEventDisplayChange;
                Push(std::move(out));
            }
        }
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// tablets

int32_t cX11DisplayImpl::StartTabletInput() {
    if (!mWindow || Lost())
        return 0;
    // The extension is looked up once, and the opcode stays for later windows. Version 2 is
    // announced before the other XInput 2 calls are made, as the protocol asks. A failure returns
    // 0 tablets and leaves tablet input off.
    if (mXIOpcode < 0) {
        int opcode = 0, firstEvent = 0, firstError = 0;
        if (!XQueryExtension(mDisplay, "XInputExtension", &opcode, &firstEvent, &firstError))
            return 0;
        int major = 2, minor = 0;
        if (XIQueryVersion(mDisplay, &major, &minor) != Success || major < 2)
            return 0;
        mXIOpcode = opcode;
    }
    mTabletInput = true;
    // Tools come and go (a pen brought into range for the first time, a tablet plugged in): the list is read again
    // on every change of the device hierarchy.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, int(sizeof bits), bits};
    XISelectEvents(mDisplay, mRoot, &mask, 1);
    ScanTabletDevices();
    XFlush(mDisplay);
    return int32_t(mTablets.size());
}

void cX11DisplayImpl::StopTabletInput() {
    // Also called by CloseWindow, so stopping without having started must do nothing. Empty masks
    // for the same devices and windows withdraw the earlier selections.
    if (!mTabletInput)
        return;
    mTabletInput = false;
    if (!Lost()) {
        unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask mask{XIAllDevices, int(sizeof none), none};
        XISelectEvents(mDisplay, mRoot, &mask, 1);
        for (const cTabletDevice& device : mTablets) {
            XIEventMask deviceMask{device.id, int(sizeof none), none};
            if (mWindow)
                XISelectEvents(mDisplay, mWindow, &deviceMask, 1);
        }
        XFlush(mDisplay);
    }
    mTablets.clear();
}

// Rebuilds mTablets from the devices present now. The old selections are withdrawn first, since a
// device that is no longer listed as a tablet tool would otherwise go on sending events.
void cX11DisplayImpl::ScanTabletDevices() {
    if (!mWindow)
        return;
    unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
    for (const cTabletDevice& device : mTablets) {
        XIEventMask mask{device.id, int(sizeof none), none};
        XISelectEvents(mDisplay, mWindow, &mask, 1);
    }
    mTablets.clear();
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(mDisplay, XIAllDevices, &count);
    if (!devices)
        return;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& info = devices[i];
        // Keeps the enabled physical devices, attached or floating, and passes over the master
        // pointers, which merge the input of several devices and do not describe one tool.
        if ((info.use != XISlavePointer && info.use != XIFloatingSlave) || !info.enabled)
            continue;
        std::vector<cTabletAxis> axes;
        for (int c = 0; c < info.num_classes; ++c) {
            if (info.classes[c]->type != XIValuatorClass)
                continue;
            const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(info.classes[c]);
            if (valuator->number < 0 || valuator->number >= 64)
                continue;
            // Axes are stored at their valuator number, whatever order the classes come in. If
            // only number 3 is reported, the list grows to four and entries 0 to 2 stay at their
            // defaults. The limit of 64 bounds this growth.
            if (size_t(valuator->number) >= axes.size())
                axes.resize(size_t(valuator->number) + 1);
            cTabletAxis& axis = axes[size_t(valuator->number)];
            if (valuator->label != None) {
                if (char* label = XGetAtomName(mDisplay, valuator->label)) {
                    axis.label = label;
                    XFree(label);
                }
            }
            axis.minimum = valuator->min;
            axis.maximum = valuator->max;
            axis.resolution = valuator->resolution;
        }
        cTabletDevice device;
        if (!ClassifyTabletDevice(info.deviceid, info.name ? info.name : "", axes, device))
            continue;
        // A selection for this one device, on the main window. Its events then reach
        // HandleTabletEvent as generic events with the device's own axis values.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_Motion);
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XIEventMask mask{device.id, int(sizeof bits), bits};
        XISelectEvents(mDisplay, mWindow, &mask, 1);
        mTablets.push_back(std::move(device));
    }
    XIFreeDeviceInfo(devices);
}

void cX11DisplayImpl::HandleTabletEvent(XGenericEventCookie& cookie) {
    if (cookie.evtype == XI_HierarchyChanged) {
        // A change of devices may still be in the event queue after StopTabletInput; without this
        // test it would fill the list again and select events.
        if (mTabletInput)
            ScanTabletDevices();
        return;
    }
    if (cookie.evtype == XI_Motion || cookie.evtype == XI_ButtonPress || cookie.evtype == XI_ButtonRelease)
        HandleTabletDeviceEvent(cookie.evtype, *static_cast<const XIDeviceEvent*>(cookie.data));
}

// Builds an XInput 2 event from a recording and sends it down the same path as a real one. An
// unknown device is added to the list if it classifies as a tablet tool. Tablet input must have
// been started.
bool cX11DisplayImpl::ReplayTabletEvent(int32_t deviceId, const std::string& name, const std::vector<cTabletAxis>& axes,
                                        const cRecordedTabletEvent& recorded) {
    if (!mTabletInput || !mWindow)
        return false;
    if (std::none_of(mTablets.begin(), mTablets.end(),
                     [&](const cTabletDevice& device) { return device.id == deviceId; })) {
        cTabletDevice device;
        if (!ClassifyTabletDevice(deviceId, name, axes, device))
            return false;
        mTablets.push_back(std::move(device));
    }
    XIDeviceEvent event{};
    event.type = GenericEvent;
    event.extension = mXIOpcode;
    event.display = mDisplay;
    event.deviceid = deviceId;
    event.sourceid = deviceId;
    event.event = mWindow;
    event.root = mRoot;
    event.event_x = recorded.x;
    event.event_y = recorded.y;
    event.time = mLastTime;
    event.detail = recorded.button;
    // Four bytes hold the bits 0 to 31, which matches the loop over buttons 1 to 31. Bit n of the
    // recorded value stands for button n, as in XInput's own masks.
    unsigned char held[4] = {};
    for (int button = 1; button < 32; ++button)
        if ((recorded.buttonsBefore & (1u << button)) != 0)
            XISetMask(held, button);
    event.buttons.mask_len = int(sizeof held);
    event.buttons.mask = held;
    // Local copies give the event the mutable arrays its pointers need. They have to live until
    // HandleTabletDeviceEvent returns, and nothing keeps these pointers in the queue.
    std::vector<unsigned char> mask(recorded.mask.begin(), recorded.mask.end());
    std::vector<double> values(recorded.values);
    event.valuators.mask_len = int(mask.size());
    event.valuators.mask = mask.data();
    event.valuators.values = values.data();
    event.mods.effective = int(recorded.state);
    const int evtype = recorded.kind == kEventButtonDown ? XI_ButtonPress
                       : recorded.kind == kEventButtonUp ? XI_ButtonRelease
                                                         : XI_Motion;
    event.evtype = evtype;
    const size_t before = mQueue.size();
    HandleTabletDeviceEvent(evtype, event);
    // Tells whether the event got through the checks: a button outside 1 to 3, for instance, adds
    // nothing to the queue and gives false.
    return mQueue.size() > before;
}

void cX11DisplayImpl::HandleTabletDeviceEvent(int evtype, const XIDeviceEvent& deviceEvent) {
    const XIDeviceEvent* event = &deviceEvent;
    // Pointer events that the server makes up from other input carry the emulated flag and are
    // dropped, as are events left over after tablet input was stopped.
    if (!mTabletInput || event->event != mWindow || (event->flags & XIPointerEmulated) != 0)
        return;
    auto found = std::find_if(mTablets.begin(), mTablets.end(),
                              [&](const cTabletDevice& device) { return device.id == event->sourceid; });
    if (found == mTablets.end())
        return;
    mLastTime = event->time;
    cPlatformEvent out;
    if (evtype == XI_Motion) {
        out.kind = kEventMotion;
    } else {
        if (event->detail < 1 || event->detail > 3)
            return; // wheel steps and extra buttons come through the core pointer
        out.kind = evtype == XI_ButtonPress ? kEventButtonDown : kEventButtonUp;
        out.button = event->detail;
    }
    // Rounds down, so -0.5 becomes -1 and not 0 and pixels left of the window stay outside. The
    // exact position goes into the tablet part of the event.
    out.x = int32_t(std::floor(event->event_x));
    out.y = int32_t(std::floor(event->event_y));
    out.modifiers = ModifiersFromState(unsigned(event->mods.effective));
    // The pen buttons held before the event, then the change it makes.
    uint32_t held = 0;
    // Button n is kept in bit n-1, with a bounds check because the server's mask may be short.
    // With button 1 held, pressing button 2 gives 0b11, and releasing button 1 afterwards gives
    // 0b10.
    for (int button = 1; button <= 3; ++button)
        if (button < event->buttons.mask_len * 8 && XIMaskIsSet(event->buttons.mask, button))
            held |= 1u << (button - 1);
    if (out.kind == kEventButtonDown)
        held |= 1u << (out.button - 1);
    else if (out.kind == kEventButtonUp)
        held &= ~(1u << (out.button - 1));
    size_t valueCount = 0;
    // The values array has entries only for the axes whose bit is set, packed together. With bits
    // 0 and 2 set there are two values, the second one for axis 2, so the count has to come from
    // the mask.
    for (int i = 0; i < event->valuators.mask_len * 8; ++i)
        if (XIMaskIsSet(event->valuators.mask, i))
            ++valueCount;
    ApplyTabletValuators(*found, event->valuators.mask, size_t(std::max(0, event->valuators.mask_len)),
                         event->valuators.values, valueCount, out.tablet);
    out.tablet.x = event->event_x;
    out.tablet.y = event->event_y;
    out.tablet.buttons = held;
    Push(std::move(out));
}

// A release gives a key-up event. A press gives a key-down event that also carries the text it
// produces, or a bare text event when the input method made it up.
void cX11DisplayImpl::HandleKey(XKeyEvent& key, bool press) {
    if (!press) {
        // Without detectable auto-repeat the server sends a release right before each repeated press with the
        // same time: keep the key held and let the press count as a repeat.
        if (!mDetectableRepeat && XEventsQueued(mDisplay, QueuedAfterReading) > 0) {
            // Looks at the next event without removing it, so the press is still handled in its
            // turn. It then finds its keycode still in mKeysDown and is reported as a repeat.
            XEvent next;
            XPeekEvent(mDisplay, &next);
            if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time)
                return;
        }
        mKeysDown.erase(key.keycode);
        cPlatformEvent out;
        out.kind = kEventKeyUp;
        // Index 0 is the symbol without Shift, for presses and releases alike. Shift+A therefore
        // reports the same symbol both times, even if Shift is let go first.
        out.keySym = uint32_t(XLookupKeysym(&key, 0));
        out.modifiers = ModifiersFromState(key.state);
        Push(std::move(out));
        return;
    }

    std::string text;
    KeySym lookedUp = NoSymbol;
    if (mIC && mTextInputActive) {
        char buffer[64];
        Status status = 0;
        int length = Xutf8LookupString(mIC, &key, buffer, sizeof(buffer), &lookedUp, &status);
        if (status == XBufferOverflow && length > 0) {
            // On overflow nothing was written and the return value is the size needed, so the same
            // key is looked up again with a buffer that large.
            std::vector<char> large(size_t(length) + 1);
            length = Xutf8LookupString(mIC, &key, large.data(), length, &lookedUp, &status);
            if (status == XLookupChars || status == XLookupBoth)
                text.assign(large.data(), size_t(std::max(length, 0)));
        } else if (status == XLookupChars || status == XLookupBoth) {
            text.assign(buffer, size_t(std::max(length, 0)));
        }
    } else {
        char buffer[32];
        const int length = XLookupString(&key, buffer, sizeof(buffer), &lookedUp, nullptr);
        // These keysyms carry a Unicode code point plus 0x1000000: 0x10020AC gives 0x20AC. Smaller
        // symbols take the other branch, where XLookupString has already produced Latin-1 bytes.
        if (lookedUp >= 0x1000100 && lookedUp <= 0x110FFFF) {
            AppendUtf8(text, uint32_t(lookedUp - 0x1000000)); // a Unicode keysym
        } else if (length > 0) {
            text = Latin1ToUtf8(buffer, size_t(length));
        }
    }
    if (key.keycode == 0) {
        // Text the input method committed without a key of its own.
        if (!text.empty()) {
            cPlatformEvent out;
            out.kind = kEventText;
            out.text = std::move(text);
            Push(std::move(out));
        }
        return;
    }
    cPlatformEvent out;
    out.kind = kEventKeyDown;
    out.keySym = uint32_t(XLookupKeysym(&key, 0));
    out.modifiers = ModifiersFromState(key.state);
    // insert reports false when the code was already there, which means that the key has not been
    // released since its last press.
    out.repeat = !mKeysDown.insert(key.keycode).second;
    out.text = std::move(text);
    Push(std::move(out));
}

void cX11DisplayImpl::HandleConfigure(const XConfigureEvent& configure) {
    // The event's position is relative to the parent (a window manager's frame) unless it was sent by the window
    // manager itself; ask the server where the client area is on the screen.
    int x = configure.x, y = configure.y;
    if (!configure.send_event) {
        Window child = 0;
        XTranslateCoordinates(mDisplay, mWindow, mRoot, 0, 0, &x, &y, &child);
    }
    const cDisplayRect client{x, y, configure.width, configure.height};
    // Moves and resizes may send several events with the same final rectangle, and repeated ones
    // are dropped here. The framebuffer is not resized by this; that takes a call to
    // ResizeFrameBuffer.
    if (client == mClient)
        return;
    mClient = client;
    // A minimised, maximised or full-screen window must not overwrite the place to return to.
    // SetWindowState sets mState before its own configure event arrives for this very reason.
    if (mState == kWindowNormal && !mEmulatedHidden)
        mRestored = client;
    cPlatformEvent out;
    out.kind = kEventConfigure;
    out.rect = client;
    Push(std::move(out));
}

void cX11DisplayImpl::HandleClientMessage(const XClientMessageEvent& message) {
    if (message.window != mWindow || message.format != 32)
        return;
    if (message.message_type == mWmProtocols) {
        const Atom protocol = Atom(message.data.l[0]);
        if (protocol == mWmDeleteWindow) {
            cPlatformEvent out;
            out.kind = kEventCloseRequest;
            Push(std::move(out));
        } else if (protocol == mNetWmPing) {
            // The answer to a ping is the same message sent back, with the root window as its
            // target. It leaves from the event handling, so a program that stops reading events
            // stops answering.
            XEvent reply{};
            reply.xclient = message;
            reply.xclient.window = mRoot;
            XSendEvent(mDisplay, mRoot, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        }
        return;
    }

    // XDND, as a drop target for file lists.
    auto sendToSource = [&](Atom type, long l1, long l4) {
        XEvent reply{};
        reply.xclient.type = ClientMessage;
        reply.xclient.window = mDropSource;
        reply.xclient.message_type = type;
        reply.xclient.format = 32;
        reply.xclient.data.l[0] = long(mWindow);
        reply.xclient.data.l[1] = l1;
        // The two replies put the action in different places: the finished message has it in the
        // third value, the status message in the fifth.
        if (type == mXdndFinished) {
            reply.xclient.data.l[2] = l4;
        } else {
            reply.xclient.data.l[4] = l4;
        }
        XSendEvent(mDisplay, mDropSource, False, NoEventMask, &reply);
        XFlush(mDisplay);
    };
    if (message.message_type == mXdndEnter) {
        mDropSource = Window(message.data.l[0]);
        // The version sits in the top byte of the second value, and its lowest bit says that the
        // source offers more than three types. In that case the list is read from a property, else
        // from the last three values.
        mDropVersion = (message.data.l[1] >> 24) & 0xFF;
        mDropAcceptable = false;
        mDropPending = false;
        std::vector<Atom> types;
        if (message.data.l[1] & 1) {
            std::vector<uint8_t> data;
            Atom type = 0;
            int format = 0;
            if (ReadProperty(mDropSource, mXdndTypeList, data, type, format) && format == 32)
                for (size_t i = 0; i + 4 <= data.size(); i += 4)
                    types.push_back(*reinterpret_cast<const uint32_t*>(data.data() + i));
        } else {
            for (int i = 2; i <= 4; ++i)
                types.push_back(Atom(message.data.l[i]));
        }
        // Only a source that offers a list of files is accepted. The answer is kept for the
        // position messages and the drop that follow.
        mDropAcceptable = std::find(types.begin(), types.end(), mUriList) != types.end();
    } else if (message.message_type == mXdndPosition) {
        if (Window(message.data.l[0]) != mDropSource)
            return;
        // The root position is packed as x in the upper and y in the lower 16 bits: 0x00640032
        // means 100, 50. It is stored in window coordinates and used when the dropped data
        // arrives.
        const int rootX = int((message.data.l[2] >> 16) & 0xFFFF), rootY = int(message.data.l[2] & 0xFFFF);
        Window child = 0;
        int x = rootX - mClient.left, y = rootY - mClient.top;
        XTranslateCoordinates(mDisplay, mRoot, mWindow, rootX, rootY, &x, &y, &child);
        mDropX = x;
        mDropY = y;
        if (message.data.l[3])
            mLastTime = Time(message.data.l[3]);
        // Bit 0 accepts the drop and bit 1 asks for further position messages, so 3 means yes and
        // 2 means no but keep telling. The second keeps mDropX and mDropY current either way.
        sendToSource(mXdndStatus, mDropAcceptable ? 3 : 2, mDropAcceptable ? long(mXdndActionCopy) : 0);
    } else if (message.message_type == mXdndLeave) {
        if (Window(message.data.l[0]) == mDropSource && !mDropPending)
            mDropSource = 0;
    } else if (message.message_type == mXdndDrop) {
        if (Window(message.data.l[0]) != mDropSource)
            return;
        if (!mDropAcceptable) {
            // A refused drop still gets its finished message, because the source waits for one
            // before it releases the data.
            sendToSource(mXdndFinished, 0, 0);
            mDropSource = 0;
            return;
        }
        const Time time = mDropVersion >= 1 && message.data.l[2] ? Time(message.data.l[2]) : mLastTime;
        // Clears an old value first, so what HandleDropData reads can only come from this request.
        // The answer arrives later as a SelectionNotify for the main window.
        XDeleteProperty(mDisplay, mWindow, mDropProperty);
        XConvertSelection(mDisplay, mXdndSelection, mUriList, mDropProperty, mWindow, time);
        XFlush(mDisplay);
        mDropPending = true;
    }
}

void cX11DisplayImpl::HandleDropData(const XSelectionEvent& notify) {
    // Ends the drop begun in HandleClientMessage. An answer that no drop is waiting for is
    // ignored, since there would be no source to report to.
    if (!mDropPending || !mDropSource)
        return;
    mDropPending = false;
    bool accepted = false;
    if (notify.property != None) {
        std::vector<uint8_t> data;
        Atom type = 0;
        int format = 0;
        if (ReadProperty(mWindow, notify.property, data, type, format) && format == 8) {
            std::vector<std::string> files = FilesFromUriList(std::string(data.begin(), data.end()));
            if (!files.empty()) {
                cPlatformEvent out;
                out.kind = kEventDrop;
                out.x = mDropX;
                out.y = mDropY;
                out.files = std::move(files);
                Push(std::move(out));
                accepted = true;
            }
        }
        XDeleteProperty(mDisplay, mWindow, notify.property);
    }
    // Sent whether the data was usable or not, with a zero action on failure. mDropSource is
    // cleared after it, so the next drop has to begin with a new enter message.
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.window = mDropSource;
    reply.xclient.message_type = mXdndFinished;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = long(mWindow);
    reply.xclient.data.l[1] = accepted ? 1 : 0;
    reply.xclient.data.l[2] = accepted ? long(mXdndActionCopy) : 0;
    XSendEvent(mDisplay, mDropSource, False, NoEventMask, &reply);
    XFlush(mDisplay);
    mDropSource = 0;
}

// Shows waiting pictures first, then takes one event. X is read only when the queue is empty, so
// the program works through older events before new ones are added.
bool cX11DisplayImpl::NextEvent(cPlatformEvent& event) {
    FlushPresents();
    if (mQueue.empty())
        ReadEvents();
    FlushPresents(); // exposures just read
    if (mQueue.empty())
        return false;
    event = std::move(mQueue.front());
    mQueue.pop_front();
    return true;
}

// Waits for X events, a Wake, one of the extra descriptors or the end of the time, and returns the
// reasons as combined bits. A negative time waits without limit and zero just looks.
uint32_t cX11DisplayImpl::Wait(int32_t timeoutMilliseconds, const std::vector<int>& extraDescriptors,
                               std::vector<int>* readyDescriptors) {
    if (readyDescriptors)
        readyDescriptors->clear();
    const int64_t deadline = GetMonotonicMilliseconds() + std::max<int32_t>(timeoutMilliseconds, 0);
    std::vector<pollfd> descriptors;
    for (;;) {
        uint32_t result = 0;
        FlushPresents();
        // Has to happen before the poll: Xlib may already have read events into its own queue, and
        // the socket would then stay silent although there is work to do.
        ReadEvents();
        FlushPresents();
        if (!mLost)
            XFlush(mDisplay);
        if (!mQueue.empty())
            result |= kWaitEvents;
        if (mLost)
            result |= kWaitError;

        descriptors.clear();
        descriptors.push_back({mWakeFd, POLLIN, 0});
        // A lost connection is left out of the poll, since its hang-up would end each one at once.
        // The extra descriptors then start at index 1 instead of 2, which firstExtra records.
        if (!mLost)
            descriptors.push_back({ConnectionNumber(mDisplay), POLLIN, 0});
        const size_t firstExtra = descriptors.size();
        for (int descriptor : extraDescriptors)
            descriptors.push_back({descriptor, POLLIN, 0});

        // With a reason already found the poll still runs, but without waiting, so that a wake-up
        // or a ready descriptor is reported in the same call.
        int timeout = 0;
        if (result == 0) {
            if (timeoutMilliseconds < 0) {
                timeout = -1;
            } else {
                const int64_t remaining = deadline - GetMonotonicMilliseconds();
                timeout = int(std::clamp<int64_t>(remaining, 0, INT_MAX));
            }
        }
        const int ready = poll(descriptors.data(), descriptors.size(), timeout);
        // An interruption by a signal is no error: the loop goes round again with the time that
        // remains. Other failures are returned together with what was already found.
        if (ready < 0 && errno != EINTR)
            return result | kWaitError;
        if (ready > 0) {
            if (descriptors[0].revents & POLLIN) {
                uint64_t count = 0;
                // One successful read resets the counter, and the next one fails as nothing is
                // left. Several calls of Wake before this point thus count as one wake-up.
                while (read(mWakeFd, &count, sizeof(count)) > 0) {
                }
                result |= kWaitWoken;
            }
            for (size_t i = firstExtra; i < descriptors.size(); ++i) {
                if (descriptors[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
                    result |= kWaitDescriptor;
                    if (readyDescriptors)
                        readyDescriptors->push_back(descriptors[i].fd);
                }
            }
            if (!mLost && (descriptors[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                ReadEvents();
                FlushPresents();
                if (!mQueue.empty())
                    result |= kWaitEvents;
                if (mLost)
                    result |= kWaitError;
            }
        }
        // A result of 0 here means that the poll timed out, was interrupted, or that the X traffic
        // produced no platform event, such as a clipboard request served on the way. The loop then
        // goes on until the deadline.
        if (result != 0)
            return result;
        if (timeoutMilliseconds >= 0 && GetMonotonicMilliseconds() >= deadline)
            return kWaitTimeOut;
    }
}

void cX11DisplayImpl::Wake() {
    const uint64_t one = 1;
    // Safe from any thread and from a signal handler: one write to an eventfd.
    [[maybe_unused]] ssize_t written = write(mWakeFd, &one, sizeof(one));
}

// Asks the server for the state at this moment, not for that of the last event read. This costs a
// round trip and may be ahead of events still in the queue.
uint32_t cX11DisplayImpl::GetModifierState() {
    if (Lost())
        return 0;
    Window rootReturn = 0, childReturn = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(mDisplay, mRoot, &rootReturn, &childReturn, &rootX, &rootY, &x, &y, &mask);
    return ModifiersFromState(mask);
}

bool cX11DisplayImpl::IsKeyDown(uint32_t keySym) {
    if (Lost())
        return false;
    const KeyCode code = XKeysymToKeycode(mDisplay, KeySym(keySym));
    if (code == 0)
        return false;
    char keys[32] = {};
    XQueryKeymap(mDisplay, keys);
    // The server returns 256 bits, one for each keycode. Keycode 38 is bit 6 of byte 4.
    return (keys[code / 8] >> (code % 8)) & 1;
}

// Called again whenever the caret moves, so that a composition can follow it. Without an input
// context text input stays off and HandleKey uses the plain lookup.
void cX11DisplayImpl::SetTextInput(bool active, const cDisplayRect& field, int32_t caretX, int32_t caretY) {
    mTextInputActive = active && mIC != nullptr;
    if (!mIC || Lost())
        return;
    if (active) {
        if (mICStyle & XIMPreeditPosition) {
            // X keeps these positions in 16 bits. Clamping makes a caret at 40000 stay at 32767,
            // where a bare cast would turn it negative.
            XPoint spot{short(std::clamp(caretX, -32768, 32767)), short(std::clamp(caretY, -32768, 32767))};
            XRectangle area{short(std::clamp(field.left, -32768, 32767)), short(std::clamp(field.top, -32768, 32767)),
                            uint16_t(std::clamp(field.width, 0, 65535)), uint16_t(std::clamp(field.height, 0, 65535))};
            XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNArea, &area, nullptr);
            XSetICValues(mIC, XNPreeditAttributes, preedit, nullptr);
            XFree(preedit);
        }
        // The context gets the focus only along with the window. If the window gains it later, the
        // focus handling in HandleEvent does this step.
        if (mFocused)
            XSetICFocus(mIC);
    } else {
        XUnsetICFocus(mIC);
    }
}

void cX11DisplayImpl::FinishComposition() {
    if (!mIC || !mTextInputActive || Lost())
        return;
    // Resetting the context ends the composition and returns what was typed so far, which becomes
    // an ordinary text event. The returned string has to be freed even when it is empty.
    if (char* pending = Xutf8ResetIC(mIC)) {
        if (*pending) {
            cPlatformEvent out;
            out.kind = kEventText;
            out.text = pending;
            Push(std::move(out));
        }
        XFree(pending);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// pointer, cursor, sound

bool cX11DisplayImpl::GetPointerPosition(int32_t& x, int32_t& y) {
    if (!mWindow || Lost())
        return false;
    Window rootReturn = 0, childReturn = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(mDisplay, mWindow, &rootReturn, &childReturn, &rootX, &rootY, &windowX, &windowY, &mask))
        return false; // on another screen
    // The outputs are written on success only, so after a false result the caller's variables keep
    // their old values.
    x = windowX;
    y = windowY;
    return true;
}

void cX11DisplayImpl::WarpPointer(int32_t x, int32_t y) {
    if (!mWindow || Lost())
        return;
    XWarpPointer(mDisplay, None, mWindow, 0, 0, 0, 0, x, y);
    XFlush(mDisplay);
}

// Returns a cached cursor or makes one, first from the user's cursor theme and then from X's
// standard cursor font. The caller must not free it, as the cache owns it.
Cursor cX11DisplayImpl::CursorForShape(int32_t shape) {
    auto found = mCursors.find(shape);
    if (found != mCursors.end())
        return found->second;
    Cursor cursor = 0;
    if (shape == kCursorHidden) {
        // A single pixel that is clear in both the picture and the mask, which leaves nothing to
        // draw. The pixmap can be freed at once because the cursor does not need it any longer.
        static const char blank[1] = {0};
        Pixmap pixmap = XCreateBitmapFromData(mDisplay, mRoot, blank, 1, 1);
        XColor black{};
        cursor = XCreatePixmapCursor(mDisplay, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(mDisplay, pixmap);
    } else {
        struct cShapeNames {
            int32_t shape;
            const char* themeName;
            unsigned int fontShape;
        };
        static const cShapeNames names[] = {
            {kCursorArrow, "left_ptr", XC_left_ptr},
            {kCursorWait, "watch", XC_watch},
            {kCursorSizeWE, "sb_h_double_arrow", XC_sb_h_double_arrow},
            {kCursorSizeNS, "sb_v_double_arrow", XC_sb_v_double_arrow},
            {kCursorSizeNESW, "fd_double_arrow", XC_bottom_left_corner},
            {kCursorSizeNWSE, "bd_double_arrow", XC_bottom_right_corner},
            {kCursorNo, "crossed_circle", XC_X_cursor},
        };
        // A shape missing from the table gets the arrow, as the first entry is the default.
        const cShapeNames* entry = &names[0];
        for (const cShapeNames& candidate : names)
            if (candidate.shape == shape)
                entry = &candidate;
        cursor = XcursorLibraryLoadCursor(mDisplay, entry->themeName);
        if (!cursor)
            cursor = XCreateFontCursor(mDisplay, entry->fontShape);
    }
    if (cursor)
        mCursors[shape] = cursor;
    return cursor;
}

void cX11DisplayImpl::ApplyCursor() {
    if (!mWindow || Lost())
        return;
    // With a null cursor the window shows that of its parent. The shape is kept without a window
    // too, and OpenWindow calls this to apply it.
    const Cursor cursor = mCursorShape == kCursorImage ? mImageCursor : CursorForShape(mCursorShape);
    XDefineCursor(mDisplay, mWindow, cursor);
    XFlush(mDisplay);
}

void cX11DisplayImpl::SetCursorShape(int32_t shape) {
    // kCursorImage cannot be asked for here, because it stands for a picture that only
    // SetCursorImage supplies. It and anything out of range become the arrow.
    if (shape < kCursorArrow || shape >= kCursorImage)
        shape = kCursorArrow;
    mCursorShape = shape;
    ApplyCursor();
}

bool cX11DisplayImpl::SetCursorImage(const cCursorImage& image) {
    // The pixel data has to hold four bytes for each pixel, and the hot spot has to lie inside the
    // picture. A refused image leaves the current cursor as it was.
    if (Lost() || image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256 ||
        image.pixels.size() < size_t(image.width) * size_t(image.height) * 4 || image.hotX < 0 || image.hotY < 0 ||
        image.hotX >= image.width || image.hotY >= image.height)
        return false;
    XcursorImage* picture = XcursorImageCreate(image.width, image.height);
    if (!picture)
        return false;
    picture->xhot = unsigned(image.hotX);
    picture->yhot = unsigned(image.hotY);
    const size_t count = size_t(image.width) * size_t(image.height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        // Premultiplied ARGB, as our blue, green, red, alpha bytes read as one 32-bit value.
        picture->pixels[i] =
            XcursorPixel(p[0]) | XcursorPixel(p[1]) << 8 | XcursorPixel(p[2]) << 16 | XcursorPixel(p[3]) << 24;
    }
    const Cursor cursor = XcursorImageLoadCursor(mDisplay, picture);
    XcursorImageDestroy(picture);
    if (!cursor)
        return false;
    // The old cursor can go before the new one is set: the server keeps it as long as the window
    // still uses it. Replacing it only after the new one exists means a failure changes nothing.
    if (mImageCursor)
        XFreeCursor(mDisplay, mImageCursor);
    mImageCursor = cursor;
    mCursorShape = kCursorImage;
    ApplyCursor();
    return true;
}

void cX11DisplayImpl::Beep(int32_t kind) {
    if (Lost())
        return;
    // The value is relative to the user's bell volume: 0 rings at that volume and 100 at the
    // loudest.
    XBell(mDisplay, kind == kBeepWarning ? 100 : 0);
    XFlush(mDisplay);
}

// ---------------------------------------------------------------------------------------------------------------
// clipboard

template <class tDone> bool cX11DisplayImpl::WaitFor(tDone done, int timeoutMs) {
    // Goes on handling events while it waits, so other programs' clipboard requests are still
    // served and input gathers in mQueue. The condition is tested after each read, and once more
    // before the time limit is looked at.
    const int64_t deadline = GetMonotonicMilliseconds() + timeoutMs;
    for (;;) {
        ReadEvents();
        if (done())
            return true;
        if (mLost)
            return false;
        XFlush(mDisplay);
        const int64_t remaining = deadline - GetMonotonicMilliseconds();
        if (remaining <= 0)
            return false;
        pollfd descriptor{ConnectionNumber(mDisplay), POLLIN, 0};
        // Sleeps at most 100 ms at a time, so the condition and the connection are looked at
        // regularly even if the socket stays silent.
        poll(&descriptor, 1, int(std::min<int64_t>(remaining, 100)));
    }
}

// A server time stamp, from a property change of our own (ownership needs a real time, not CurrentTime).
Time cX11DisplayImpl::ServerTime() {
    // Appending nothing leaves the property as it is but still makes the server send a
    // PropertyNotify with its current time. If none comes in time, the newest time seen so far is
    // used.
    mTimeSeen = false;
    XChangeProperty(mDisplay, mHelper, mTimeProperty, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(mDisplay);
    if (WaitFor([&] { return mTimeSeen; }, kClipboardTimeoutMs))
        return mTimeStamp;
    return mLastTime;
}

bool cX11DisplayImpl::SetClipboard(const std::vector<cClipboardItem>& items) {
    if (Lost())
        return false;
    const Time time = ServerTime();
    XSetSelectionOwner(mDisplay, mClipboard, mHelper, time);
    // Taking a selection gives no direct answer, and the server ignores a request with an outdated
    // time. Asking who the owner is shows whether it worked.
    if (XGetSelectionOwner(mDisplay, mClipboard) != mHelper) {
        mClipboardOwned = false;
        mClipboardItems.clear();
        return false;
    }
    // These are set after ownership is confirmed. No events are read between the request and this
    // point, so no other program's request can be answered with the old items.
    mClipboardOwned = true;
    mClipboardTime = time;
    mClipboardItems = items;
    return true;
}

bool cX11DisplayImpl::SendSelectionData(Window requestor, Atom property, Atom type, const std::vector<uint8_t>& data) {
    // Larger data goes in pieces: the requestor deletes each piece to ask for the next one.
    const long maximum =
        XExtendedMaxRequestSize(mDisplay) > 0 ? XExtendedMaxRequestSize(mDisplay) : XMaxRequestSize(mDisplay);
    // Request sizes are counted in units of four bytes, and 1024 bytes are left for the request
    // itself. A maximum of 65535 units gives 261116 bytes; larger ones are capped at 262144.
    const size_t limit = std::min<size_t>(size_t(maximum) * 4 - 1024, 256 * 1024);
    if (data.size() <= limit) {
        XChangeProperty(mDisplay, requestor, property, type, 8, PropModeReplace, data.data(), int(data.size()));
        return true;
    }
    cIncrTransfer transfer;
    transfer.requestor = requestor;
    transfer.property = property;
    transfer.type = type;
    transfer.data = data;
    transfer.lastActivity = GetMonotonicMilliseconds();
    // Has to come before the announcement is written: the requestor answers it by deleting the
    // property, and that first deletion is the signal for the first piece.
    XSelectInput(mDisplay, requestor, PropertyChangeMask);
    // The announcement holds the total size and not data. It is a long because Xlib reads 32-bit
    // items from longs.
    const long size = long(data.size());
    XChangeProperty(mDisplay, requestor, property, mIncr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    mIncrTransfers.push_back(std::move(transfer));
    return true;
}

void cX11DisplayImpl::HandleIncrProgress(const XPropertyEvent& property) {
    // Our own writing of a piece also causes an event for this property, with the state for a new
    // value. Only a deletion means that the requestor has taken the piece.
    if (property.state != PropertyDelete)
        return;
    for (auto it = mIncrTransfers.begin(); it != mIncrTransfers.end(); ++it) {
        if (it->requestor != property.window || it->property != property.atom)
            continue;
        if (it->finished) {
            XSelectInput(mDisplay, it->requestor, NoEventMask);
            mIncrTransfers.erase(it);
            return;
        }
        // 300000 bytes go out as four pieces of 65536 and one of 37856. The next deletion is
        // answered with an empty piece that marks the end, and the one after that removes the
        // transfer.
        const size_t piece = std::min<size_t>(64 * 1024, it->data.size() - it->offset);
        XChangeProperty(mDisplay, it->requestor, it->property, it->type, 8, PropModeReplace,
                        it->data.data() + it->offset, int(piece));
        it->offset += piece;
        it->finished = piece == 0;
        it->lastActivity = GetMonotonicMilliseconds();
        XFlush(mDisplay);
        return;
    }
}

void cX11DisplayImpl::HandleSelectionRequest(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = mDisplay;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    // None means refused and stays unless one of the branches below has written the data. The
    // reply is sent either way, so the requestor is not left waiting.
    reply.xselection.property = None;
    reply.xselection.time = request.time;

    // Older clients leave the property out; the target's name then serves as the property.
    const Atom property = request.property != None ? request.property : request.target;
    const bool ours = request.owner == mHelper && request.selection == mClipboard && mClipboardOwned &&
                      (request.time == CurrentTime || request.time >= mClipboardTime);
    if (ours) {
        const cClipboardItem* text = nullptr;
        for (const cClipboardItem& item : mClipboardItems)
            if (item.type == kClipboardText)
                text = &item;
        if (request.target == mTargets) {
            // The list of formats we can give. One piece of text is offered under five names,
            // while the other items appear under their own type. The atoms are held as longs for
            // XChangeProperty.
            std::vector<long> targets = {long(mTargets), long(mTimestamp)};
            if (text) {
                for (Atom atom : {mUtf8String, mTextPlainUtf8, mText, Atom(XA_STRING), mTextPlain})
                    targets.push_back(long(atom));
            }
            for (const cClipboardItem& item : mClipboardItems)
                if (item.type != kClipboardText)
                    targets.push_back(long(Intern(item.type.c_str())));
            XChangeProperty(mDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets.data()), int(targets.size()));
            reply.xselection.property = property;
        } else if (request.target == mTimestamp) {
            const long time = long(mClipboardTime);
            XChangeProperty(mDisplay, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
            reply.xselection.property = property;
        } else if (text && (request.target == mUtf8String || request.target == mTextPlainUtf8 ||
                            request.target == mText || request.target == mTextPlain)) {
            // TEXT leaves the encoding to the owner, so the answer names UTF8_STRING as its actual
            // type. The other targets are answered under the name that was asked for.
            const Atom type = request.target == mText ? mUtf8String : request.target;
            if (SendSelectionData(request.requestor, property, type, text->data))
                reply.xselection.property = property;
        } else if (text && request.target == XA_STRING) {
            if (SendSelectionData(request.requestor, property, XA_STRING, Utf8ToLatin1(text->data)))
                reply.xselection.property = property;
        } else {
            for (const cClipboardItem& item : mClipboardItems) {
                if (item.type != kClipboardText && Intern(item.type.c_str()) == request.target) {
                    if (SendSelectionData(request.requestor, property, request.target, item.data))
                        reply.xselection.property = property;
                    break;
                }
            }
        }
    }
    // Goes out after the property has been written, since the requestor reads it as soon as this
    // message arrives. For a large transfer the property holds the announcement at this point.
    XSendEvent(mDisplay, request.requestor, False, NoEventMask, &reply);
    XFlush(mDisplay);
}

// Asks the clipboard's owner for one target and reads the answer, in pieces when it comes that way.
bool cX11DisplayImpl::ConvertSelection(Atom target, std::vector<uint8_t>& data, Atom& type) {
    // Deletes what an earlier request may have left in the property and resets the reply flag,
    // then asks. On false, `data` may hold part of a transfer and must not be used.
    data.clear();
    XDeleteProperty(mDisplay, mHelper, mTransferProperty);
    mSelectionReplied = false;
    XConvertSelection(mDisplay, mClipboard, target, mTransferProperty, mHelper, mLastTime);
    XFlush(mDisplay);
    const bool answered = WaitFor(
        [&] {
            // The target is compared as well, so a late answer to an earlier request that ran out
            // of time is not taken for this one.
            return mSelectionReplied && mSelectionReply.selection == mClipboard && mSelectionReply.target == target;
        },
        kClipboardTimeoutMs);
    if (!answered || mSelectionReply.property == None)
        return false;
    int format = 0;
    // Read before the property is, so a piece that arrives after the announcement was seen still
    // differs from this number and is not missed.
    const uint64_t changesBefore = mTransferChanges;
    if (!ReadProperty(mHelper, mSelectionReply.property, data, type, format))
        return false;
    // Deleting the property tells the owner that it was read. After an INCR announcement this is
    // also what makes the owner send the first piece.
    XDeleteProperty(mDisplay, mHelper, mSelectionReply.property);
    XFlush(mDisplay);
    if (type != mIncr)
        return true;

    // INCR: every new value of the property is the next piece; an empty one ends the transfer.
    data.clear();
    uint64_t seen = changesBefore;
    for (;;) {
        if (!WaitFor([&] { return mTransferChanges != seen; }, kClipboardTimeoutMs))
            return false;
        seen = mTransferChanges;
        std::vector<uint8_t> piece;
        if (!ReadProperty(mHelper, mTransferProperty, piece, type, format))
            continue; // the deletion of the previous piece, or a value already read
        XDeleteProperty(mDisplay, mHelper, mTransferProperty);
        XFlush(mDisplay);
        if (piece.empty())
            return true;
        data.insert(data.end(), piece.begin(), piece.end());
        if (data.size() > kMaxPropertyBytes)
            return false; // beyond any clipboard image we would read
    }
}

// Lists our own items directly when we own the clipboard and asks the owner for its targets
// otherwise. The different names for text come back as the single type kClipboardText, so a type
// appears once.
std::vector<std::string> cX11DisplayImpl::GetClipboardTypes() {
    std::vector<std::string> types;
    if (Lost())
        return types;
    auto addType = [&](const std::string& name) {
        if (std::find(types.begin(), types.end(), name) == types.end())
            types.push_back(name);
    };
    if (mClipboardOwned && XGetSelectionOwner(mDisplay, mClipboard) == mHelper) {
        for (const cClipboardItem& item : mClipboardItems)
            addType(item.type);
        return types;
    }
    if (XGetSelectionOwner(mDisplay, mClipboard) == None)
        return types;
    std::vector<uint8_t> data;
    Atom type = 0;
    if (!ConvertSelection(mTargets, data, type) || type != XA_ATOM)
        return types;
    for (size_t i = 0; i + 4 <= data.size(); i += 4) {
        const Atom atom = *reinterpret_cast<const uint32_t*>(data.data() + i);
        if (atom == mUtf8String || atom == mTextPlainUtf8 || atom == XA_STRING || atom == mText || atom == mTextPlain) {
            addType(kClipboardText);
            continue;
        }
        if (atom == mTargets || atom == mTimestamp || atom == None)
            continue;
        if (char* name = XGetAtomName(mDisplay, atom)) {
            // Only MIME types: the other targets (MULTIPLE, SAVE_TARGETS, ...) are protocol, not data.
            if (std::strchr(name, '/'))
                addType(name);
            XFree(name);
        }
    }
    return types;
}

bool cX11DisplayImpl::GetClipboard(const std::string& type, std::vector<uint8_t>& data) {
    data.clear();
    if (Lost())
        return false;
    // Answers from our own items without going through the server. The owner is checked there too,
    // as a SelectionClear may still be unread.
    if (mClipboardOwned && XGetSelectionOwner(mDisplay, mClipboard) == mHelper) {
        for (const cClipboardItem& item : mClipboardItems) {
            if (item.type == type) {
                data = item.data;
                return true;
            }
        }
        return false;
    }
    if (XGetSelectionOwner(mDisplay, mClipboard) == None)
        return false;
    Atom actual = 0;
    if (type == kClipboardText) {
        // Tries the UTF-8 targets first and returns at the first that works. STRING comes last
        // because it is limited to Latin-1, and its bytes are converted so that callers get UTF-8
        // in each case.
        for (Atom target : {mUtf8String, mTextPlainUtf8})
            if (ConvertSelection(target, data, actual))
                return true;
        if (ConvertSelection(XA_STRING, data, actual)) {
            const std::string text = Latin1ToUtf8(reinterpret_cast<const char*>(data.data()), data.size());
            data.assign(text.begin(), text.end());
            return true;
        }
        return false;
    }
    return ConvertSelection(Intern(type.c_str()), data, actual);
}

} // namespace

// The only way to get a display: the handlers go in first, then the connection is opened and set
// up. On failure the result is null, and the backend, once made, closes the connection as it is
// destroyed.
std::unique_ptr<cX11Display> cX11Display::Open(const char* displayName, const cX11Options& options) {
    InstallErrorHandlers();
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    auto backend = std::make_unique<cX11DisplayImpl>(display, options);
    if (!backend->Initialise())
        return nullptr;
    return backend;
}

// Opens the display for callers that need just the general backend interface, with the default
// options. A null result means that the connection or the setup failed.
std::unique_ptr<cDisplayBackend> CreateX11Display(const char* displayName) {
    return cX11Display::Open(displayName);
}

} // namespace nPlatform
