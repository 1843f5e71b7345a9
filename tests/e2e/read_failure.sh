# A model that is no 3ds file: the program says so in a message box with one OK button
# and, once it is closed, ends with exit code 0.
source "$(dirname "$0")/e2e_common.bash"

not_3ds="$E2E_TMP/notes.3ds"
echo "plain text, not a model" >"$not_3ds"
start_program "$not_3ds"
find_window Quintarra
box=$WINDOW
sleep 0.5
screenshot message
window_geometry "$box"
colours=$(colours_in "$SHOT" "$(area 0 0 "$WIN_W" "$WIN_H")")
[ "$colours" -gt 2 ] || fail "the message box is blank: $SHOT"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program did not wait for the message box"
pass "message box shown ($colours colours): $SHOT"

send_keys "$box" Return
expect_exit 0
pass "closing the message ends the program with exit code 0"
