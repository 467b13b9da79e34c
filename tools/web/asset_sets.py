#!/usr/bin/env python3
"""Splits the page's assets into what the toy reads before it starts and what the page fetches
afterwards, screen by screen, so that the first download stays small; with the pictures packed
at several scales, of which the page fetches the one that suits its screen.

START gets the libraries (the JSON files of format romp-library/1 at the top of ASSETS) and each
scale's atlas index (the page's data file, loaded before the toy starts). LATER gets every other
file: each scale's atlas pages under atlas-SCALE/, beside their index, and the sounds of
ASSETS/son packed into one file, which the page fetches and writes into the same folder;
LATER/../assets.json tells it which files make which set, per scale:
  {"scales": {"1.5": "atlas-1.5/index.json", ...},
   "sets": {"1.5": {"start": [...], "title": [...], ...}, ...}, "sounds": ["son.pack"],
   "packs": {"son.pack": [[FILE, OFFSET, LENGTH], ...]},
   "order": ["start", "title", "sounds", ...], "screens": {"ACT1": ["scenes", "ACT1"], ...}}
"start" (the pages of what the logo shows from its first frame) is fetched before the toy starts,
"opening" (what the logo shows later, and the opening run) just after its first frame; a screen's
sets are fetched first once the toy announces that screen (a sign is touched).
usage: asset_sets.py START LATER ASSETS SCALE=ATLAS [SCALE=ATLAS ...]
  (ATLAS: a scale's folder as romp-pack writes it, index.json and its pages)
"""
import json
import os
import shutil
import sys

FIRST = {'start', 'Opening'}        # screens shown before the title
SCENES = ['ACT1', 'ACT2', 'ACT3', 'ACT4']
ORDER = ['start', 'opening', 'title', 'sounds', 'scenes'] + SCENES + ['quit']  # Back is rare: its dialog last


def page_set(group, later=False):
    """The set an atlas page of this screen group (of pictures shown only LATER) goes into."""
    screens = set(group.split('+'))
    if screens & FIRST:
        # On a phone's link each byte before the first frame delays it: the logo's later
        # pictures (seconds into it) and the opening's come just after.
        return 'start' if group == 'start' and not later else 'opening'
    if group.startswith('quit-'):
        return 'quit'
    if 'Title' in screens or group == 'any':
        return 'title'
    scenes = screens & set(SCENES)
    return scenes.pop() if len(scenes) == 1 else 'scenes'


def copy(src, dest):
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    shutil.copy2(src, dest)


def sync(made, dest):
    """Makes DEST hold what MADE holds, touching only the files that differ: the page's data file
    is linked again only when what goes into it has changed."""
    for folder, _, files in os.walk(made):
        for name in files:
            src = os.path.join(folder, name)
            out = os.path.join(dest, os.path.relpath(src, made))
            if not (os.path.isfile(out) and open(out, 'rb').read() == open(src, 'rb').read()):
                copy(src, out)
    for folder, _, files in os.walk(dest, topdown=False):
        for name in files:
            out = os.path.join(folder, name)
            if not os.path.isfile(os.path.join(made, os.path.relpath(out, dest))):
                os.remove(out)
        if folder != dest and not os.listdir(folder):
            os.rmdir(folder)


def libraries(assets):
    """The libraries at the top of ASSETS, by file name."""
    out = []
    for name in sorted(os.listdir(assets)):
        if not name.endswith('.json'):
            continue
        with open(os.path.join(assets, name)) as f:
            lib = json.load(f)
        if isinstance(lib, dict) and lib.get('format') == 'romp-library/1':
            out.append(name)
    return out


def main():
    if len(sys.argv) < 5 or any('=' not in a for a in sys.argv[4:]):
        sys.exit(__doc__)
    start_dest, later_dest, assets = sys.argv[1:4]
    scales = [a.split('=', 1) for a in sys.argv[4:]]
    work = start_dest.rstrip('/') + '.making'
    shutil.rmtree(work, ignore_errors=True)
    start, later = os.path.join(work, 'start'), os.path.join(work, 'later')
    manifest = {'scales': {}, 'sets': {}, 'sounds': [], 'order': ORDER,
                'screens': {'Title': ['title', 'sounds'], 'quit': ['quit'], **{s: ['scenes', s] for s in SCENES}}}
    for name in libraries(assets):
        copy(os.path.join(assets, name), os.path.join(start, name))
    sounds = sorted(os.path.relpath(os.path.join(folder, name), assets)
                    for folder, _, files in os.walk(os.path.join(assets, 'son')) for name in files
                    if name.endswith(('.mp3', '.wav')))
    # The sounds, 200 small files, travel as one (a request each would cost a round trip each
    # on a phone's link): son.pack and, in assets.json, where each file lies in it.
    pack, manifest['packs'] = bytearray(), {'son.pack': []}
    for rel in sounds:
        data = open(os.path.join(assets, rel), 'rb').read()
        manifest['packs']['son.pack'].append([rel, len(pack), len(data)])
        pack += data
    os.makedirs(later, exist_ok=True)
    with open(os.path.join(later, 'son.pack'), 'wb') as f:
        f.write(pack)
    manifest['sounds'] = ['son.pack']
    for scale, atlas in scales:
        folder = f'atlas-{scale}/'
        index = json.load(open(os.path.join(atlas, 'index.json')))
        sets = {name: [] for name in ORDER if name != 'sounds'}
        # A page's file is named from its index's folder, which the page keeps as it is.
        for page in index['pages']:
            name = folder + page['file']
            copy(os.path.join(atlas, page['file']), os.path.join(later, name))
            sets[page_set(page['group'], page.get('later', False))].append(name)
        copy(os.path.join(atlas, 'index.json'), os.path.join(start, folder, 'index.json'))
        manifest['scales'][scale] = folder + 'index.json'
        manifest['sets'][scale] = sets
    os.makedirs(os.path.dirname(later_dest.rstrip('/')), exist_ok=True)
    with open(os.path.join(os.path.dirname(later_dest.rstrip('/')), 'assets.json'), 'w') as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
    size = lambda files: sum(os.path.getsize(os.path.join(later, f)) for f in files) / 1e6
    for scale, sets in manifest['sets'].items():
        print(f'asset sets at {scale}x: ' + ', '.join(f'{k} {len(v)} files {size(v):.2f} MB' for k, v in sets.items()))
    print(f"sounds: {len(sounds)} files in son.pack, {len(pack) / 1e6:.2f} MB")
    sync(start, start_dest)
    sync(later, later_dest)
    shutil.rmtree(work)


if __name__ == '__main__':
    main()
