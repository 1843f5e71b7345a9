# Taking hold of the model in the real window, a screenshot after each step: S holds the
# model still, a left drag turns it, the wheel zooms, a right drag pans, R gives the start
# frame back to the pixel, U turns another axis up, V fits, I shows the overlay, Right and
# Left step through the folder (a broken file skipped and named), and a file rewritten in
# pieces is shown once it is whole. Escape ends the program with 0.
source "$(dirname "$0")/e2e_common.bash"

# Pixels of the frame area that differ between shots $1 and $2.
frame_differs() {
    convert "$1" -crop "$(area 0 30 1200 675)" +repage "$E2E_TMP/a.png"
    convert "$2" -crop "$(area 0 30 1200 675)" +repage "$E2E_TMP/b.png"
    compare -metric AE "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1 | cut -d' ' -f1
}
# The drawn box of the frame area as "W H X Y".
drawn_box() {
    convert "$1" -crop "$(area 0 30 1200 675)" +repage -fuzz 3% -trim -format '%w %h %X %Y' info:
}
# Lit pixels in the frame's outermost rows and columns.
lit_on_edge() {
    local total=0 edge
    for edge in "1200 1 0 0" "1200 1 0 674" "1 675 0 0" "1 675 1199 0"; do
        set -- $edge
        total=$((total + $(convert "$SHOT" -crop "$(area $3 $((30 + $4)) $1 $2)" +repage \
            -colorspace gray -threshold 3% -format '%[fx:round(mean*w*h)]' info:)))
    done
    echo "$total"
}
# Takes shot $1 once the frame has stopped changing (the spin is still).
settled_shot() {
    sleep 0.6
    screenshot "$1"
}

models=$E2E_TMP/models
mkdir -p "$models"
[ -f "$SOURCE_DIR/examples/torus_knot.3ds" ] && [ -f "$SOURCE_DIR/examples/dense_torus.3ds" ] ||
    fail "the bundled examples are missing"
cp "$SOURCE_DIR/examples/torus_knot.3ds" "$models/a_knot.3ds"
cp "$SOURCE_DIR/examples/dense_torus.3ds" "$models/b_torus.3ds"
printf 'v 1 2\nf 1 2 9\n' >"$models/c_broken.obj"

start_program "$models/a_knot.3ds"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" start

send_keys "$main" s s
settled_shot still
still=$SHOT
settled_shot still_again
[ "$(frame_differs "$still" "$SHOT")" -eq 0 ] || fail "S S did not hold the model still: $SHOT"
pass "S twice: the spin is still: $still"

xdotool mousemove --window "$main" 400 300 mousedown 1 || fail "cannot press the button"
for x in 430 460 490 520; do
    xdotool mousemove --window "$main" $x 320 || fail "cannot move"
    sleep 0.05
done
xdotool mouseup 1 || fail "cannot release the button"
settled_shot turned
[ "$(frame_differs "$still" "$SHOT")" -gt 1000 ] || fail "a left drag did not turn the model: $SHOT"
pass "a left drag turned the model: $SHOT"

read -r w0 h0 x0 y0 <<<"$(drawn_box "$SHOT")"
xdotool mousemove --window "$main" 300 300 mousedown 3 || fail "cannot press the right button"
for x in 250 200 150; do
    xdotool mousemove --window "$main" $x 300 || fail "cannot move"
    sleep 0.05
done
xdotool mouseup 3 || fail "cannot release the right button"
settled_shot panned
read -r w1 h1 x1 y1 <<<"$(drawn_box "$SHOT")"
[ $((x0 - x1)) -ge 145 ] && [ $((x0 - x1)) -le 155 ] && [ "$w1" -eq "$w0" ] ||
    fail "a right drag of 150 pixels did not pan as far ($x0 -> $x1, width $w0 -> $w1): $SHOT"
pass "a right drag of 150 pixels panned the model as far ($x0 -> $x1): $SHOT"

