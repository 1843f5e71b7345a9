# With no font that fontconfig can find, the window does not open and the program says
# which package to install, instead of showing a window without its mode name.
source "$(dirname "$0")/e2e_common.bash"

cat >"$E2E_TMP/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$E2E_TMP/font-cache</cachedir></fontconfig>
CONF
FONTCONFIG_FILE="$E2E_TMP/fonts.conf" start_program "$(pick_model)"
expect_exit 1
grep -q 'fonts-dejavu-core' "$E2E_TMP/program.log" || fail "the error does not name the font package"
pass "no font: exit code 1 and the package named"
