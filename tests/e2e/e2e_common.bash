# Shared by the end-to-end scripts: a private X server, finding windows, screenshots,
# and the program's exit. Sourced, never run on its own.
#
# Each script is called as: bash SCRIPT PATH_TO_quintarra SOURCE_DIR

set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 PATH_TO_quintarra SOURCE_DIR" >&2
    exit 2
fi
QUINTARRA=$1
SOURCE_DIR=$2
E2E_NAME=$(basename "$0" .sh)

# Always a private server, so nothing appears on a developer's desktop and no other
# window can take the keyboard.
if [ -z "${QUINTARRA_E2E_DISPLAY_OWNED:-}" ]; then
    export QUINTARRA_E2E_DISPLAY_OWNED=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

# GTK would look for a session bus and a settings daemon that a bare server lacks.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

E2E_TMP=$(mktemp -d)

# A sanitizer build reports what fontconfig keeps in Pango's caches for the open dialog,
# some of it allocated on Pango's own thread; that is not the program's to free.
printf 'leak:libfontconfig.so\nleak:libpango\n' >"$E2E_TMP/lsan.supp"
export LSAN_OPTIONS="suppressions=$E2E_TMP/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The open dialog records the chosen file among the user's recent files; keep that here.
export XDG_DATA_HOME="$E2E_TMP/data"
PROGRAM_PID=
cleanup() {
    if [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; then
        # SDL turns SIGTERM into a close request; a program stuck in a dialog needs KILL.
        kill -KILL "$PROGRAM_PID" 2>/dev/null
    fi
    rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($E2E_NAME): $*" >&2
    if [ -s "$E2E_TMP/program.log" ]; then
        echo "--- program output ---" >&2
        grep -v -e '^$' "$E2E_TMP/program.log" | tail -20 >&2
    fi
    exit 1
}

pass() { echo "ok ($E2E_NAME): $*"; }

# The model to show: a bundled example, else a tetrahedron written here.
pick_model() {
    if [ -f "$SOURCE_DIR/examples/torus_knot.3ds" ]; then
        echo "$SOURCE_DIR/examples/torus_knot.3ds"
        return
    fi
    local f="$E2E_TMP/tetrahedron.3ds"
    {
        # main 0x4D4D (122) > editor 0x3D3D (116) > object 0x4000 "t" (110)
        # > mesh 0x4100 (102) > vertices 0x4110 (56), faces 0x4120 (40)
        printf '\x4d\x4d\x7a\x00\x00\x00' && printf '\x3d\x3d\x74\x00\x00\x00'
        printf '\x00\x40\x6e\x00\x00\x00t\x00' && printf '\x00\x41\x66\x00\x00\x00'
        printf '\x10\x41\x38\x00\x00\x00\x04\x00'
        local one='\x00\x00\x80\x3f' minus='\x00\x00\x80\xbf'
        printf "$one$one$one$minus$minus$one$minus$one$minus$one$minus$minus"
        printf '\x20\x41\x28\x00\x00\x00\x04\x00'
        printf '\x00\x00\x01\x00\x02\x00\x00\x00' && printf '\x00\x00\x03\x00\x01\x00\x00\x00'
        printf '\x00\x00\x02\x00\x03\x00\x00\x00' && printf '\x01\x00\x03\x00\x02\x00\x00\x00'
    } >"$f"
    echo "$f"
}

# Starts the program in the background with the given arguments.
start_program() {
    "$QUINTARRA" "$@" >"$E2E_TMP/program.log" 2>&1 &
    PROGRAM_PID=$!
}

# Sets WINDOW to the first mapped top-level window named exactly $1, waiting up to 20 s.
# xwininfo rather than xdotool: xdotool 3.2016 cannot read names stored as UTF-8.
find_window() {
    local i id
    for i in $(seq 200); do
        for id in $(xwininfo -root -children 2>/dev/null |
            awk -v tag=" \"$1\": " 'index($0, tag) { print $1 }'); do
            if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
                WINDOW=$id
                return
            fi
        done
        kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended before window '$1' appeared"
        sleep 0.1
    done
    fail "no window named '$1' appeared within 20 s"
}

# Waits up to 15 s for the program to end and checks its exit code is $1.
expect_exit() {
    local want=$1 i
    for i in $(seq 150); do
        kill -0 "$PROGRAM_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end within 15 s"
    local code=0
    wait "$PROGRAM_PID" || code=$?
    PROGRAM_PID=
    [ "$code" -eq "$want" ] || fail "exit code $code instead of $want"
}

# Sets SHOT to a new screenshot of the whole screen, $PWD/e2e-$E2E_NAME-$1.png.
screenshot() {
    SHOT="$PWD/e2e-$E2E_NAME-$1.png"
    import -window root "$SHOT" 2>/dev/null || fail "cannot take a screenshot"
}

# The number of distinct colours in the area WxH+X+Y of image $1.
colours_in() { convert "$1" -crop "$2" +repage -format '%k' info:; }
# The colour of pixel X,Y of image $1, as "srgb(r,g,b)".
pixel_at() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# The X client helper of the tests (tests/helpers/x_client.cpp): drags, drops and close
# requests as other clients send them. CMake names it; by hand it is found in the build tree.
X_CLIENT=${QUINTARRA_X_CLIENT:-$(dirname "$QUINTARRA")/tests/quintarra_x_client}
x_client() {
    [ -x "$X_CLIENT" ] || fail "no X client helper at $X_CLIENT (set QUINTARRA_X_CLIENT)"
    "$X_CLIENT" "$@"
}

# Asks the window $1 to close as a window manager's close button does: the
# WM_DELETE_WINDOW client message (xdotool 3.2016 can only destroy or kill a window).
request_close() {
    x_client close "$1" || fail "cannot send WM_DELETE_WINDOW to window $1"
}

# Drags file $4 onto window $1 at client position ($2, $3) as a file manager does, through
# XDND; returns once the program says it has finished with the drop.
drop_file() {
    x_client drop "$1" "$2" "$3" "$4" || fail "the XDND drop of $4 did not complete (helper exit $?)"
}

# The title of window $1.
window_title() {
    xwininfo -id "$1" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p'
}

# Pixels of the frame that are not black.
lit_pixels() {
    convert "$1" -crop "$(area 0 30 1200 675)" +repage -fill white +opaque 'rgb(0,0,0)' \
        -format '%[fx:round(mean*w*h)]' info:
}

# Gives window $1 the keyboard and types the keys named after it.
send_keys() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" || fail "cannot focus window $window"
    xdotool key --delay 50 "$@" || fail "cannot send keys $*"
}

