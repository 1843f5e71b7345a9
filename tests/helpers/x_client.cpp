// What other X clients do to the program's window in the end-to-end tests, through Xlib
// as they would:
//   x_client drop WINDOW X Y PATH  a file manager's XDND drag of PATH to client position
//                                  (X, Y), answering the target's request for the
//                                  selection; ends when the target says it has finished
//   x_client vanish WINDOW X Y     the start of such a drag (XdndEnter, XdndPosition), then
//                                  the connection closed, so the drag source is gone
//   x_client close WINDOW          the close request of a window manager's close button
// Exit code 0 on success, 1 without a display, 2 for a bad command line, 3 when the
// target does not answer within 10 s, 4 when it refuses the drop.
#include <X11/Xlib.h>
#include <sys/select.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Client {
    Display* display = nullptr;
    Window source = 0, target = 0;
    int x = 0, y = 0;  // the drop point, in root coordinates
};

Atom atom(const Client& c, const char* name) {
    return XInternAtom(c.display, name, False);
}

void sendClientMessage(const Client& c, Window to, Atom type, long l0, long l1, long l2, long l3,
                       long l4) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(c.display, to, False, NoEventMask, &e);
    XFlush(c.display);
}

void sendXdnd(const Client& c, const char* type, long l1, long l2, long l3, long l4) {
    sendClientMessage(c, c.target, atom(c, type), long(c.source), l1, l2, l3, l4);
}

// A source window that owns the XDND selection, then XdndEnter (version 5, one type:
// text/uri-list) and XdndPosition at the drop point, asking for a copy.
void beginDrag(Client& c, Window target, int clientX, int clientY) {
    c.target = target;
    Window child;
    XTranslateCoordinates(c.display, target, DefaultRootWindow(c.display), clientX, clientY, &c.x,
                          &c.y, &child);
    c.source = XCreateSimpleWindow(c.display, DefaultRootWindow(c.display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(c.display, atom(c, "XdndSelection"), c.source, CurrentTime);
    sendXdnd(c, "XdndEnter", 5L << 24, long(atom(c, "text/uri-list")), 0, 0);
    sendXdnd(c, "XdndPosition", 0, (long(c.x) << 16) | c.y, CurrentTime,
             long(atom(c, "XdndActionCopy")));
}

void answerSelection(const Client& c, const XSelectionRequestEvent& r, const std::string& uris) {
    XChangeProperty(c.display, r.requestor, r.property, r.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
    XEvent reply;
    std::memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.property = r.property;
    reply.xselection.time = r.time;
    XSendEvent(c.display, r.requestor, False, NoEventMask, &reply);
    XFlush(c.display);
}

// False when nothing arrives within 10 s.
bool nextEvent(const Client& c, XEvent& e) {
    while (!XPending(c.display)) {
        const int fd = ConnectionNumber(c.display);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval wait = {10, 0};
        if (select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) return false;
    }
    XNextEvent(c.display, &e);
    return true;
}

int drop(Client& c, Window target, int x, int y, const char* path) {
    const std::string uris = std::string("file://") + path + "\r\n";
    beginDrag(c, target, x, y);
    bool dropped = false;
    for (;;) {
        XEvent e;
        if (!nextEvent(c, e)) return 3;
        if (e.type == ClientMessage && e.xclient.message_type == atom(c, "XdndStatus")) {
            if (!(e.xclient.data.l[1] & 1)) return 4;
            if (!dropped) sendXdnd(c, "XdndDrop", 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            answerSelection(c, e.xselectionrequest, uris);
        } else if (e.type == ClientMessage && e.xclient.message_type == atom(c, "XdndFinished")) {
            return 0;
        }
    }
}

int closeRequest(const Client& c, Window target) {
    sendClientMessage(c, target, atom(c, "WM_PROTOCOLS"), long(atom(c, "WM_DELETE_WINDOW")),
                      CurrentTime, 0, 0, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string command = argv[1];
    const Window target = Window(std::strtoul(argv[2], nullptr, 0));
    Client c;
    c.display = XOpenDisplay(nullptr);
    if (c.display == nullptr) return 1;
    int code = 2;
    if (command == "drop" && argc == 6) {
        code = drop(c, target, std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    } else if (command == "vanish" && argc == 5) {
        beginDrag(c, target, std::atoi(argv[3]), std::atoi(argv[4]));
        code = 0;  // closing the display destroys the source window with it
    } else if (command == "close" && argc == 3) {
        code = closeRequest(c, target);
    }
    XCloseDisplay(c.display);
    return code;
}
