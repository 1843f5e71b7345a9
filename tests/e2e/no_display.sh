# The demo needs a screen: with no X11 or Wayland display it says so in one line and ends
# with exit code 1 at once, before it reads the model or opens the dialog; the headless
# modes go on working without one.
source "$(dirname "$0")/e2e_common.bash"

# A display number no server listens on, by file or by abstract socket.
absent=4711
while [ -e "/tmp/.X11-unix/X$absent" ] || grep -q "X11-unix/X$absent\$" /proc/net/unix; do
    absent=$((absent + 1))
done

check_refused() {
    local what=$1
    shift
    local start end code=0
    start=$(date +%s%N)
    "$@" >"$E2E_TMP/program.log" 2>&1 || code=$?
    end=$(date +%s%N)
    [ "$code" -eq 1 ] || fail "$what: exit code $code instead of 1"
    [ $(((end - start) / 1000000)) -lt 1000 ] || fail "$what: took $(((end - start) / 1000000)) ms"
    # One line, naming what is missing (the missing model was never looked at).
    [ "$(wc -l <"$E2E_TMP/program.log")" -eq 1 ] || fail "$what: not one line of output"
    grep -q '^quintarra: no X11 or Wayland display' "$E2E_TMP/program.log" ||
        fail "$what: the message does not name the missing display"
    pass "$what: $(cat "$E2E_TMP/program.log") ($(((end - start) / 1000000)) ms)"
}

check_refused "no DISPLAY" env -u DISPLAY -u WAYLAND_DISPLAY "$QUINTARRA" "$E2E_TMP/missing.3ds"
check_refused "no DISPLAY, the open dialog" env -u DISPLAY -u WAYLAND_DISPLAY "$QUINTARRA"
check_refused "DISPLAY=:$absent" env DISPLAY=":$absent" "$QUINTARRA" "$E2E_TMP/missing.3ds"

env -u DISPLAY -u WAYLAND_DISPLAY "$QUINTARRA" --snapshot "$E2E_TMP/shot.png" "$(pick_model)" \
    >"$E2E_TMP/program.log" 2>&1 || fail "--snapshot without a display failed"
[ -s "$E2E_TMP/shot.png" ] || fail "--snapshot without a display wrote no image"
env -u DISPLAY -u WAYLAND_DISPLAY "$QUINTARRA" --info "$(pick_model)" >"$E2E_TMP/program.log" 2>&1 ||
    fail "--info without a display failed"
pass "--snapshot and --info work without a display"
