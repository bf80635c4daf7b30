// The browser side of the canvas host (canvas_host.cpp), linked in as an Emscripten library.
//
// It owns the page's canvas (the element with id "canvas", or Module.canvas): it keeps the
// canvas at the page's size in device pixels, queues the browser's pointer and key events as small
// records for the program to fetch, draws the rectangles the program hands it, and shows the
// window system's pointer shapes as CSS cursors. The program sleeps in pm_canvas_wait (through
// Asyncify) until a record is queued; a read of the browser's clipboard never waits there: its
// answer comes as a record too.
//
// The page's script gets Module.pm: frames (presents so far), idle (true while the program waits
// with nothing queued), firstFrame (performance.now() when the first complete frame was on the
// screen: the first time the program went idle after drawing), inputTime (the time stamp of the
// last event queued), idleTime (performance.now() when the program last went idle: what it drew
// is on the canvas by then), alarms (how many times the program sounded WinAlarm), settled() (a
// promise for the next moment the program is idle with nothing queued and no clipboard read
// waiting for the browser) and dumpWindows() (a
// promise for the window tree, one line per window).
//
// What the first frame does not need waits until it is on the screen (PMCanvas.later): the
// pointer's CSS cursor, the page's icon and the document's mirror of the accessible tree are
// made after it, in the order the program asked for them.
mergeInto(LibraryManager.library, {
  $PMCanvas: {
    canvas: null,
    context: null,
    queue: [],
    wake: null,
    buttons: 0,
    scale: 1,
    cursors: {},
    settledWaiters: [],
    dumpWaiters: [],
    firstFramePending: false,
    deferred: [],     // work that waits for the first frame to be on the screen, in order
    deferring: true,
    clipboard: null,          // the program's own last copy
    clipboardAnswer: null,    // a read's text, for pm_canvas_clipboard_take
    clipboardReading: false,  // a read waits for the browser's answer
    clipboardSilentUntil: 0,  // see pm_canvas_clipboard_read
    clipboardAnswerTime: 1000,
    clipboardSilentFor: 30000,
    audio: null,
    api: null,

    // Device pixels of the canvas's box, and the device scale. A desktop is at most 8192 pixels
    // each way: beyond that the ratio is lowered for both axes alike, so the picture keeps its
    // aspect in its box instead of being squeezed along one axis.
    maxExtent: 8192,
    measure: function() {
      var dpr = window.devicePixelRatio || 1;
      var box = PMCanvas.canvas.getBoundingClientRect();
      var w = box.width * dpr, h = box.height * dpr;
      var fit = Math.min(1, PMCanvas.maxExtent / Math.max(1, w), PMCanvas.maxExtent / Math.max(1, h));
      w = Math.min(PMCanvas.maxExtent, Math.max(1, Math.round(w * fit)));
      h = Math.min(PMCanvas.maxExtent, Math.max(1, Math.round(h * fit)));
      return [w, h, dpr * fit];
    },

    push: function(record, code, key, timeStamp) {
      PMCanvas.queue.push({record: record, code: code || '', key: key || ''});
      PMCanvas.api.idle = false;
      PMCanvas.api.inputTime = timeStamp === undefined ? performance.now() : timeStamp;
      var wake = PMCanvas.wake;
      if (wake) {
        PMCanvas.wake = null;
        wake();
      }
    },

    position: function(e) {
      var c = PMCanvas.canvas;
      var box = c.getBoundingClientRect();
      var x = Math.floor((e.clientX - box.left) * c.width / Math.max(1, box.width));
      var y = Math.floor((e.clientY - box.top) * c.height / Math.max(1, box.height));
      return [x, y];
    },

    // PM's button numbers: the left, right and middle buttons are 1, 2 and 3.
    pmButton: function(domButton) {
      return domButton === 0 ? 1 : domButton === 2 ? 2 : domButton === 1 ? 3 : 0;
    },

    pointer: function(e) {
      var p = PMCanvas.position(e);
      var t = Math.floor(e.timeStamp) | 0;
      if (e.type === 'pointerdown' || e.type === 'pointerup') {
        var b = PMCanvas.pmButton(e.button);
        if (b === 0) return;
        var bit = 1 << b;
        if (e.type === 'pointerdown') {
          // While a button is held every pointer event comes to the canvas, even outside it.
          if (PMCanvas.buttons === 0) PMCanvas.canvas.setPointerCapture(e.pointerId);
          PMCanvas.buttons |= bit;
          PMCanvas.canvas.focus();
        } else {
          if (!(PMCanvas.buttons & bit)) return;
          PMCanvas.buttons &= ~bit;
        }
        PMCanvas.push([e.type === 'pointerdown' ? 2 : 3, p[0], p[1], b, 0, 0, t], '', '', e.timeStamp);
        e.preventDefault();
        return;
      }
      // A second button pressed or released while another is held comes as a move.
      var held = 0;
      if (e.buttons & 1) held |= 1 << 1;
      if (e.buttons & 2) held |= 1 << 2;
      if (e.buttons & 4) held |= 1 << 3;
      PMCanvas.push([1, p[0], p[1], 0, 0, 0, t], '', '', e.timeStamp);
      for (var b2 = 1; b2 <= 3; ++b2) {
        var bit2 = 1 << b2;
        if ((held & bit2) && !(PMCanvas.buttons & bit2)) {
          PMCanvas.buttons |= bit2;
          PMCanvas.push([2, p[0], p[1], b2, 0, 0, t]);
        } else if (!(held & bit2) && (PMCanvas.buttons & bit2)) {
          PMCanvas.buttons &= ~bit2;
          PMCanvas.push([3, p[0], p[1], b2, 0, 0, t]);
        }
      }
    },

    // The browser took the pointer away (a touch gesture it handles itself): every button that
    // is held goes up where the pointer was.
    cancel: function(e) {
      var p = PMCanvas.position(e);
      for (var b = 1; b <= 3; ++b) {
        if (!(PMCanvas.buttons & (1 << b))) continue;
        PMCanvas.buttons &= ~(1 << b);
        PMCanvas.push([3, p[0], p[1], b, 0, 0, Math.floor(e.timeStamp) | 0], '', '', e.timeStamp);
      }
    },

    key: function(e) {
      if (e.isComposing) return;
      var mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                 (e.getModifierState && e.getModifierState('NumLock') ? 8 : 0);
      PMCanvas.push([e.type === 'keydown' ? 4 : 5, 0, 0, 0, mods, e.repeat ? 1 : 0, Math.floor(e.timeStamp) | 0],
                    e.code, e.key, e.timeStamp);
      // The browser keeps reloading and its developer tools; every other key is the program's
      // (space does not scroll, Tab does not leave the canvas, Alt does not open a menu).
      if (e.key !== 'F5' && e.key !== 'F12') e.preventDefault();
    },

    resized: function() {
      var m = PMCanvas.measure();
      PMCanvas.push([6, m[0], m[1], 0, 0, 0, Math.floor(performance.now()) | 0]);
    },

    // Runs fn once the first frame is on the screen: at once after that, else in a task after
    // the animation frame that shows it (after its painting), with the others in order.
    later: function(fn) {
      if (PMCanvas.deferring) PMCanvas.deferred.push(fn);
      else fn();
    },

    runDeferred: function() {
      var work = PMCanvas.deferred;
      PMCanvas.deferred = [];
      PMCanvas.deferring = false;
      work.forEach(function(fn) { fn(); });
    },

    // A cursor's CSS is made from its pixels when it is first used.
    cursorCss: function(key) {
      var c = PMCanvas.cursors[key];
      if (typeof c === 'function') c = PMCanvas.cursors[key] = c();
      return c;
    },

    // A PNG data URL of a copy of RGBA pixels.
    pngUrl: function(bytes, width, height) {
      var img = document.createElement('canvas');
      img.width = width;
      img.height = height;
      img.getContext('2d').putImageData(new ImageData(bytes, width, height), 0, 0);
      return img.toDataURL('image/png');
    },

    becameIdle: function() {
      var api = PMCanvas.api;
      api.idle = true;
      api.idleTime = performance.now();
      if (api.firstFrame === null && api.frames > 0 && !PMCanvas.firstFramePending) {
        // The frame is complete now; it is on the screen at the next animation frame.
        PMCanvas.firstFramePending = true;
        requestAnimationFrame(function() {
          api.firstFrame = performance.now();
          setTimeout(PMCanvas.runDeferred, 0);
        });
      }
      // A clipboard read still waiting for the browser is work to come.
      if (PMCanvas.clipboardReading) return;
      var waiters = PMCanvas.settledWaiters;
      PMCanvas.settledWaiters = [];
      waiters.forEach(function(resolve) { resolve(); });
    },
  },

  pm_canvas_open__deps: ['$PMCanvas'],
  pm_canvas_open: function(size) {
    var c = Module['canvas'] || document.getElementById('canvas');
    PMCanvas.canvas = c;
    PMCanvas.context = c.getContext('2d', {alpha: false});
    var api = {
      frames: 0,
      idle: false,
      firstFrame: null,
      inputTime: 0,
      idleTime: 0,
      alarms: 0,
      ended: false,
      settled: function() {
        if (api.idle && PMCanvas.queue.length === 0 && !PMCanvas.clipboardReading) return Promise.resolve();
        return new Promise(function(resolve) { PMCanvas.settledWaiters.push(resolve); });
      },
      dumpWindows: function() {
        return new Promise(function(resolve) {
          PMCanvas.dumpWaiters.push(resolve);
          PMCanvas.push([7, 0, 0, 0, 0, 0, 0]);
        });
      },
    };
    PMCanvas.api = api;
    Module['pm'] = api;
    ['pointerdown', 'pointerup', 'pointermove', 'pointercancel'].forEach(function(type) {
      c.addEventListener(type, function(e) {
        if (e.type === 'pointercancel') PMCanvas.cancel(e);
        else PMCanvas.pointer(e);
      });
    });
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    c.addEventListener('keydown', PMCanvas.key);
    c.addEventListener('keyup', PMCanvas.key);
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(PMCanvas.resized).observe(c);
    else window.addEventListener('resize', PMCanvas.resized);
    // A page zoomed, or moved to a screen of another density, keeps its CSS size but changes its
    // device pixels: the desktop follows (the device scale stays what it was at start).
    var watchRatio = function() {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      if (!query.addEventListener) return;
      query.addEventListener('change', function() {
        PMCanvas.resized();
        watchRatio();
      }, {once: true});
    };
    watchRatio();
    c.focus();
    var m = PMCanvas.measure();
    PMCanvas.scale = Math.max(1, Math.round(m[2]));
    HEAP32[size >> 2] = m[0];
    HEAP32[(size >> 2) + 1] = m[1];
    HEAP32[(size >> 2) + 2] = PMCanvas.scale;
  },

  pm_canvas_close__deps: ['$PMCanvas'],
  pm_canvas_close: function() {
    PMCanvas.api.ended = true;
    if (PMCanvas.deferring) PMCanvas.runDeferred();  // no frame is coming
    PMCanvas.canvas.style.cursor = 'default';
    if (Module['onEnded']) Module['onEnded']();
  },

  pm_canvas_resize__deps: ['$PMCanvas'],
  pm_canvas_resize: function(width, height) {
    var c = PMCanvas.canvas;
    if (c.width !== width) c.width = width;
    if (c.height !== height) c.height = height;
  },

  pm_canvas_put__deps: ['$PMCanvas'],
  pm_canvas_put: function(rgba, x, y, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    PMCanvas.context.putImageData(new ImageData(bytes, width, height), x, y);
  },

  pm_canvas_presented__deps: ['$PMCanvas'],
  pm_canvas_presented: function() {
    PMCanvas.api.frames++;
  },

  pm_canvas_next_event__deps: ['$PMCanvas'],
  pm_canvas_next_event: function(record, code, codeSize, key, keySize) {
    var e = PMCanvas.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < 7; ++i) HEAP32[(record >> 2) + i] = e.record[i];
    stringToUTF8(e.code, code, codeSize);
    stringToUTF8(e.key, key, keySize);
    return 1;
  },

  pm_canvas_wait__deps: ['$PMCanvas'],
  pm_canvas_wait: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (PMCanvas.queue.length) {
        wakeUp();
        return;
      }
      PMCanvas.wake = wakeUp;
      PMCanvas.becameIdle();
    });
  },

  pm_canvas_make_cursor__deps: ['$PMCanvas'],
  pm_canvas_make_cursor: function(key, rgba, width, height, hotX, hotY, scale) {
    var bytes = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
    PMCanvas.cursors[key] = function() {
      var url = PMCanvas.pngUrl(bytes, width, height);
      // A cursor's image and hot spot are in CSS pixels; at a device scale above 1 the image
      // has that many device pixels per CSS pixel.
      var hx = Math.floor(hotX / scale), hy = Math.floor(hotY / scale);
      return scale > 1 ? '-webkit-image-set(url("' + url + '") ' + scale + 'x) ' + hx + ' ' + hy + ', default'
                       : 'url("' + url + '") ' + hx + ' ' + hy + ', default';
    };
  },

  pm_canvas_use_cursor__deps: ['$PMCanvas'],
  pm_canvas_use_cursor: function(key) {
    PMCanvas.later(function() {
      var css = PMCanvas.cursorCss(key);
      if (css && PMCanvas.canvas.style.cursor !== css) PMCanvas.canvas.style.cursor = css;
    });
  },

  pm_canvas_set_icon__deps: ['$PMCanvas'],
  pm_canvas_set_icon: function(rgba, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
    PMCanvas.later(function() {
      var link = document.querySelector('link[rel~="icon"]');
      if (!link) {
        link = document.createElement('link');
        link.rel = 'icon';
        document.head.appendChild(link);
      }
      link.href = PMCanvas.pngUrl(bytes, width, height);
    });
  },

  // The browser's clipboard, with the program's own last copy where the browser gives none.
  pm_canvas_clipboard_set__deps: ['$PMCanvas'],
  pm_canvas_clipboard_set: function(text) {
    var s = UTF8ToString(text);
    PMCanvas.clipboard = s;
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(s).catch(function() {});
    return 1;
  },

  // A read of the browser's clipboard, which answers only through a promise (and asks the
  // user's leave the first time a page reads it). 0: the answer is in at once (where the browser
  // gives no clipboard, the page's own last copy; nothing while the browser is left alone), for
  // pm_canvas_clipboard_take. 1: the read has started and is pending; its end (the text, the page's
  // own copy where the browser refuses, or nothing when clipboardAnswerTime passes first) comes as
  // a record of kind 9, and the answer is then for pm_canvas_clipboard_take. A browser whose read
  // let that time pass is not asked again while that read is unsettled, for at most
  // clipboardSilentFor: each paste meanwhile finds nothing at once.
  pm_canvas_clipboard_read__deps: ['$PMCanvas'],
  pm_canvas_clipboard_read: function() {
    var now = performance.now();
    if (!navigator.clipboard || !navigator.clipboard.readText) {
      PMCanvas.clipboardAnswer = PMCanvas.clipboard;
      return 0;
    }
    if (now < PMCanvas.clipboardSilentUntil) {
      PMCanvas.clipboardAnswer = null;
      return 0;
    }
    PMCanvas.clipboardReading = true;
    var done = false;
    var timer = null;
    var finish = function(s) {
      if (done) return;
      done = true;
      clearTimeout(timer);
      PMCanvas.clipboardReading = false;
      PMCanvas.clipboardAnswer = typeof s === 'string' ? s : null;
      PMCanvas.push([9, 0, 0, 0, 0, 0, Math.floor(performance.now()) | 0]);
    };
    timer = setTimeout(function() {
      PMCanvas.clipboardSilentUntil = performance.now() + PMCanvas.clipboardSilentFor;
      finish(null);
    }, PMCanvas.clipboardAnswerTime);
    var settled = function() { PMCanvas.clipboardSilentUntil = 0; };
    var read;
    try {
      read = Promise.resolve(navigator.clipboard.readText());
    } catch (e) {
      read = Promise.reject(e);
    }
    read.then(function(s) {
      settled();
      finish(s);
    }, function() {
      settled();
      finish(PMCanvas.clipboard);
    });
    return 1;
  },

  pm_canvas_clipboard_take__deps: ['$PMCanvas', 'malloc'],
  pm_canvas_clipboard_take: function() {
    var s = PMCanvas.clipboardAnswer;
    PMCanvas.clipboardAnswer = null;
    if (s === null || s === undefined) return 0;
    var size = lengthBytesUTF8(s) + 1;
    var p = _malloc(size);
    if (p) stringToUTF8(s, p, size);
    return p;
  },

  // WinAlarm: a short tone, where the page may play one (after the user's first key or click).
  pm_canvas_alarm__deps: ['$PMCanvas'],
  pm_canvas_alarm: function() {
    PMCanvas.api.alarms++;
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      var audio = PMCanvas.audio || (PMCanvas.audio = new Context());
      var tone = audio.createOscillator();
      var gain = audio.createGain();
      tone.frequency.value = 880;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.08);
    } catch (e) {
      // No sound: the alarm is only a courtesy.
    }
  },

  pm_canvas_hide_cursor__deps: ['$PMCanvas'],
  pm_canvas_hide_cursor: function() {
    PMCanvas.later(function() { PMCanvas.canvas.style.cursor = 'none'; });
  },

  pm_canvas_answer_dump__deps: ['$PMCanvas'],
  pm_canvas_answer_dump: function(text) {
    var s = UTF8ToString(text);
    var waiters = PMCanvas.dumpWaiters;
    PMCanvas.dumpWaiters = [];
    waiters.forEach(function(resolve) { resolve(s); });
  },
});
