// The page's service worker: every file of the site kept for offline play. Each build writes its
// own version and file list below (tools/web/build.sh), so a new build is a new worker: it
// caches its own set beside the old one and, once it takes over (when no page of the old build
// is open any more), deletes the old set.
const VERSION = '@VERSION@';
const FILES = ['@FILES@'];
const CACHE = 'romp-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('romp-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache, whatever their query (the page's ?probe= and ?site=);
// anything else (the gate's requests, another origin) from the network as usual.
const scope = new URL(self.registration.scope);
const kept = new Set(FILES.map((f) => new URL(f, scope).pathname));
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !kept.has(url.pathname)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
