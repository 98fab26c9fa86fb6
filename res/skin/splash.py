"""The login window's splash (319) and the login popup's background (318).

The splash is 1114x723 with transparent surroundings. The popup window (705x470) is placed on it at
(353, 194); its top 84 rows are see-through, so the splash draws the popup's header band itself, and
everything from row 84 down is the popup's own panel (and, once loaded, the login page).
"""
from shapes import (FROST, GOLD, GOLD_DARK, GOLD_LIGHT, HIGHLIGHT, ding, ding_gradient, linear, radial,
                    snowflake, svg, text)

POPUP_X, POPUP_Y, POPUP_W, POPUP_H, HEADER = 353, 194, 705, 470, 84

# Colour of the splash's header band where the popup's button tab hangs: its edges are blended over it.
HEADER_BACK = "#1c2a45"

# The tab at the popup's top right that carries its close and minimise buttons (popup coordinates).
TAB_LEFT, TAB_RIGHT, TAB_BOTTOM = 609, 671, 65

PANEL = (262, 150, 1106, 716)  # left, top, right, bottom
CHAMFER = 16
MEDALLION = (176, 466, 160)  # centre x, centre y, radius


def chamfered(left, top, right, bottom, cut):
    return (f"M{left + cut} {top} H{right - cut} L{right} {top + cut} V{bottom - cut} L{right - cut} {bottom} "
            f"H{left + cut} L{left} {bottom - cut} V{top + cut} Z")


def panel():
    left, top, right, bottom = PANEL
    outer = chamfered(left, top, right, bottom, CHAMFER)
    gold = chamfered(left + 2, top + 2, right - 2, bottom - 2, CHAMFER - 1)
    inner = chamfered(left + 5, top + 5, right - 5, bottom - 5, CHAMFER - 2)
    return f"""
  <path d="{outer}" fill="#06080d"/>
  <path d="{gold}" fill="url(#panelGold)"/>
  <path d="{inner}" fill="url(#panel)"/>
  <path d="{inner}" fill="url(#panelGlow)"/>
  <path d="{chamfered(left + 9, top + 9, right - 9, bottom - 9, CHAMFER - 4)}" fill="none" stroke="#3a4f75" stroke-opacity="0.6"/>
  {clouds(left + 16, bottom - 16, 1)}
  {clouds(right - 16, bottom - 16, -1)}
  {crest(705, top)}"""


def clouds(x, y, direction):
    """A faint auspicious-cloud scroll in a bottom corner of the panel."""
    d = direction
    path = (f"M{x} {y} c{18 * d} 0 {26 * d} -10 {26 * d} -20 c0 -10 {-8 * d} -16 {-16 * d} -16 "
            f"c{-8 * d} 0 {-13 * d} 6 {-13 * d} 12 c0 6 {4 * d} 9 {9 * d} 9 c{5 * d} 0 {7 * d} -3 {7 * d} -6 "
            f"M{x + 26 * d} {y - 20} c{14 * d} 8 {40 * d} 8 {60 * d} 2 c{10 * d} -3 {16 * d} -10 {14 * d} -18 "
            f"c-{2 * d} -8 {-10 * d} -11 {-16 * d} -8")
    return f'<path d="{path}" fill="none" stroke="{GOLD}" stroke-opacity="0.35" stroke-width="2" stroke-linecap="round"/>'


def crest(cx, top):
    """A gold diamond with wings on the middle of the panel's top edge, standing out of the outline."""
    return f"""<rect x="{cx - 170}" y="{top + 12}" width="150" height="1" fill="url(#wingLeft)"/>
  <rect x="{cx + 20}" y="{top + 12}" width="150" height="1" fill="url(#wingRight)"/>
  <path d="M{cx} {top - 16} L{cx + 20} {top + 3} L{cx} {top + 22} L{cx - 20} {top + 3} Z" fill="#06080d"/>
  <path d="M{cx} {top - 13} L{cx + 17} {top + 3} L{cx} {top + 19} L{cx - 17} {top + 3} Z" fill="url(#crestGold)"/>
  <path d="M{cx} {top - 6} L{cx + 9} {top + 3} L{cx} {top + 12} L{cx - 9} {top + 3} Z" fill="#142036"/>
  <path d="M{cx} {top - 2} L{cx + 5} {top + 3} L{cx} {top + 8} L{cx - 5} {top + 3} Z" fill="{FROST}"/>"""


