# Without a model on the command line the program asks for one in the open dialog:
# cancelling ends it with exit code 0, and a chosen file is shown.
source "$(dirname "$0")/e2e_common.bash"

start_program
find_window Open
dialog=$WINDOW
sleep 0.5
screenshot dialog
window_geometry "$dialog"
colours=$(colours_in "$SHOT" "$(area 0 0 "$WIN_W" "$WIN_H")")
[ "$colours" -gt 2 ] || fail "the dialog is blank: $SHOT"
pass "open dialog shown: $SHOT"

send_keys "$dialog" Escape
expect_exit 0
pass "cancelling the dialog ends the program with exit code 0"

model=$(pick_model)
start_program
find_window Open
dialog=$WINDOW
# The location entry takes a typed path; typing slowly keeps its completion out of the way.
send_keys "$dialog" ctrl+l
sleep 0.5
xdotool type --delay 20 "$model" || fail "cannot type the path"
sleep 1
xdotool key Return || fail "cannot press Return"
if ! window_gone Open 10; then
    screenshot stuck
    fail "the dialog did not take the typed path: $SHOT"
fi
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" chosen
colours=$(colours_in "$SHOT" "$(area 0 30 1200 675)")
[ "$colours" -gt 50 ] || fail "the chosen model is not shown ($colours colours): $SHOT"
pass "the chosen model is shown and the dialog is gone: $SHOT"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
