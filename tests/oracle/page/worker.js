// The oracle pages' worker. Its role comes with the first message:
//   echo:  answers with its own view of threads (crossOriginIsolated, SharedArrayBuffer)
//   wait:  waits on element 1 of the shared Int32Array until woken, then reads element 0
//   write: stores the value into element 0 and wakes element 1's waiter, through Atomics or through the
//          WebAssembly module given (exports put and wake, on the shared memory given)
"use strict";

const WAIT_MS = 10000;

function threads() {
  return {crossOriginIsolated: self.crossOriginIsolated, sharedArrayBuffer: typeof SharedArrayBuffer};
}

// Wakes element 1's waiter, which may not be waiting yet: again until one woke (or the time is up).
function wakeOne(wake) {
  const deadline = Date.now() + WAIT_MS;
  let woken = 0;
  while (woken === 0 && Date.now() < deadline) woken = wake();
  return woken;
}

async function write(message) {
  const cells = new Int32Array(message.memory ? message.memory.buffer : message.buffer);
  if (!message.module) {
    Atomics.store(cells, 0, message.value);
    return {woken: wakeOne(() => Atomics.notify(cells, 1, 1))};
  }
  const {instance} = await WebAssembly.instantiate(message.module, {env: {mem: message.memory}});
  instance.exports.put(0, message.value);
  return {woken: wakeOne(() => instance.exports.wake(4, 1))};
}

onmessage = async (event) => {
  const message = event.data;
  try {
    if (message.role === "echo") {
      postMessage(Object.assign({role: "echo", answer: "pong " + message.text}, threads()));
    } else if (message.role === "wait") {
      const cells = new Int32Array(message.memory ? message.memory.buffer : message.buffer);
      const result = Atomics.wait(cells, 1, 0, WAIT_MS);
      postMessage(Object.assign({role: "wait", result, value: Atomics.load(cells, 0)}, threads()));
    } else if (message.role === "write") {
      postMessage(Object.assign({role: "write"}, await write(message)));
    }
  } catch (error) {
    postMessage({role: message.role, error: error.name});
  }
};
