'use strict';
// Keeps the page for play without a network: the release's files, and only
// those, in a cache named after the release. A new release is a new worker
// (its name and list differ), which fills a cache of its own and, once the
// old release's pages are closed, drops the old cache.
const RELEASE = '@RELEASE@';
const FILES = [/* @FILES@ */];

self.addEventListener('install', (event) => {
  // From the server, never from the browser's HTTP cache: the cache holds
  // this release's bytes.
  event.waitUntil(caches.open(RELEASE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('boltomozg-') &&
      name !== RELEASE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache; a navigation within the page's
// folder, whatever its query (the program's argument), is index.html.
// Anything else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  const scope = new URL(self.registration.scope);
  if (event.request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  const name = event.request.mode === 'navigate' && (file === '' || file === 'index.html')
    ? 'index.html' : file;
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(RELEASE)
    .then((cache) => cache.match(name))
    .then((cached) => cached || fetch(event.request)));
});
