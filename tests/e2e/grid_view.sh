# The grid view in the real window: F8 shows the fourteen tiles with the current technique
# outlined, Space moves the outline, F8 goes back to the single view; Escape ends with 0.
source "$(dirname "$0")/e2e_common.bash"

outline='srgb(255,208,0)'
# The colour at the middle of the left edge of tile $2 (0..15, four a row) in shot $1.
tile_edge() {
    local x=$(($2 % 4 * 300 + 1)) y=$((30 + $2 / 4 * 168 + 84))
    pixel_at "$1" $((WIN_X + x)) $((WIN_Y + y))
}

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" start
[ "$(tile_edge "$SHOT" 11)" != "$outline" ] || fail "an outline before F8: $SHOT"

send_keys "$main" F8
sleep 1
screenshot grid
[ "$(tile_edge "$SHOT" 11)" = "$outline" ] || fail "F8: the current technique is not outlined: $SHOT"
# Fourteen pictures side by side: every technique's tile shows more than its background.
for tile in 1 5 9 13; do
    x=$((tile % 4 * 300 + 20)) y=$((30 + tile / 4 * 168 + 30))
    [ "$(colours_in "$SHOT" "$(area $x $y 260 120)")" -gt 10 ] || fail "tile $tile is empty: $SHOT"
done
pass "F8: the grid with tile 11 outlined: $SHOT"

send_keys "$main" space
sleep 1
screenshot grid_space
[ "$(tile_edge "$SHOT" 12)" = "$outline" ] && [ "$(tile_edge "$SHOT" 11)" != "$outline" ] ||
    fail "Space did not move the outline to tile 12: $SHOT"
pass "Space: the outline moved on to tile 12: $SHOT"

send_keys "$main" F8
sleep 1
screenshot single
[ "$(tile_edge "$SHOT" 12)" != "$outline" ] || fail "F8 did not leave the grid: $SHOT"
pass "F8 again: the single view: $SHOT"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