def popup_well():
    """Frame around the popup, its header band (seen through the popup) and the space below it."""
    x, y, w, h = POPUP_X, POPUP_Y, POPUP_W, POPUP_H
    r, b = x + w, y + h
    bracket = 18
    corners = (f"M{x - 4} {y - 4 + bracket} V{y - 4} H{x - 4 + bracket} "
               f"M{r + 3 - bracket} {y - 4} H{r + 3} V{y - 4 + bracket} "
               f"M{r + 3} {b + 3 - bracket} V{b + 3} H{r + 3 - bracket} "
               f"M{x - 4 + bracket} {b + 3} H{x - 4} V{b + 3 - bracket}")
    return f"""
  <rect x="{x - 3}" y="{y - 3}" width="{w + 6}" height="{h + 6}" fill="#07090e"/>
  <rect x="{x - 1.5}" y="{y - 1.5}" width="{w + 3}" height="{h + 3}" fill="none" stroke="{GOLD_DARK}"/>
  <path d="{corners}" fill="none" stroke="{GOLD_LIGHT}" stroke-width="2"/>
  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#0f1828"/>
  <rect x="{x}" y="{y}" width="{w}" height="{HEADER}" fill="url(#header)"/>
  <rect x="{x}" y="{y}" width="{w}" height="1" fill="#4a6390" fill-opacity="0.8"/>
  <rect x="{x}" y="{y + HEADER - 2}" width="{w}" height="1" fill="url(#headerLine)"/>
  <rect x="{x}" y="{y + HEADER - 1}" width="{w}" height="1" fill="#07090e"/>
  {snowflake(x + 38, y + 42, 13, FROST, 2.2)}
  {text(x + 64, y + 51, "账号登录", 24, "url(#headingGold)", extra='letter-spacing="3" stroke="#06080d" stroke-width="3" paint-order="stroke"')}
  <rect x="{x + 190}" y="{y + 32}" width="1" height="22" fill="{GOLD_DARK}"/>
  {text(x + 204, y + 49, "登录后选择服务器，即可进入游戏", 13, "#9fb0c8")}"""


def medallion():
    cx, cy, r = MEDALLION
    flakes = [(cx - 108, cy - 66, 9), (cx + 96, cy - 100, 7), (cx - 70, cy - 124, 5), (cx + 128, cy - 16, 6),
              (cx - 132, cy + 8, 5), (cx + 40, cy - 138, 5)]
    flake_paths = "\n    ".join(snowflake(x, y, s, "#d9f3ff", 1.4) for x, y, s in flakes)
    return f"""
  <circle cx="{cx}" cy="{cy}" r="{r + 8}" fill="#06080d"/>
  <circle cx="{cx}" cy="{cy}" r="{r + 5}" fill="url(#ringGold)"/>
  <circle cx="{cx}" cy="{cy}" r="{r - 3}" fill="#06080d"/>
  <g clip-path="url(#medallionClip)">
    <circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#sky)"/>
    <circle cx="{cx + 62}" cy="{cy - 84}" r="46" fill="url(#moon)"/>
    <path d="M{cx - r} {cy + 40} L{cx - 128} {cy - 6} L{cx - 100} {cy + 12} L{cx - 60} {cy - 52} L{cx - 22} {cy + 4}
             L{cx + 26} {cy - 70} L{cx + 72} {cy - 2} L{cx + 108} {cy - 36} L{cx + r} {cy + 30} V{cy + r} H{cx - r} Z" fill="url(#ridgeBack)"/>
    <path d="M{cx - 60} {cy - 52} L{cx - 46} {cy - 30} L{cx - 58} {cy - 36} L{cx - 68} {cy - 22} Z
             M{cx + 26} {cy - 70} L{cx + 44} {cy - 42} L{cx + 28} {cy - 50} L{cx + 12} {cy - 38} Z
             M{cx + 108} {cy - 36} L{cx + 122} {cy - 18} L{cx + 108} {cy - 24} L{cx + 96} {cy - 16} Z" fill="#dff2fc" fill-opacity="0.85"/>
    <path d="M{cx - r} {cy + 70} L{cx - 96} {cy + 30} L{cx - 64} {cy + 52} L{cx - 30} {cy + 24} L{cx + 14} {cy + 60}
             L{cx + 62} {cy + 22} L{cx + 98} {cy + 50} L{cx + 130} {cy + 34} L{cx + r} {cy + 64} V{cy + r} H{cx - r} Z" fill="#11203a"/>
    <circle cx="{cx}" cy="{cy + 24}" r="110" fill="url(#halo)"/>
    <path d="M{cx - r} {cy + 108} Q{cx - 60} {cy + 76} {cx} {cy + 92} Q{cx + 70} {cy + 108} {cx + r} {cy + 84} V{cy + r} H{cx - r} Z" fill="#0c1526"/>
    <path d="M{cx - r} {cy + 108} Q{cx - 60} {cy + 76} {cx} {cy + 92} Q{cx + 70} {cy + 108} {cx + r} {cy + 84}" fill="none" stroke="#9fdcf5" stroke-opacity="0.5" stroke-width="1.5"/>
    {flake_paths}
    {ding(cx, cy - 74, 0.98)}
  </g>
  <circle cx="{cx}" cy="{cy}" r="{r - 1}" fill="none" stroke="#fff3cc" stroke-opacity="0.55" stroke-width="1.2"/>
  {studs(cx, cy, r + 1)}"""


