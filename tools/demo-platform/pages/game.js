// 霜灵寻晶: the demo game. Move the frost spirit with the arrow keys or WASD, gather ice crystals, keep
// away from the embers; Space sends out a frost pulse that puts out the embers around the spirit.
// The page tells its server what it received (load, the first keys, resizes) through /game/beacon, and
// keeps the best score and the number of visits in local storage.
(() => {
  "use strict";

  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d");
  const sheet = document.getElementById("sprites");
  const serverName = document.body.dataset.server || "";
  const FONT = '"Microsoft YaHei", "微软雅黑", "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif';
  const FRAME = { spirit: 0, blink: 1, crystal: 2, ember: 3, heart: 4 };
  const KEY_REPORTS = 32;
  const PULSE_COOLDOWN = 3;
  const PULSE_RADIUS = 170;
  const MOVES = {
    ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1],
    KeyA: [-1, 0], KeyD: [1, 0], KeyW: [0, -1], KeyS: [0, 1],
  };

  // --- Local storage and reports ---------------------------------------------------------------

  function readNumber(key) {
    try { return parseInt(localStorage.getItem(key) || "0", 10) || 0; } catch (e) { return 0; }
  }
  function store(key, value) {
    try { localStorage.setItem(key, String(value)); } catch (e) { /* storage off: play on */ }
  }
  let best = readNumber("vx-demo.best");
  const visits = readNumber("vx-demo.visits") + 1;
  store("vx-demo.visits", visits);

  function report(fields) {
    const query = new URLSearchParams(fields).toString();
    fetch("/game/beacon?" + query, { keepalive: true, cache: "no-store", credentials: "same-origin" })
      .catch(() => {});
  }

  // --- Screen ----------------------------------------------------------------------------------

  let W = 0, H = 0;
  let stars = [], flakes = [], ridges = [];

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    W = Math.max(1, window.innerWidth);
    H = Math.max(1, window.innerHeight);
    canvas.width = Math.round(W * ratio);
    canvas.height = Math.round(H * ratio);
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.imageSmoothingEnabled = false;
    buildScenery();
    if (player) {
      player.x = clamp(player.x, 24, W - 24);
      player.y = clamp(player.y, 24, H - 24);
    }
  }

  function buildScenery() {
    const random = seeded(7);
    stars = Array.from({ length: Math.round(W * H / 5200) }, () => ({
      x: random() * W, y: random() * H * 0.7, r: random() * 1.3 + 0.3, phase: random() * 6.3,
    }));
    flakes = Array.from({ length: Math.round(W * H / 9000) }, () => ({
      x: random() * W, y: random() * H, r: random() * 1.8 + 0.6, speed: random() * 25 + 15, drift: random() * 6.3,
    }));
    ridges = [
      { base: 0.66, height: 0.26, step: 150, fill: ["#2a4a7e", "#172c50"], snow: "rgba(230,244,255,0.85)" },
      { base: 0.8, height: 0.18, step: 120, fill: ["#1a3155", "#0d1a30"], snow: "rgba(220,238,252,0.7)" },
    ].map((layer) => {
      const points = [];
      let up = random() < 0.5;
      for (let x = -80; x <= W + 160; x += layer.step * (0.6 + random() * 0.8)) {
        const rise = up ? layer.height * (0.45 + random() * 0.55) : layer.height * random() * 0.25;
        points.push([x, H * (layer.base - rise)]);
        up = !up;
      }
      return Object.assign(layer, { points });
    });
  }

  function seeded(seed) {
    return () => { seed = (seed * 16807) % 2147483647; return (seed - 1) / 2147483646; };
  }

  function clamp(value, low, high) { return Math.min(high, Math.max(low, value)); }

  // --- Game state ------------------------------------------------------------------------------

  let mode = "ready";   // ready, playing, paused, over
  let player = null;
  let crystals = [], embers = [], sparks = [], notes = [];
  let score = 0, lives = 3, clock = 0, emberTimer = 0, pulseWait = 0, pulse = null, shake = 0;
  let lastKey = "";
  let keysReported = 0;
  const held = new Set();

  function newGame() {
    player = player || { x: W / 2, y: H / 2 };
    Object.assign(player, { x: W / 2, y: H / 2, vx: 0, vy: 0, hurt: 0 });
    crystals = []; embers = []; sparks = []; notes = [];
    score = 0; lives = 3; clock = 0; emberTimer = 1.5; pulseWait = 0; pulse = null;
    mode = "playing";
  }

  function level() { return 1 + Math.floor(score / 100); }

  function spawnCrystal() {
    for (let tries = 0; tries < 20; tries++) {
      const x = 40 + Math.random() * (W - 80), y = 90 + Math.random() * (H - 140);
      if (Math.hypot(x - player.x, y - player.y) > 140) {
        crystals.push({ x, y, phase: Math.random() * 6.3 });
        return;
      }
    }
  }

  function spawnEmber() {
    const side = Math.floor(Math.random() * 4);
    const x = side === 0 ? -20 : side === 1 ? W + 20 : Math.random() * W;
    const y = side === 2 ? -20 : side === 3 ? H + 20 : Math.random() * H;
    const angle = Math.atan2(player.y - y, player.x - x) + (Math.random() - 0.5) * 0.9;
    const speed = 80 + level() * 12 + Math.random() * 40;
    embers.push({ x, y, vx: Math.cos(angle) * speed, vy: Math.sin(angle) * speed, phase: Math.random() * 6.3 });
  }

  function burst(x, y, color, count) {
    for (let i = 0; i < count; i++) {
      const angle = Math.random() * 6.3, speed = 40 + Math.random() * 120;
      sparks.push({ x, y, vx: Math.cos(angle) * speed, vy: Math.sin(angle) * speed, life: 0.6, color });
    }
  }

  function note(x, y, text, color) { notes.push({ x, y, text, color, life: 0.9 }); }

  function gain(points) {
    score += points;
    if (score > best) { best = score; store("vx-demo.best", best); }
  }

  function firePulse() {
    if (pulseWait > 0) return;
    pulseWait = PULSE_COOLDOWN;
    pulse = { x: player.x, y: player.y, age: 0 };
    embers = embers.filter((ember) => {
      if (Math.hypot(ember.x - player.x, ember.y - player.y) > PULSE_RADIUS) return true;
      burst(ember.x, ember.y, "#9fdcf5", 10);
      note(ember.x, ember.y, "+5", "#9fdcf5");
      gain(5);
      return false;
    });
  }

  function step(dt) {
    clock += dt;
    let dx = 0, dy = 0;
    for (const code of held) { const move = MOVES[code]; if (move) { dx += move[0]; dy += move[1]; } }
    const length = Math.hypot(dx, dy) || 1;
    const speed = 270, ease = Math.min(1, dt * 12);
    player.vx += (dx / length * speed - player.vx) * ease;
    player.vy += (dy / length * speed - player.vy) * ease;
    player.x = clamp(player.x + player.vx * dt, 24, W - 24);
    player.y = clamp(player.y + player.vy * dt, 24, H - 24);
    player.hurt = Math.max(0, player.hurt - dt);
    pulseWait = Math.max(0, pulseWait - dt);
    if (pulse && (pulse.age += dt) > 0.45) pulse = null;

    if (crystals.length < 3 + Math.min(4, level())) spawnCrystal();
    crystals = crystals.filter((crystal) => {
      if (Math.hypot(crystal.x - player.x, crystal.y - player.y) > 32) return true;
      burst(crystal.x, crystal.y, "#dff2fc", 14);
      note(crystal.x, crystal.y, "+10", "#f3d892");
      gain(10);
      return false;
    });

    emberTimer -= dt;
    if (emberTimer <= 0) { spawnEmber(); emberTimer = Math.max(0.45, 1.6 - level() * 0.12); }
    embers = embers.filter((ember) => {
      ember.x += ember.vx * dt; ember.y += ember.vy * dt;
      if (Math.random() < dt * 20) sparks.push({ x: ember.x, y: ember.y, vx: 0, vy: -30, life: 0.35, color: "#ff9a3c" });
      if (player.hurt === 0 && Math.hypot(ember.x - player.x, ember.y - player.y) < 28) {
        hit();
        burst(ember.x, ember.y, "#ff9a3c", 16);
        return false;
      }
      return ember.x > -60 && ember.x < W + 60 && ember.y > -60 && ember.y < H + 60;
    });
  }

  function hit() {
    lives -= 1;
    player.hurt = 1.6;
    shake = 0.35;
    if (lives <= 0) { mode = "over"; store("vx-demo.best", best); }
  }

  function age(dt) {
    for (const flake of flakes) {
      flake.y += flake.speed * dt;
      flake.x += Math.sin(clock * 0.8 + flake.drift) * 10 * dt;
      if (flake.y > H) { flake.y = -4; flake.x = Math.random() * W; }
    }
    sparks = sparks.filter((spark) => {
      spark.x += spark.vx * dt; spark.y += spark.vy * dt; spark.vx *= 0.94; spark.vy *= 0.94;
      return (spark.life -= dt) > 0;
    });
    notes = notes.filter((item) => { item.y -= 40 * dt; return (item.life -= dt) > 0; });
    shake = Math.max(0, shake - dt);
  }

  // --- Drawing ---------------------------------------------------------------------------------

  function sprite(frame, x, y, scale) {
    const size = 16 * scale;
    if (sheet.complete && sheet.naturalWidth) {
      ctx.drawImage(sheet, frame * 16, 0, 16, 16, Math.round(x - size / 2), Math.round(y - size / 2), size, size);
    } else {
      ctx.fillStyle = ["#dff2fc", "#dff2fc", "#9fdcf5", "#ff9a3c", "#e2483d"][frame];
      ctx.beginPath(); ctx.arc(x, y, size / 3, 0, 6.3); ctx.fill();
    }
  }

  function glow(x, y, radius, color) {
    const gradient = ctx.createRadialGradient(x, y, 0, x, y, radius);
    gradient.addColorStop(0, color);
    gradient.addColorStop(1, "rgba(0,0,0,0)");
    ctx.fillStyle = gradient;
    ctx.fillRect(x - radius, y - radius, radius * 2, radius * 2);
  }

  function drawSky(time) {
    const sky = ctx.createLinearGradient(0, 0, 0, H);
    sky.addColorStop(0, "#0a1428");
    sky.addColorStop(0.55, "#1a3462");
    sky.addColorStop(1, "#2f5690");
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, W, H);
    ctx.fillStyle = "#eef8ff";
    for (const star of stars) {
      ctx.globalAlpha = 0.45 + 0.4 * Math.sin(time * 1.7 + star.phase);
      ctx.fillRect(star.x, star.y, star.r, star.r);
    }
    ctx.globalAlpha = 1;
    drawAurora(time);
    drawMoon(W * 0.8, H * 0.2, Math.max(22, Math.min(W, H) * 0.06));
    for (const ridge of ridges) drawRidge(ridge);
    const ground = ctx.createLinearGradient(0, H * 0.86, 0, H);
    ground.addColorStop(0, "#2a4670");
    ground.addColorStop(1, "#101d36");
    ctx.fillStyle = ground;
    ctx.beginPath();
    ctx.moveTo(0, H);
    ctx.lineTo(0, H * 0.9);
    ctx.quadraticCurveTo(W * 0.3, H * 0.85, W * 0.6, H * 0.89);
    ctx.quadraticCurveTo(W * 0.85, H * 0.92, W, H * 0.87);
    ctx.lineTo(W, H);
    ctx.fill();
    ctx.fillStyle = "rgba(238,248,255,0.75)";
    for (const flake of flakes) { ctx.beginPath(); ctx.arc(flake.x, flake.y, flake.r, 0, 6.3); ctx.fill(); }
  }

  function drawAurora(time) {
    ctx.save();
    ctx.globalCompositeOperation = "lighter";
    for (let band = 0; band < 3; band++) {
      const gradient = ctx.createLinearGradient(0, H * 0.08, 0, H * 0.42);
      gradient.addColorStop(0, "rgba(90,255,180,0)");
      gradient.addColorStop(0.55, `rgba(80,235,170,${0.1 - band * 0.025})`);
      gradient.addColorStop(1, "rgba(90,160,255,0)");
      ctx.fillStyle = gradient;
      ctx.beginPath();
      ctx.moveTo(0, H * 0.42);
      for (let x = 0; x <= W + 24; x += 24) {
        const wave = Math.sin(x / (180 + band * 60) + time * (0.25 + band * 0.1) + band * 2);
        ctx.lineTo(x, H * (0.16 + band * 0.05) + wave * H * 0.06);
      }
      ctx.lineTo(W + 24, H * 0.42);
      ctx.fill();
    }
    ctx.restore();
  }

  function drawMoon(x, y, radius) {
    glow(x, y, radius * 5, "rgba(159,220,245,0.18)");
    const face = ctx.createRadialGradient(x - radius * 0.3, y - radius * 0.3, radius * 0.1, x, y, radius);
    face.addColorStop(0, "#ffffff");
    face.addColorStop(1, "#cfe6f7");
    ctx.fillStyle = face;
    ctx.beginPath(); ctx.arc(x, y, radius, 0, 6.3); ctx.fill();
    ctx.fillStyle = "rgba(140,170,200,0.25)";
    ctx.beginPath(); ctx.arc(x + radius * 0.3, y + radius * 0.15, radius * 0.22, 0, 6.3); ctx.fill();
    ctx.beginPath(); ctx.arc(x - radius * 0.25, y + radius * 0.4, radius * 0.12, 0, 6.3); ctx.fill();
  }

  function drawRidge(ridge) {
    const { points } = ridge;
    const fill = ctx.createLinearGradient(0, H * (ridge.base - ridge.height), 0, H);
    fill.addColorStop(0, ridge.fill[0]);
    fill.addColorStop(1, ridge.fill[1]);
    ctx.fillStyle = fill;
    ctx.beginPath();
    ctx.moveTo(points[0][0], H);
    for (const [x, y] of points) ctx.lineTo(x, y);
    ctx.lineTo(points[points.length - 1][0], H);
    ctx.fill();
    ctx.fillStyle = ridge.snow;
    for (let i = 1; i < points.length - 1; i++) {
      const [x, y] = points[i];
      if (y >= points[i - 1][1] || y >= points[i + 1][1]) continue;
      const along = (other, share) => [x + (other[0] - x) * share, y + (other[1] - y) * share];
      const left = along(points[i - 1], 0.3), right = along(points[i + 1], 0.3);
      const notchLeft = along(points[i - 1], 0.17), notchRight = along(points[i + 1], 0.2);
      ctx.beginPath();
      ctx.moveTo(x, y);
      ctx.lineTo(...left);
      ctx.lineTo(notchLeft[0] + 6, notchLeft[1] + 8);
      ctx.lineTo(x, y + (left[1] - y) * 0.6);
      ctx.lineTo(notchRight[0] - 5, notchRight[1] + 6);
      ctx.lineTo(...right);
      ctx.closePath();
      ctx.fill();
    }
  }

  function drawWorld(time) {
    for (const crystal of crystals) {
      const y = crystal.y + Math.sin(time * 3 + crystal.phase) * 4;
      glow(crystal.x, y, 34, "rgba(159,220,245,0.35)");
      sprite(FRAME.crystal, crystal.x, y, 2);
    }
    for (const ember of embers) {
      glow(ember.x, ember.y, 40 + Math.sin(time * 20 + ember.phase) * 4, "rgba(255,120,50,0.45)");
      sprite(FRAME.ember, ember.x, ember.y, 2);
    }
    for (const spark of sparks) {
      ctx.globalAlpha = Math.min(1, spark.life * 2);
      ctx.fillStyle = spark.color;
      ctx.fillRect(spark.x - 1.5, spark.y - 1.5, 3, 3);
    }
    ctx.globalAlpha = 1;
    if (pulse) {
      const grown = pulse.age / 0.45;
      ctx.strokeStyle = `rgba(159,220,245,${1 - grown})`;
      ctx.lineWidth = 6 * (1 - grown) + 1;
      ctx.beginPath(); ctx.arc(pulse.x, pulse.y, PULSE_RADIUS * Math.sqrt(grown), 0, 6.3); ctx.stroke();
    }
    if (player) {
      const bob = Math.sin(time * 4) * 3;
      glow(player.x, player.y + bob, 60, "rgba(159,220,245,0.3)");
      if (!(player.hurt > 0 && Math.floor(time * 12) % 2)) {
        sprite(time % 3.2 < 0.14 ? FRAME.blink : FRAME.spirit, player.x, player.y + bob, 3);
      }
    }
    ctx.font = `bold 16px ${FONT}`;
    ctx.textAlign = "center";
    for (const item of notes) {
      ctx.globalAlpha = Math.min(1, item.life * 2);
      ctx.fillStyle = item.color;
      ctx.fillText(item.text, item.x, item.y - 20);
    }
    ctx.globalAlpha = 1;
  }

  function panel(x, y, width, height) {
    ctx.fillStyle = "rgba(8,14,26,0.72)";
    ctx.strokeStyle = "rgba(207,168,94,0.55)";
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.roundRect ? ctx.roundRect(x + 0.5, y + 0.5, width, height, 6) : ctx.rect(x + 0.5, y + 0.5, width, height);
    ctx.fill(); ctx.stroke();
  }

  function drawHud() {
    ctx.textAlign = "left";
    ctx.textBaseline = "middle";
    panel(14, 14, 250, 66);
    ctx.fillStyle = "#cfa85e";
    ctx.font = `12px ${FONT}`;
    ctx.fillText("服务器", 28, 33);
    ctx.fillStyle = "#f3d892";
    ctx.font = `bold 15px ${FONT}`;
    ctx.fillText(serverName || "未知服务器", 76, 33, 176);
    ctx.fillStyle = "#dff2fc";
    ctx.font = `13px ${FONT}`;
    ctx.fillText(`得分 ${score}`, 28, 59);
    ctx.fillStyle = "#9fb0c8";
    ctx.fillText(`最高 ${best}`, 112, 59);
    for (let i = 0; i < 3; i++) {
      ctx.globalAlpha = i < lives ? 1 : 0.2;
      sprite(FRAME.heart, 200 + i * 20, 59, 1);
    }
    ctx.globalAlpha = 1;

    panel(W - 164, 14, 150, 40);
    ctx.fillStyle = "#9fdcf5";
    ctx.fillText("霜爆", W - 150, 34);
    ctx.fillStyle = "rgba(159,220,245,0.18)";
    ctx.fillRect(W - 110, 30, 82, 8);
    ctx.fillStyle = pulseWait > 0 ? "#4fa3d9" : "#9fdcf5";
    ctx.fillRect(W - 110, 30, 82 * (1 - pulseWait / PULSE_COOLDOWN), 8);

    ctx.font = `12px ${FONT}`;
    ctx.fillStyle = "rgba(223,242,252,0.55)";
    ctx.fillText("方向键 / WASD 移动 · 空格 霜爆 · P 暂停", 16, H - 18);
    if (lastKey) {
      ctx.textAlign = "right";
      ctx.fillText(`按键 ${lastKey}`, W - 16, H - 18);
    }
    ctx.textBaseline = "alphabetic";
  }

  function drawBanner(title, lines) {
    ctx.fillStyle = "rgba(5,9,18,0.3)";
    ctx.fillRect(0, 0, W, H);
    const width = Math.min(W - 40, 440), height = 86 + lines.length * 26;
    const x = (W - width) / 2, y = Math.max(90, H * 0.36 - height / 2);
    panel(x, y, width, height);
    ctx.textAlign = "center";
    ctx.fillStyle = "#f3d892";
    ctx.font = `bold 28px ${FONT}`;
    ctx.fillText(title, W / 2, y + 48);
    ctx.font = `14px ${FONT}`;
    lines.forEach((line, i) => {
      ctx.fillStyle = i === lines.length - 1 ? "#9fdcf5" : "#c7d6ea";
      ctx.fillText(line, W / 2, y + 84 + i * 26);
    });
  }

  function draw(time) {
    ctx.save();
    if (shake > 0) ctx.translate((Math.random() - 0.5) * 10 * shake, (Math.random() - 0.5) * 10 * shake);
    drawSky(time);
    drawWorld(time);
    ctx.restore();
    drawHud();
    if (mode === "ready") {
      drawBanner("霜灵寻晶", ["收集冰晶，躲开火苗；霜爆可以扑灭身边的火苗。", `欢迎来到 ${serverName || "霜鼎"}`, "按空格开始"]);
    } else if (mode === "over") {
      drawBanner("游戏结束", [`本局得分 ${score} · 最高 ${best}`, "按空格再来一局"]);
    } else if (mode === "paused") {
      drawBanner("已暂停", ["按 P 继续"]);
    }
  }

  // --- Input and the loop ----------------------------------------------------------------------

  function keyName(event) {
    const names = { " ": "空格", ArrowLeft: "←", ArrowRight: "→", ArrowUp: "↑", ArrowDown: "↓" };
    return names[event.key] || event.key;
  }

  window.addEventListener("keydown", (event) => {
    if (!event.repeat && keysReported < KEY_REPORTS) {
      keysReported += 1;
      report({ event: "keydown", key: event.key, code: event.code });
    }
    lastKey = keyName(event);
    if (MOVES[event.code] || event.code === "Space") event.preventDefault();
    if (MOVES[event.code]) held.add(event.code);
    if (event.code === "Space" && !event.repeat) {
      if (mode === "playing") firePulse(); else if (mode !== "paused") newGame();
    }
    if (event.code === "KeyP" && (mode === "playing" || mode === "paused")) {
      mode = mode === "playing" ? "paused" : "playing";
    }
  });
  window.addEventListener("keyup", (event) => held.delete(event.code));
  window.addEventListener("blur", () => held.clear());
  canvas.addEventListener("mousedown", () => canvas.focus());

  let resizeReport = 0;
  window.addEventListener("resize", () => {
    fit();
    clearTimeout(resizeReport);
    resizeReport = setTimeout(() => report({ event: "resize", w: W, h: H }), 250);
  });

  // With the platform's stalls=1, a frame later than 100 ms after the one before, both on show, is reported.
  const reportStalls = document.body.dataset.stalls === "1";
  let before = performance.now();
  let shownBefore = !document.hidden;
  function frame(now) {
    const dt = Math.min(0.05, (now - before) / 1000);
    if (reportStalls && shownBefore && !document.hidden && now - before > 100)
      report({ event: "stall", ms: Math.round(now - before) });
    shownBefore = !document.hidden;
    before = now;
    if (!document.hidden) {
      if (mode === "playing") step(dt); else clock += dt;
      age(dt);
      draw(now / 1000);
    }
    requestAnimationFrame(frame);
  }

  fit();
  player = { x: W / 2, y: H * 0.72, vx: 0, vy: 0, hurt: 0 };
  canvas.focus();
  requestAnimationFrame(frame);
  window.addEventListener("load", () => {
    canvas.focus();
    report({ event: "load", w: W, h: H, best, visits, server: serverName, account: document.body.dataset.account || "" });
  });
})();
