# Files dropped on the window through a real XDND drag from a small client: a good model
# replaces the one shown; a broken one is named with its cause in the title and on stderr,
# while the model dropped before goes on turning, and no box stops the frames.
source "$(dirname "$0")/e2e_common.bash"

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
said="Cannot open $broken: the importer cannot read the file."
title=
for i in $(seq 50); do
    title=$(window_title "$main")
    [ "$title" = "Quintarra SSE2 - $said" ] && break
    sleep 0.1
done
[ "$title" = "Quintarra SSE2 - $said" ] || fail "the title does not name the failure: '$title'"
grep -qxF "quintarra: $said" "$E2E_TMP/program.log" || fail "stderr does not name the failure"
xwininfo -root -children | grep -q ' "Quintarra": ' && fail "a message box was shown"
pass "a broken drop is named in the title and on stderr: $title"

# While the title says so, the frames go on: the square still turns.
screenshot still1
one=$SHOT
sleep 0.5
expect_square still2 "the square is gone after the broken drop"
two=$SHOT
[ "$(convert "$one" -crop "$(area 0 30 1200 675)" +repage -format '%#' info:)" != \
  "$(convert "$two" -crop "$(area 0 30 1200 675)" +repage -format '%#' info:)" ] ||
    fail "the square no longer turns: $one $two"
pass "after the broken drop the square is still turning: $two"
for i in $(seq 100); do
    [ "$(window_title "$main")" = 'Quintarra SSE2' ] && break
    sleep 0.1
done
[ "$(window_title "$main")" = 'Quintarra SSE2' ] || fail "the title keeps the failure"
pass "the title is the program's own again"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