def studs(cx, cy, radius):
    out = []
    for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
        x, y = cx + dx * radius, cy + dy * radius
        out.append(f'<path d="M{x} {y - 11} L{x + 11} {y} L{x} {y + 11} L{x - 11} {y} Z" fill="#06080d"/>'
                   f'<path d="M{x} {y - 8} L{x + 8} {y} L{x} {y + 8} L{x - 8} {y} Z" fill="url(#crestGold)"/>'
                   f'<circle cx="{x}" cy="{y}" r="2.5" fill="{FROST}"/>')
    return "\n  ".join(out)


def logo():
    cx = MEDALLION[0]
    return f"""
  <path d="M{cx - 92} 232 H{cx + 92} L{cx + 80} 248 L{cx + 92} 264 H{cx - 92} L{cx - 80} 248 Z" fill="#06080d"/>
  <path d="M{cx - 88} 235 H{cx + 88} L{cx + 77} 248 L{cx + 88} 261 H{cx - 88} L{cx - 77} 248 Z" fill="url(#ribbon)" stroke="{GOLD}" stroke-width="1.5"/>
  {text(cx, 254.5, "加强版", 16, HIGHLIGHT, anchor="middle", extra='letter-spacing="8"')}
  {text(cx + 2, 218, "霜鼎", 96, "none", anchor="middle",
        extra='letter-spacing="4" stroke="#06080d" stroke-width="12" stroke-linejoin="round"')}
  {text(cx + 2, 218, "霜鼎", 96, "url(#logoGold)", anchor="middle",
        extra='letter-spacing="4" stroke="url(#logoRim)" stroke-width="4" stroke-linejoin="round" paint-order="stroke"')}
  {text(cx + 2, 218, "霜鼎", 96, "none", anchor="middle",
        extra='letter-spacing="4" stroke="#fff8e0" stroke-opacity="0.5" stroke-width="0.8"')}"""


def footer():
    advisory = "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。"
    return f"""
  {text(POPUP_X + POPUP_W / 2, 697, advisory, 11, "#8d7c58", anchor="middle")}"""


