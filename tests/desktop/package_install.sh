# The Debian package as a user meets it: `apt-get install ./quintarra_*.deb` in a new minimal
# Debian 12 root, where the installed program answers --version, draws a --thumbnail (a 3DS
# model, and a PLY one through the importer), records a frame through the recorder, the
# thumbnailer entry's own command writes a preview, the launcher entry passes
# desktop-file-validate, and xdg-mime types a .ply file and offers the launcher for it. Then
# `apt-get purge` leaves nothing of the package: none of its files, no type, no mention in
# the desktop's caches.
#
# It needs root (it makes and enters the root), mmdebstrap (installed when missing) and the
# Debian mirror; without them it says why and skips (exit 77). The base root and the packages
# it downloads are kept in ${XDG_CACHE_HOME:-$HOME/.cache}/quintarra/package-test, so that a
# second run only unpacks the root and installs from there.
# Called as: bash package_install.sh DEB MODEL.3ds
set -u
DEB=$(realpath "$1")
MODEL=$(realpath "$2")
skip() {
    echo "skip (package_install): $*"
    exit 77
}
fail() {
    echo "FAIL (package_install): $*" >&2
    exit 1
}
[ -f "$DEB" ] || fail "no package $1"
[ "$(id -u)" = 0 ] || skip "needs root, to make a Debian root and enter it"
# Its mounts stay in a namespace of their own, which a chroot (whose / is no mount) cannot give.
unshare --mount --propagation private true 2>/dev/null ||
    skip "cannot make a private mount namespace here (inside a chroot?)"
if ! command -v mmdebstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap \
        >/dev/null 2>&1 || skip "mmdebstrap is not installed and cannot be"
fi
# The root takes this system's apt sources, in either of apt's two formats.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || skip "no apt sources to make the root from"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/quintarra/package-test
mkdir -p "$cache/archives" "$cache/lists" || skip "cannot make the cache $cache"
# One run at a time uses the cache.
exec 9>"$cache/lock"
flock 9
base=$cache/bookworm-minbase.tar
start=$(date +%s)
if [ ! -s "$base" ]; then
    echo "package_install: making a minimal Debian 12 root (kept in $cache)"
    mmdebstrap --quiet --variant=minbase bookworm "$cache/new.tar" "${sources[@]}" </dev/null \
        >"$cache/mmdebstrap.log" 2>&1 ||
        skip "cannot make a Debian root: $(tail -1 "$cache/mmdebstrap.log")"
    mv "$cache/new.tar" "$base"
fi
made=$(date +%s)

work=$(mktemp -d -t package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"
tar -xf "$base" -C "$root" || fail "cannot unpack $base"
mkdir -p "$root/tmp/check"
cp "$DEB" "$MODEL" "$root/tmp/check/"
# A tetrahedron in ASCII PLY: the format the system's MIME database does not know.
cat >"$root/tmp/check/tetra.ply" <<'PLY'
ply
format ascii 1.0
element vertex 4
property float x
property float y
property float z
element face 4
property list uchar int vertex_indices
end_header
0 0 0
1 0 0
0 1 0
0 0 1
3 0 2 1
3 0 1 3
3 0 3 2
3 1 2 3
PLY

cat >"$root/tmp/check/run.sh" <<'CHECK'
set -u
cd /tmp/check
export DEBIAN_FRONTEND=noninteractive SDL_VIDEODRIVER=dummy
fail() {
    echo "FAIL (package_install): $*" >&2
    exit 1
}
is_png() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
}
# The root is thrown away after the run: dpkg need not sync every file it unpacks.
echo force-unsafe-io >/etc/dpkg/dpkg.cfg.d/unsafe-io
t0=$(date +%s)
apt-get update -qq >apt.log 2>&1 || fail "apt-get update: $(tail -3 apt.log)"
# What the checks use comes first, so that none of it counts as the package's.
apt-get install -y -qq --no-install-recommends xdg-utils libfile-mimeinfo-perl \
    desktop-file-utils >apt.log 2>&1 || fail "installing the checks' tools: $(tail -3 apt.log)"
