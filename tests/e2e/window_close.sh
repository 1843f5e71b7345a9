# Closing the window the way a window manager's close button does ends the program
# with exit code 0, as Escape does.
source "$(dirname "$0")/e2e_common.bash"

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
xprop -id "$main" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
    fail "the window does not take part in WM_DELETE_WINDOW"
wait_for_frame "$main" running
colours=$(colours_in "$SHOT" "$(area 0 30 1200 675)")
[ "$colours" -gt 50 ] || fail "the frame shows only $colours colours: $SHOT"
pass "frame drawn with $colours colours: $SHOT"

request_close "$main"
expect_exit 0
pass "WM_DELETE_WINDOW ends the program with exit code 0"
