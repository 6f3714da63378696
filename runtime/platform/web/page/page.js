// The page around a program of the runtime: it loads the program with a
// bar counting the bytes, puts its pictures and music where the program
// looks for them, shows its message boxes and says when it has ended. Which
// program, and what its sentences call it, program.js beside this page
// says (VazizuvoProgram, made by the build). A browser without what the
// program needs is told so in #status; a page served without the
// cross-origin isolation headers first asks its service worker
// (isolation.js) for them and reloads once. Where the browser holds sound
// back until the visitor acts, #start asks for a click or a key first; that
// gesture starts the program and never reaches it as a key. #full-screen
// puts the whole page in the browser's full screen, as Alt+Enter does.
//
// For tests: window.programEnded is {code: N} once the program has ended
// (and #status and the title say so: "The demo has ended.", "hello has
// ended with code N."); window.programFailed holds what #status says when the
// program could not run, or stopped on an error the browser caught. Every
// line the program writes goes to the console, as do the message boxes
// shown ("Message box: TITLE: TEXT") and answered ("Message box answered:
// Yes"), the end, and media files the server did not have or that the
// page left out because the program would refuse them ("NAME: ...; left
// out"). While loading, #loading shows, with #loading-bar and #loading-text
// ("1.2 MB of 2.5 MB"); a load that stops moving is told in #status. Only
// errors from the program's own code end the show: other scripts' errors
// (an extension's, an embedding page's) leave it running.
// window.programStartLayer is true once #start has been shown, and
// window.programStarted once the program has been started.
'use strict';

