// The page's side of the long session: a WebSocket to the bench's server that carries the game's traffic
// both ways a few times a second, and a count of the key presses that reach the page.
// Every message the page sends reports what it has counted so far; the server keeps the latest.
'use strict';
(function () {
  var params = new URLSearchParams(location.search);
  var PERIOD_MS = parseInt(params.get('period') || '250', 10);
  var LIMIT = parseInt(params.get('messages') || '20000', 10);  // the page stops sending by itself
  var net = document.getElementById('net');
  var keydowns = 0, sent = 0, received = 0, bytesIn = 0;
  var chat = [];  // the latest messages, as a game keeps its chat and its world's state

  document.addEventListener('keydown', function () { keydowns++; });

  var ws = new WebSocket('ws://' + location.host + '/ws?tag=' + encodeURIComponent(BENCH_TAG));
  ws.onmessage = function (ev) {
    received++;
    bytesIn += ev.data.length;
    var m = JSON.parse(ev.data);
    chat.push(m);
    if (chat.length > 100) chat.shift();
  };
  ws.onopen = function () {
    var timer = setInterval(function () {
      if (sent >= LIMIT || ws.readyState !== WebSocket.OPEN) {
        clearInterval(timer);
        return;
      }
      sent++;
      var last = chat.length ? chat[chat.length - 1] : {seq: 0, units: []};
      ws.send(JSON.stringify({seq: sent, keydowns: keydowns, received: received, bytes_in: bytesIn,
                              ack: last.seq, moves: last.units.slice(0, 16).map(function (u) {
                                return [u.id, u.x + 1, u.y - 1];
                              })}));
      net.textContent = 'ws ' + sent + '/' + received + ' keys ' + keydowns;
    }, PERIOD_MS);
  };
})();