def splash_defs():
    cx, cy, r = MEDALLION
    return (linear("panel", [(0, "#1c2a45"), (0.45, "#142038"), (1, "#0e1727")])
            + radial("panelGlow", [(0, "#2c4a7c", 0.35), (1, "#2c4a7c", 0)], cx="0.1", cy="0.5", r="0.7")
            + linear("panelGold", [(0, "#e4c47e"), (0.5, "#8a6a2e"), (1, "#c9a45c")], x2="1", y2="1")
            + linear("ringGold", [(0, "#fff0c2"), (0.35, "#d2ac62"), (0.7, "#7a5b26"), (1, "#c9a45c")], x2="1", y2="1")
            + linear("crestGold", [(0, "#fff0c2"), (0.5, "#d2ac62"), (1, "#7a5b26")])
            + linear("wingLeft", [(0, GOLD_LIGHT, 0), (1, GOLD_LIGHT, 0.9)], x2="1", y2="0")
            + linear("wingRight", [(0, GOLD_LIGHT, 0.9), (1, GOLD_LIGHT, 0)], x2="1", y2="0")
            + linear("header", [(0, "#22345a"), (1, HEADER_BACK)])
            + linear("headerLine", [(0, GOLD_LIGHT, 0.9), (0.6, GOLD, 0.5), (1, GOLD, 0.05)], x2="1", y2="0")
            + linear("headingGold", [(0, "#fff3cc"), (1, "#d2ac62")])
            + linear("logoGold", [(0, "#fff6d8"), (0.45, "#ecd08a"), (0.7, "#c79b4c"), (1, "#8a6328")])
            + linear("logoRim", [(0, "#8a6328"), (1, "#3a2608")])
            + linear("ridgeBack", [(0, "#2d5286"), (1, "#172c4d")])
            + linear("ribbon", [(0, "#9a2a22"), (1, "#5e1511")])
            + radial("sky", [(0, "#34609a"), (0.55, "#1a3158"), (1, "#0a1424")], cy="0.35", r="0.75")
            + radial("moon", [(0, "#f4fbff", 0.95), (0.6, "#cfeaff", 0.55), (1, "#cfeaff", 0)])
            + radial("halo", [(0, "#ffe3a0", 0.45), (1, "#ffe3a0", 0)])
            + f'\n    <clipPath id="medallionClip"><circle cx="{cx}" cy="{cy}" r="{r}"/></clipPath>'
            + ding_gradient())


def splash_picture():
    body = panel() + popup_well() + footer() + medallion() + logo()
    return svg(1114, 723, body, splash_defs())


def popup_picture():
    """739x471; only the top-left 705x470 shows. Transparent parts become the green key in the bitmap."""
    t = TAB_BOTTOM
    tab = f"M{TAB_LEFT} 0 H{TAB_RIGHT} V{t - 8} L{TAB_RIGHT - 8} {t} H{TAB_LEFT + 8} L{TAB_LEFT} {t - 8} Z"
    inner = (f"M{TAB_LEFT + 2} 0 H{TAB_RIGHT - 2} V{t - 9} L{TAB_RIGHT - 9} {t - 2} H{TAB_LEFT + 9} "
             f"L{TAB_LEFT + 2} {t - 9} Z")
    w, h = POPUP_W, POPUP_H
    body = f"""
  <path d="{tab}" fill="{GOLD_DARK}"/>
  <path d="{inner}" fill="url(#tab)"/>
  <rect x="{TAB_LEFT + 3}" y="0" width="{TAB_RIGHT - TAB_LEFT - 6}" height="1" fill="#07090e"/>
  <rect x="0" y="{HEADER}" width="{w}" height="{h - HEADER}" fill="url(#body)"/>
  <rect x="0" y="{HEADER}" width="{w}" height="{h - HEADER}" fill="url(#vignette)"/>
  <g opacity="0.08">{ding(w / 2, 150, 1.3)}</g>
  {text(w / 2, 392, "登录页面加载中……", 13, "#7f8fa8", anchor="middle", extra='letter-spacing="1"')}
  <rect x="0.5" y="{HEADER + 0.5}" width="{w - 1}" height="{h - HEADER - 1}" fill="none" stroke="#2c3e60"/>"""
    defs = (linear("tab", [(0, "#1c2a45"), (1, "#111a2b")])
            + linear("body", [(0, "#131e33"), (1, "#0d1524")])
            + radial("vignette", [(0, "#2a4470", 0.35), (1, "#2a4470", 0)], cy="0.45", r="0.6")
            + ding_gradient())
    return svg(739, 471, body, defs)


def pictures():
    yield "319", splash_picture()
    yield "318", popup_picture()
