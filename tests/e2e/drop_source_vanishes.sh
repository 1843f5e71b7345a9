# A drag whose source closes its connection after XdndEnter and XdndPosition: the program's
# answer goes to a window that no longer exists, and the X error about it must not end the
# demo. The model stays and turns, and a later drop is still taken.
source "$(dirname "$0")/e2e_common.bash"

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" before
before=$(lit_pixels "$SHOT")

for i in 1 2 3; do
    x_client vanish "$main" 600 400 || fail "the vanishing drag could not start (helper exit $?)"
    sleep 0.3
done
sleep 1
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended when the drag source vanished"
grep -q 'ignored an X error about window' "$E2E_TMP/program.log" ||
    fail "no X error was met: the test did not reach the fault"

screenshot after1
one=$SHOT
sleep 0.5
screenshot after2
two=$SHOT
now=$(lit_pixels "$two")
[ "$now" -gt $((before / 2)) ] || fail "the model is gone ($now lit pixels, $before before): $two"
[ "$(convert "$one" -crop "$(area 0 30 1200 675)" +repage -format '%#' info:)" != \
  "$(convert "$two" -crop "$(area 0 30 1200 675)" +repage -format '%#' info:)" ] ||
    fail "the model no longer turns: $one $two"
pass "three vanished drag sources later the model still turns: $two"

square="$E2E_TMP/square.obj"
printf 'v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n' >"$square"
drop_file "$main" 600 400 "$square"
sleep 1
screenshot dropped
lit=$(lit_pixels "$SHOT")
[ "$lit" -gt 0 ] && [ "$lit" -lt 4000 ] || fail "a drop after them is not taken ($lit lit): $SHOT"
pass "a drop after them is taken: $SHOT"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
