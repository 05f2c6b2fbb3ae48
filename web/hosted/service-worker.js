// Keeps every file of one version of the app in a cache of its own, so that
// the app starts and reloads offline. A new version is cached whole before it
// takes over, and only then is the old one deleted: a page never gets a mix.
// It takes over at the next start, or earlier when a page that nothing has
// been typed into asks it to.
'use strict';

const kCache = 'pricecalc-@VERSION@';
const kFiles = @FILES@;
const kPage = '@PAGE@';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    // Past the HTTP cache, which may still hold files of the old version.
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' })))));
});

// Only the app's one window knows that nothing has been typed into it.
self.addEventListener('message', (event) => {
  if (event.data !== 'takeOver') return;
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((windows) => {
    if (windows.length === 1 && windows[0].id === event.source.id) return self.skipWaiting();
    return undefined;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('pricecalc-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const cached = await cache.match(request, { ignoreSearch: request.mode === 'navigate' })
      || (request.mode === 'navigate' && new URL(request.url).href === self.registration.scope
        ? await cache.match(kPage) : undefined);
    return cached || fetch(request);
  }));
});
