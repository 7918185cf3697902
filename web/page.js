// The page around the program: loads the threaded build when the page is
// cross-origin isolated (the one-thread build otherwise), and keeps the page's side
// of the web backend: the canvas, the message box dialog, the debug panel, the
// capture downloads and the pacing. Query options: ?args=... (the program's command
// line), ?threads=0 (the one-thread build even when isolated).
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const debugText = document.getElementById('debug-text');
  const box = document.getElementById('box');
  const threaded = self.crossOriginIsolated === true && query.get('threads') !== '0';

  // What tests and figures read: frames shown, captures offered, the program's end.
  const state = (window.vantrel = {
    threaded: threaded,
    frames: 0,
    firstFrameMs: -1,
    captures: [],
    exitCode: null,
  });

  // ---- the debug output: the console, and the panel under the canvas ----
  const debugLines = [];
  function debug(text) {
    console.log(text);
    debugLines.push(text);
    if (debugLines.length > 400) debugLines.splice(0, debugLines.length - 400);
    if (document.getElementById('debug').open) showDebug();
  }
  function showDebug() {
    debugText.textContent = debugLines.join('\n');
    debugText.scrollTop = debugText.scrollHeight;
  }
  document.getElementById('debug').addEventListener('toggle', showDebug);

  // ---- presenting: putImageData (bench/web/present.mjs measures it against a
  // WebGL texture upload, which costs far more here) ----
  const context = canvas.getContext('2d', { alpha: false });
  let image = null;
  const painter = {
    resize(w, h) { image = context.createImageData(w, h); },
    show(heap, at, w, h) {
      if (!image || image.width !== w || image.height !== h) image = context.createImageData(w, h);
      // The program's memory may be shared (threads): ImageData takes no view of
      // it, so the rows are copied.
      image.data.set(heap.subarray(at, at + w * h * 4));
      context.putImageData(image, 0, 0);
    },
  };

  // ---- the message box ----
  const IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
  const buttonSets = [
    [['OK', IDOK]], [['OK', IDOK], ['Cancel', IDCANCEL]],
    [['Abort', IDABORT], ['Retry', IDRETRY], ['Ignore', IDIGNORE]],
    [['Yes', IDYES], ['No', IDNO], ['Cancel', IDCANCEL]], [['Yes', IDYES], ['No', IDNO]],
    [['Retry', IDRETRY], ['Cancel', IDCANCEL]],
  ];

  function messageBox(text, caption, flags, defaultAnswer) {
    const buttons = buttonSets[flags & 0xF] || buttonSets[0];
    const form = document.getElementById('box-buttons');
    document.getElementById('box-caption').textContent = caption || 'Error';
    document.getElementById('box-text').textContent = text;
    form.replaceChildren();
    let focus = null;
    for (const [label, id] of buttons) {
      const b = document.createElement('button');
      b.textContent = label;
      b.value = String(id);
      form.appendChild(b);
      if (id === defaultAnswer || !focus) focus = b;
    }
    debug('Message box: ' + (caption ? caption + ': ' : '') + text.replace(/\n/g, ' / '));
    return new Promise((resolve) => {
      // Escape answers Cancel where there is one (as Windows does), else nothing.
      const cancel = buttons.find(([, id]) => id === IDCANCEL);
      box.oncancel = (e) => { if (!cancel) e.preventDefault(); };
      box.onclose = () => {
        box.onclose = null;
        const answer = Number(box.returnValue) || (cancel ? IDCANCEL : defaultAnswer);
        box.returnValue = '';
        canvas.focus();
        resolve(answer);
      };
      box.showModal();
      focus.focus();
    });
  }

  // ---- captures: the program writes BMP files; the user gets them as downloads.
  // The files stay in the program's memory, so that its numbering goes on
  // (Screen00.bmp, Screen01.bmp ...) as it does on a disk. ----
  const offered = new Set();
  function offerCaptures(fs) {
    let names;
    try { names = fs.readdir('.'); } catch (e) { return; }
    for (const name of names) {
      if (!/\.bmp$/i.test(name)) continue;
      const stat = fs.stat(name);
      const key = name + ':' + stat.size + ':' + stat.mtime.getTime();
      if (offered.has(key)) continue;
      offered.add(key);
      const bytes = fs.readFile(name);
      const url = URL.createObjectURL(new Blob([bytes], { type: 'image/bmp' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      state.captures.push({ name: name, size: bytes.length });
      debug('Capture offered for download: ' + name);
    }
  }

  // ---- pacing ----
  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const r = yielded.shift(); if (r) r(); };

  const page = {
    resizeCanvas(w, h) {
      canvas.width = w;
      canvas.height = h;
      painter.resize(w, h);
    },
    showPicture(heap, at, w, h) { painter.show(heap, at, w, h); },
    canvasBox() { return { width: canvas.clientWidth, height: canvas.clientHeight }; },
    setTitle(title) { document.title = title ? title + ' - Vantrel' : 'Vantrel'; },
    enterFullScreen() {
      const screen = document.getElementById('screen');
      if (screen.requestFullscreen) screen.requestFullscreen().catch((e) => debug('Full screen refused: ' + e.message));
    },
    leaveFullScreen() { if (document.fullscreenElement) document.exitFullscreen().catch(() => {}); },
    isFullScreen() { return document.fullscreenElement != null; },
    showCursor(visible) { canvas.style.cursor = visible ? '' : 'none'; },
    messageBox: messageBox,
    dialogOpen() { return box.open; },
    offerCaptures: offerCaptures,
    // Animation frames stop while the page is hidden; a timer keeps the program's
    // loop turning slowly then.
    animationFrame() {
      return new Promise((r) => (document.hidden ? setTimeout(r, 50) : requestAnimationFrame(() => r())));
    },
    // A message, unlike a zero timeout, is not held back to 4 ms when repeated.
    yieldToBrowser() {
      return new Promise((r) => { yielded.push(r); channel.port2.postMessage(0); });
    },
    frameShown() {
      if (state.frames++ === 0) {
        state.firstFrameMs = Math.round(performance.now());
        canvas.focus();
      }
    },
  };

  function say(text) { status.textContent = text; }

  const args = (query.get('args') || '').split(/\s+/).filter((a) => a.length > 0);
  const script = document.createElement('script');
  script.src = threaded ? 'vantrel-mt.js' : 'vantrel-st.js';
  script.onerror = () => say('Could not load ' + script.src + '.');
  script.onload = () => {
    const Module = {
      page: page,
      canvas: canvas,
      print: debug,
      // The program's diagnostics are not page errors: they go to the panel too.
      printErr: debug,
      onExit(code) {
        state.exitCode = code;
        say('The program has ended (exit code ' + code + '). Reload the page to run it again.');
      },
      onAbort(what) {
        state.exitCode = -1;
        say('The program stopped: ' + what);
      },
    };
    createVantrel(Module).then((m) => {
      const threads = threaded ? navigator.hardwareConcurrency || 1 : 1;
      say(threaded
        ? 'Running; the HAL devices draw on ' + threads + ' threads. Keys: arrows, A, Z, Space, F1-F3; Alt+Enter: full screen.'
        : 'Running on one thread: this page is not cross-origin isolated, so the HAL devices draw without workers.');
      canvas.focus();
      m.callMain(args);
    });
  };
  document.body.appendChild(script);
})();
