"""Palette and shared shapes of the skin: the frost-gold cauldron emblem, snowflakes, gradients, text."""
import math

FONT = "WenQuanYi Micro Hei"

# Deep night blue panels, warm gold trim, cream text, a touch of frost blue.
NAVY = "#131d30"
GOLD_DARK = "#7a5b26"
GOLD = "#c9a45c"
GOLD_LIGHT = "#e9cf8e"
HIGHLIGHT = "#fff1c8"
CREAM = "#efe2bf"
CREAM_DIM = "#bfae88"
FROST = "#9fdcf5"
RED = "#c2433a"


def svg(width, height, body, defs=""):
    defs_block = f"\n  <defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{defs_block}{body}\n</svg>\n')


def gradient_stops(stops):
    out = []
    for stop in stops:
        offset, colour = stop[0], stop[1]
        opacity = f' stop-opacity="{stop[2]}"' if len(stop) > 2 else ""
        out.append(f'<stop offset="{offset}" stop-color="{colour}"{opacity}/>')
    return "".join(out)


def linear(name, stops, x1="0", y1="0", x2="0", y2="1", units=""):
    """A gradient across the shape's box, top to bottom unless told otherwise."""
    units_attr = f' gradientUnits="{units}"' if units else ""
    return (f'\n    <linearGradient id="{name}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"{units_attr}>'
            f"{gradient_stops(stops)}</linearGradient>")


def radial(name, stops, cx="0.5", cy="0.5", r="0.5"):
    return (f'\n    <radialGradient id="{name}" cx="{cx}" cy="{cy}" r="{r}">'
            f"{gradient_stops(stops)}</radialGradient>")


def text(x, y, content, size, fill, anchor="start", weight="normal", extra=""):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="{anchor}" fill="{fill}" {extra}>{content}</text>')


def ding_gradient():
    """Metal of the cauldron: lit from the upper left, in the cauldron's own coordinates."""
    return (linear("dingGold", [(0, "#5c4216"), (0.2, "#a8813b"), (0.4, "#f3d892"), (0.55, "#cfa85e"),
                                (0.8, "#7e5d27"), (1, "#4a3410")],
                   x1="-72", y1="0", x2="72", y2="0", units="userSpaceOnUse")
            + linear("dingShade", [(0, "#000", 0), (1, "#000", 0.45)],
                     x1="0", y1="20", x2="0", y2="96", units="userSpaceOnUse"))


def snowflake(cx, cy, radius, colour, width):
    """Six arms, each with a pair of twigs, drawn as round-capped strokes."""
    parts = []
    for arm in range(6):
        a = math.radians(90 + 60 * arm)
        ex, ey = cx + radius * math.cos(a), cy - radius * math.sin(a)
        parts.append(f"M{cx:.2f} {cy:.2f} L{ex:.2f} {ey:.2f}")
        for along, twig in ((0.55, 0.3), (0.8, 0.2)):
            bx, by = cx + along * radius * math.cos(a), cy - along * radius * math.sin(a)
            for side in (-1, 1):
                t = a + side * math.radians(50)
                tx = bx + twig * radius * math.cos(t)
                ty = by - twig * radius * math.sin(t)
                parts.append(f"M{bx:.2f} {by:.2f} L{tx:.2f} {ty:.2f}")
    return (f'<path d="{" ".join(parts)}" fill="none" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round"/>')


# The cauldron in its own coordinates: x from -72 to 72, ears from y -38, feet down to y 131.
_EAR = "M-55 0 L-58 -33 Q-58 -38 -53 -38 L-40 -38 Q-35 -38 -35 -33 L-38 0 Z M-50 -8 L-51 -29 L-43 -29 L-44 -8 Z"
_BOWL = "M-64 24 C-64 62 -44 92 0 94 C44 92 64 62 64 24 Z"
_LEG = "M-43 78 C-50 96 -55 110 -59 126 L-45 126 C-42 112 -37 100 -28 88 Z"


def ding(cx, top, scale, bold=False):
    """The cauldron emblem with its top (the ears) at `top`, centred on `cx`."""
    dark = "#2a1d08"
    line = 3.2 if bold else 2.2
    keys = " ".join(f"M{x - 3.5} 12.5 h7 v7 h-7 z M{x - 1} 15 h2 v2 h-2 z" for x in range(-54, 55, 12))
    flake = snowflake(0, 54, 18, FROST, 4.5 if bold else 3.2)
    return f"""<g transform="translate({cx} {top + 38 * scale}) scale({scale})">
    <path d="M-7 90 L-8 122 L8 122 L7 90 Z" fill="#5c4216"/>
    <rect x="-11" y="120" width="22" height="6" rx="1" fill="#4a3410"/>
    <path d="{_EAR}" fill-rule="evenodd" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line}"/>
    <path d="{_EAR}" fill-rule="evenodd" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line}" transform="scale(-1 1)"/>
    <path d="{_LEG}" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line}"/>
    <path d="{_LEG}" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line}" transform="scale(-1 1)"/>
    <rect x="-66" y="124" width="24" height="7" rx="1.5" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line * 0.7}"/>
    <rect x="42" y="124" width="24" height="7" rx="1.5" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line * 0.7}"/>
    <path d="{_BOWL}" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line}"/>
    <path d="{_BOWL}" fill="url(#dingShade)"/>
    <rect x="-64" y="9" width="128" height="15" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line}"/>
    <path d="{keys}" fill="none" stroke="{dark}" stroke-width="1.3" stroke-opacity="0.75"/>
    <rect x="-72" y="0" width="144" height="9" rx="2" fill="url(#dingGold)" stroke="{dark}" stroke-width="{line}"/>
    <path d="M-68 2.5 H68" stroke="#fff6d8" stroke-width="1.6" stroke-opacity="0.8"/>
    <circle cx="0" cy="54" r="26" fill="#0d1a2c" fill-opacity="0.55" stroke="{dark}" stroke-width="{line * 0.8}"/>
    {flake}
  </g>"""
