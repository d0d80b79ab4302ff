#!/usr/bin/env bash
# Builds the Debian package, checks its desktop entry and AppStream metainfo,
# and installs it with apt-get into a fresh Debian 12 root (scripts/debian-root),
# where `calepa --version`, `calepa check` on a sample document and the browser
# mode's boot answer must work. Downloaded packages are kept in
# build-debian/apt-archives between runs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
started=$(date +%s)
mkdir -p build-debian
deb=$(scripts/package 2>build-debian/package.log) || { tail -30 build-debian/package.log; exit 1; }
echo "package: $deb, $(stat -c %s "$deb") bytes"

root="$repo/build-debian/install-root"
scripts/debian-root "$root"
archives="$repo/build-debian/apt-archives"
mkdir -p "$archives/partial"
mounted=()
cleanup() {
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
mount --bind "$archives" "$root/var/cache/apt/archives" && mounted+=("$root/var/cache/apt/archives")

cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" >"$repo/build-debian/install.log" 2>&1 || {
  tail -30 "$repo/build-debian/install.log"
  exit 1
}

fail() { echo "FAIL: $*"; exit 1; }
desktop-file-validate "$root/usr/share/applications/app.calepa.comptes.desktop" ||
  fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net --pedantic \
  "$root/usr/share/metainfo/app.calepa.comptes.metainfo.xml" >/dev/null ||
  fail "appstreamcli refuses the metainfo"
for size in 16x16 32x32 48x48 64x64 128x128 256x256 512x512 scalable; do
  ls "$root/usr/share/icons/hicolor/$size/apps/app.calepa.comptes."* >/dev/null ||
    fail "no $size icon"
done
[ -f "$root/usr/share/man/man1/calepa.1.gz" ] || fail "no manual page"
grep -q '^application/x-calepa:\*\.calepa$' <(cut -d: -f2- "$root/usr/share/mime/globs2") ||
  fail "the MIME database does not know .calepa files"
grep -q "GNU GENERAL PUBLIC LICENSE" "$root/usr/share/doc/calepa/copyright" || fail "no licence"
in_root dpkg -s calepa | grep -q '^Depends:.*libcurl4' || fail "libcurl is not a dependency"

version=$(in_root calepa --version)
[ "$version" = "Calepa 0.2.0" ] || fail "calepa --version says '$version'"
cp "$repo/tests/golden/fixture.calepa" "$root/tmp/Foyer.calepa"
check=$(in_root calepa check /tmp/Foyer.calepa)
[[ "$check" == "Fichier Calepa valide"* ]] || fail "calepa check says '$check'"

# Browser mode: the printed address, then the boot answer with its token.
rm -f "$root/tmp/serve.out"
# A relative data folder is taken from the folder the program starts in.
rm -rf "$root/tmp/donnees"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
  sh -c 'cd /tmp && exec calepa --serve --data-dir donnees' >"$root/tmp/serve.out" \
  2>"$root/tmp/serve.err" &
server=$!
address=""
for _ in $(seq 1 100); do
  address=$(grep -o 'http://127.0.0.1:[0-9]*/#token=[0-9a-f]*' "$root/tmp/serve.out" || true)
  [ -n "$address" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$root/tmp/serve.err"; fail "calepa --serve ended"; }
  sleep 0.1
done
[ -n "$address" ] || fail "browser mode printed no address"
base=${address%%/#token=*}
token=${address##*#token=}
boot=$(curl -sf -H "X-Calepa-Token: $token" "$base/api/boot") || fail "no boot answer from $base"
grep -q '"revision"' <<<"$boot" || fail "the boot answer has no revision: ${boot:0:200}"
[ -f "$root/tmp/donnees/calepa.sqlite3" ] || fail "the data folder is not /tmp/donnees"
kill -TERM "$server"
wait "$server" || true
server=""
echo "installed in a fresh Debian 12: $version; $check; boot answer ${#boot} bytes;" \
  "$(($(date +%s) - started)) s in all"
