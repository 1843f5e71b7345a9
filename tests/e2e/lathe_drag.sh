# The lathe in the real window: F2 three times brings the side panel at (800, 305), and
# dragging control point P0's marker with the left button moves it. A drag over the panel's
# area while the model is shown moves nothing.
source "$(dirname "$0")/e2e_common.bash"

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" model
# Before the panel was ever drawn, a press there would read marker 0, which is P0.
xdotool mousemove --window "$main" 1000 500 mousedown 1 mousemove --window "$main" 1100 600 ||
    fail "cannot drag over the panel's area"
sleep 0.2
xdotool mouseup 1 || fail "cannot release the button"
send_keys "$main" F2 F2 F2
sleep 1
screenshot lathe
before=$SHOT
# The panel's dark grey background fills most of its 400 x 400 pixels.
panel_grey=$(count_colour "$before" "$(area 800 305 400 400)" 'rgb(31,31,31)')
[ "$panel_grey" -gt 100000 ] || fail "no side panel at (800, 305) ($panel_grey grey pixels): $before"
# P0 starts at (10, 20): its marker covers panel columns 5..9 and rows 18..22.
old_red=$(count_colour "$before" "$(area 805 323 5 5)" 'rgb(255,0,0)')
[ "$old_red" -ge 20 ] || fail "no marker for P0 at its start ($old_red red pixels): $before"
pass "side panel shown with P0's marker: $before"

xdotool mousemove --window "$main" 807 325 mousedown 1 || fail "cannot press the button"
for step in 40 80 120 160 200; do
    xdotool mousemove --window "$main" $((800 + step)) $((305 + step)) || fail "cannot move"
    sleep 0.1
done
xdotool mouseup 1 || fail "cannot release the button"
sleep 1
screenshot dragged
# P0 now at (200, 200): marker columns 195..199, rows 198..202.
new_red=$(count_colour "$SHOT" "$(area 995 503 5 5)" 'rgb(255,0,0)')
old_red=$(count_colour "$SHOT" "$(area 805 323 5 5)" 'rgb(255,0,0)')
[ "$new_red" -ge 10 ] && [ "$old_red" -eq 0 ] ||
    fail "P0 did not follow the drag ($new_red red at the new place, $old_red at the old): $SHOT"
pass "dragging moved P0: $SHOT"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
