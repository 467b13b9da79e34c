#!/usr/bin/env python3
"""Writes the site's service worker from its template: this build's version (a hash of every
file of the site) and the list of files it keeps when it is installed.
usage: service_worker.py SITE TEMPLATE
"""
import hashlib
import os
import sys


def main():
    site, template = sys.argv[1:]
    files = sorted(os.path.relpath(os.path.join(folder, f), site)
                   for folder, _, names in os.walk(site) for f in names
                   if not f.endswith('.gz') and f != 'sw.js')
    digest = hashlib.sha256()
    for f in files:
        with open(os.path.join(site, f), 'rb') as data:
            digest.update(f.encode() + b'\0' + data.read())
    text = open(template).read().replace('@VERSION@', digest.hexdigest()[:16])
    # The assets are kept as the page fetches them (only the pictures at its scale): the code,
    # the libraries and the page's own files when the worker is installed.
    kept = ['./'] + [f for f in files if not f.startswith('assets/')]
    text = text.replace("'@FILES@'", ', '.join(f"'{f}'" for f in kept))
    with open(os.path.join(site, 'sw.js'), 'w') as out:
        out.write(text)


if __name__ == '__main__':
    main()
