#!/usr/bin/env python3
"""Splits the page's assets into what the toy needs before its first frame and what it fetches
afterwards, screen by screen, so that the first download stays small.

START gets the libraries, the atlas index and the pages of the logo and the opening: the
page's data file, loaded before the toy starts. LATER gets every other file (the title's and
each scene's atlas pages, the sounds, the quit dialog's pages), which the page fetches in the
background into the same folder, and LATER/../assets.json the sets and their order:
  {"sets": {"title": [...], ...}, "order": ["title", ...], "screens": {"ACT1": ["scenes", "ACT1"], ...}}
A screen's sets are fetched first once the toy announces that screen (a sign is touched).
usage: asset_sets.py ASSETS START LATER
"""
import json
import os
import shutil
import sys

FIRST = {'start', 'Opening'}        # screens shown before the title
SCENES = ['ACT1', 'ACT2', 'ACT3', 'ACT4']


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


def main():
    assets, start, later = sys.argv[1:]
    index = json.load(open(os.path.join(assets, 'atlas', 'index.json')))
    sets = {name: [] for name in ['start', 'title', 'sounds', 'quit', 'scenes'] + SCENES}
    for page in index['pages']:
        sets[page_set(page['group'])].append(page['file'])
    for folder, _, files in os.walk(assets):
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), assets)
            if rel.startswith('atlas/') and rel != 'atlas/index.json':
                continue
            sets['sounds' if rel.startswith('son/') else 'start'].append(rel)
    for out in (start, later):
        shutil.rmtree(out, ignore_errors=True)
    for name, files in sets.items():
        for rel in files:
            dest = os.path.join(start if name == 'start' else later, rel)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            shutil.copy2(os.path.join(assets, rel), dest)
    order = ['title', 'sounds', 'quit', 'scenes'] + SCENES
    manifest = {'sets': {k: sets[k] for k in order}, 'order': order,
                'screens': {'Title': ['title', 'sounds'], 'quit': ['quit'],
                            **{s: ['scenes', s] for s in SCENES}}}
    with open(os.path.join(os.path.dirname(later.rstrip('/')), 'assets.json'), 'w') as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
    size = lambda root, files: sum(os.path.getsize(os.path.join(root, f)) for f in files)
    print('asset sets: ' + ', '.join(f"{k} {len(v)} files {size(start if k == 'start' else later, v) / 1e6:.2f} MB"
                                     for k, v in sets.items()))


if __name__ == '__main__':
    main()