before=$(date +%s)
echo "package_install: apt-get update and the tools in $((before - t0)) s"
apt-get install -y -qq ./quintarra_*.deb >apt.log 2>&1 || fail "apt-get install: $(tail -5 apt.log)"
echo "package_install: installed in $(($(date +%s) - before)) s"

quintarra --version | grep -qx 'quintarra [0-9.]*' || fail "--version: $(quintarra --version 2>&1)"
model=$(ls /tmp/check/*.3ds)
for input in "$model" tetra.ply; do
    rm -f thumb.png
    quintarra --thumbnail "$input" thumb.png 128 2>err.txt || fail "--thumbnail $input: $(cat err.txt)"
    is_png thumb.png || fail "--thumbnail $input wrote no PNG"
done
quintarra --record 'frame_%d.png' --frames 1 "$model" 2>err.txt || fail "--record: $(cat err.txt)"
is_png frame_1.png || fail "--record wrote no PNG frame"
# The thumbnailer entry's command, as a file manager runs it.
command=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/quintarra.thumbnailer)
command=${command//%i/tetra.ply}
command=${command//%o/entry.png}
command=${command//%s/64}
sh -c "$command" 2>err.txt || fail "the thumbnailer entry's $command: $(cat err.txt)"
is_png entry.png || fail "the thumbnailer entry's command wrote no PNG"
out=$(desktop-file-validate /usr/share/applications/quintarra.desktop 2>&1) ||
    fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
type=$(xdg-mime query filetype tetra.ply)
[ "$type" = model/x.ply ] || fail "xdg-mime types tetra.ply as $type"
default=$(xdg-mime query default model/x.ply)
[ "$default" = quintarra.desktop ] || fail "xdg-mime offers '$default' for PLY files"

# The package manager's triggers built the desktop's caches with the package in them; the
# same search after the purge must find nothing.
search() {
    grep -rl -e quintarra -e 'model/x\.ply' /usr /etc /var/lib --exclude-dir=dpkg --exclude-dir=apt 2>/dev/null
}
found=$(search)
for cache in /usr/share/mime/mime.cache /usr/share/applications/mimeinfo.cache; do
    grep -qx "$cache" <<<"$found" || fail "the install did not rebuild $cache"
done

dpkg-query -L quintarra >files.txt || fail "dpkg does not list the package's files"
apt-get purge -y -qq quintarra >apt.log 2>&1 || fail "apt-get purge: $(tail -5 apt.log)"
dpkg-query -W quintarra >/dev/null 2>&1 && fail "dpkg still knows the package after the purge"
while read -r path; do
    [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left after the purge"
done <files.txt
type=$(xdg-mime query filetype tetra.ply)
[ "$type" != model/x.ply ] || fail "PLY files are still typed model/x.ply after the purge"
left=$(search)
[ -z "$left" ] || fail "after the purge these still name the package or its types: $left"
echo "package_install: $(grep -c . files.txt) paths installed, checked and purged without a trace"
CHECK

# A private mount namespace: nothing mounted here outlives the run or reaches the host.
unshare --mount --propagation private bash -c '
    root=$1 cache=$2
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount -t devtmpfs dev "$root/dev" 2>/dev/null || mount --rbind /dev "$root/dev"
    mkdir -p "$root/dev/pts" "$root/dev/shm"
    mount -t devpts devpts "$root/dev/pts" 2>/dev/null || true
    mount -t tmpfs shm "$root/dev/shm"
    mount --bind "$cache/archives" "$root/var/cache/apt/archives"
    mount --bind "$cache/lists" "$root/var/lib/apt/lists"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash /tmp/check/run.sh </dev/null
' _ "$root" "$cache"
[ $? = 0 ] || exit 1
echo "ok (package_install): root in $((made - start)) s, whole run $(($(date +%s) - start)) s"
