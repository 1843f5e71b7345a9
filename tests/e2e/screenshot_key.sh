# F12 in the real window: the window image saved as quintarra-YYYYMMDD-HHMMSS.png in the
# XDG pictures folder, equal to what the window shows; "saved NAME" in the title and on
# stderr, the title back after two seconds; a folder that cannot be written named with the
# reason instead.
source "$(dirname "$0")/e2e_common.bash"

export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config"
mkdir -p "$HOME/Pics" "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Pics"' >"$XDG_CONFIG_HOME/user-dirs.dirs"

title_of() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }

start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" start

# A still window, so the screen can be compared with the saved file: the lathe view (its
# upper right keeps the last whole frame, the panel is drawn unscaled), zoomed out until
# the spinning object is one point, drawn as nodes.
send_keys "$main" F2 F2 F2
sleep 0.5
send_keys "$main" $(printf 'F4 %.0s' $(seq 40)) space space space
sleep 1
screenshot still
still=$SHOT
window_geometry "$main"

send_keys "$main" F12
pressed=$(date +%s%N)
sleep 0.3
title=$(title_of "$main")
saved=$(ls "$HOME/Pics")
[ "$(wc -l <<<"$saved")" -eq 1 ] && [[ "$saved" =~ ^quintarra-[0-9]{8}-[0-9]{6}\.png$ ]] ||
    fail "F12 wrote '$saved' into the pictures folder"
[ "$title" = "Quintarra SSE2 - saved $saved" ] || fail "title after F12: '$title'"
grep -q "saved $saved" "$E2E_TMP/program.log" || fail "stderr does not say 'saved $saved'"
pass "F12 wrote $saved and said so in the title and on stderr"

size=$(identify -format '%wx%h' "$HOME/Pics/$saved")
[ "$size" = 1200x705 ] || fail "the saved image is $size"
screenshot after
diff_window=$(compare -metric AE "$still" "$SHOT" null: 2>&1)
[ "$diff_window" = 0 ] || fail "the window changed ($diff_window pixels) while saving: $SHOT"
convert "$still" -crop "$(area 0 0 1200 705)" +repage "$E2E_TMP/window.png"
diff_saved=$(compare -metric AE "$E2E_TMP/window.png" "$HOME/Pics/$saved" null: 2>&1)
[ "$diff_saved" = 0 ] || fail "the saved image differs from the window in $diff_saved pixels"
colours=$(identify -format '%k' "$HOME/Pics/$saved")
[ "$colours" -gt 20 ] || fail "the saved image has only $colours colours"
pass "the saved PNG equals the window image ($colours colours); frame and strip unchanged"

back=
for _ in $(seq 60); do
    if [ "$(title_of "$main")" = 'Quintarra SSE2' ]; then
        back=$((($(date +%s%N) - pressed) / 1000000))
        break
    fi
    sleep 0.1
done
[ -n "$back" ] || fail "the title did not come back within 6 s: '$(title_of "$main")'"
[ "$back" -ge 1800 ] || fail "the title came back after $back ms, before two seconds"
pass "the title is back after $back ms"

send_keys "$main" Escape
expect_exit 0

# No user-dirs.dirs: the home folder, which here does not exist.
rm -f "$XDG_CONFIG_HOME/user-dirs.dirs"
export HOME="$E2E_TMP/gone"
start_program "$(pick_model)"
find_window 'Quintarra SSE2'
main=$WINDOW
wait_for_frame "$main" gone
send_keys "$main" F12
sleep 0.3
title=$(title_of "$main")
[[ "$title" == "Quintarra SSE2 - cannot save quintarra-"*".png in $HOME: No such file or directory" ]] ||
    fail "title for a missing folder: '$title'"
grep -q "cannot save quintarra-.*in $HOME: No such file or directory" "$E2E_TMP/program.log" ||
    fail "stderr does not give the reason"
[ ! -e "$HOME" ] || fail "the missing folder was made"
pass "a folder that is not there: '$title'"
send_keys "$main" Escape
expect_exit 0
