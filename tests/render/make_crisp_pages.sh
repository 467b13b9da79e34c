#!/usr/bin/env bash
# A few of the toy's own pictures as a small library, packed into atlas pages at every window
# scale by the build's packer: OUT/assets/ and OUT/atlas/<S>x/.
#   make_crisp_pages.sh SOURCE_DIR OUT ROMP_PACK
set -euo pipefail
src=$1 out=$2 pack=$3
rm -rf "$out"
mkdir -p "$out/assets/pictures"
# A character, lettering, thin lines, a picture with much empty space, and a full-stage one.
/usr/bin/python3 - "$src/assets" "$out/assets" <<'PY'
import json, shutil, sys
src, out = sys.argv[1:]
ids = ['mirou_idle', 'act2_letter_r', 'act1_balloon_string', 'act3_lamp_1', 'act4_flower_1_1',
       'act3_star_light', 'block_wood_small_2', 'act1_bg']
lib = json.load(open(f'{src}/library.json'))
pictures = {i: lib['pictures'][i] for i in ids if i in lib['pictures']}
for p in pictures.values():
    shutil.copy(f'{src}/{p["file"]}', f'{out}/{p["file"]}')
json.dump({'format': 'romp-library/1', 'stage': {'width': 1024, 'height': 768, 'fps': 30, 'color': '#FFFFFF'},
           'root': 'Root', 'pictures': pictures, 'symbols': {'Root': {'layers': []}}},
          open(f'{out}/library.json', 'w'), indent=1)
PY
"$pack" "$out/assets" "$out/atlas" 1 1.5 2 3 >/dev/null
