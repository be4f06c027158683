#!/usr/bin/env python3
"""Draws the game's pictures: a microphone with its cable and two music notes.

Writes, next to this script:
  imgMic.gif    32 x 32, 256-colour palette, one transparent colour (for the white band)
  imgLogo.gif   120 x 228, 256-colour palette, opaque: dark blue stripes, a white box, the motif
  tonlotto.ico  32 x 32 in 16 colours and in true colour, each with its transparency mask
  tonlotto.png  32 x 32 true colour with alpha, for the desktop's icon theme
  icons/hicolor/<n>x<n>/apps/org.example.TonLotto.png  the desktop's icon theme, 16 to 256
  icons/hicolor/scalable/apps/org.example.TonLotto.svg  the same motif as a scalable picture

Python standard library only; run it again after changing the drawing.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------------------------
# The motif, in a 32 x 32 unit square. Each shape answers "which colour, if any, at (x, y)?";
# later shapes lie in front of earlier ones.

BLACK = (24, 24, 30)
HANDLE = (44, 44, 54)
HANDLE_LIGHT = (120, 120, 136)
OUTLINE = (60, 60, 70)
NOTE = (18, 64, 196)
NOTE_2 = (196, 28, 40)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)), t


def bezier(points, steps=40):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = points
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u ** 3 * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t ** 3 * x3,
                    u ** 3 * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t ** 3 * y3))
    return out


CABLE = bezier([(21.6, 21.6), (26.5, 27.0), (22.0, 31.5), (13.0, 29.0)]) + \
    bezier([(13.0, 29.0), (7.0, 27.5), (4.0, 29.0), (1.5, 31.0)])[1:]

HEAD_X, HEAD_Y, HEAD_R = 10.5, 10.5, 7.2


CABLE_WIDTH = 1.6
CABLE_BOX = (min(x for x, _ in CABLE) - 1, min(y for _, y in CABLE) - 1,
             max(x for x, _ in CABLE) + 1, max(y for _, y in CABLE) + 1)


def cable(x, y):
    if not (CABLE_BOX[0] <= x <= CABLE_BOX[2] and CABLE_BOX[1] <= y <= CABLE_BOX[3]):
        return None
    for (ax, ay), (bx, by) in zip(CABLE, CABLE[1:]):
        if segment_distance(x, y, ax, ay, bx, by)[0] <= 0.8:
            return BLACK
    return None


def handle(x, y):
    d, t = segment_distance(x, y, 14.0, 14.0, 21.4, 21.4)
    radius = 3.3 - 1.1 * t
    if d > radius:
        return None
    # A light stripe along the upper edge gives the handle its roundness.
    side = ((x - y) / math.sqrt(2))
    if -0.2 < side - 0.35 * radius < 0.9 and t < 0.95:
        return HANDLE_LIGHT
    return HANDLE if d < radius - 0.55 else BLACK


def collar(x, y):
    d, t = segment_distance(x, y, 14.3, 14.3, 15.6, 15.6)
    return (150, 150, 160) if d <= 3.6 else None


def head(x, y):
    d = math.hypot(x - HEAD_X, y - HEAD_Y)
    if d > HEAD_R:
        return None
    if d > HEAD_R - 0.9:
        return OUTLINE
    # Silver ball lit from the upper left, with a crossed wire mesh.
    light = math.hypot(x - (HEAD_X - 2.6), y - (HEAD_Y - 2.8)) / (HEAD_R * 1.6)
    shade = max(0.0, min(1.0, 1.0 - light))
    base = tuple(int(120 + 125 * shade) for _ in range(3))
    period = 2.4
    u = (x + y) % period
    v = (x - y) % period
    if u < 0.5 or v < 0.5:
        return tuple(int(c * 0.62) for c in base)
    return base


def ellipse(x, y, cx, cy, rx, ry, angle):
    c, s = math.cos(angle), math.sin(angle)
    px, py = x - cx, y - cy
    qx, qy = px * c + py * s, -px * s + py * c
    return (qx / rx) ** 2 + (qy / ry) ** 2 <= 1.0


def notes(x, y):
    # A beamed pair of eighth notes, upper right.
    heads = [(22.6, 13.0), (28.4, 10.6)]
    for hx, hy in heads:
        if ellipse(x, y, hx, hy, 2.3, 1.6, -0.45):
            return NOTE
    stems = [(24.6, 12.4, 3.6), (30.4, 10.0, 1.2)]
    for sx, bottom, top in stems:
        if sx - 0.55 <= x <= sx + 0.55 and top <= y <= bottom:
            return NOTE
    # The beam: a thick line from stem top to stem top.
    if 24.05 <= x <= 30.95:
        t = (x - 24.6) / (30.4 - 24.6)
        beam_top = 3.6 + t * (1.2 - 3.6)
        if beam_top - 0.2 <= y <= beam_top + 1.9:
            return NOTE
    # A single eighth note, lower right, in red.
    if ellipse(x, y, 27.0, 22.0, 2.0, 1.4, -0.45):
        return NOTE_2
    if 28.3 <= x <= 29.2 and 15.0 <= y <= 21.6:
        return NOTE_2
    d, _ = segment_distance(x, y, 28.75, 15.4, 31.0, 18.6)
    if d <= 0.65:
        return NOTE_2
    return None


SHAPES = [cable, handle, collar, head, notes]


def motif(x, y):
    for shape in reversed(SHAPES):
        c = shape(x, y)
        if c is not None:
            return c
    return None


def render_motif(size, samples):
    """size x size RGBA pixels, straight alpha, of the 32-unit motif."""
    scale = 32.0 / size
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = n = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = motif((px + (sx + 0.5) / samples) * scale,
                              (py + (sy + 0.5) / samples) * scale)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        n += 1
            total = samples * samples
            if n == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((r // n, g // n, b // n, round(255 * n / total)))
        pixels.append(row)
    return pixels


def over(colour, background):
    r, g, b, a = colour
    return tuple(round((c * a + bg * (255 - a)) / 255) for c, bg in zip((r, g, b), background))


# ---------------------------------------------------------------------------------------------
# Palettes and file formats.

def reduce_colours(rows, limit):
    """Rounds the channels more coarsely until at most `limit` colours remain."""
    step = 1
    while True:
        def q(c):
            return min(255, round(c / step) * step)
        reduced = [[None if p is None else tuple(q(c) for c in p) for p in row] for row in rows]
        colours = sorted({p for row in reduced for p in row if p is not None})
        if len(colours) <= limit:
            return reduced, colours
        step *= 2


def lzw_encode(indices, min_code_size=8):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out = bytearray()
    bit_buffer = bits = 0

    def emit(code, width):
        nonlocal bit_buffer, bits
        bit_buffer |= code << bits
        bits += width
        while bits >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bits -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    current = b""
    for index in indices:
        candidate = current + bytes([index])
        if candidate in table:
            current = candidate
            continue
        emit(table[current], width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table, next_code, width = reset()
        current = bytes([index])
    if current:
        emit(table[current], width)
    emit(end, width)
    if bits:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def write_gif(path, rows, transparent_background=None):
    """rows of RGB tuples, or None for the transparent colour. Always a 256-colour palette."""
    width, height = len(rows[0]), len(rows)
    has_transparency = any(p is None for row in rows for p in row)
    limit = 255 if has_transparency else 256
    reduced, colours = reduce_colours(rows, limit)
    palette = ([transparent_background or (255, 255, 255)] if has_transparency else []) + colours
    palette += [(0, 0, 0)] * (256 - len(palette))
    lookup = {c: i + (1 if has_transparency else 0) for i, c in enumerate(colours)}
    indices = [0 if p is None else lookup[p] for row in reduced for p in row]

    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)  # global table of 256 colours
    for c in palette:
        data += bytes(c)
    if has_transparency:
        data += bytes([0x21, 0xF9, 4, 0x01, 0, 0, 0, 0])  # transparent index 0
    data += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    data.append(8)
    encoded = lzw_encode(indices)
    for i in range(0, len(encoded), 255):
        chunk = encoded[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data += b"\x00;"
    with open(path, "wb") as f:
        f.write(data)


def write_png(path, rgba):
    height, width = len(rgba), len(rgba[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in rgba)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + \
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def nearest_vga(colour):
    # Greys stay grey: a dark grey outline must not turn navy.
    greys = [0, 7, 8, 15]
    candidates = greys if max(colour) - min(colour) < 24 else range(16)
    return min(candidates, key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, VGA16[i])))


def and_mask(rgba):
    """1 bit per pixel, rows bottom-up, each row padded to 32 bits; 1 = transparent."""
    out = bytearray()
    for row in reversed(rgba):
        bits = 0
        line = bytearray()
        for i, p in enumerate(row):
            bits = (bits << 1) | (1 if p[3] < 128 else 0)
            if i % 8 == 7:
                line.append(bits)
                bits = 0
        while len(line) % 4:
            line.append(0)
        out += line
    return bytes(out)


def dib_header(size, bit_count, colours_used):
    # The height counts the colour image and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, 0, 0, 0,
                       colours_used, 0)


def icon_16_colours(rgba):
    size = len(rgba)
    body = dib_header(size, 4, 16)
    for r, g, b in VGA16:
        body += bytes([b, g, r, 0])
    for row in reversed(rgba):
        line = bytearray()
        for i in range(0, size, 2):
            pair = [nearest_vga(p[:3]) if p[3] >= 128 else 0 for p in row[i:i + 2]]
            line.append((pair[0] << 4) | pair[1])
        body += line
    return body + and_mask(rgba)


def icon_true_colour(rgba):
    size = len(rgba)
    body = dib_header(size, 32, 0)
    for row in reversed(rgba):
        for r, g, b, a in row:
            body += bytes([b, g, r, a])
    return body + and_mask(rgba)


def write_ico(path, rgba):
    images = [(icon_16_colours(rgba), 16, 4), (icon_true_colour(rgba), 0, 32)]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for body, colours, bits in images:
        data += struct.pack("<BBBBHHII", 32, 32, colours, 0, 1, bits, len(body), offset)
        offset += len(body)
    for body, _, _ in images:
        data += body
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------------------------
# The same motif as a scalable picture for the desktop's icon theme, built from the shapes'
# own figures so that it matches the pixel pictures.

def rgb(colour):
    return "#%02x%02x%02x" % colour


def f(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


def handle_outline(inset, t_end=1.0, steps=24):
    """The tapered handle (from the head to the cable) as a closed path, shrunk by inset."""
    (ax, ay), (bx, by) = (14.0, 14.0), (21.4, 21.4)
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    nx, ny = uy, -ux  # to the upper right
    r0, r1 = 3.3 - inset, 3.3 - 1.1 * t_end - inset
    ex, ey = ax + t_end * (bx - ax), ay + t_end * (by - ay)
    # The flanks touch both end circles; their angle follows from the radius difference.
    phi = math.asin((r0 - r1) / (t_end * length))
    points = []
    # Angles count from the upper-right side towards the cable end.
    for i in range(steps + 1):  # the cable end, round
        a = phi + i * (math.pi - 2 * phi) / steps
        c, s = math.cos(a), math.sin(a)
        points.append((ex + r1 * (c * nx + s * ux), ey + r1 * (c * ny + s * uy)))
    for i in range(steps + 1):  # the head end, round
        a = math.pi - phi + i * (math.pi + 2 * phi) / steps
        c, s = math.cos(a), math.sin(a)
        points.append((ax + r0 * (c * nx + s * ux), ay + r0 * (c * ny + s * uy)))
    return "M" + " L".join(f(x) + " " + f(y) for x, y in points) + " Z"


def handle_stripe():
    (ax, ay), (bx, by) = (14.0, 14.0), (21.4, 21.4)
    s2 = math.sqrt(2)
    points = []
    for t, lo_hi in ((0.0, 0), (0.95, 0), (0.95, 1), (0.0, 1)):
        radius = 3.3 - 1.1 * t
        side = 0.35 * radius + (-0.2 if lo_hi == 0 else 0.9)
        px, py = ax + t * (bx - ax), ay + t * (by - ay)
        points.append((px + side / s2, py - side / s2))
    return "M" + " L".join(f(x) + " " + f(y) for x, y in points) + " Z"


def mesh_lines():
    """The head's wire mesh: bands 0.5 wide in x + y and in x - y, every 2.4 units."""
    width = 0.5 / math.sqrt(2)
    lines = []
    low, high = HEAD_X - HEAD_R, HEAD_X + HEAD_R
    for k in range(int((2 * low) // 2.4) - 1, int((2 * high) // 2.4) + 2):
        c = 2.4 * k + 0.25  # x + y = c
        lines.append((c - 40, 40, c + 40, -40))
    for k in range(int((low - high) // 2.4) - 1, int((high - low) // 2.4) + 2):
        c = 2.4 * k + 0.25  # x - y = c
        lines.append((c - 40, -40, c + 40, 40))
    return width, lines


def motif_svg():
    cable_path = "M21.6 21.6 C26.5 27 22 31.5 13 29 C7 27.5 4 29 1.5 31"
    angle = math.degrees(-0.45)
    mesh_width, mesh = mesh_lines()
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">',
        "  <title>TonLotto</title>",
        "  <defs>",
        '    <radialGradient id="silver" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">'
        % (f(HEAD_X - 2.6), f(HEAD_Y - 2.8), f(HEAD_R * 1.6)),
        '      <stop offset="0" stop-color="#f5f5f5"/>',
        '      <stop offset="1" stop-color="#787878"/>',
        "    </radialGradient>",
        '    <clipPath id="ball"><circle cx="%s" cy="%s" r="%s"/></clipPath>'
        % (f(HEAD_X), f(HEAD_Y), f(HEAD_R - 0.9)),
        "  </defs>",
        '  <path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"'
        ' stroke-linejoin="round"/>' % (cable_path, rgb(BLACK), f(CABLE_WIDTH)),
        '  <path d="%s" fill="%s"/>' % (handle_outline(0.0), rgb(BLACK)),
        '  <path d="%s" fill="%s"/>' % (handle_outline(0.55), rgb(HANDLE)),
        '  <path d="%s" fill="%s"/>' % (handle_stripe(), rgb(HANDLE_LIGHT)),
        '  <line x1="14.3" y1="14.3" x2="15.6" y2="15.6" stroke="#9696a0" stroke-width="7.2"'
        ' stroke-linecap="round"/>',
        '  <circle cx="%s" cy="%s" r="%s" fill="%s"/>'
        % (f(HEAD_X), f(HEAD_Y), f(HEAD_R), rgb(OUTLINE)),
        '  <circle cx="%s" cy="%s" r="%s" fill="url(#silver)"/>'
        % (f(HEAD_X), f(HEAD_Y), f(HEAD_R - 0.9)),
        '  <g clip-path="url(#ball)" stroke="#000" stroke-width="%s" opacity="0.38">'
        % f(mesh_width),
    ]
    parts += ['    <line x1="%s" y1="%s" x2="%s" y2="%s"/>' % tuple(map(f, line)) for line in mesh]
    parts += [
        "  </g>",
        '  <g fill="%s">' % rgb(NOTE),
        '    <ellipse cx="22.6" cy="13" rx="2.3" ry="1.6" transform="rotate(%s 22.6 13)"/>'
        % f(angle),
        '    <ellipse cx="28.4" cy="10.6" rx="2.3" ry="1.6" transform="rotate(%s 28.4 10.6)"/>'
        % f(angle),
        '    <rect x="24.05" y="3.6" width="1.1" height="8.8"/>',
        '    <rect x="29.85" y="1.2" width="1.1" height="8.8"/>',
        '    <path d="M24.05 %s L30.95 %s L30.95 %s L24.05 %s Z"/>'
        % (f(3.6 - 0.2 + 0.55 * 2.4 / 5.8), f(1.2 - 0.2 - 0.55 * 2.4 / 5.8),
           f(1.2 + 1.9 - 0.55 * 2.4 / 5.8), f(3.6 + 1.9 + 0.55 * 2.4 / 5.8)),
        "  </g>",
        '  <g fill="%s">' % rgb(NOTE_2),
        '    <ellipse cx="27" cy="22" rx="2" ry="1.4" transform="rotate(%s 27 22)"/>' % f(angle),
        '    <rect x="28.3" y="15" width="0.9" height="6.6"/>',
        '    <line x1="28.75" y1="15.4" x2="31" y2="18.6" stroke="%s" stroke-width="1.3"'
        ' stroke-linecap="round"/>' % rgb(NOTE_2),
        "  </g>",
        "</svg>",
    ]
    return "\n".join(parts) + "\n"


ICON_ID = "org.example.TonLotto"
# Pixel sizes of the icon theme, each with its samples per pixel side for the smoothing.
THEME_SIZES = [(16, 8), (32, 6), (48, 5), (64, 4), (128, 3), (256, 3)]


def write_theme_icons():
    theme = os.path.join(HERE, "icons", "hicolor")
    for size, samples in THEME_SIZES:
        folder = os.path.join(theme, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, ICON_ID + ".png"), render_motif(size, samples))
    folder = os.path.join(theme, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, ICON_ID + ".svg"), "w") as out:
        out.write(motif_svg())


# ---------------------------------------------------------------------------------------------

def main():
    icon = render_motif(32, 6)
    write_png(os.path.join(HERE, "tonlotto.png"), icon)
    write_ico(os.path.join(HERE, "tonlotto.ico"), icon)

    white = (255, 255, 255)
    mic = [[over(p, white) if p[3] >= 96 else None for p in row] for row in icon]
    write_gif(os.path.join(HERE, "imgMic.gif"), mic)

    width, height = 120, 228
    stripes = [(14, 28, 104), (6, 16, 72)]
    logo = [[stripes[(y // 4) % 2] for _ in range(width)] for y in range(height)]
    box, box_x, box_y = 104, 8, 62
    for y in range(box_y - 1, box_y + box + 3):
        for x in range(box_x - 1, box_x + box + 3):
            inside = box_x <= x < box_x + box and box_y <= y < box_y + box
            if inside:
                logo[y][x] = white
            elif x >= box_x + box or y >= box_y + box:
                if x >= box_x + 2 and y >= box_y + 2:
                    logo[y][x] = (2, 6, 36)  # shadow to the lower right
            else:
                logo[y][x] = (200, 208, 232)  # light rim to the upper left
    art = render_motif(96, 3)
    for y, row in enumerate(art):
        for x, p in enumerate(row):
            logo[box_y + 4 + y][box_x + 4 + x] = over(p, white)
    write_gif(os.path.join(HERE, "imgLogo.gif"), logo)

    write_theme_icons()


if __name__ == "__main__":
    main()