var Module = (function () {
  // The script runs: the word that it did not is not needed.
  var scriptLate = document.getElementById('script-late');
  if (scriptLate)
    scriptLate.remove();

  var status = document.getElementById('status');
  if (typeof VazizuvoProgram !== 'object') {
    window.programFailed = 'This page cannot start: program.js, which names the program it ' +
      'runs, did not arrive. Publish the whole folder, program.js beside index.html.';
    status.textContent = window.programFailed;
    return undefined;
  }
  var program = VazizuvoProgram;
  // What the page's sentences call the program: "the demo", "The demo".
  var title = program.title;
  var Title = program.titleAtStart;
  // Where the program looks for its files: the folder it runs from.
  var programFolder = '/program';
  var mediaFiles = program.mediaFiles;
  var programFiles = program.programFiles;
  var mainScript = programFiles[0];
  var wasmFile = programFiles[1];
  var workerScript = programFiles[2];
  // The answers the program's backend takes.
  var ANSWER_OK = 1;
  var ANSWER_YES = 2;
  var ANSWER_NO = 3;

  var canvas = document.getElementById('canvas');
  // Keys go to the program from anywhere on the page; the screen keeps the
  // focus so that no button of the page takes them as its own.
  var screen = document.getElementById('screen');
  var backdrop = document.getElementById('message-box-backdrop');
  var boxTitle = document.getElementById('message-box-title');
  var boxText = document.getElementById('message-box-text');
  var yesButton = document.getElementById('message-box-yes');
  var noButton = document.getElementById('message-box-no');
  var okButton = document.getElementById('message-box-ok');
  var fullScreenButton = document.getElementById('full-screen');

  var module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); }
  };

  function say(text) {
    status.textContent = text;
  }

  function fail(text) {
    if (window.programFailed || window.programEnded)
      return;
    window.programFailed = text;
    say(text);
    console.error(text);
  }

  // Message boxes, one on show at a time, the others waiting their turn.
  var boxes = [];

  function showFirstBox() {
    if (boxes.length === 0) {
      backdrop.hidden = true;
      screen.focus();
      return;
    }
    var box = boxes[0];
    var yesNo = box.buttons === 'yes_no';
    boxTitle.textContent = box.title;
    boxText.textContent = box.text;
    yesButton.hidden = !yesNo;
    noButton.hidden = !yesNo;
    okButton.hidden = yesNo;
    backdrop.hidden = false;
    fullScreenButton.classList.remove('awake');
    (yesNo ? yesButton : okButton).focus();
  }

  function answerBox(answer) {
    if (boxes.length === 0)
      return;
    var box = boxes.shift();
    var names = {};
    names[ANSWER_OK] = 'OK';
    names[ANSWER_YES] = 'Yes';
    names[ANSWER_NO] = 'No';
    console.log('Message box answered: ' + names[answer]);
    module._web_message_box_answered(box.id, answer);
    showFirstBox();
  }

  module.showMessageBox = function (id, title, text, buttons) {
    console.log('Message box: ' + title + ': ' + text.replace(/\n/g, ' | '));
    boxes.push({ id: id, title: title, text: text, buttons: buttons });
    if (boxes.length === 1)
      showFirstBox();
  };

  module.dismissMessageBoxes = function () {
    boxes = [];
    showFirstBox();
  };

  yesButton.addEventListener('click', function () { answerBox(ANSWER_YES); });
  noButton.addEventListener('click', function () { answerBox(ANSWER_NO); });
  okButton.addEventListener('click', function () { answerBox(ANSWER_OK); });

  // Ahead of the program's own key handlers: while a box is up its keys are
  // the box's. Return is Yes (or OK), Escape is No (or OK), and Y and N
  // answer too; a key held since before the box came up does not.
  window.addEventListener('keydown', function (event) {
    if (boxes.length === 0)
      return;
    event.stopImmediatePropagation();
    var yesNo = boxes[0].buttons === 'yes_no';
    var key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    var answer = 0;
    if (key === 'Enter')
      answer = yesNo ? ANSWER_YES : ANSWER_OK;
    else if (key === 'Escape')
      answer = yesNo ? ANSWER_NO : ANSWER_OK;
    else if (yesNo && key === 'y')
      answer = ANSWER_YES;
    else if (yesNo && key === 'n')
      answer = ANSWER_NO;
    if (answer === 0)
      return;
    event.preventDefault();
    if (!event.repeat)
      answerBox(answer);
  }, true);

  function showEnded(code) {
    if (window.programEnded)
      return;
    code = code | 0;
    var text = Title + (code === 0 ? ' has ended.' : ' has ended with code ' + code + '.');
    window.programEnded = { code: code };
    boxes = [];
    showFirstBox();
    document.body.classList.add('ended');
    fullScreenButton.hidden = true;
    document.title = text;
    say(text);
    console.log(text);
  }

  // The program's backend reports its end here; so would Emscripten's own
  // exit, were the runtime to end. (Module.quit is no sign of an end: it is
  // called when main returns, with the runtime kept alive.)
  module.onExit = showEnded;
  module.onAbort = function (what) {
    fail(Title + ' stopped on an error: ' + what);
  };
  // A trap of the program (a division by zero, memory gone), on the page's
  // thread or relayed from one of its workers, reaches the page as an
  // uncaught error from the program's own code. Other scripts' errors (a
  // browser extension's, those of a page that embeds this one) are theirs:
  // the program goes on.
  var programScripts = [];

  function programError(event) {
    if (typeof WebAssembly === 'object' && event.error instanceof WebAssembly.RuntimeError)
      return true;
    var file = event.filename || '';
    return file.indexOf('wasm://') === 0 || programScripts.indexOf(file) >= 0;
  }

  window.addEventListener('error', function (event) {
    if (programError(event))
      fail(Title + ' stopped on an error: ' + event.message);
  });

  // Each media file is written into the virtual file system before main
  // starts; a file the server does not have, or one the program would
  // refuse (mediaLimit), is left out, and the program reports it missing
  // as it would on a desktop.
  var media = [];  // {name, bytes}

  function writeMedia() {
    module.FS.mkdir(programFolder);
    media.forEach(function (file) {
      // The file system keeps the loaded array as the file: no copy.
      module.FS.writeFile(programFolder + '/' + file.name, file.bytes, { canOwn: true });
    });
    media = [];
  }

  module.preRun = [writeMedia];
  module.onRuntimeInitialized = function () {
    say('');
    screen.focus();
  };

  screen.addEventListener('mousedown', function () { screen.focus(); });
  window.addEventListener('load', function () { screen.focus(); });

  // -- Full screen -----------------------------------------------------------

  var awakeTimer = 0;

  // The whole page, so that a message box stays in view.
  function toggleFullScreen() {
    var page = document.documentElement;
    if (document.fullscreenElement) {
      if (document.exitFullscreen)
        document.exitFullscreen().catch(function () {});
    } else if (page.requestFullscreen) {
      page.requestFullscreen().catch(function (error) {
        console.warn('Full screen refused: ' + error);
      });
    }
  }

  // Never focused, so Space and Return stay the program's keys.
  fullScreenButton.addEventListener('mousedown', function (event) { event.preventDefault(); });
  fullScreenButton.addEventListener('click', function () {
    toggleFullScreen();
    screen.focus();
  });
  document.addEventListener('fullscreenchange', function () {
    fullScreenButton.setAttribute('aria-label', document.fullscreenElement ?
                                  'Leave full screen' : 'Full screen');
  });

  // The button shows while the mouse moves and fades a few seconds after;
  // a message box keeps it out of the way.
  window.addEventListener('mousemove', function () {
    if (boxes.length > 0)
      return;
    fullScreenButton.classList.add('awake');
    clearTimeout(awakeTimer);
    awakeTimer = setTimeout(function () {
      fullScreenButton.classList.remove('awake');
    }, 2500);
  });

  // -- What the browser must offer -----------------------------------------

  var ISOLATION_HEADERS = '"Cross-Origin-Opener-Policy: same-origin" and ' +
    '"Cross-Origin-Embedder-Policy: require-corp"';
  var HEADERS_ADVICE = 'The server must send every file with the headers ' +
    ISOLATION_HEADERS + ' (serve.py in this folder does), or let the page\'s service ' +
    'worker (isolation.js, beside index.html) add them, which browsers allow over https ' +
    'and on localhost only.';
  var SHARED_MEMORY = 'so the browser withholds the shared memory (SharedArrayBuffer) ' +
    'that ' + title + '\'s WebAssembly threads need.';

  function embedded() {
    try {
      return window.self !== window.top;
    } catch (error) {
      return true;  // a frame may be kept from even looking at its top
    }
  }

  // Why the page is not isolated, in words: an embedding page decides that
  // for the frame it embeds, and nothing this page does can change it.
  function notIsolated(advice) {
    if (embedded())
      return 'this page is embedded in another page (in a frame) that does not give it ' +
        'cross-origin isolation, ' + SHARED_MEMORY + ' The embedding page must itself be ' +
        'served with the headers ' + ISOLATION_HEADERS + ', and embed ' + title + ' with ' +
        '<iframe allow="cross-origin-isolated">.';
    return 'this page is not cross-origin isolated, ' + SHARED_MEMORY + ' ' +
      (advice || HEADERS_ADVICE);
  }

  function hasWebGL2() {
    var context = document.createElement('canvas').getContext('webgl2');
    if (!context)
      return false;
    // Only a probe: give the browser its context back at once.
    var lose = context.getExtension('WEBGL_lose_context');
    if (lose)
      lose.loseContext();
    return true;
  }

  function hasSharedWasmMemory() {
    try {
      var memory = new WebAssembly.Memory({ initial: 1, maximum: 1, shared: true });
      return memory.buffer instanceof SharedArrayBuffer;
    } catch (error) {
      return false;
    }
  }

  // What keeps the program from running here, in words; empty if nothing. The
  // program's threads share their memory, which a browser grants only to a
  // page that is cross-origin isolated.
  function missing() {
    var wanting = [];
    if (typeof WebAssembly !== 'object')
      wanting.push('this browser has no WebAssembly.');
    if (!hasWebGL2())
      wanting.push('this browser offers no WebGL 2, which ' + title + ' draws with.');
    if (!window.crossOriginIsolated)
      wanting.push(notIsolated());
    else if (typeof WebAssembly === 'object' && !hasSharedWasmMemory())
      wanting.push('this browser has no WebAssembly threads (shared WebAssembly memory).');
    return wanting;
  }

  function cannotRun(wanting) {
    fail(Title + ' cannot run here: ' + wanting.join(' Also, '));
  }

  // -- Isolation through the service worker --------------------------------

  // A host that cannot send the isolation headers gets them from our
  // service worker, which only takes charge of the page from its next load:
  // one reload, never more, whatever the outcome. The mark lives for this
  // tab only, so a later visit may try again.
  var RELOAD_MARK = program.name + '-isolation-reload';

  function reloadedForIsolation() {
    try {
      var marked = sessionStorage.getItem(RELOAD_MARK) !== null;
      sessionStorage.removeItem(RELOAD_MARK);
      return marked;
    } catch (error) {
      return true;  // no storage: no way to tell a second reload from a first
    }
  }

  function activated(registration) {
    return new Promise(function (resolve, reject) {
      var worker = registration.installing || registration.waiting || registration.active;
      if (!worker)
        return reject(new Error('no worker was installed'));
      function check() {
        if (worker.state === 'activated')
          resolve();
        else if (worker.state === 'redundant')
          reject(new Error('the worker failed to install'));
      }
      worker.addEventListener('statechange', check);
      check();
    });
  }

  var JAVASCRIPT_TYPES = /^(text|application)\/(javascript|ecmascript|x-javascript)\s*(;|$)/i;

  // Why the service worker could not be had, in words, asked of the server
  // once registering it failed.
  function workerRefused() {
    return fetch('isolation.js', { method: 'HEAD', cache: 'no-store' }).then(function (response) {
      var type = response.headers.get('Content-Type') || '';
      if (!response.ok)
        return 'The page\'s service worker, isolation.js, is not on the server (' +
          response.status + ' ' + response.statusText + '): publish the whole folder, or ' +
          'have the server send every file with the headers ' + ISOLATION_HEADERS + '.';
      if (!JAVASCRIPT_TYPES.test(type))
        return 'The server sends the page\'s service worker, isolation.js, as "' +
          (type || 'no type') + '", and browsers run a service worker only from a file ' +
          'sent as JavaScript ("text/javascript"). The server must send .js files as ' +
          'text/javascript, or send every file with the headers ' + ISOLATION_HEADERS + '.';
      return null;
    }).catch(function () {
      return null;
    });
  }

  // Resolves {reloading: true} if the page is reloading into isolation,
  // else {advice} with what the server must do, in words (null: the usual).
  function isolateThroughServiceWorker() {
    if (reloadedForIsolation() || !('serviceWorker' in navigator))
      return Promise.resolve({ advice: null });
    if (!window.isSecureContext)
      return Promise.resolve({
        advice: 'The page came over plain http, where browsers run no service worker ' +
          '(isolation.js) to add them: serve it over https, or have the server send every ' +
          'file with the headers ' + ISOLATION_HEADERS + '.'
      });
    return navigator.serviceWorker.register('isolation.js').then(activated).then(function () {
      sessionStorage.setItem(RELOAD_MARK, '1');
      console.log('Reloading the page for cross-origin isolation through isolation.js.');
      window.location.reload();
      return { reloading: true };
    }).catch(function (error) {
      console.warn('isolation.js: ' + error);
      return workerRefused().then(function (advice) { return { advice: advice }; });
    });
  }

  // -- Sound under the browser's autoplay rules ----------------------------

  // Resolves true when audio may start without the visitor acting first:
  // the browser says so, or a probe context runs (a held-back one stays
  // suspended, its resume pending, until a gesture). Asked while the files
  // load, so the answer costs no time.
  function probeSound() {
    if (navigator.userActivation && navigator.userActivation.hasBeenActive)
      return Promise.resolve(true);
    if (typeof navigator.getAutoplayPolicy === 'function') {
      try {
        return Promise.resolve(navigator.getAutoplayPolicy('audiocontext') === 'allowed');
      } catch (error) {
        // an older form of the call: ask the probe instead
      }
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
      return Promise.resolve(true);  // no sound to hold back
    var probe;
    try {
      probe = new Context();
    } catch (error) {
      return Promise.resolve(true);
    }
    var running = probe.state === 'running' ? Promise.resolve() : probe.resume();
    var patience = new Promise(function (resolve) { setTimeout(resolve, 1000); });
    return Promise.race([running, patience]).then(function () {
      var allowed = probe.state === 'running';
      probe.close().catch(function () {});
      return allowed;
    });
  }

  // Shows #start until the visitor clicks, taps or presses a key. That key is
  // the page's: neither its press, its repeats nor its release reach the
  // program, which is started only after it.
  function waitForGesture() {
    var layer = document.getElementById('start');
    return new Promise(function (resolve) {
      var gestureCode = null;
      function swallowGestureKey(event) {
        if (gestureCode === null || event.code !== gestureCode)
          return;
        event.stopImmediatePropagation();
        event.preventDefault();
        if (event.type === 'keyup') {
          window.removeEventListener('keydown', swallowGestureKey, true);
          window.removeEventListener('keyup', swallowGestureKey, true);
        }
      }
      function go(event) {
        if (event.type === 'keydown') {
          // Left to the browser: its own keys, and the modifiers alone.
          if (event.ctrlKey || event.metaKey || event.altKey ||
              ['Shift', 'Control', 'Alt', 'Meta', 'Tab'].indexOf(event.key) >= 0 ||
              /^F\d+$/.test(event.key))
            return;
          gestureCode = event.code;
          swallowGestureKey(event);
        } else {
          event.preventDefault();
        }
        window.removeEventListener('keydown', go, true);
        layer.removeEventListener('pointerdown', go);
        layer.hidden = true;
        console.log('Start layer: started by ' + (event.type === 'keydown' ?
                    'the key ' + event.code : 'a ' + (event.pointerType || 'pointer') + ' press'));
        resolve();
      }
      window.addEventListener('keydown', swallowGestureKey, true);
      window.addEventListener('keyup', swallowGestureKey, true);
      window.addEventListener('keydown', go, true);
      layer.addEventListener('pointerdown', go);
      say('');
      layer.hidden = false;
      window.programStartLayer = true;
      console.log('Start layer shown: sound waits for a click or a key.');
    });
  }

  // -- Loading, with the bytes counted -------------------------------------

  var loading = document.getElementById('loading');
  var loadingBar = document.getElementById('loading-bar');
  var loadingText = document.getElementById('loading-text');

  // A load whose bytes stop coming is said to have stalled, rather than
  // waited out in silence; it goes on if they come again.
  var STALL_SECONDS = 10;
  var STALLED = Title + '\'s files stopped arriving (nothing came for ' + STALL_SECONDS +
    ' s): the connection or the server may have stalled. Reload the page to try again.';
  var stallTimer = 0;

  function loadingMoved() {
    clearTimeout(stallTimer);
    if (status.textContent === STALLED)
      say('Loading ' + title + '\u2026');
    stallTimer = setTimeout(function () {
      if (!window.programFailed && !window.programEnded)
        say(STALLED);
    }, STALL_SECONDS * 1000);
  }

  function loadingEnded() {
    clearTimeout(stallTimer);
  }

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1) + ' MB';
  }

  // Every file at once, each read as it streams in so the bar moves with
  // the bytes. Sizes are summed once every answer has come; an answer
  // without a size, or one compressed on the way (whose size is not what
  // the reader counts), leaves the bar indeterminate with the count alone.
  function fetchAll(names) {
    var loaded = 0;
    var total = null;

    function show() {
      loadingMoved();
      if (total !== null) {
        loadingBar.max = total;
        loadingBar.value = Math.min(loaded, total);
        loadingText.textContent = megabytes(loaded) + ' of ' + megabytes(total);
      } else {
        loadingBar.removeAttribute('value');
        loadingText.textContent = megabytes(loaded) + ' loaded';
      }
    }

    loading.hidden = false;
    show();
    return Promise.all(names.map(function (name) {
      return fetch(name).catch(function (error) {
        return { name: name, error: String(error) };
      });
    })).then(function (responses) {
      var sized = responses.every(function (response) {
        return !response.ok || (response.headers.get('Content-Length') !== null &&
                                !response.headers.get('Content-Encoding'));
      });
      if (sized) {
        total = responses.reduce(function (sum, response) {
          return sum + (response.ok ? Number(response.headers.get('Content-Length')) : 0);
        }, 0);
      }
      show();
      return Promise.all(responses.map(function (response, i) {
        if (!response.ok) {
          return { name: names[i], error: response.error ||
                   response.status + ' ' + response.statusText };
        }
        return read(names[i], response);
      }));
    });

    // One file's bytes, held once: in an array of the announced size, or,
    // without one, in an array grown by doubling. A media file is dropped,
    // its download cancelled, as soon as its announced size, its bytes so
    // far or its first bytes show that the program would refuse it; the
    // array of its announced size is made only once its first bytes have
    // passed.
    function read(name, response) {
      var length = response.headers.get('Content-Length');
      var announced = length !== null && !response.headers.get('Content-Encoding') ?
        Number(length) : null;
      var isMedia = mediaFiles.indexOf(name) >= 0;
      var limit = isMedia ? PageMediaLimits.limit(name, null) : { bytes: Infinity };
      var head = new Uint8Array(PageMediaLimits.HEAD_BYTES);
      var headSize = 0;
      var reader = response.body.getReader();
      var bytes = new Uint8Array(0);
      var size = 0;

      function leaveOut() {
        reader.cancel().catch(function () {});
        if (total !== null)
          total -= announced - size;
        show();
        return { name: name, error: limit.why + '; left out' };
      }

      function tooLarge(more) {
        return Math.max(announced || 0, size + more) > limit.bytes;
      }

      function hold(chunk) {
        var needed = size + chunk.length;
        if (needed > bytes.length) {
          var headKnown = !isMedia || headSize === PageMediaLimits.HEAD_BYTES;
          var grown = new Uint8Array(headKnown && announced !== null && needed <= announced ?
                                     announced : Math.max(needed, 2 * bytes.length));
          grown.set(bytes.subarray(0, size));
          bytes = grown;
        }
        bytes.set(chunk, size);
        size = needed;
        loaded += chunk.length;
        show();
      }

      function next() {
        return reader.read().then(function (step) {
          if (step.done) {
            if (isMedia && headSize < PageMediaLimits.HEAD_BYTES) {
              limit = PageMediaLimits.limit(name, head.subarray(0, headSize));
              if (tooLarge(0))
                return leaveOut();
            }
            return { name: name, bytes: size === bytes.length ? bytes : bytes.subarray(0, size) };
          }
          var chunk = step.value;
          if (isMedia && headSize < PageMediaLimits.HEAD_BYTES) {
            var part = chunk.subarray(0, PageMediaLimits.HEAD_BYTES - headSize);
            head.set(part, headSize);
            headSize += part.length;
            if (headSize === PageMediaLimits.HEAD_BYTES)
              limit = PageMediaLimits.limit(name, head);
          }
          if (tooLarge(chunk.length))
            return leaveOut();
          hold(chunk);
          return next();
        });
      }

      return tooLarge(0) ? leaveOut() : next();
    }
  }

  function start() {
    return fetchAll(programFiles.concat(mediaFiles)).then(function (files) {
      loading.hidden = true;
      loadingEnded();
      var programBytes = {};  // the program's own files, by name
      files.forEach(function (file) {
        if (programFiles.indexOf(file.name) < 0) {
          if (file.error)
            console.warn(file.name + ': ' + file.error);
          else
            media.push(file);
        } else if (file.error) {
          throw new Error(file.name + ' could not be loaded (' + file.error + ')');
        } else {
          programBytes[file.name] = file.bytes;
        }
      });
      return soundAllowed.then(function (allowed) {
        if (allowed)
          return runProgram(programBytes);
        return waitForGesture().then(function () { runProgram(programBytes); });
      });
    }).catch(function (error) {
      loading.hidden = true;
      loadingEnded();
      fail(Title + ' cannot run here: ' + (error && error.message || error));
    });
  }

  // Every WebAssembly module begins with these bytes. A publishing tool that
  // compressed the program's .wasm in place, without the server saying so,
  // hands the browser something else.
  var WASM_MAGIC = [0x00, 0x61, 0x73, 0x6d];

  function damagedProgram(bytes) {
    var compressed = bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;
    return wasmFile + ' is ' + (compressed ? 'compressed (gzip)' : 'compressed or damaged') +
      ': it does not begin as a WebAssembly program does. Publish the file as the build ' +
      'made it; a server that compresses it must say so with a "Content-Encoding" header, ' +
      'so that the browser unpacks it.';
  }

  function runProgram(files) {
    var wasm = files[wasmFile];
    if (!WASM_MAGIC.every(function (byte, i) { return wasm[i] === byte; })) {
      fail(Title + ' cannot run here: ' + damagedProgram(wasm));
      return;
    }
    say('Starting ' + title + '\u2026');
    window.programStarted = true;
    // Where the browser does not allow full screen (an iframe without
    // allow="fullscreen", say), a button for it would do nothing.
    fullScreenButton.hidden = !document.fullscreenEnabled;
    screen.focus();
    // The program runs from the bytes loaded here, none of its files
    // fetched a second time: the wasm handed over as it is, the scripts
    // as blob URLs, the main one also for the threads to load.
    module.wasmBinary = wasm;
    var scriptUrl = URL.createObjectURL(new Blob([files[mainScript]], { type: 'text/javascript' }));
    var workerUrl = URL.createObjectURL(new Blob([files[workerScript]], { type: 'text/javascript' }));
    programScripts.push(scriptUrl, workerUrl);
    module.mainScriptUrlOrBlob = scriptUrl;
    module.locateFile = function (path) {
      return path === workerScript ? workerUrl : path;
    };
    var script = document.createElement('script');
    script.src = scriptUrl;
    script.addEventListener('error', function () {
      fail(Title + ' cannot run here: ' + mainScript + ' could not be run.');
    });
    document.body.appendChild(script);
  }

  // -- Keys that scroll, and coming back -----------------------------------

  // This page never scrolls, but one that embeds it would, on the keys the
  // program takes as its own. A button of a message box keeps its Space.
  var SCROLL_KEYS = [' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                     'PageUp', 'PageDown', 'Home', 'End'];
  window.addEventListener('keydown', function (event) {
    if (SCROLL_KEYS.indexOf(event.key) < 0)
      return;
    if (event.key === ' ' && event.target instanceof HTMLButtonElement)
      return;
    event.preventDefault();
  }, true);

  // Leaving the page ended the program; a browser that kept the page to show
  // it again when the visitor comes back would show that end. Coming back
  // starts the program afresh, as a reload does.
  window.addEventListener('pageshow', function (event) {
    if (event.persisted)
      window.location.reload();
  });

  var soundAllowed = null;
  say('Loading ' + title + '\u2026');
  var wanting = missing();
  if (window.location.protocol === 'file:') {
    // Nothing else matters until a server sends the page.
    fail(Title + ' cannot run here: this page was opened as a file, and browsers run ' +
         title + ' only when a web server sends it. Open it through one: for example, run ' +
         '"python3 serve.py" in this folder and open the address it prints.');
  } else if (wanting.length === 0) {
    reloadedForIsolation();  // isolated: a later failure may try again
    soundAllowed = probeSound();
    start();
  } else if (!window.crossOriginIsolated && wanting.length === 1 && !embedded()) {
    say('Loading ' + title + '\u2026 (asking for cross-origin isolation)');
    isolateThroughServiceWorker().then(function (outcome) {
      if (!outcome.reloading)
        cannotRun([notIsolated(outcome.advice)]);
    });
  } else {
    cannotRun(wanting);
  }
  return module;
})();
