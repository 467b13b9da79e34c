#!/usr/bin/env python3
"""Splits the page's assets into what the toy reads before it starts and what the page fetches
afterwards, screen by screen, so that the first download stays small; with the pictures packed
at several scales, of which the page fetches the one that suits its screen.

START gets the libraries and each scale's atlas index (the page's data file, loaded before the
toy starts). LATER gets every other file: each scale's atlas pages under atlas-SCALE/ (beside
where its index lands, whose page names are relative to its own folder), and the sounds packed
into one file, which the page fetches and writes into the same folder; LATER/../assets.json tells it which files make which set, per scale:
  {"scales": {"1.5": "atlas-1.5/index.json", ...},
   "sets": {"1.5": {"start": [...], "title": [...], ...}, ...}, "sounds": ["son.pack"],
   "packs": {"son.pack": [[FILE, OFFSET, LENGTH], ...]},
   "order": ["start", "title", "sounds", ...], "screens": {"ACT1": ["scenes", "ACT1"], ...}}
"start" (the logo's pages) is fetched before the toy starts; a screen's sets are fetched first
once the toy announces that screen (a sign is touched).
usage: asset_sets.py START LATER SCALE=ASSETS [SCALE=ASSETS ...]   (ASSETS as atlas.py writes it)
"""
import json
import os
import shutil
import sys

FIRST = {'start', 'Opening'}        # screens shown before the title
SCENES = ['ACT1', 'ACT2', 'ACT3', 'ACT4']
ORDER = ['start', 'title', 'sounds', 'scenes'] + SCENES + ['quit']  # Back is rare: its dialog last


def page_set(group):
    """The set an atlas page of this screen group goes into."""
    screens = set(group.split('+'))
    if screens & FIRST:
        return 'start'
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


def main():
    if len(sys.argv) < 4 or any('=' not in a for a in sys.argv[3:]):
        sys.exit(__doc__)
    start_dest, later_dest = sys.argv[1:3]
    scales = [a.split('=', 1) for a in sys.argv[3:]]
    work = start_dest.rstrip('/') + '.making'
    shutil.rmtree(work, ignore_errors=True)
    start, later = os.path.join(work, 'start'), os.path.join(work, 'later')
    manifest = {'scales': {}, 'sets': {}, 'sounds': [], 'order': ORDER,
                'screens': {'Title': ['title', 'sounds'], 'quit': ['quit'], **{s: ['scenes', s] for s in SCENES}}}
    # The libraries and the sounds are the same at every scale: the first scale's.
    first = scales[0][1]
    sounds = []
    for folder, _, files in os.walk(first):
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), first)
            if rel.startswith('atlas/'):
                continue
            if rel.startswith('son/'):
                sounds.append(rel)
            else:
                copy(os.path.join(first, rel), os.path.join(start, rel))
    # The sounds, 200 small files, travel as one (a request each would cost a round trip each
    # on a phone's link): son.pack and, in assets.json, where each file lies in it.
    pack, manifest['packs'] = bytearray(), {'son.pack': []}
    for rel in sounds:
        data = open(os.path.join(first, rel), 'rb').read()
        manifest['packs']['son.pack'].append([rel, len(pack), len(data)])
        pack += data
    os.makedirs(later, exist_ok=True)
    with open(os.path.join(later, 'son.pack'), 'wb') as f:
        f.write(pack)
    manifest['sounds'] = ['son.pack']
    for scale, assets in scales:
        folder = f'atlas-{scale}/'
        index = json.load(open(os.path.join(assets, 'atlas', 'index.json')))
        sets = {name: [] for name in ORDER if name != 'sounds'}
        for page in index['pages']:
            # A page's file is relative to its index's folder, which moves to atlas-SCALE/.
            name = folder + page['file']
            copy(os.path.join(assets, 'atlas', page['file']), os.path.join(later, name))
            sets[page_set(page['group'])].append(name)
        os.makedirs(os.path.join(start, folder), exist_ok=True)
        with open(os.path.join(start, folder, 'index.json'), 'w') as f:
            json.dump(index, f, separators=(',', ':'), sort_keys=True)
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
