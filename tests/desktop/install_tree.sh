# `cmake --install` into a fresh prefix: every file in place with its mode, the launcher entry
# valid, both entries naming the installed binary, the icons of the right sizes, the manual
# page rendering, and the installed program answering.
# Called as: bash install_tree.sh BUILD_DIR
set -u
BUILD_DIR=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() {
    echo "FAIL (install_tree): $*" >&2
    exit 1
}

cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$PREFIX.log" 2>&1 || fail "install: $(cat "$PREFIX.log")"
rm -f "$PREFIX.log"

expected="bin/quintarra 755
libexec/quintarra/quintarra-record 755
share/applications/quintarra.desktop 644
share/icons/hicolor/256x256/apps/quintarra.png 644
share/icons/hicolor/48x48/apps/quintarra.png 644
share/man/man1/quintarra.1 644
share/thumbnailers/quintarra.thumbnailer 644"
actual=$(cd "$PREFIX" && find . -type f -printf '%P %m\n' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"

desktop=$PREFIX/share/applications/quintarra.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
grep -qx "Exec=$PREFIX/bin/quintarra %f" "$desktop" || fail "launcher Exec: $(grep ^Exec "$desktop")"
grep -qx 'Icon=quintarra' "$desktop" || fail "launcher icon: $(grep ^Icon "$desktop")"
grep -q '^MimeType=image/x-3ds;' "$desktop" || fail "launcher types: $(grep ^MimeType "$desktop")"

thumbnailer=$PREFIX/share/thumbnailers/quintarra.thumbnailer
head -1 "$thumbnailer" | grep -qx '\[Thumbnailer Entry\]' || fail "thumbnailer group: $(head -1 "$thumbnailer")"
grep -qx "Exec=$PREFIX/bin/quintarra --thumbnail %i %o %s" "$thumbnailer" ||
    fail "thumbnailer Exec: $(grep ^Exec "$thumbnailer")"
grep -q '^MimeType=image/x-3ds;' "$thumbnailer" || fail "thumbnailer types: $(grep ^MimeType "$thumbnailer")"
# Every type either entry names must be one the MIME database knows.
for type in $(grep -h ^MimeType= "$desktop" "$thumbnailer" | cut -d= -f2 | tr ';' '\n' | sort -u); do
    grep -q "<mime-type type=\"$type\"" /usr/share/mime/packages/freedesktop.org.xml ||
        fail "shared-mime-info has no type $type"
done

for size in 256 48; do
    got=$(identify -format '%m %wx%h' "$PREFIX/share/icons/hicolor/${size}x$size/apps/quintarra.png") ||
        fail "icon $size is no image"
    [ "$got" = "PNG ${size}x$size" ] || fail "icon $size is $got"
done

page=$(MANWIDTH=80 man -l "$PREFIX/share/man/man1/quintarra.1" 2>"$PREFIX/man.err") ||
    fail "man -l: $(cat "$PREFIX/man.err")"
[ ! -s "$PREFIX/man.err" ] || fail "man -l warns: $(cat "$PREFIX/man.err")"
for section in NAME SYNOPSIS OPTIONS KEYS 'EXIT STATUS' FILES; do
    grep -q "^$section" <<<"$page" || fail "the manual page has no $section section"
done
for item in --thumbnail --snapshot --record --grid F8 F12 Escape XDG_PICTURES_DIR; do
    grep -q -- "$item" <<<"$page" || fail "the manual page does not mention $item"
done

"$PREFIX/bin/quintarra" --version | grep -q '^quintarra ' || fail "the installed program does not run"
# --record finds the installed recorder, also under a prefix other than the configured one.
frames=$PREFIX/frames
mkdir "$frames"
SDL_VIDEODRIVER=dummy "$PREFIX/bin/quintarra" --record "$frames/f_%d.png" --frames 2 \
    "$(dirname "$0")/../../examples/torus_knot.3ds" 2>"$PREFIX/record.err" ||
    fail "the installed --record: $(cat "$PREFIX/record.err")"
[ -s "$frames/f_1.png" ] && [ -s "$frames/f_2.png" ] || fail "the installed --record wrote $(ls "$frames")"
# Without the recorder, --record says so and fails; the other modes still run.
rm "$PREFIX/libexec/quintarra/quintarra-record" "$frames"/*
SDL_VIDEODRIVER=dummy "$PREFIX/bin/quintarra" --record "$frames/f_%d.png" --frames 2 \
    "$(dirname "$0")/../../examples/torus_knot.3ds" 2>"$PREFIX/record.err"
code=$?
[ "$code" = 1 ] || fail "--record without the recorder ended with $code"
grep -q "^quintarra: cannot record: the recorder is missing (neither .* nor $PREFIX/libexec/quintarra/quintarra-record)$" \
    "$PREFIX/record.err" || fail "--record without the recorder says: $(cat "$PREFIX/record.err")"
[ -z "$(ls "$frames")" ] || fail "--record without the recorder wrote $(ls "$frames")"
"$PREFIX/bin/quintarra" --version | grep -q '^quintarra ' || fail "the program does not run without the recorder"
rm -rf "$frames" "$PREFIX/record.err"
echo "ok (install_tree): $(wc -l <<<"$actual") files, entries valid, manual page renders"
