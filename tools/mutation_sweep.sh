#!/usr/bin/env bash
# Mutated model files through the program's headless modes, run by hand (it takes minutes,
# so scripts/test leaves it out). Each model file of the folders given is copied N times
# with a few random damages (bytes flipped, a 32-bit field set to an extreme, a stretch
# zeroed or repeated, the file cut short), and every copy goes through --info, --snapshot
# and --thumbnail. A run that ends by a signal, passes its time limit, exits with a code
# other than 0 or 1, or prints a sanitizer report is a finding: its file and output are
# kept in the findings folder, and the sweep exits 1. Build the asan preset to catch the
# faults a release build hides.
#
# Usage: tools/mutation_sweep.sh [-n COPIES] [-s SEED] [-j JOBS] [-t SECONDS] [-o FINDINGS]
#            QUINTARRA FOLDER...
#   tools/mutation_sweep.sh -n 20 build/asan/quintarra examples ../shared/corpus/3ds
set -euo pipefail

copies=10 seed=1 jobs=$(nproc) limit=60 findings=mutation-findings
while getopts "n:s:j:t:o:" option; do
    case $option in
        n) copies=$OPTARG ;;
        s) seed=$OPTARG ;;
        j) jobs=$OPTARG ;;
        t) limit=$OPTARG ;;
        o) findings=$OPTARG ;;
        *) sed -n '2,14p' "$0" >&2 && exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
    sed -n '2,14p' "$0" >&2
    exit 2
fi
program=$(realpath "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"
findings=$(realpath "$findings")

# Writes byte value $3 at offset $2 of file $1.
poke() { printf "\\x$(printf %02x "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# One random damage to file $1 of size $2 (RANDOM is seeded, so a sweep repeats).
damage() {
    local file=$1 size=$2 at=$(((RANDOM * 32768 + RANDOM) % $2)) i
    case $((RANDOM % 5)) in
        0) for i in 1 2 3 4; do poke "$file" $(((at + i * 7) % size)) $((RANDOM % 256)); done ;;
        1) # a length or count field at an extreme, little-endian
            local values=('\x00\x00\x00\x00' '\xff\xff\xff\xff' '\xff\xff\xff\x7f'
                '\x06\x00\x00\x00' '\xfe\xff\x00\x00')
            printf "${values[RANDOM % 5]}" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none ;;
        2) dd if=/dev/zero of="$file" bs=1 seek="$at" count=$((RANDOM % 64 + 1)) conv=notrunc \
            status=none ;;
        3) # a stretch repeated in place, the rest shifted
            local part="$file.part"
            head -c "$at" "$file" >"$part"
            dd if="$file" bs=1 skip="$at" count=$((RANDOM % 256 + 1)) status=none >>"$part"
            tail -c +"$((at + 1))" "$file" >>"$part"
            mv "$part" "$file" ;;
        4) truncate -s "$at" "$file" ;;
    esac
}

RANDOM=$seed
made=0
for folder in "$@"; do
    while IFS= read -r -d '' model; do
        name=$(basename "$model")
        size=$(stat -c %s "$model")
        [ "$size" -gt 0 ] || continue
        for copy in $(seq "$copies"); do
            mutant="$work/$copy-$name"
            cp "$model" "$mutant"
            for _ in $(seq $((RANDOM % 3 + 1))); do
                damage "$mutant" "$(stat -c %s "$mutant")"
                [ -s "$mutant" ] || break
            done
            made=$((made + 1))
        done
    done < <(find "$folder" -maxdepth 1 -type f \( -iname '*.3ds' -o -iname '*.obj' \
        -o -iname '*.stl' -o -iname '*.ply' -o -iname '*.gltf' -o -iname '*.glb' \
        -o -iname '*.dae' -o -iname '*.fbx' -o -iname '*.off' \) -print0)
done
echo "mutation sweep: $made files (seed $seed), $((made * 3)) runs on $jobs jobs"

# Runs the three modes on mutant $1; prints one line per finding.
check() {
    local mutant=$1 mode code out
    for mode in info snapshot thumbnail; do
        out="$mutant.$mode"
        code=0
        case $mode in
            info) timeout "$LIMIT" "$PROGRAM" --info "$mutant" >"$out.log" 2>&1 || code=$? ;;
            snapshot) timeout "$LIMIT" "$PROGRAM" --snapshot "$out.png" "$mutant" >"$out.log" 2>&1 ||
                code=$? ;;
            thumbnail) timeout "$LIMIT" "$PROGRAM" --thumbnail "$mutant" "$out.png" 64 \
                >"$out.log" 2>&1 || code=$? ;;
        esac
        rm -f "$out.png"
        if [ "$code" -gt 1 ] || grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$out.log"; then
            cp "$mutant" "$FINDINGS/"
            cp "$out.log" "$FINDINGS/$(basename "$mutant").$mode.log"
            echo "finding: --$mode $(basename "$mutant"): exit $code"
        fi
        rm -f "$out.log"
    done
}
export -f check
export PROGRAM=$program LIMIT=$limit FINDINGS=$findings
report=$(find "$work" -maxdepth 1 -type f -print0 | xargs -0 -r -n 1 -P "$jobs" bash -c 'check "$0"')
if [ -n "$report" ]; then
    echo "$report"
    echo "mutation sweep: $(wc -l <<<"$report") findings, kept in $findings"
    exit 1
fi
rmdir "$findings" 2>/dev/null || true
echo "mutation sweep: no findings"
