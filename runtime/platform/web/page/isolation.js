// The page's service worker: it gives the page's own files the headers that
// make a page cross-origin isolated, for hosts that cannot be told to send
// them. The program's threads share memory, which browsers grant only to
// such a page. page.js registers it when the page comes without isolation
// and reloads once, so that this worker serves the page from then on.
//
// A host often serves other pages beside the program's folder (another
// program's among them), or later in its place. Those are none of this
// worker's business: it rewrites only the files of the program whose page
// registered it, which program.js beside it names, and once that page is
// gone from the host (a 404 or 410 for it) it unregisters itself, so that
// nothing of the program stays between the browser and the host.
'use strict';

importScripts('program.js');

var ADDED_HEADERS = [
  ['Cross-Origin-Opener-Policy', 'same-origin'],
  ['Cross-Origin-Embedder-Policy', 'require-corp'],
  // Cross-origin, so that an isolated page on another site can embed the
  // program in an iframe; the files are public anyway.
  ['Cross-Origin-Resource-Policy', 'cross-origin']
];

// The program's files, by their names in the worker's folder ('' is the
// folder itself, which serves index.html).
var PROGRAM_FILES = [''].concat(VazizuvoProgram.pageFiles, VazizuvoProgram.programFiles,
                                VazizuvoProgram.mediaFiles);
// The names that open the page.
var PAGE_ENTRIES = ['', 'index.html'];

// The name of url in the worker's folder, or null for a URL outside it.
function nameInFolder(url) {
  var scope = self.registration.scope;
  var path = url.split('#')[0].split('?')[0];
  if (path.indexOf(scope) !== 0)
    return null;
  return path.slice(scope.length);
}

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

function pageGone(response) {
  return response.status === 404 || response.status === 410;
}

function leave() {
  console.log('isolation.js: ' + VazizuvoProgram.title + '\'s page is gone from this host; ' +
              'unregistering.');
  return self.registration.unregister();
}

// Another page of the host is being opened: is the program still there?
function checkProgramStillThere() {
  return fetch(self.registration.scope + 'index.html', { method: 'HEAD', cache: 'no-store' })
    .then(function (response) {
      if (pageGone(response))
        return leave();
    }).catch(function () {
      // Offline or refused: no proof that the program is gone.
    });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var name = nameInFolder(request.url);
  // Other sites' files, and the host's other pages and files, keep their
  // own headers; the browser answers them as if this worker were absent.
  if (name === null || PROGRAM_FILES.indexOf(name) < 0) {
    if (name !== null && request.mode === 'navigate')
      event.waitUntil(checkProgramStillThere());
    return;
  }
  // A request the browser only means to answer from its cache would fail
  // if passed to fetch from here.
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin')
    return;
  var opensPage = request.mode === 'navigate' && PAGE_ENTRIES.indexOf(name) >= 0;
  event.respondWith(fetch(request).then(function (response) {
    if (opensPage && pageGone(response)) {
      event.waitUntil(leave());
      return response;
    }
    return isolated(response);
  }));
});
