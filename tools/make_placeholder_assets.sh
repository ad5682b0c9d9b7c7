#!/bin/sh
# Rebuilds the placeholder data tree under assets/ from the texts below, so the
# program's preloading succeeds when it runs from assets/:
#   assets/data/vesk.dat       clip data: 800 by 600, music "none" from the first frame
#   assets/manifest/default.json  the "default" library: lists data/vesk.dat as TEXT
#   assets/lib/loading.zip     a plain bundle (no library type) standing in for the
#                              loading screen until the real one ships
# The outputs are committed; run this again after editing a text here.
set -eu
# touch and zip must read the fixed times in one zone, whatever the caller's is.
export TZ=UTC

root=$(cd "$(dirname "$0")/.." && pwd)
assets="$root/assets"
mkdir -p "$assets/data" "$assets/manifest" "$assets/lib"

printf '%s\n' '{"width":800,"height":600}' '{"0":"none"}' > "$assets/data/vesk.dat"
size=$(wc -c < "$assets/data/vesk.dat" | tr -d ' ')

# Paths start from the manifest's folder; "../" makes data/vesk.dat resolve to
# ./data/vesk.dat when the manifest is ./manifest/default.json.
cat > "$assets/manifest/default.json" <<JSON
{
  "name": "default",
  "rootPath": "../",
  "version": 3,
  "assets": [
    {"id": "data/vesk.dat", "path": "data/vesk.dat", "type": "TEXT", "size": $size, "preload": true}
  ]
}
JSON

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/library.json" <<'JSON'
{
  "name": "loading",
  "assets": [
    {"id": "placeholder.txt", "path": "placeholder.txt", "type": "TEXT"}
  ]
}
JSON
printf '%s\n' 'Placeholder for the loading screen bundle.' > "$work/placeholder.txt"
# Fixed times and no extra fields keep the archive byte-for-byte reproducible.
touch -t 202601010000.00 "$work/library.json" "$work/placeholder.txt"
rm -f "$assets/lib/loading.zip"
(cd "$work" && zip -q -X -D "$assets/lib/loading.zip" library.json placeholder.txt)
