// The page as a game built for threads starts: served cross-origin isolated, it checks what it has and
// passes shared memory between workers, once through Atomics and once through WebAssembly's own atomics
// on a shared WebAssembly.Memory. One worker waits, the other writes 42 and wakes it; the page reads the
// value in the end. Each step is recorded; "threads-done" ends the page's work.
"use strict";

// A module on an imported shared memory (env.mem, one page): put(address, value) is i32.atomic.store,
// wake(address, count) is memory.atomic.notify.
const wasmAtomics = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
  0x01, 0x0c, 0x02, 0x60, 0x02, 0x7f, 0x7f, 0x00, 0x60, 0x02, 0x7f, 0x7f, 0x01, 0x7f,  // (i32, i32), (i32, i32) -> i32
  0x02, 0x0d, 0x01, 0x03, 0x65, 0x6e, 0x76, 0x03, 0x6d, 0x65, 0x6d, 0x02, 0x03, 0x01, 0x01,  // env.mem, shared 1..1
  0x03, 0x03, 0x02, 0x00, 0x01,  // two functions
  0x07, 0x0e, 0x02, 0x03, 0x70, 0x75, 0x74, 0x00, 0x00, 0x04, 0x77, 0x61, 0x6b, 0x65, 0x00, 0x01,  // put, wake
  0x0a, 0x17, 0x02,
  0x0a, 0x00, 0x20, 0x00, 0x20, 0x01, 0xfe, 0x17, 0x02, 0x00, 0x0b,  // i32.atomic.store
  0x0a, 0x00, 0x20, 0x00, 0x20, 0x01, 0xfe, 0x00, 0x02, 0x00, 0x0b,  // memory.atomic.notify
]);

function attempt(what) {
  try {
    return {value: what()};
  } catch (error) {
    return {error: error.name};
  }
}

function answerOf(worker, role) {
  return new Promise((resolve) => {
    worker.addEventListener("message", (event) => resolve(event.data), {once: true});
    worker.addEventListener("error", (event) => resolve({role, error: event.message}), {once: true});
  });
}

// One waiter, one writer, on the memory that `shared` names ({buffer} or {memory}); records both answers
// and the value the page then reads.
async function passValue(kind, shared, cells, module) {
  const waiter = new Worker("worker.js");
  const writer = new Worker("worker.js");
  const answers = [answerOf(waiter, "wait"), answerOf(writer, "write")];
  const sent = attempt(() => {
    waiter.postMessage(Object.assign({role: "wait"}, shared));
    writer.postMessage(Object.assign({role: "write", value: 42, module}, shared));
  });
  if (sent.error) {
    record("shared-memory", {kind, side: "page", error: sent.error});
  } else {
    for (const {role, ...answer} of await Promise.all(answers)) {
      record("shared-memory", Object.assign({kind, side: role}, answer));
    }
    record("shared-memory", {kind, side: "page", value: Atomics.load(cells, 0)});
  }
  waiter.terminate();
  writer.terminate();
}

async function start() {
  const memory = attempt(() => new WebAssembly.Memory({initial: 1, maximum: 1, shared: true}));
  record("isolation", {
    crossOriginIsolated: self.crossOriginIsolated, sharedArrayBuffer: typeof SharedArrayBuffer,
    atomics: typeof Atomics,
    wasmSharedMemory: memory.error || Object.prototype.toString.call(memory.value.buffer),
  });
  // The page's own thread may not block, in any browser.
  const blocked = attempt(() => Atomics.wait(new Int32Array(memory.value ? memory.value.buffer : 4), 1, 0, 10));
  record("main-thread-wait", blocked.error ? {error: blocked.error} : {result: blocked.value});
  if (typeof SharedArrayBuffer === "function") {
    const buffer = new SharedArrayBuffer(8);
    await passValue("Atomics", {buffer}, new Int32Array(buffer), undefined);
  } else {
    record("shared-memory", {kind: "Atomics", side: "page", error: "no SharedArrayBuffer"});
  }
  if (memory.value) {
    await passValue("WebAssembly", {memory: memory.value}, new Int32Array(memory.value.buffer), wasmAtomics);
  }
  record("threads-done", {});
}

addEventListener("load", () => start());
