#!/usr/bin/env python3
"""Writes the SVG sources of the skin (res/skin/<id>.svg) from one palette and a few shared shapes.

The SVG files are the sources the build renders; this script is how they were made, so that a change of
palette or of a shared shape reaches every picture at once. Run it from anywhere:
    python3 res/skin/generate.py
"""
import math
import pathlib

from shapes import (CREAM_DIM, FROST, GOLD, GOLD_DARK, GOLD_LIGHT, HIGHLIGHT, ding, ding_gradient, linear,
                    radial, snowflake, svg, text)
import buttons
import splash

HERE = pathlib.Path(__file__).resolve().parent


# ---------------------------------------------------------------------------------------------------
# Main window title bar: left piece 203, middle tile 172, right piece 206. The three share the rows
# below so that the tiled middle joins both ends without a seam.

def title_rows(width):
    return f"""
  <rect width="{width}" height="30" fill="url(#bar)"/>
  <rect width="{width}" height="1" fill="#3b5177"/>
  <rect y="1" width="{width}" height="1" fill="#2a3b5b"/>
  <rect y="27" width="{width}" height="1" fill="#0d131f"/>
  <rect y="28" width="{width}" height="1" fill="#86693a"/>
  <rect y="29" width="{width}" height="1" fill="#07090e"/>"""


TITLE_DEFS = linear("bar", [(0, "#23334f"), (1, "#121b2c")])


def title_left():
    body = title_rows(203) + f"""
  <path d="M0 2 H46 L38 27 H0 Z" fill="url(#tab)"/>
  <path d="M46 2 L38 27" stroke="{GOLD}" stroke-width="1" stroke-opacity="0.8"/>
  <path d="M49 2 L41 27" stroke="{GOLD_DARK}" stroke-width="1" stroke-opacity="0.6"/>
  {ding(20, 6.5, 0.115)}
  {text(55, 21.5, "霜鼎", 18, "url(#logo)", extra='stroke="#080b12" stroke-width="2.5" stroke-linejoin="round" paint-order="stroke" letter-spacing="1"')}
  <path d="M101 9.5 h36 a3 3 0 0 1 3 3 v7 a3 3 0 0 1 -3 3 h-36 a3 3 0 0 1 -3 -3 v-7 a3 3 0 0 1 3 -3 z"
        fill="#0d1422" stroke="{GOLD_DARK}" stroke-width="1"/>
  {text(119, 20.5, "加强版", 10, CREAM_DIM, anchor="middle", extra='letter-spacing="0.5"')}
  <rect x="150" y="15" width="36" height="1" fill="url(#fade)"/>
  <path d="M193 11 l4 4 l-4 4 l-4 -4 z" fill="{GOLD}"/>
  <path d="M193 13 l2 2 l-2 2 l-2 -2 z" fill="#1a2438"/>"""
    defs = (TITLE_DEFS + linear("tab", [(0, "#2f4670"), (1, "#1a2843")])
            + linear("logo", [(0, "#fff3cc"), (0.5, GOLD_LIGHT), (1, "#a97e35")])
            + linear("fade", [(0, GOLD, 0), (1, GOLD, 0.8)], x2="1", y2="0")
            + ding_gradient())
    return svg(203, 30, body, defs)


def title_middle():
    return svg(1, 30, title_rows(1), TITLE_DEFS)


def title_right():
    # The caption buttons sit over the right 86 pixels, on a plate that mirrors the left piece's tab.
    body = title_rows(92) + f"""
  <path d="M14 2 H92 V27 H6 Z" fill="url(#tab)"/>
  <path d="M14 2 L6 27" stroke="{GOLD}" stroke-width="1" stroke-opacity="0.8"/>
  <path d="M11 2 L3 27" stroke="{GOLD_DARK}" stroke-width="1" stroke-opacity="0.6"/>"""
    defs = TITLE_DEFS + linear("tab", [(0, "#2f4670"), (1, "#1a2843")])
    return svg(92, 30, body, defs)


# ---------------------------------------------------------------------------------------------------
# Mask window: a 1x1 translucent black tile and a four-step spinner.

def mask_tile():
    # One black pixel with alpha 230 of 255.
    return svg(1, 1, '\n  <rect width="1" height="1" fill="#000000" fill-opacity="0.90196"/>')


def spinner(step):
    dots = []
    for i in range(8):
        # Dot 0 is the head; the tail fades behind it, against the turning direction (clockwise).
        angle = math.radians(-90 + 90 * step - 45 * i)
        x, y = 11.5 + 8 * math.cos(angle), 11.5 + 8 * math.sin(angle)
        radius = 2.8 - 0.16 * i
        opacity = 1.0 - 0.09 * i
        colour = HIGHLIGHT if i == 0 else GOLD_LIGHT if i < 3 else GOLD
        dots.append(f'<circle cx="{x:.3f}" cy="{y:.3f}" r="{radius:.2f}" fill="{colour}" '
                    f'fill-opacity="{opacity:.2f}"/>')
    body = "\n  " + "\n  ".join(dots)
    return svg(23, 23, body)


# ---------------------------------------------------------------------------------------------------
# Skinned message box background (256x110): title strip, body, frame. The window is 258x112; the two
# pixels right and below that the picture leaves read as its shadow.

