# The view and scene keys in the real window, a screenshot after each: Space (strip black,
# new name), F1 (the trail keeps earlier frames lit), F3 (the picture grows), F2 (another
# object), then Escape ending the program with 0.
source "$(dirname "$0")/e2e_common.bash"

# The share of the frame area's pixels that are not black, in percent.
lit_percent() {
    convert "$1" -crop "$(area 0 30 1200 675)" +repage -colorspace gray -threshold 3% \
        -format '%[fx:round(mean*100)]' info:
}
# Width times height of the bounding box of what is drawn in the frame area.
drawn_extent() {
    convert "$1" -crop "$(area 0 30 1200 675)" +repage -fuzz 3% -trim \
        -format '%[fx:w*h]' info:
}

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" start
start=$SHOT

send_keys "$main" space
sleep 1
screenshot space
[ "$(pixel_at "$SHOT" $((WIN_X + 1100)) $((WIN_Y + 15)))" = "srgb(0,0,0)" ] ||
    fail "Space did not blacken the strip: $SHOT"
plain=$(lit_percent "$SHOT")
pass "Space: strip black, $plain% of the frame lit: $SHOT"

send_keys "$main" F1
sleep 2
screenshot trail
trail=$(lit_percent "$SHOT")
[ "$trail" -gt $((plain + 5)) ] || fail "F1 left no trail ($trail% lit against $plain%): $SHOT"
pass "F1: the trail lights $trail% of the frame: $SHOT"
send_keys "$main" F1
sleep 1

# The largest drawn extent of five screenshots a fifth of a second apart: one screenshot
# may catch the spinning object edge on, and compare badly with another caught face on.
largest_extent() {
    local i extent largest=0
    for i in 1 2 3 4 5; do
        screenshot "$1"
        extent=$(drawn_extent "$SHOT")
        [ "$extent" -gt "$largest" ] && largest=$extent
        sleep 0.2
    done
    echo "$largest"
}
before=$(largest_extent unzoomed)
send_keys "$main" F3 F3 F3
# Three presses scale by 1.728; the spin changes the outline a little, the zoom a lot. A
# loaded machine may deliver the keys a frame or two late, so look again for a while.
for attempt in 1 2 3 4 5; do
    sleep 1
    after=$(largest_extent zoomed)
    [ "$after" -gt $((before * 13 / 10)) ] && break
done
SHOT="$PWD/e2e-$E2E_NAME-zoomed.png"
[ "$after" -gt $((before * 13 / 10)) ] || fail "F3 did not zoom ($before -> $after): $SHOT"
pass "F3: the drawn area grew from $before to $after pixels: $SHOT"
send_keys "$main" F4 F4 F4
sleep 1

screenshot file_object
file_lit=$(lit_percent "$SHOT")
send_keys "$main" F2
sleep 1
screenshot built_in
shape_lit=$(lit_percent "$SHOT")
[ "$shape_lit" -ne "$file_lit" ] || fail "F2 did not change the object: $SHOT"
pass "F2: the built-in shape lights $shape_lit% of the frame, the model $file_lit%: $SHOT"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
