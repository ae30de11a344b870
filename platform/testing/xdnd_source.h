#pragma once
// Test support: the source side of an XDND drag, played on a test's own X connection. A tiny unmapped window owns
// the XdndSelection and serves a text/uri-list; the messages go straight to the target window (no pointer motion
// is needed). Include it after the test framework: Xlib's macros (None, Bool, Status) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

class cXdndSource {
public:
    // `peer` is the test's connection, `target` the top-level window dropped on, `uriList` the list served (lines
    // ended by CR LF).
    cXdndSource(Display* peer, Window target, std::string uriList)
        : mPeer(peer), mTarget(target), mUriList(std::move(uriList)) {
        mSource = XCreateSimpleWindow(mPeer, DefaultRootWindow(mPeer), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(mPeer, Intern("XdndSelection"), mSource, CurrentTime);
        XSync(mPeer, False);
    }
    ~cXdndSource() {
        XDestroyWindow(mPeer, mSource);
        XSync(mPeer, False);
    }
    cXdndSource(const cXdndSource&) = delete;
    cXdndSource& operator=(const cXdndSource&) = delete;

    // XdndEnter (protocol 5, offering text/uri-list), then XdndPosition at a root point asking for a copy.
    void Enter() { Send("XdndEnter", 5L << 24, long(Intern("text/uri-list")), 0, 0); }
    void Position(int rootX, int rootY) {
        Send("XdndPosition", 0, (long(rootX) << 16) | long(rootY & 0xFFFF), CurrentTime,
             long(Intern("XdndActionCopy")));
    }
    void Drop() { Send("XdndDrop", 0, CurrentTime, 0, 0); }

    // Handles everything waiting on the test's connection: the target's status and finish messages, and its
    // request for the list. Other events are dropped.
    void Serve() {
        while (XPending(mPeer)) {
            XEvent event;
            XNextEvent(mPeer, &event);
            if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndStatus"))
                mAccepted = event.xclient.data.l[1] & 1;
            else if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndFinished"))
                mFinished = event.xclient.data.l[1] & 1;
            else if (event.type == SelectionRequest)
                AnswerRequest(event.xselectionrequest);
        }
    }

    bool Accepted() const { return mAccepted; }
    bool Finished() const { return mFinished; }

private:
    Atom Intern(const char* name) { return XInternAtom(mPeer, name, False); }

    void Send(const char* type, long l1, long l2, long l3, long l4) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = mTarget;
        message.xclient.message_type = Intern(type);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(mSource);
        message.xclient.data.l[1] = l1;
        message.xclient.data.l[2] = l2;
        message.xclient.data.l[3] = l3;
        message.xclient.data.l[4] = l4;
        XSendEvent(mPeer, mTarget, False, NoEventMask, &message);
        XSync(mPeer, False);
    }

    void AnswerRequest(const XSelectionRequestEvent& request) {
        const Atom uriList = Intern("text/uri-list");
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = 0; // refused unless it asks for the list
        if (request.target == uriList && request.property) {
            XChangeProperty(mPeer, request.requestor, request.property, uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(mUriList.data()), int(mUriList.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(mPeer, request.requestor, False, NoEventMask, &reply);
        XSync(mPeer, False);
    }

    Display* mPeer;
    Window mTarget;
    std::string mUriList;
    Window mSource = 0;
    bool mAccepted = false;
    bool mFinished = false;
};
