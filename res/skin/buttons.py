"""Button faces: every button has a normal, a hover and a pressed face.

Normal is quiet, hover is brighter with a gold edge (the program brightens it a little more when it
draws it), pressed is darker, looks pushed in and moves its content one pixel right and down.
"""
from shapes import CREAM_DIM, GOLD, GOLD_DARK, GOLD_LIGHT, HIGHLIGHT, linear, svg, text

STATES = ("normal", "hover", "pressed")

# ---------------------------------------------------------------------------------------------------
# Glyphs for the caption buttons of the main window (28x26), drawn as whole-pixel rectangles so they
# stay crisp, in a 10x10 box whose top-left is (9, 7).

def glyph_minimise(colour):
    return f'<rect x="9" y="14" width="10" height="2" fill="{colour}"/>'


def glyph_maximise(colour):
    return (f'<path d="M9 7 h10 v10 h-10 z M10 9 v7 h8 v-7 z" fill-rule="evenodd" fill="{colour}"/>')


def glyph_restore(colour):
    front = "M9 10 h8 v8 h-8 z M10 12 v5 h6 v-5 z"
    back = "M12 7 h8 v8 h-3 v-1 h2 v-5 h-6 v1 h-1 z"
    return f'<path d="{front} {back}" fill-rule="evenodd" fill="{colour}"/>'


def glyph_close(colour):
    return (f'<path d="M9.5 7.5 L18.5 16.5 M18.5 7.5 L9.5 16.5" stroke="{colour}" stroke-width="1.7" '
            f'stroke-linecap="round"/>')


CAPTION_GLYPHS = {"close": glyph_close, "maximise": glyph_maximise, "restore": glyph_restore,
                  "minimise": glyph_minimise}


def caption_button(kind, state):
    """28x26; no plate until the pointer comes, so the title bar shows through."""
    danger = kind == "close"
    defs = ""
    plate = ""
    if state == "hover":
        top, bottom, edge = ("#d4564b", "#9c2d25", "#f09a8f") if danger else ("#3a5480", "#243759", GOLD)
        defs = linear("plate", [(0, top), (1, bottom)])
        plate = (f'<rect x="2.5" y="1.5" width="23" height="22" rx="3" fill="url(#plate)" stroke="{edge}" '
                 f'stroke-opacity="0.75"/><rect x="4" y="3" width="20" height="1" fill="#ffffff" fill-opacity="0.18"/>')
        colour = "#ffffff" if danger else HIGHLIGHT
    elif state == "pressed":
        top, bottom, edge = ("#6e1d18", "#8f2922", "#c45a50") if danger else ("#0b111d", "#18243a", GOLD_DARK)
        defs = linear("plate", [(0, top), (1, bottom)])
        plate = (f'<rect x="2.5" y="1.5" width="23" height="22" rx="3" fill="url(#plate)" stroke="{edge}"/>'
                 f'<rect x="4" y="3" width="20" height="2" fill="#000000" fill-opacity="0.35"/>')
        colour = "#f0d6d2" if danger else CREAM_DIM
    else:
        colour = "#dccfae"
    glyph = CAPTION_GLYPHS[kind](colour)
    if state == "pressed":
        glyph = f'<g transform="translate(1 1)">{glyph}</g>'
    return svg(28, 26, f"\n  {plate}\n  {glyph}", defs)


# ---------------------------------------------------------------------------------------------------
# Tool buttons of the title bar (24 pixels high): an icon in a 12x12 box and a label.

def icon_server(c):
    return (f'<rect x="0.5" y="0.5" width="11" height="4.5" rx="1" fill="none" stroke="{c}"/>'
            f'<rect x="0.5" y="7" width="11" height="4.5" rx="1" fill="none" stroke="{c}"/>'
            f'<rect x="2" y="2" width="2" height="1.5" fill="{c}"/><rect x="2" y="8.5" width="2" height="1.5" fill="{c}"/>'
            f'<rect x="6" y="2.25" width="4" height="1" fill="{c}" fill-opacity="0.6"/>'
            f'<rect x="6" y="8.75" width="4" height="1" fill="{c}" fill-opacity="0.6"/>')


def icon_refresh(c):
    return (f'<path d="M10.3 4.2 A4.9 4.9 0 1 0 10.9 7.3" fill="none" stroke="{c}" stroke-width="1.5" '
            f'stroke-linecap="round"/><path d="M11.8 0.8 L11.6 5.6 L6.9 4.6 Z" fill="{c}"/>')


