# Without a model on the command line the program asks for one in the open dialog:
# cancelling ends it with exit code 0, a chosen file is shown, and the dialog opens in the
# current folder with "All models" selected.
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

# Started in a folder holding a note and one OBJ model, the dialog lists the model first and
# alone, so Return opens it. In GTK's Recent place or with "3ds objects" Return would open
# nothing; with "All files" it would open the note (it sorts first), which fails to read.
folder="$E2E_TMP/my models"
mkdir -p "$folder"
printf 'not a model\n' >"$folder/a_notes.txt"
# A torus of 24 x 12 quads, two triangles each.
awk 'BEGIN {
    pi = atan2(0, -1)
    for (i = 0; i < 24; i++) for (j = 0; j < 12; j++) {
        u = 2 * pi * i / 24; v = 2 * pi * j / 12
        printf "v %f %f %f\n", (2 + cos(v)) * cos(u), (2 + cos(v)) * sin(u), sin(v)
    }
    for (i = 0; i < 24; i++) for (j = 0; j < 12; j++) {
        a = i * 12 + j + 1; b = ((i + 1) % 24) * 12 + j + 1
        c = ((i + 1) % 24) * 12 + (j + 1) % 12 + 1; d = i * 12 + (j + 1) % 12 + 1
        printf "f %d %d %d\nf %d %d %d\n", a, b, c, a, c, d
    }
}' >"$folder/b_torus.obj"
pushd "$folder" >/dev/null || fail "cannot enter $folder"
start_program
popd >/dev/null || fail "cannot leave $folder"
find_window Open
dialog=$WINDOW
sleep 0.5
screenshot start_folder
send_keys "$dialog" Return
if ! window_gone Open 10; then
    screenshot start_folder_stuck
    fail "Return did not open the folder's model: $SHOT"
fi
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" start_folder_chosen
sleep 1
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended: the chosen file was not a model"
xwininfo -root -children | grep -q ' "Quintarra": ' && fail "a read failure was reported"
screenshot start_folder_chosen
colours=$(colours_in "$SHOT" "$(area 0 30 1200 675)")
[ "$colours" -gt 2 ] || fail "the torus is not shown ($colours colours): $SHOT"
pass "the dialog opened in the current folder with All models, Return took the model: $SHOT"
send_keys "$main" Escape
expect_exit 0
