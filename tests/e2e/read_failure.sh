# A model that is no 3ds file: the program says so in a message box with one OK button
# and, however the box is closed, ends with exit code 0. The box must not need the X
# server's core fonts (a bare Xvfb has none).
source "$(dirname "$0")/e2e_common.bash"

not_3ds="$E2E_TMP/notes.3ds"
echo "plain text, not a model" >"$not_3ds"

# Starts the program on the file and waits for the box; sets BOX and SHOT.
show_box() {
    start_program "$not_3ds"
    find_window 'Quintarra SSE2'
    local main=$WINDOW
    find_window Quintarra
    BOX=$WINDOW
    xprop -id "$BOX" WM_TRANSIENT_FOR | grep -q "$(printf '%#x' "$main")" ||
        fail "the box is not kept above the program's window"
    window_geometry "$BOX"
    # The text and the button: dark glyphs on the light box, well more than a border. A
    # loaded machine may take a while to draw them.
    local i dark=0
    for i in $(seq 20); do
        sleep 0.5
        screenshot "$1"
        dark=$(convert "$SHOT" -crop "$(area 0 0 "$WIN_W" "$WIN_H")" +repage -colorspace Gray \
            -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
        [ "$dark" -gt 200 ] && break
    done
    [ "$dark" -gt 200 ] || fail "the box shows no text ($dark dark pixels): $SHOT"
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program did not wait for the box"
    grep -q 'Not an 3ds file' "$E2E_TMP/program.log" &&
        fail "the message went to the output although the box is shown"
    return 0
}

for way in Return Escape button close; do
    show_box "$way"
    case $way in
        Return | Escape) send_keys "$BOX" "$way" ;;
        button)
            # The one button fills the bottom row of the box.
            xdotool mousemove "$((WIN_X + WIN_W / 2))" "$((WIN_Y + WIN_H - 16))" click 1 ||
                fail "cannot click the OK button"
            ;;
        close) request_close "$BOX" ;;
    esac
    expect_exit 0
    pass "box shown ($SHOT), closed by $way: exit code 0"
done

# Where GTK cannot start, SDL's box takes over; where that fails too (no core fonts),
# the text goes to the output. Either way the program ends with exit code 0.
GDK_BACKEND=wayland start_program "$not_3ds"
fallback_box=
for i in $(seq 150); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    if xwininfo -root -children 2>/dev/null | grep -q ' "Quintarra": '; then
        find_window Quintarra
        fallback_box=$WINDOW
        sleep 0.5
        send_keys "$fallback_box" Return
        break
    fi
    sleep 0.1
done
expect_exit 0
if [ -n "$fallback_box" ]; then
    pass "without GTK, SDL's box was shown and closed: exit code 0"
else
    grep -qx 'Not an 3ds file or read error\.' "$E2E_TMP/program.log" ||
        fail "without GTK or SDL's box, the text is not in the output"
    pass "without GTK or SDL's box, the text went to the output: exit code 0"
fi
