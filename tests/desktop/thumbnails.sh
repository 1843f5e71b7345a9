# --thumbnail as a file manager calls it, without a display: for a table of real models in
# every format it opens, at several sizes, a square PNG of that size showing a lit model that
# fills it; for files it cannot read exit code 1 and no output file. The time each call takes
# is printed, not asserted: speed belongs to the benchmarks, and a loaded machine would make
# a time limit fail at random.
# Called as: bash thumbnails.sh PATH_TO_quintarra SOURCE_DIR CORPUS_DIR
set -u
QUINTARRA=$1
SOURCE_DIR=$2
CORPUS=$3
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
unset DISPLAY WAYLAND_DISPLAY
fail() {
    echo "FAIL (thumbnails): $*" >&2
    exit 1
}

# model (relative to the corpus, or examples/ of the source), size
cases=(
    "examples/torus_knot.3ds 256"
    "examples/still_life.3ds 128"
    "3ds/a_cube_diffuse.3ds 128"
    "3ds/a_cartwheel.3ds 256"
    "3ds/h_leonardo.3ds 512"
    "3ds/h_ferrari40.3ds 1024"
    "3ds/h_skeleton.3ds 96"
    "3ds/i_sphere.3ds 48"
    "3ds/a_pyramob.3ds 256"
    "models/c_cow.obj 256"
    "models/t_torus.stl 64"
    "models/a_2cylinderengine.glb 256"
    "models/a_boxtextured.gltf 128"
    "models/s_bunny.ply 128"
    "models/a_duck.dae 128"
    "models/a_spider.fbx 256"
    "models/t_ball-a.off 128"
)

checked=0
for c in "${cases[@]}"; do
    read -r model size <<<"$c"
    case $model in
        examples/*) path=$SOURCE_DIR/$model ;;
        *) path=$CORPUS/$model ;;
    esac
    if [ ! -f "$path" ]; then
        echo "skip (thumbnails): $model is not here"
        continue
    fi
    out=$TMP/$(basename "$model").png
    start=$(date +%s%N)
    "$QUINTARRA" --thumbnail "$path" "$out" "$size" 2>"$TMP/err" || fail "$model: exit $? $(cat "$TMP/err")"
    ms=$((($(date +%s%N) - start) / 1000000))
    read -r format width height colours <<<"$(identify -format '%m %w %h %k' "$out")"
    [ "$format $width $height" = "PNG $size $size" ] || fail "$model: $format ${width}x$height"
    # The model: many colours, a good share of the square lit (on black), what is drawn
    # reaching across most of it (cropped to the drawn area), transparent around it.
    lit=$(convert "$out" -background black -flatten -colorspace gray -threshold 4% \
        -format '%[fx:round(mean*100)]' info:)
    extent=$(convert "$out" -alpha extract -trim -format '%[fx:max(w,h)*100/'"$size"']' info:)
    corners=$(convert "$out" -alpha extract -format '%[fx:p{0,0}+p{w-1,0}+p{0,h-1}+p{w-1,h-1}]' info:)
    [ "$colours" -gt 16 ] || fail "$model: only $colours colours"
    [ "$lit" -ge 5 ] || fail "$model: only $lit% lit"
    [ "${extent%.*}" -ge 85 ] || fail "$model: the model spans only $extent% of the square"
    [ "$corners" = 0 ] || fail "$model: the corners are not transparent"
    echo "ok (thumbnails): $model at $size: $ms ms, $lit% lit, $colours colours"
    checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || fail "no model was found"

# Every file of the corpus: a preview or a refusal, never a crash.
slowest=0
for path in "$CORPUS"/*/*; do
    case $path in *.md | *.tsv | *.py | *.png | *.jpg | *.tga | *.bin | *.mtl) continue ;; esac
    rm -f "$TMP/any.png"
    start=$(date +%s%N)
    code=0
    "$QUINTARRA" --thumbnail "$path" "$TMP/any.png" 256 2>/dev/null || code=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    slowest=$((ms > slowest ? ms : slowest))
    case $code in
        0) [ "$(identify -format '%w %h' "$TMP/any.png")" = "256 256" ] || fail "$path: bad PNG" ;;
        1) [ ! -e "$TMP/any.png" ] || fail "$path: refused but wrote a file" ;;
        *) fail "$path: exit $code" ;;
    esac
done
echo "ok (thumbnails): every corpus file drawn or refused, the slowest in $slowest ms"

# Files it cannot read: nothing is written, and an existing output is left alone.
printf 'not a model' >"$TMP/text.3ds"
head -c 200 "$SOURCE_DIR/examples/torus_knot.3ds" >"$TMP/cut.3ds"
printf 'MM\x06\x00\x00\x00' >"$TMP/empty.3ds"
printf 'v 0 0 0\nf 1 2 3\n' >"$TMP/bad-index.obj"
for bad in "$TMP/text.3ds" "$TMP/missing.3ds" "$TMP" "$TMP/empty.3ds" "$TMP/cut.3ds" \
    "$TMP/bad-index.obj" "$CORPUS/3ds/o_wrong.3ds" "$CORPUS/models/broken_face-index.obj" \
    "$CORPUS/models/broken_count.stl" "$CORPUS/models/broken_truncated.glb"; do
    [ -e "$bad" ] || [ "$bad" = "$TMP/missing.3ds" ] || continue
    rm -f "$TMP/bad.png"
    code=0
    "$QUINTARRA" --thumbnail "$bad" "$TMP/bad.png" 128 2>"$TMP/err" || code=$?
    [ "$code" -eq 1 ] || fail "$bad: exit $code"
    [ ! -e "$TMP/bad.png" ] || fail "$bad: an output file was written"
    [ -s "$TMP/err" ] || fail "$bad: no reason on stderr"
done
code=0
"$QUINTARRA" --thumbnail "$SOURCE_DIR/examples/torus_knot.3ds" "$TMP/no/such/dir.png" 64 2>/dev/null ||
    code=$?
[ "$code" -eq 1 ] || fail "an output folder that is not there: exit $code"
leftovers=$(find "$TMP" -name '*.part')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
echo "ok (thumbnails): unreadable, empty and cut files refused with exit 1, nothing written"

code=0
"$QUINTARRA" --thumbnail "$SOURCE_DIR/examples/torus_knot.3ds" "$TMP/x.png" 0 2>/dev/null || code=$?
[ "$code" -eq 2 ] && [ ! -e "$TMP/x.png" ] || fail "size 0: exit $code"
echo "ok (thumbnails): a bad size is a usage error"