def icon_clear(c):
    return (f'<rect x="0" y="2" width="12" height="1.5" rx="0.5" fill="{c}"/>'
            f'<path d="M4 2 V0.5 H8 V2" fill="none" stroke="{c}" stroke-width="1.2"/>'
            f'<path d="M1.8 4.5 H10.2 L9.4 12 H2.6 Z" fill="none" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"/>'
            f'<path d="M4.6 6 V10.5 M7.4 6 V10.5" stroke="{c}" stroke-width="1"/>')


def icon_bosskey(c):
    return (f'<path d="M0.5 6.5 Q6 -0.5 11.5 6.5 Q6 13.5 0.5 6.5 Z" fill="none" stroke="{c}" stroke-width="1.4"/>'
            f'<circle cx="6" cy="6.5" r="2.3" fill="{c}"/>'
            f'<path d="M1 12 L11 1" stroke="#131d30" stroke-width="3.4"/>'
            f'<path d="M1 12 L11 1" stroke="{c}" stroke-width="1.5" stroke-linecap="round"/>')


def icon_fullscreen(c):
    return (f'<path d="M0.75 4 V0.75 H4 M8 0.75 H11.25 V4 M11.25 8 V11.25 H8 M4 11.25 H0.75 V8" fill="none" '
            f'stroke="{c}" stroke-width="1.5"/><rect x="4" y="4" width="4" height="4" fill="{c}" fill-opacity="0.5"/>')


def tool_button(width, label, icon, state):
    label_size = 13
    content = 12 + 4 + label_size * len(label)
    x0 = (width - content) // 2
    if state == "normal":
        top, bottom, edge, glow = "#2a3e62", "#1a2742", "#8c6f3a", 0.10
        icon_colour, label_colour = "#d6b56e", "#e8dab6"
    elif state == "hover":
        top, bottom, edge, glow = "#3a5682", "#24375b", "#e6c67b", 0.22
        icon_colour, label_colour = GOLD_LIGHT, "#fff7e0"
    else:
        top, bottom, edge, glow = "#070b13", "#121b2d", "#a5874b", 0.0
        icon_colour, label_colour = "#bfa061", "#d2c4a0"
    shift = 1 if state == "pressed" else 0
    body = f"""
  <rect x="0.5" y="0.5" width="{width - 1}" height="23" rx="3" fill="url(#face)" stroke="{edge}"/>"""
    if state == "pressed":
        body += f"""
  <rect x="1.5" y="1.5" width="{width - 3}" height="2" fill="#000000" fill-opacity="0.45"/>
  <rect x="3" y="21" width="{width - 6}" height="1" fill="{GOLD}" fill-opacity="0.35"/>"""
    else:
        body += f"""
  <rect x="2" y="1" width="{width - 4}" height="1" fill="#ffffff" fill-opacity="{glow}"/>"""
    if state == "hover":
        body += f"""
  <rect x="1.5" y="1.5" width="{width - 3}" height="21" rx="2" fill="none" stroke="{GOLD_LIGHT}" stroke-opacity="0.28"/>"""
    body += f"""
  <g transform="translate({x0 + shift} {6 + shift})">{icon(icon_colour)}</g>
  {text(x0 + 16 + shift, 17 + shift, label, label_size, label_colour)}"""
    return svg(width, 24, body, linear("face", [(0, top), (1, bottom)]))


# ---------------------------------------------------------------------------------------------------
# Message box buttons (82x34, the face inset by two pixels to leave room for the hover glow) and its
# small close cross (9x8, one picture for every state).

def dialog_button(label, primary, active, width=82):
    if primary:
        top, bottom, edge, ink, shine = ("#f7dd9b", "#c99f55", "#7a5a22", "#1e1304", 0.85) if active else \
                                        ("#e4c47e", "#b08842", "#5e4519", "#2b1c06", 0.7)
    else:
        top, bottom, edge, ink, shine = ("#38527e", "#22345a", "#e6c67b", "#fff6dc", 0.22) if active else \
                                        ("#2a3d60", "#19253e", "#9c7d43", "#e6d5aa", 0.10)
    glow = ""
    if active:
        glow = (f'<rect x="0.5" y="0.5" width="{width - 1}" height="33" rx="6" fill="none" stroke="{GOLD_LIGHT}" '
                f'stroke-opacity="0.3"/>'
                f'<rect x="1.5" y="1.5" width="{width - 3}" height="31" rx="5" fill="none" stroke="{GOLD_LIGHT}" '
                f'stroke-opacity="0.55"/>')
    body = f"""
  {glow}
  <rect x="2.5" y="2.5" width="{width - 5}" height="29" rx="4" fill="url(#face)" stroke="{edge}"/>
  <rect x="5" y="3.5" width="{width - 10}" height="1" fill="#ffffff" fill-opacity="{shine}"/>
  {text(width // 2, 22, label, 14, ink, anchor="middle", extra='letter-spacing="4"')}"""
    return svg(width, 34, body, linear("face", [(0, top), (1, bottom)]))


