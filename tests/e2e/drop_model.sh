# Files dropped on the window through a real XDND drag from a small client: a good model
# replaces the one shown; a broken one shows the failure box, and after Return the model
# dropped before is still turning.
source "$(dirname "$0")/e2e_common.bash"

# Drags one file onto window $1 at client position ($2, $3), as a file manager does:
# XdndEnter, XdndPosition, then XdndDrop once the target accepts, answering its request
# for the selection with a text/uri-list; ends when the target says it has finished.
drop_file() {
    local helper="$E2E_TMP/xdnd_drop"
    if [ ! -x "$helper" ]; then
        cat >"$helper.c" <<'CODE'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

static Display* display;
static Window source, target;

static Atom atom(const char* name) { return XInternAtom(display, name, False); }

static void sendToTarget(const char* type, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)source;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &e);
    XFlush(display);
}

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    target = (Window)strtoul(argv[1], NULL, 0);
    int x = atoi(argv[2]), y = atoi(argv[3]);
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &x, &y, &child);
    char uris[8192];
    snprintf(uris, sizeof uris, "file://%s\r\n", argv[4]);
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);
    sendToTarget("XdndEnter", 5L << 24, (long)atom("text/uri-list"), 0, 0);
    sendToTarget("XdndPosition", 0, ((long)x << 16) | y, CurrentTime, (long)atom("XdndActionCopy"));
    int dropped = 0;
    for (;;) {
        while (!XPending(display)) {
            int fd = ConnectionNumber(display);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            struct timeval wait = {10, 0};
            if (select(fd + 1, &set, NULL, NULL, &wait) <= 0) return 3;  // no answer
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
            if (!(e.xclient.data.l[1] & 1)) return 4;  // refused
            if (!dropped) sendToTarget("XdndDrop", 0, CurrentTime, 0, 0);
            dropped = 1;
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent* r = &e.xselectionrequest;
            XChangeProperty(display, r->requestor, r->property, r->target, 8, PropModeReplace,
                            (unsigned char*)uris, (int)strlen(uris));
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r->requestor;
            reply.xselection.selection = r->selection;
            reply.xselection.target = r->target;
            reply.xselection.property = r->property;
            reply.xselection.time = r->time;
            XSendEvent(display, r->requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
            XCloseDisplay(display);
            return 0;
        }
    }
}
CODE
        cc -o "$helper" "$helper.c" -lX11 || fail "cannot build the drop helper (needs cc and libx11-dev)"
    fi
    "$helper" "$1" "$2" "$3" "$4" || fail "the XDND drop of $4 did not complete (helper exit $?)"
}

# Pixels of the frame that are not black.
lit_pixels() {
    convert "$1" -crop "$(area 0 30 1200 675)" +repage -fill white +opaque 'rgb(0,0,0)' \
        -format '%[fx:round(mean*w*h)]' info:
}

# Takes screenshot $1 and checks that the square alone is lit: some pixels, fewer than any
# start model; fails with $2 and the count otherwise. Sets SHOT and LIT.
expect_square() {
    screenshot "$1"
    LIT=$(lit_pixels "$SHOT")
    [ "$LIT" -gt 0 ] && [ "$LIT" -lt 4000 ] || fail "$2 ($LIT lit pixels): $SHOT"
}

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" before
before=$(lit_pixels "$SHOT")
[ "$before" -gt 5000 ] || fail "the start model lights only $before pixels: $SHOT"

# A square of two triangles: the line techniques draw one edge per face, two lines.
square="$E2E_TMP/square.obj"
printf 'v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n' >"$square"
drop_file "$main" 600 400 "$square"
sleep 1
expect_square dropped "after the drop not the square alone is lit (start model: $before)"
pass "the dropped square is drawn ($LIT lit pixels, the start model $before): $SHOT"

broken="$E2E_TMP/broken.obj"
printf 'v 0 0 0\nf 1 2 9\n' >"$broken"
drop_file "$main" 600 400 "$broken"
find_window Quintarra
box=$WINDOW
sleep 0.5
screenshot box
window_geometry "$box"
[ "$(colours_in "$SHOT" "$(area 0 0 "$WIN_W" "$WIN_H")")" -gt 2 ] || fail "the box is blank: $SHOT"
pass "a broken drop shows the failure box: $SHOT"
send_keys "$box" Return
window_gone Quintarra 5 || fail "the box did not close"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended after the broken drop"
# The frame is measured in the program's window again, not where the box was.
window_geometry "$main"

sleep 0.5
screenshot still1
one=$SHOT
sleep 0.5
expect_square still2 "the square is gone after the broken drop"
two=$SHOT
[ "$(convert "$one" -crop "$(area 0 30 1200 675)" +repage -format '%#' info:)" != \
  "$(convert "$two" -crop "$(area 0 30 1200 675)" +repage -format '%#' info:)" ] ||
    fail "the square no longer turns: $one $two"
pass "after Return the square is still turning: $two"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
