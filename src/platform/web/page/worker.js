'use strict';
// Keeps the page for play without a network: the release's files, and only
// those, each with the digest that the build wrote beside its name, in a
// cache of the release's. Cache storage belongs to the whole origin, where
// other copies of the page may live in other folders: a cache's name holds
// the folder (the worker's scope), and a worker touches only its folder's.
// A new release is a new worker, which fills a cache of its own and takes
// over when the page is next opened, or when the page asks it to (at the
// end of a conversation); then it drops its folder's older caches.
const RELEASE = '@RELEASE@';
const FILES = new Map(Object.entries({/* @FILES@ */}));
const OURS = `boltomozg ${self.registration.scope} `;
const CACHE = OURS + RELEASE;

const hex = (buffer) => [...new Uint8Array(buffer)]
  .map((byte) => byte.toString(16).padStart(2, '0')).join('');

// One file from the server, never from the browser's HTTP cache, with the
// bytes that the release has: a host half way through an upload, or a
// proxy that serves an old copy, fails the install, and the browser tries
// again at the page's next start.
function fetched(file) {
  return fetch(new Request(file, { cache: 'no-cache' })).then((response) => {
    if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
    return response.clone().arrayBuffer()
      .then((bytes) => crypto.subtle.digest('SHA-256', bytes))
      .then((digest) => {
        if (hex(digest) !== FILES.get(file)) throw new Error(`${file}: not this release's bytes`);
        return [file, response];
      });
  });
}

// Where the browser routes requests itself, it answers the release's files
// from the cache without running this worker: each file by its name, and a
// navigation to the folder or its index.html without a query by index.html,
// which the cache holds under the folder's address too. A file the cache
// lacks comes from the network; anything else, queries among them, comes
// to the worker's fetch handler, as everything does where the browser
// refuses the routes.
function route(event) {
  const folder = new URL(self.registration.scope).pathname;
  const routes = [...FILES.keys()].filter((file) => file !== 'index.html').map((file) => ({
    condition: { urlPattern: new URLPattern({ pathname: folder + file }) },
    source: { cacheName: CACHE },
  }));
  routes.push({
    condition: { urlPattern: new URLPattern({ pathname: folder + '{index.html}?', search: '' }) },
    source: { cacheName: CACHE },
  });
  try {
    return event.addRoutes(routes).catch(() => {});
  } catch {
    return Promise.resolve();
  }
}

self.addEventListener('install', (event) => {
  if (event.addRoutes) event.waitUntil(route(event));
  // Every file checked before any is kept: a release is whole or absent.
  event.waitUntil(Promise.all([...FILES.keys()].map(fetched))
    .then((responses) => caches.open(CACHE).then((cache) => Promise.all(responses.map(
      ([file, response]) => (file === 'index.html'
        ? Promise.all([cache.put(file, response.clone()), cache.put('./', response)])
        : cache.put(file, response)))))));
});

// The caches of this folder that are not this release's. A cache of a
// release before the folder went into the names ("boltomozg-VERSION-HASH")
// is this folder's when it holds this folder's index.html.
function oldCaches() {
  const index = new URL('index.html', self.registration.scope).href;
  return caches.keys().then((names) => Promise.all(names.map((name) => {
    if (name.startsWith(OURS)) return name === CACHE ? null : name;
    if (!name.startsWith('boltomozg-')) return null;
    return caches.open(name).then((cache) => cache.match(index)).then((kept) => kept && name);
  }))).then((names) => names.filter(Boolean));
}

const dropCaches = (names) => Promise.all(names.map((name) => caches.delete(name)));

self.addEventListener('activate', (event) => {
  event.waitUntil(oldCaches().then(dropCaches).then(() => self.clients.claim()));
});

// When the page's folder no longer holds this worker's script (another site
// took the address, or the page was taken down), the worker goes with its
// caches, and the pages it answered are loaded again from the server. Only
// the script's own address answering so is that sign: a redirect is not
// followed (it answers as an opaque redirect, status 0), for a page
// elsewhere that is missing says nothing of this one. A network that fails,
// or a server that fails otherwise, is no such sign either.
// (Rather than navigations going to the network first: that would pair a
// new index.html with the files of the release in the cache, and make
// every start wait on the network, for as long as a bad one takes to fail.)
function stepAsideIfGone() {
  const asked = new Request(self.location.href, { cache: 'no-store', redirect: 'manual' });
  return fetch(asked).then((response) => {
    if (response.status !== 404 && response.status !== 410) return null;
    return self.registration.unregister()
      .then(() => caches.keys())
      .then((names) => dropCaches(names.filter((name) => name.startsWith(OURS))))
      .then(() => self.clients.matchAll({ type: 'window' }))
      .then((pages) => Promise.all(pages.map((page) => page.navigate(page.url))));
  }, () => null);
}

// What a page asks: to take over now (a new release, waiting), or to look
// whether the worker's script is still there (the page's check for a new
// release failed).
self.addEventListener('message', (event) => {
  if (event.data === 'take over') event.waitUntil(self.skipWaiting());
  else if (event.data === 'check') event.waitUntil(stepAsideIfGone());
});

// The page's own files from the cache; a navigation within the page's
// folder, whatever its query (the program's argument), is index.html.
// Anything else goes to the network as usual.
const scope = new URL(self.registration.scope);
let kept = null;
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  const name = event.request.mode === 'navigate' && (file === '' || file === 'index.html')
    ? 'index.html' : file;
  if (!FILES.has(name)) return;
  kept = kept || caches.open(CACHE);
  event.respondWith(kept
    .then((cache) => cache.match(name))
    .then((cached) => cached || fetch(event.request)));
});
