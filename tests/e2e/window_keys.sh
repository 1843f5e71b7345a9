# The real window: its class, size and hints, a drawn frame, keys reaching the program
# (Space blackens the strip and prints the next mode's name), and Escape ending it with 0.
source "$(dirname "$0")/e2e_common.bash"

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW

xprop -id "$main" WM_CLASS | grep -q '"morvel", "morvel"' || fail "WM_CLASS is not morvel"
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
grep -q 'minimum size: 1200 by 705' <<<"$hints" && grep -q 'maximum size: 1200 by 705' <<<"$hints" ||
    fail "the window can be resized: $hints"
window_geometry "$main"
[ "$WIN_W" -eq 1200 ] && [ "$WIN_H" -eq 705 ] || fail "client area ${WIN_W}x${WIN_H}"
pass "window class morvel, fixed 1200 x 705 client area"

wait_for_frame "$main" first
first=$SHOT
frame_colours=$(colours_in "$first" "$(area 0 30 1200 675)")
[ "$frame_colours" -gt 50 ] || fail "the frame shows only $frame_colours colours: $first"
[ "$(pixel_at "$first" $((WIN_X + 1100)) $((WIN_Y + 15)))" = "srgb(192,192,192)" ] ||
    fail "the strip right of the name is not the light grey background: $first"
pass "frame drawn with $frame_colours colours, mode name printed: $first"

send_keys "$main" space
sleep 1
screenshot space
after=$SHOT
[ "$(pixel_at "$after" $((WIN_X + 1100)) $((WIN_Y + 15)))" = "srgb(0,0,0)" ] ||
    fail "Space did not blacken the strip: $after"
old_name=$(convert "$first" -crop "$(area 10 10 288 16)" +repage -format '%#' info:)
new_name=$(convert "$after" -crop "$(area 10 10 288 16)" +repage -format '%#' info:)
[ "$old_name" != "$new_name" ] || fail "Space did not change the mode name: $after"
pass "Space reached the program: strip black, new mode name"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
