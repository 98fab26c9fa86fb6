// Records what a browser game relies on, every event with its values in order, and sends the records to
// the recorder that served the page (recording.js). The digits are the page's own commands and are
// cancelled; every other key takes the browser's default action.
"use strict";

function viewport() {
  return {innerWidth, innerHeight, screenWidth: screen.width, screenHeight: screen.height};
}

function fullscreenId() {
  return document.fullscreenElement ? document.fullscreenElement.id || document.fullscreenElement.tagName : null;
}

// The state the test asks for between its steps (not an event: the recorder keeps it apart).
function state() {
  return Object.assign(viewport(), {
    fullscreenElement: fullscreenId(), hidden: document.hidden, visibilityState: document.visibilityState,
    focused: document.hasFocus(), field: field.value,
    audioContext: audio.context ? audio.context.state : null,
    audioContextTime: audio.context ? audio.context.currentTime : null,
    audioElementPaused: audio.element ? audio.element.paused : null,
    audioElementTime: audio.element ? audio.element.currentTime : null,
  });
}

// Commands from the test, by long polling: "state" (report the state above) and "navigate" (to an address
// relative to the page's).
async function listen() {
  for (;;) {
    try {
      const answer = await fetch(`command?run=${encodeURIComponent(run)}&page=${page}`, {cache: "no-store"});
      if (answer.status === 200) {
        const command = await answer.json();
        if (command.name === "state") record("state", Object.assign({request: command.id}, state()));
        if (command.name === "navigate") location.href = command.to;
      }
    } catch (error) {
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
}

// Keys.
function keyValues(event) {
  return {key: event.key, code: event.code, repeat: event.repeat, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey,
          altKey: event.altKey, target: event.target.id || event.target.tagName};
}

const commands = {
  Digit1: () => {
    recordNow("dialog-opening", {kind: "alert"});
    const returned = alert("oracle alert");
    record("dialog", {kind: "alert", returned: String(returned)});
  },
  Digit2: () => {
    recordNow("dialog-opening", {kind: "confirm"});
    const returned = confirm("oracle confirm");
    record("dialog", {kind: "confirm", returned: String(returned)});
  },
  Digit3: () => {
    recordNow("dialog-opening", {kind: "prompt"});
    const returned = prompt("oracle prompt", "");
    record("dialog", {kind: "prompt", returned: String(returned)});
  },
  Digit4: () => {
    document.getElementById("stage").requestFullscreen().then(
      () => record("fullscreen-request", {result: "resolved"}),
      (error) => record("fullscreen-request", {result: "rejected " + error.name}));
  },
  Digit5: () => startSound(),
  Digit6: () => gameApis(),
};

addEventListener("keydown", (event) => {
  record("keydown", keyValues(event));
  const command = commands[event.code];
  if (command && !event.repeat) {
    event.preventDefault();
    command();
  } else if (command) {
    event.preventDefault();
  }
});
addEventListener("keyup", (event) => {
  record("keyup", keyValues(event));
  if (commands[event.code]) event.preventDefault();
});

// The text field.
const field = document.getElementById("field");
field.addEventListener("input", (event) => record("input", {value: field.value, inputType: event.inputType}));
field.addEventListener("paste", (event) => record("paste", {text: event.clipboardData.getData("text/plain")}));

// The mouse, coordinates relative to the page.
function mouseValues(event) {
  return {button: event.button, x: event.clientX, y: event.clientY, detail: event.detail,
          target: event.target.id || event.target.tagName};
}
for (const type of ["mousedown", "mouseup", "click", "dblclick", "auxclick"]) {
  addEventListener(type, (event) => record(type, mouseValues(event)));
}
// A game's own right button, not the browser's menu; only the box "menu" leaves its menu to the browser.
addEventListener("contextmenu", (event) => {
  if (event.target.id !== "menu") event.preventDefault();
  record("contextmenu", Object.assign(mouseValues(event), {cancelled: event.defaultPrevented}));
});
addEventListener("wheel", (event) => record("wheel", {sign: Math.sign(event.deltaY), x: event.clientX,
                                                       y: event.clientY}));

// Pointer lock: a click on the box "lock" takes the pointer (and turns the box red); while it is held, every
// move is recorded with its movement. WebKit sends a move without movement as it takes the pointer, now and
// then two; they carry nothing for a game and are left out.
const lock = document.getElementById("lock");
lock.addEventListener("click", () => lock.requestPointerLock());
document.addEventListener("pointerlockchange", () => {
  lock.classList.toggle("locked", document.pointerLockElement === lock);
  record("pointerlockchange", {element: document.pointerLockElement ? document.pointerLockElement.id : null});
});
document.addEventListener("pointerlockerror", () => record("pointerlockerror", {}));
addEventListener("mousemove", (event) => {
  if (document.pointerLockElement && (event.movementX || event.movementY)) {
    record("mousemove", {movementX: event.movementX, movementY: event.movementY});
  }
});

// Full screen, visibility, size.
document.addEventListener("fullscreenchange", () => record("fullscreenchange",
                                                           Object.assign({element: fullscreenId()}, viewport())));
document.addEventListener("fullscreenerror", () => record("fullscreenerror", {}));
document.addEventListener("visibilitychange", () => record("visibilitychange",
                                                           {hidden: document.hidden, state: document.visibilityState}));
addEventListener("resize", () => record("resize", viewport()));

// Sound: an oscillator through Web Audio and a looping <audio> element with the recorder's tone.
const audio = {context: null, element: null};
function startSound() {
  if (audio.context) return;
  audio.context = new AudioContext();
  audio.context.addEventListener("statechange", () => record("audio-context", {state: audio.context.state}));
  const oscillator = audio.context.createOscillator();
  const gain = audio.context.createGain();
  oscillator.frequency.value = 330;
  gain.gain.value = 0.2;
  oscillator.connect(gain).connect(audio.context.destination);
  oscillator.start();
  audio.context.resume();
  audio.element = new Audio("tone.wav");
  audio.element.loop = true;
  audio.element.addEventListener("playing", () => record("audio-element", {event: "playing"}));
  let reported = false;
  audio.element.addEventListener("timeupdate", () => {
    if (!reported && audio.element.currentTime > 0.3) {
      reported = true;
      record("audio-element", {event: "advancing"});
    }
  });
  audio.element.play().then(() => record("audio-play", {result: "resolved"}),
                            (error) => record("audio-play", {result: "rejected " + error.name}));
}

// WebGL: a context of each version, cleared to a colour of its own and read back.
function webgl(kind, colour) {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 4;
  const gl = canvas.getContext(kind);
  if (!gl) return {created: false, pixel: null};
  gl.clearColor(colour[0] / 255, colour[1] / 255, colour[2] / 255, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  const pixel = new Uint8Array(4);
  gl.readPixels(1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  return {created: true, pixel: Array.from(pixel)};
}

// Saves: a visit counter in local storage and in IndexedDB, read at load and written one higher.
function openDatabase() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("oracle", 1);
    request.onupgradeneeded = () => request.result.createObjectStore("saves");
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// A save when the page goes (the player quits): in local storage, and sent to the server as a beacon.
addEventListener("pagehide", (event) => {
  localStorage.setItem("oracle.pagehide", page);
  recordAsBeacon("pagehide-beacon", {persisted: event.persisted});
});

async function storage() {
  const local = localStorage.getItem("oracle.visits");
  localStorage.setItem("oracle.visits", String(Number(local || 0) + 1));
  let stored = null;
  let saved = false;
  try {
    const database = await openDatabase();
    stored = await new Promise((resolve, reject) => {
      const request = database.transaction("saves").objectStore("saves").get("visits");
      request.onsuccess = () => resolve(request.result === undefined ? null : request.result);
      request.onerror = () => reject(request.error);
    });
    saved = await new Promise((resolve) => {
      const transaction = database.transaction("saves", "readwrite");
      transaction.objectStore("saves").put((stored || 0) + 1, "visits");
      transaction.oncomplete = () => resolve(true);
      transaction.onerror = () => resolve(false);
    });
    database.close();
  } catch (error) {
    stored = "error " + error.name;
  }
  record("storage", {localStorage: local, indexedDB: stored, saved});
}

// What a game about to start threads sees: whether the page is cross-origin isolated and has shared memory.
function threads() {
  return {crossOriginIsolated: self.crossOriginIsolated, sharedArrayBuffer: typeof SharedArrayBuffer};
}

// A WebSocket to the server that served the page (which answers each message), WebAssembly and a worker.
const wasmAdd = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
  0x01, 0x07, 0x01, 0x60, 0x02, 0x7f, 0x7f, 0x01, 0x7f,  // types: (i32, i32) -> i32
  0x03, 0x02, 0x01, 0x00,  // one function of that type
  0x07, 0x07, 0x01, 0x03, 0x61, 0x64, 0x64, 0x00, 0x00,  // exported as "add"
  0x0a, 0x09, 0x01, 0x07, 0x00, 0x20, 0x00, 0x20, 0x01, 0x6a, 0x0b,  // local.get 0, local.get 1, i32.add
]);

function gameApis() {
  const socket = new WebSocket(`ws://${location.host}/oracle/socket?run=${encodeURIComponent(run)}`);
  socket.binaryType = "arraybuffer";
  let answers = 0;
  socket.addEventListener("open", () => {
    record("websocket", {event: "open", protocol: socket.protocol});
    socket.send("oracle \u2713");
    socket.send(new Uint8Array([1, 2, 3, 250]));
  });
  socket.addEventListener("message", (event) => {
    const data = typeof event.data === "string" ? {text: event.data} : {bytes: Array.from(new Uint8Array(event.data))};
    record("websocket", Object.assign({event: "message"}, data));
    if (++answers === 2) socket.close(1000, "done");
  });
  socket.addEventListener("error", () => record("websocket", {event: "error"}));
  socket.addEventListener("close", (event) => record("websocket", {event: "close", code: event.code,
                                                                   wasClean: event.wasClean}));
  WebAssembly.instantiate(wasmAdd).then(
    ({instance}) => record("wasm", {valid: WebAssembly.validate(wasmAdd), add: instance.exports.add(40, 2)}),
    (error) => record("wasm", {error: error.name}));
  const worker = new Worker("worker.js");
  worker.addEventListener("message", (event) => {
    record("worker", event.data);
    worker.terminate();
  });
  worker.addEventListener("error", (event) => record("worker", {error: event.message}));
  worker.postMessage({role: "echo", text: "ping"});
}

addEventListener("load", () => {
  record("load", Object.assign({hidden: document.hidden}, viewport()));
  record("webgl1", webgl("webgl", [51, 102, 153]));
  record("webgl2", webgl("webgl2", [204, 51, 102]));
  record("threads", threads());
  record("last-pagehide", {saved: localStorage.getItem("oracle.pagehide")});
  storage();
  listen();
});
