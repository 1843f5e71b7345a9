# `cmake --install` into a fresh prefix: every file in place with its mode, the MIME database
# under the prefix rebuilt (or the reason it was not given), the launcher entry valid, both
# entries naming the installed binary and only types the database knows, the icons of the
# right sizes, the manual page rendering, and the installed program answering.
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
grep -qx -- "-- MIME database: rebuilt in $PREFIX/share/mime" "$PREFIX.log" ||
    fail "the install did not rebuild the MIME database: $(grep MIME "$PREFIX.log")"
rm -f "$PREFIX.log"

expected="bin/quintarra 755
libexec/quintarra/quintarra-record 755
share/applications/quintarra.desktop 644
share/icons/hicolor/256x256/apps/quintarra.png 644
share/icons/hicolor/48x48/apps/quintarra.png 644
share/man/man1/quintarra.1 644
share/mime/packages/quintarra.xml 644
share/thumbnailers/quintarra.thumbnailer 644"
# The rest of share/mime is the database update-mime-database wrote from the package file.
actual=$(cd "$PREFIX" && find . -type f -printf '%P %m\n' | grep -v '^share/mime/[^p]' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"
for built in mime.cache model/x.ply.xml model/vnd.collada+xml.xml model/x.fbx.xml model/x.off.xml; do
    [ -s "$PREFIX/share/mime/$built" ] || fail "the MIME database under the prefix has no $built"
done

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
# The entry's command as a file manager runs it, %i %o %s filled in.
command=$(sed -n 's/^Exec=//p' "$thumbnailer")
command=${command//%i/$(dirname "$0")/../../examples/torus_knot.3ds}
command=${command//%o/$PREFIX/preview.png}
command=${command//%s/96}
(unset DISPLAY WAYLAND_DISPLAY && sh -c "$command") 2>"$PREFIX/preview.err" ||
    fail "the thumbnailer entry's command fails: $(cat "$PREFIX/preview.err")"
[ "$(identify -format '%m %wx%h' "$PREFIX/preview.png")" = "PNG 96x96" ] ||
    fail "the thumbnailer entry's command wrote no 96 px preview"
rm -f "$PREFIX/preview.png" "$PREFIX/preview.err"
# Both entries name the same types, each one the system's database or ours defines.
[ "$(grep ^MimeType= "$desktop")" = "$(grep ^MimeType= "$thumbnailer")" ] ||
    fail "the entries name different types"
for type in $(grep -h ^MimeType= "$desktop" | cut -d= -f2 | tr ';' '\n'); do
    grep -q "<mime-type type=\"$type\"" /usr/share/mime/packages/freedesktop.org.xml \
        "$PREFIX/share/mime/packages/quintarra.xml" || fail "no MIME database defines $type"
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
for item in --thumbnail --snapshot --record --grid XDG_PICTURES_DIR quintarra.xml; do
    grep -q -- "$item" <<<"$page" || fail "the manual page does not mention $item"
done
# Every key of the window, in the manual page's KEYS and in --help.
keys=$(sed -n '/^KEYS/,/^EXIT STATUS/p' <<<"$page")
usage=$("$PREFIX/bin/quintarra" --help)
for key in Space F1 F2 F3 F4 F5 F6 F7 F8 F12 Tab 'keypad +' 'keypad -' S U R V I Left Right \
    mouse wheel 'drop a file' Escape; do
    grep -qw -- "$key" <<<"$keys" || fail "the manual page's KEYS has no $key"
    grep -qw -- "$key" <<<"$usage" || fail "--help does not name the key $key"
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

# Where the database cannot be rebuilt the install says how to do it later; a staged install
# (a package being built) leaves it to the package manager. Neither writes a database.
other=$(mktemp -d)
mkdir "$other/bin"
PATH=$other/bin "$(command -v cmake)" --install "$BUILD_DIR" --prefix "$other/prefix" >"$other/log" 2>&1 ||
    fail "install without update-mime-database: $(cat "$other/log")"
grep -q "update-mime-database is not installed; once it is, run 'update-mime-database $other/prefix/share/mime'" \
    "$other/log" || fail "without update-mime-database the install says: $(grep MIME "$other/log")"
DESTDIR=$other/stage cmake --install "$BUILD_DIR" --prefix /usr >"$other/log" 2>&1 ||
    fail "staged install: $(cat "$other/log")"
grep -q "MIME database: not rebuilt in a staged install" "$other/log" ||
    fail "a staged install says: $(grep MIME "$other/log")"
grep -qx "Exec=/usr/bin/quintarra %f" "$other/stage/usr/share/applications/quintarra.desktop" ||
    fail "a staged install's launcher names the staging folder"
for tree in "$other/prefix" "$other/stage/usr"; do
    [ "$(ls "$tree/share/mime")" = packages ] || fail "a database was written in $tree: $(ls "$tree/share/mime")"
done
rm -rf "$other"
echo "ok (install_tree): $(wc -l <<<"$actual") files, entries valid, manual page renders"
