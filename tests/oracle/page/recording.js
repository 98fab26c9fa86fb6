// The channel to the recorder that served the page: records (each with type, seq, page and t) go to
// POST record?run=RUN as JSON arrays, in order. Shared by the oracle's pages.
"use strict";

const run = new URLSearchParams(location.search).get("run") || "unnamed";
const page = Math.random().toString(36).slice(2, 10);
const recordAddress = `record?run=${encodeURIComponent(run)}`;
let seq = 0;
let queued = [];
let sending = false;

function entry(type, values) {
  return Object.assign({type, seq: seq++, page, t: Date.now()}, values || {});
}

// In order, one batch at a time, so the recorder gets them as they happened whatever the network does.
function flush() {
  if (sending || queued.length === 0) return;
  const batch = queued;
  queued = [];
  sending = true;
  fetch(recordAddress, {method: "POST", body: JSON.stringify(batch), headers: {"Content-Type": "application/json"}})
    .catch(() => { queued = batch.concat(queued); })
    .finally(() => { sending = false; flush(); });
}

function record(type, values) {
  const made = entry(type, values);
  queued.push(made);
  flush();
  return made;
}

// A dialog blocks the page; the recorder learns that it opens before it does, with nothing left queued.
function recordNow(type, values) {
  const batch = queued.concat([entry(type, values)]);
  queued = [];
  const request = new XMLHttpRequest();
  request.open("POST", recordAddress, false);
  request.setRequestHeader("Content-Type", "application/json");
  try {
    request.send(JSON.stringify(batch));
  } catch (error) {
    queued = batch.concat(queued);
  }
}

// A page that goes away hands its last record to the browser, which sends it after the page is gone.
function recordAsBeacon(type, values) {
  const batch = queued.concat([entry(type, values)]);
  queued = [];
  return navigator.sendBeacon(recordAddress, JSON.stringify(batch));
}