def panel(width, height, title_centre):
    """A skinned window's background: the body, the title strip with its gold ornaments either side of the
    title, the frame, the corner brackets and the seat of the close button."""
    c = title_centre
    body = f"""
  <rect width="{width}" height="{height}" fill="url(#body)"/>
  <rect width="{width}" height="31" fill="url(#strip)"/>
  <rect y="31" width="{width}" height="1" fill="url(#line)"/>
  <rect y="32" width="{width}" height="1" fill="#070a10" fill-opacity="0.6"/>
  <path d="M{c - 69} 19.5 h14 M{c + 55} 19.5 h14" stroke="{GOLD}" stroke-width="1" stroke-opacity="0.7"/>
  <path d="M{c - 53} 16.5 l3 3 l-3 3 l-3 -3 z M{c + 53} 16.5 l3 3 l-3 3 l-3 -3 z" fill="{GOLD}"/>
  <rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" fill="none" stroke="#6f5529"/>
  <rect x="1.5" y="1.5" width="{width - 3}" height="{height - 3}" fill="none" stroke="#0a0e16" stroke-opacity="0.8"/>
  <rect x="2" y="2" width="{width - 4}" height="1" fill="#44608c" fill-opacity="0.7"/>
  {corners(width, height, 3, 7, GOLD_LIGHT)}
  <rect x="{width - 30}" y="6" width="23" height="17" rx="3" fill="#0c1320" fill-opacity="0.55" stroke="#3a4f73" stroke-opacity="0.8"/>"""
    defs = (linear("body", [(0, "#1b2841"), (1, "#0f1726")])
            + linear("strip", [(0, "#2c4066"), (1, "#1a2640")])
            + linear("line", [(0, GOLD, 0.1), (0.5, GOLD_LIGHT, 1), (1, GOLD, 0.1)], x2="1", y2="0")
            + ding_gradient())
    return svg(width, height, body, defs)


def message_box():
    return panel(256, 110, 135)


# The settings window (340): the same panel, taller, its title in the middle.

def settings_window():
    return panel(380, 470, 190)


def corners(width, height, inset, length, colour):
    """Small L-shaped gold brackets in the four corners of a panel."""
    a, b = inset, length
    r, d = width - inset, height - inset
    path = (f"M{a} {a + b} V{a} H{a + b} M{r - b} {a} H{r} V{a + b} "
            f"M{r} {d - b} V{d} H{r - b} M{a + b} {d} H{a} V{d - b}")
    return f'<path d="{path}" fill="none" stroke="{colour}" stroke-width="1.5" stroke-opacity="0.9"/>'


# ---------------------------------------------------------------------------------------------------
# Icons: application (180), tray (273) and the spare group (283), one square drawing each, rendered at
# every icon size.

def icon_app():
    body = f"""
  <rect x="10" y="10" width="236" height="236" rx="48" fill="url(#plate)"/>
  <circle cx="128" cy="118" r="96" fill="url(#glow)"/>
  {ding(128, 50, 0.9, bold=True)}
  <rect x="10" y="10" width="236" height="236" rx="48" fill="none" stroke="url(#rim)" stroke-width="12"/>
  <rect x="21" y="21" width="214" height="214" rx="38" fill="none" stroke="#0a0f18" stroke-width="3" stroke-opacity="0.8"/>"""
    defs = (linear("plate", [(0, "#2d4a78"), (1, "#0c1628")])
            + linear("rim", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
            + radial("glow", [(0, "#ffe9a8", 0.55), (1, "#ffe9a8", 0)])
            + ding_gradient())
    return svg(256, 256, body, defs)


def icon_tray():
    body = f"""
  <circle cx="128" cy="128" r="120" fill="url(#plate)"/>
  <circle cx="128" cy="128" r="114" fill="none" stroke="url(#rim)" stroke-width="12"/>
  {ding(128, 50, 0.92, bold=True)}"""
    defs = (radial("plate", [(0, "#2f5386"), (1, "#0c1628")])
            + linear("rim", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
            + ding_gradient())
    return svg(256, 256, body, defs)


def icon_spare():
    body = f"""
  <rect x="10" y="10" width="236" height="236" rx="48" fill="url(#plate)"/>
  <rect x="10" y="10" width="236" height="236" rx="48" fill="none" stroke="url(#rim)" stroke-width="12"/>
  {snowflake(128, 128, 80, FROST, 13)}
  <circle cx="128" cy="128" r="20" fill="{GOLD_LIGHT}" stroke="#0a0f18" stroke-width="4"/>"""
    defs = (linear("plate", [(0, "#1f3a60"), (1, "#0a1322")])
            + linear("rim", [(0, "#d8f3ff"), (0.5, "#7fc6e8"), (1, "#2f6d92")]))
    return svg(256, 256, body, defs)


# ---------------------------------------------------------------------------------------------------

def pictures():
    yield "203", title_left()
    yield "172", title_middle()
    yield "206", title_right()
    yield from buttons.pictures()
    yield "275", mask_tile()
    for step, ident in enumerate(("276", "277", "278", "279")):
        yield ident, spinner(step)
    yield "304", message_box()
    yield "340", settings_window()
    yield from splash.pictures()
    yield "180", icon_app()
    yield "273", icon_tray()
    yield "283", icon_spare()


def main():
    for ident, content in pictures():
        (HERE / f"{ident}.svg").write_text(content, encoding="utf-8")


if __name__ == "__main__":
    main()
