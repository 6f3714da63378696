// The page around the demo: it loads the program, puts its pictures and
// music where the program looks for them, shows its message boxes and says
// when it has ended.
//
// For tests: window.demoEnded is {code: N} once the program has ended (and
// #status and the title say "The demo has ended." or "The demo has ended
// with code N."); window.demoFailed holds what #status says when the
// program could not run, or stopped on an error the browser caught. Every
// line the program writes goes to the console, as do the message boxes
// shown ("Message box: TITLE: TEXT") and answered ("Message box answered:
// Yes"), the end, and media files the server did not have.
'use strict';

var Module = (function () {
  // Where the program looks for its files: beside itself, at /program/demo.
  var programFolder = '/program';
  var mediaFiles = ['zqhoh.png', 'zqvari.png', 'vornak2.mp3'];
  // The answers the program's backend takes.
  var ANSWER_OK = 1;
  var ANSWER_YES = 2;
  var ANSWER_NO = 3;

  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var backdrop = document.getElementById('message-box-backdrop');
  var boxTitle = document.getElementById('message-box-title');
  var boxText = document.getElementById('message-box-text');
  var yesButton = document.getElementById('message-box-yes');
  var noButton = document.getElementById('message-box-no');
  var okButton = document.getElementById('message-box-ok');

  var module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); }
  };

  function say(text) {
    status.textContent = text;
  }

  function fail(text) {
    if (window.demoFailed || window.demoEnded)
      return;
    window.demoFailed = text;
    say(text);
    console.error(text);
  }

  // Message boxes, one on show at a time, the others waiting their turn.
  var boxes = [];

  function showFirstBox() {
    if (boxes.length === 0) {
      backdrop.hidden = true;
      canvas.focus();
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
    if (window.demoEnded)
      return;
    code = code | 0;
    var text = code === 0 ? 'The demo has ended.' : 'The demo has ended with code ' + code + '.';
    window.demoEnded = { code: code };
    boxes = [];
    showFirstBox();
    document.body.classList.add('ended');
    document.title = text;
    say(text);
    console.log(text);
  }

  // The program's backend reports its end here; so would Emscripten's own
  // exit, were the runtime to end. (Module.quit is no sign of an end: it is
  // called when main returns, with the runtime kept alive.)
  module.onExit = showEnded;
  module.onAbort = function (what) {
    fail('The demo stopped on an error: ' + what);
  };
  // A worker's trap (a division by zero, memory gone) reaches the page as an
  // uncaught error.
  window.addEventListener('error', function (event) {
    fail('The demo stopped on an error: ' + event.message);
  });

  // Each file is written into the virtual file system before main starts; a
  // file the server does not have is left out, and the program reports it
  // missing as it would on a desktop.
  function fetchMedia() {
    module.FS.mkdir(programFolder);
    mediaFiles.forEach(function (name) {
      var dependency = 'media ' + name;
      module.addRunDependency(dependency);
      fetch(name).then(function (response) {
        if (!response.ok) {
          console.warn(name + ': ' + response.status + ' ' + response.statusText);
          return null;
        }
        return response.arrayBuffer();
      }).then(function (bytes) {
        if (bytes)
          module.FS.writeFile(programFolder + '/' + name, new Uint8Array(bytes));
      }).catch(function (error) {
        console.warn(name + ': ' + error);
      }).finally(function () {
        module.removeRunDependency(dependency);
      });
    });
  }

  module.preRun = [fetchMedia];
  module.onRuntimeInitialized = function () {
    say('');
    canvas.focus();
  };

  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  window.addEventListener('load', function () { canvas.focus(); });

  // The program's threads share memory, which the browser grants only to a
  // page served cross-origin isolated.
  if (!window.crossOriginIsolated) {
    fail('The demo cannot run here: this page must be served with the headers ' +
         '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: ' +
         'require-corp" (tools/web/serve.py sends them).');
  } else {
    var program = document.createElement('script');
    program.src = 'demo.js';
    program.addEventListener('error', function () { fail('The demo cannot run here: demo.js could not be loaded.'); });
    document.body.appendChild(program);
  }
  return module;
})();
