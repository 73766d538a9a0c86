// The page's own JavaScript called from C++: Web Audio, the saved-data folder, the URL parser.
mergeInto(LibraryManager.library, {
  kb_audio_open: function(sampleRate) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var audio = {context: new Context(), buffers: [], rate: sampleRate};
    // Browsers keep audio suspended until the player touches the page.
    var resume = function() {
      if (audio.context.state === 'suspended' && !audio.paused) audio.context.resume();
    };
    ['touchend', 'mousedown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, resume, {capture: true, passive: true});
    });
    Module.kbAudio = audio;
    return 1;
  },
  kb_audio_load: function(sound, samples, count) {
    var audio = Module.kbAudio;
    var buffer = audio.context.createBuffer(1, Math.max(count, 1), audio.rate);
    var data = buffer.getChannelData(0);
    var from = samples >> 1;
    for (var i = 0; i < count; i++) data[i] = HEAP16[from + i] / 32768;
    audio.buffers[sound] = buffer;
  },
  kb_audio_play: function(sound, volume) {
    var audio = Module.kbAudio;
    if (!audio || audio.context.state !== 'running' || !audio.buffers[sound]) return;
    var source = audio.context.createBufferSource();
    source.buffer = audio.buffers[sound];
    var gain = audio.context.createGain();
    gain.gain.value = volume;
    source.connect(gain).connect(audio.context.destination);
    source.start();
  },
  kb_audio_pause: function(paused) {
    var audio = Module.kbAudio;
    if (!audio) return;
    audio.paused = !!paused;
    if (paused) audio.context.suspend(); else audio.context.resume();
  },
});

// The page's side of app/web_main.cpp.
mergeInto(LibraryManager.library, {
  kb_page_query_int: function(name, fallback) {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null || !/^[0-9]+$/.test(value)) return fallback;
    return Math.min(parseInt(value, 10), 2147483647);
  },
  // The data folder changed (a commit of the preference store, an analytics line): it is saved
  // to IndexedDB. Each change is counted, and the page says what is saved by the count of the
  // changes a finished save covers (Module.kickback.allSaved()).
  kb_page_save_data: function() {
    var page = Module.kickback;
    page.changes++;
    page.dirty = true;
    kbSaveData();
  },
  kb_page_save_data__deps: ['$kbSaveData'],
  // One save runs at a time, and it covers the changes made before it began: IDBFS picks the
  // files to write as it begins, so a change made by a frame while it waits for IndexedDB may
  // miss it. Such a change saves again when it is done. When IndexedDB refuses (private mode,
  // over quota) the values stay in memory, said once, and the save is tried again a little
  // later. Saved data that could not be read when the page opened is never written over with
  // this visit's.
  $kbSaveData__deps: ['$FS', '$IDBFS'],
  $kbSaveData: function() {
    var page = Module.kickback;
    if (page.unread || page.saving || !page.dirty) return;
    page.saving = true;
    page.dirty = false;
    var covers = page.changes;
    var finished = false;
    var done = function(error) {
      if (finished) return;
      finished = true;
      page.saving = false;
      if (error) {
        if (!page.saveWarned) console.warn('warning: the saved data cannot be written to IndexedDB (' + error +
                                           '); it is kept in memory and saving is tried again');
        page.saveWarned = true;
        page.dirty = true;
        setTimeout(kbSaveData, 2000);
        return;
      }
      page.saves++;
      page.savedChanges = covers;
      kbSaveData();
    };
    // IDBFS reports a transaction that fails as it commits (the browser's storage is full) to no
    // one, and a failed request as a success: every transaction on its database is watched here,
    // and one that aborts fails the save under way.
    var db = IDBFS.dbs['/data'];
    if (db && !db.kbWatched) {
      db.kbWatched = true;
      var transaction = db.transaction;
      db.transaction = function() {
        var made = transaction.apply(db, arguments);
        made.addEventListener('abort', function() {
          if (page.saveAborted) page.saveAborted(made.error || 'AbortError: the save was not committed');
        });
        return made;
      };
    }
    page.saveAborted = done;
    FS.syncfs(false, done);
  },
  // When a file was last written, in milliseconds (-1: no such file).
  kb_page_modified_ms__deps: ['$FS'],
  kb_page_modified_ms: function(path) {
    try {
      return FS.stat(UTF8ToString(path)).mtime.getTime();
    } catch (e) {
      return -1;
    }
  },
  // Where the canvas stands in the window, in CSS pixels.
  kb_page_canvas_left: function() { return Module.canvas.getBoundingClientRect().left; },
  kb_page_canvas_top: function() { return Module.canvas.getBoundingClientRect().top; },
  // F11: the page full screen and back. Called from the key's own event, so the browser takes
  // it as the player's request.
  kb_page_toggle_fullscreen: function() {
    var page = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else if (page.requestFullscreen) {
      page.requestFullscreen().catch(function(error) {
        console.warn('warning: the page cannot go full screen (' + error.message + ')');
      });
    }
  },
  kb_page_console_line: function(line) { console.log(UTF8ToString(line)); },
  kb_page_started: function() {
    var page = Module.kickback;
    page.started = true;
    if (window.performance && performance.mark) performance.mark('kickback-first-frame');
    if (page.onStarted) page.onStarted();
  },
});

// The browser's URL parser, the one fetch reads addresses with (platform/http/address_parse_web.cpp).
mergeInto(LibraryManager.library, {
  kb_parse_url__deps: ['$stringToNewUTF8'],
  kb_parse_url: function(text) {
    var url;
    try {
      url = new URL(UTF8ToString(text));
    } catch (e) {
      return stringToNewUTF8('');
    }
    var scheme = url.protocol.replace(/:$/, '').toLowerCase();
    var port = url.port || (scheme === 'https' ? '443' : scheme === 'http' ? '80' : '');
    var user = url.username || url.password ? '1' : '';
    return stringToNewUTF8([scheme, url.hostname.toLowerCase(), port, url.port, user, url.href].join('\n'));
  },
});
