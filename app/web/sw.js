// The page's service worker: the site kept for offline play. Each build writes its own version
// and file list below (tools/web/build.sh), so a new build is a new worker: it caches its own set
// beside the old one and, once it takes over (when no page of the old build is open any more),
// deletes the old set. The page's code and libraries are kept when the worker is installed; of
// the assets (pictures at each scale, sounds) only those the page fetched, which it names once
// it has them all, and any fetched later through the worker.
const VERSION = '@VERSION@';
const FILES = ['@FILES@'];
const CACHE = 'romp-' + VERSION;
const scope = new URL(self.registration.scope);
const assets = new URL('assets/', scope).pathname;
const kept = new Set(FILES.map((f) => new URL(f, scope).pathname));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('romp-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page names the assets it fetched before the worker was there: they are kept too.
self.addEventListener('message', (event) => {
  const files = Array.isArray(event.data && event.data.keep) ? event.data.keep : [];
  const ours = files.filter((f) => typeof f === 'string' && new URL(f, scope).pathname.startsWith(assets)
    && new URL(f, scope).origin === scope.origin);
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(ours)));
});

// The site's own files from the cache, whatever their query (the page's ?probe= and ?site=);
// an asset not kept yet from the network, then kept; anything else (the gate's requests, another
// origin) from the network as usual.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  const asset = url.pathname.startsWith(assets);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !(kept.has(url.pathname) || asset)) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(event.request, { ignoreSearch: true });
    if (hit) return hit;
    const answer = await fetch(event.request);
    if (asset && answer.ok) await cache.put(event.request, answer.clone());
    return answer;
  }));
});