def dialog_close():
    body = f"""
  <path d="M1.5 1 L7.5 7 M7.5 1 L1.5 7" stroke="{GOLD_LIGHT}" stroke-width="1.5" stroke-linecap="round"/>"""
    return svg(9, 8, body)


# ---------------------------------------------------------------------------------------------------
# Login popup buttons: minimise (27x30) and close (28x31). Their windows show only the top 27 and 28
# rows, so each face is a square plate at the top and the rows below it stay clear.

def popup_button(width, height, size, kind, state):
    danger = kind == "close"
    if state == "normal":
        top, bottom, edge, ink = "#24365a", "#162238", "#8c6f3a", "#e3d5b0"
    elif state == "hover":
        top, bottom, edge, ink = (("#d4564b", "#9c2d25", "#f09a8f", "#ffffff") if danger else
                                  ("#3a5682", "#24375b", "#e6c67b", HIGHLIGHT))
    else:
        top, bottom, edge, ink = (("#6e1d18", "#8f2922", "#c45a50", "#f0d6d2") if danger else
                                  ("#0b111d", "#18243a", GOLD_DARK, CREAM_DIM))
    s = size - 1
    c = size / 2 + (1 if state == "pressed" else 0)
    if danger:
        glyph = (f'<path d="M{c - 4.5} {c - 4.5} L{c + 4.5} {c + 4.5} M{c + 4.5} {c - 4.5} L{c - 4.5} {c + 4.5}" '
                 f'stroke="{ink}" stroke-width="2" stroke-linecap="round"/>')
    else:
        glyph = f'<rect x="{c - 5.5}" y="{c + 1}" width="11" height="2" fill="{ink}"/>'
    inner = ('<rect x="2" y="2" width="{0}" height="2" fill="#000000" fill-opacity="0.4"/>' if state == "pressed"
             else '<rect x="3" y="2" width="{1}" height="1" fill="#ffffff" fill-opacity="0.2"/>').format(s - 3, s - 5)
    body = f"""
  <rect x="0.5" y="0.5" width="{s}" height="{s}" rx="4" fill="url(#face)" stroke="{edge}"/>
  {inner}
  {glyph}"""
    return svg(width, height, body, linear("face", [(0, top), (1, bottom)]))


# ---------------------------------------------------------------------------------------------------

MAIN_CAPTION = {"close": ("207", "208", "227"), "maximise": ("220", "213", "228"),
                "restore": ("221", "217", "229"), "minimise": ("209", "210", "230")}

MAIN_TOOLS = [  # ids (normal, hover, pressed), width, label, icon
    (("211", "212", "231"), 59, "选服", icon_server),
    (("223", "215", "233"), 97, "老板键", icon_bosskey),
    (("224", "214", "234"), 86, "全屏", icon_fullscreen),
    (("226", "219", "236"), 78, "刷新", icon_refresh),
    (("252", "253", "261"), 78, "清除缓存", icon_clear),
]


def pictures():
    for kind, ids in MAIN_CAPTION.items():
        for ident, state in zip(ids, STATES):
            yield ident, caption_button(kind, state)
    for ids, width, label, icon in MAIN_TOOLS:
        for ident, state in zip(ids, STATES):
            yield ident, tool_button(width, label, icon, state)
    yield "314", dialog_button("确定", primary=True, active=False)
    yield "313", dialog_button("确定", primary=True, active=True)
    yield "312", dialog_button("取消", primary=False, active=False)
    yield "311", dialog_button("取消", primary=False, active=True)
    yield "316", dialog_close()
    # The game's stopped page: load it again, or go back to the server list.
    yield "330", dialog_button("重新加载", primary=True, active=False, width=110)
    yield "331", dialog_button("重新加载", primary=True, active=True, width=110)
    yield "332", dialog_button("选择服务器", primary=False, active=False, width=110)
    yield "333", dialog_button("选择服务器", primary=False, active=True, width=110)
    for ident, state in zip(("320", "321", "322"), STATES):
        yield ident, popup_button(27, 30, 27, "minimise", state)
    for ident, state in zip(("323", "324", "325"), STATES):
        yield ident, popup_button(28, 31, 28, "close", state)