xdotool mousemove --window "$main" 600 370 click 4 click 4 || fail "cannot turn the wheel"
settled_shot wheel
read -r w2 h2 x2 y2 <<<"$(drawn_box "$SHOT")"
[ $((w2 * h2)) -gt $((w1 * h1 * 12 / 10)) ] || fail "the wheel did not zoom in ($w1x$h1 -> $w2x$h2): $SHOT"
pass "two notches away zoomed in ($w1 x $h1 -> $w2 x $h2): $SHOT"

send_keys "$main" r
settled_shot reset
[ "$(frame_differs "$still" "$SHOT")" -eq 0 ] || fail "R did not give the start frame back: $SHOT"
pass "R: the start frame again, to the pixel: $SHOT"

send_keys "$main" u
settled_shot up
[ "$(frame_differs "$still" "$SHOT")" -gt 1000 ] || fail "U did not turn another axis up: $SHOT"
pass "U: another axis up: $SHOT"

send_keys "$main" v
settled_shot fit
[ "$(lit_on_edge)" -eq 0 ] || fail "V left the model on the frame's edge: $SHOT"
pass "V: nothing on the frame's edge: $SHOT"

send_keys "$main" i
settled_shot overlay
white=$(count_colour "$SHOT" "$(area 10 40 300 90)" 'rgb(255,255,255)')
[ "$white" -gt 3000 ] || fail "I showed no overlay ($white white pixels): $SHOT"
pass "I: the overlay ($white white pixels): $SHOT"
send_keys "$main" i
settled_shot no_overlay
no_overlay=$SHOT
white=$(count_colour "$SHOT" "$(area 10 40 300 90)" 'rgb(255,255,255)')
[ "$white" -lt 500 ] || fail "I again left the overlay ($white white pixels): $SHOT"

send_keys "$main" Right
settled_shot right
title=$(window_title "$main")
[ "$title" = "Quintarra SSE2 - b_torus.3ds (2/3)" ] || fail "Right: the title is '$title'"
[ "$(frame_differs "$no_overlay" "$SHOT")" -gt 1000 ] || fail "Right did not show the next model: $SHOT"
pass "Right: the next file, '$title': $SHOT"
torus=$SHOT

send_keys "$main" Right
settled_shot wrapped
title=$(window_title "$main")
grep -q "c_broken.obj" "$E2E_TMP/program.log" || fail "the broken file was not named on stderr"
[[ "$title" == *c_broken.obj* ]] || fail "the title does not name the broken file: '$title'"
[ "$(frame_differs "$no_overlay" "$SHOT")" -eq 0 ] || fail "Right did not wrap to the first file: $SHOT"
pass "Right again: c_broken.obj skipped and named, round to the first file: $SHOT"
knot=$SHOT
send_keys "$main" Left
settled_shot left
[ "$(frame_differs "$torus" "$SHOT")" -eq 0 ] ||
    fail "Left did not skip the broken file back to b_torus.3ds: $SHOT"
pass "Left: past the broken file to b_torus.3ds: $SHOT"

# The shown file rewritten slowly with the knot, in three pieces: the knot is shown once the
# file is whole, in the view as it is.
size=$(stat -c %s "$models/a_knot.3ds")
third=$((size / 3 + 1))
for piece in 0 1 2; do
    dd if="$models/a_knot.3ds" of="$models/b_torus.3ds" bs="$third" skip="$piece" seek="$piece" \
        count=1 conv=notrunc status=none || fail "cannot write piece $piece"
    [ "$piece" -eq 0 ] && truncate -s "$third" "$models/b_torus.3ds"
    sleep 0.1
done
sleep 1
settled_shot rewritten
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended while the file was rewritten"
[ "$(frame_differs "$knot" "$SHOT")" -eq 0 ] || fail "the rewritten file is not shown: $SHOT"
pass "the file rewritten in pieces is shown once whole: $SHOT"

send_keys "$main" Escape
expect_exit 0
pass "Escape ends the program with exit code 0"
