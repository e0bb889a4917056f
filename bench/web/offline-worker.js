'use strict';
// The minimal page's offline copy, kept as the program's worker keeps its
// page (src/platform/web/page/worker.js): the files in Cache Storage,
// fetched past the HTTP cache at the install; routes that have Chromium
// answer them from there without the worker; and a fetch handler that does
// the same where a browser refuses the routes.
/* global URLPattern */
const FILES = ['offline.html', 'minimal.js', 'minimal.wasm'];
const CACHE = `minimal ${self.registration.scope}`;
const folder = new URL(self.registration.scope).pathname;

self.addEventListener('install', (event) => {
  if (event.addRoutes) {
    event.waitUntil(event.addRoutes(FILES.map((file) => ({
      condition: { urlPattern: new URLPattern({ pathname: folder + file }) },
      source: { cacheName: CACHE },
    }))));
  }
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(
    FILES.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  const file = url.pathname.slice(folder.length);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin ||
      !url.pathname.startsWith(folder) || !FILES.includes(file)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(file))
    .then((cached) => cached || fetch(event.request)));
});
