// The page's service worker: it gives the page's own files the headers that
// make a page cross-origin isolated, for hosts that cannot be told to send
// them. The program's threads share memory, which browsers grant only to
// such a page. page.js registers it when the page comes without isolation
// and reloads once, so that this worker serves the page from then on.
'use strict';

var ADDED_HEADERS = [
  ['Cross-Origin-Opener-Policy', 'same-origin'],
  ['Cross-Origin-Embedder-Policy', 'require-corp'],
  ['Cross-Origin-Resource-Policy', 'same-origin']
];

// In charge at once, not only once every tab of an older version has gone:
// the page waits for this before it reloads.
self.addEventListener('install', function () {
  self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

function isolated(response) {
  // An opaque or error answer cannot be rewritten; it goes through as it is.
  if (response.type !== 'basic' && response.type !== 'default')
    return response;
  var headers = new Headers(response.headers);
  ADDED_HEADERS.forEach(function (header) {
    headers.set(header[0], header[1]);
  });
  return new Response(response.body, {
    status: response.status,
    statusText: response.statusText,
    headers: headers
  });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  // Other sites' files keep their own headers (and must allow being
  // embedded themselves); the browser answers these as if we were absent.
  if (new URL(request.url).origin !== self.location.origin)
    return;
  // A request the browser only means to answer from its cache would fail
  // if passed to fetch from here.
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin')
    return;
  event.respondWith(fetch(request).then(isolated));
});
