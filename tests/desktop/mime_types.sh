# The model types as a desktop sees them once installed: `cmake --install` into a fresh prefix
# builds the MIME database there from quintarra.xml, and gio, reading that database over the
# system's, then types every file of the corpus that the program opens as one of the types the
# launcher and the thumbnailer list. The four formats the system's database lacks are typed by
# name and, in copies without an extension, by content.
# Called as: bash mime_types.sh BUILD_DIR PATH_TO_quintarra CORPUS_DIR
set -u
BUILD_DIR=$1
QUINTARRA=$2
CORPUS=$3
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() {
    echo "FAIL (mime_types): $*" >&2
    exit 1
}
if [ ! -d "$CORPUS/models" ] || [ ! -d "$CORPUS/3ds" ]; then
    echo "skip (mime_types): no corpus at $CORPUS"
    exit 77
fi
command -v gio >/dev/null || fail "gio is not installed (libglib2.0-bin)"

PREFIX=$TMP/prefix
cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$TMP/log" 2>&1 || fail "install: $(cat "$TMP/log")"
[ -s "$PREFIX/share/mime/mime.cache" ] || fail "the install built no MIME database: $(grep MIME "$TMP/log")"
listed=$(grep ^MimeType= "$PREFIX/share/applications/quintarra.desktop" | cut -d= -f2)
thumbnailed=$(grep ^MimeType= "$PREFIX/share/thumbnailers/quintarra.thumbnailer" | cut -d= -f2)
[ "$listed" = "$thumbnailed" ] || fail "the launcher lists $listed, the thumbnailer $thumbnailed"

# Our database over the system's, and no user database in between.
mkdir "$TMP/home"
type_of() {
    XDG_DATA_HOME=$TMP/home XDG_DATA_DIRS=$PREFIX/share:/usr/share \
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}

# What the formats that need our database must come out as.
declare -A expected=([ply]=model/x.ply [dae]=model/vnd.collada+xml [fbx]=model/x.fbx [off]=model/x.off)
declare -A seen=()
typed=0
for path in "$CORPUS"/3ds/*.3ds "$CORPUS"/models/*.{obj,stl,ply,gltf,glb,dae,fbx,off}; do
    [ -f "$path" ] || continue
    # A file the program refuses (a text file named .3ds, say) may be typed as anything.
    "$QUINTARRA" --info "$path" >/dev/null 2>&1 || continue
    name=${path##*/}
    ext=${name##*.}
    type=$(type_of "$path")
    [[ ";$listed" == *";$type;"* ]] || fail "$name is typed $type, which the entries do not list"
    if [ -n "${expected[$ext]:-}" ]; then
        [ "$type" = "${expected[$ext]}" ] || fail "$name is typed $type, not ${expected[$ext]}"
        # The same bytes under a name without an extension: the magic alone decides.
        cp "$path" "$TMP/${name%.*}"
        type=$(type_of "$TMP/${name%.*}")
        [ "$type" = "${expected[$ext]}" ] || fail "$name without its extension is typed $type"
    fi
    seen[$ext]=1
    typed=$((typed + 1))
done
for ext in 3ds obj stl ply gltf glb dae fbx off; do
    [ -n "${seen[$ext]:-}" ] || fail "the corpus has no readable .$ext file"
done
echo "ok (mime_types): $typed corpus files in ${#seen[@]} formats typed as the entries list"