# Sets WIN_X, WIN_Y, WIN_W and WIN_H to the client area of window $1 on the screen.
window_geometry() {
    local info
    info=$(xwininfo -id "$1") || fail "cannot query window $1"
    WIN_X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    WIN_Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    WIN_W=$(sed -n 's/^ *Width: *//p' <<<"$info")
    WIN_H=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# The area W x H at X, Y of the window's client area, in the form the crop helpers take.
area() { echo "${3}x${4}+$((WIN_X + $1))+$((WIN_Y + $2))"; }

# Waits up to 20 s for the first presented frame of window $1: the mode name printed in
# the strip as black text on white cells. Sets SHOT to that screenshot, named after $2.
wait_for_frame() {
    local i white black
    window_geometry "$1"
    for i in $(seq 40); do
        screenshot "$2"
        white=$(count_colour "$SHOT" "$(area 10 10 280 12)" 'rgb(255,255,255)')
        black=$(count_colour "$SHOT" "$(area 10 10 280 12)" 'rgb(0,0,0)')
        [ "$white" -gt 1000 ] && [ "$black" -gt 50 ] && return
        sleep 0.5
    done
    fail "no mode name appeared in the strip within 20 s: $SHOT"
}

# The number of pixels of colour $3 (as "rgb(r,g,b)") in the area WxH+X+Y of image $1.
count_colour() {
    convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
        -format '%[fx:round(mean*w*h)]' info:
}

# Waits up to $2 seconds for the top-level window named $1 to go; false if it stays.
window_gone() {
    local i
    for i in $(seq $(($2 * 10))); do
        xwininfo -root -children 2>/dev/null | grep -q " \"$1\": " || return 0
        sleep 0.1
    done
    return 1
}
