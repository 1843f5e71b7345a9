# The demo presents its software frame without a second renderer: after start-up with the
# bundled model it runs no software-GL rasteriser threads and stays small; SIGTERM ends it
# as closing the window does, with exit code 0.
source "$(dirname "$0")/e2e_common.bash"

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
wait_for_frame "$WINDOW" started
sleep 1

status=/proc/$PROGRAM_PID/status
threads=$(awk '/^Threads:/ { print $2 }' "$status")
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "$status")
names=$(cat /proc/"$PROGRAM_PID"/task/*/comm | sort | uniq -c | tr -s ' \n' ' ')
if grep -q llvmpipe /proc/"$PROGRAM_PID"/task/*/comm; then
    fail "software-GL rasteriser threads run: $threads threads ($names)"
fi
# The sanitizers' shadow memory counts as resident, so the size says nothing there.
if ldd "$QUINTARRA" | grep -q libasan; then
    pass "$threads threads ($names), $((rss_kb / 1024)) MB resident (sanitizer build, not limited)"
else
    [ "$rss_kb" -lt $((64 * 1024)) ] || fail "$((rss_kb / 1024)) MB resident, not under 64 MB"
    pass "$threads threads ($names), $((rss_kb / 1024)) MB resident"
fi
screenshot frame
# The frame still reaches the screen: the model is drawn below the strip.
drawn=$(colours_in "$SHOT" "$(area 0 30 1200 675)")
[ "$drawn" -gt 20 ] || fail "only $drawn colours in the frame: $SHOT"
pass "the frame is shown: $SHOT"

kill -TERM "$PROGRAM_PID"
expect_exit 0
pass "SIGTERM ends the demo with exit code 0"
