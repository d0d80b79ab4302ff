#!/usr/bin/env bash
# Opens the window under a virtual X display and checks its title, its inner
# and minimum sizes, that the page reports its first screen as drawn, and that
# the screen is drawn with its stylesheet: pixels of the sidebar on the surface
# colour, of the page on the background colour. With --data-dir, the web
# view's own data and cache stay in that folder, none in the home folder.
# Exit code 77 (skipped) when Xvfb or the X inspection tools are missing.
set -euo pipefail
binary=${1:?usage: desktop_smoke.sh CALEPA_BINARY}

for tool in xvfb-run Xvfb xwininfo xprop import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
binary=$1
work=$2
mkdir -p "$work/home"
HOME="$work/home" env -u XDG_DATA_HOME -u XDG_CACHE_HOME "$binary" --data-dir "$work/data" 2>"$work/log" &
pid=$!
stop() { kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap stop EXIT

for _ in $(seq 1 600); do
  grep -q "page affichée" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: calepa ended early"; cat "$work/log"; exit 1; }
  sleep 0.1
done
grep -q "page affichée" "$work/log" || { echo "FAIL: the page never reported it was drawn"; cat "$work/log"; exit 1; }
grep "page affichée" "$work/log"

# GTK also makes small helper windows with the same title: the main window is
# the largest one that is shown.
window="" width=0 height=0
for id in $(xwininfo -root -tree | awk '/"Calepa": \("app.calepa.comptes"/ { print $1 }'); do
  info=$(xwininfo -id "$id")
  grep -q "Map State: IsViewable" <<<"$info" || continue
  w=$(awk '/Width:/ { print $2 }' <<<"$info")
  h=$(awk '/Height:/ { print $2 }' <<<"$info")
  if [ $((w * h)) -gt $((width * height)) ]; then window=$id width=$w height=$h; fi
done
[ -n "$window" ] || { echo "FAIL: no window titled Calepa"; xwininfo -root -tree; exit 1; }
[ "$width" = 1200 ] && [ "$height" = 800 ] || { echo "FAIL: window is ${width}x${height}, not 1200x800"; exit 1; }
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "minimum size: 800 by 600" <<<"$hints" || { echo "FAIL: minimum size is not 800x600"; echo "$hints"; exit 1; }

# The light theme's tokens: --surface #fff for the sidebar, --bg #f4f6f8 for
# the page, read below the sidebar's entries and the page's first card.
pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: | tr 'a-f' 'A-F' | cut -c1-6; }
for _ in $(seq 1 50); do
  import -window "$window" "$work/shot.png"
  [ "$(pixel 48 700)" = FFFFFF ] && [ "$(pixel 700 700)" = F4F6F8 ] && break
  sleep 0.2
done
[ "$(pixel 48 700)" = FFFFFF ] || { echo "FAIL: the sidebar is #$(pixel 48 700), not the surface colour #FFFFFF"; exit 1; }
[ "$(pixel 700 700)" = F4F6F8 ] || { echo "FAIL: the page is #$(pixel 700 700), not the background colour #F4F6F8"; exit 1; }

stop
trap - EXIT
for home in .local/share/app.calepa.comptes .cache/app.calepa.comptes; do
  [ ! -e "$work/home/$home" ] || { echo "FAIL: the window wrote ~/$home despite --data-dir"; exit 1; }
done
[ -d "$work/data/webkit" ] || { echo "FAIL: no web view data under the data folder"; ls -a "$work/data"; exit 1; }
echo "desktop smoke: window Calepa ${width}x${height}, minimum 800x600, page drawn with its stylesheet"
INSIDE

xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/inside.sh" "$binary" "$work"
