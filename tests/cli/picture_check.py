#!/usr/bin/env python3
"""Compares what the records draw with what a CAD program shows of the same drawing.

    picture_check.py --convert PLENVO_CONVERT --settings INI [--reader modern] [--reader auto]
                     [--thresholds FILE] [--causes N] [--suggest] DRAWING...

Each drawing's model space is rendered by ezdxf's drawing add-on (its Frontend, with the
recording backend below) and converted by plenvo-convert with each reader; the records are read
back into drawing units (divided by the preset's scale). Four figures per drawing and reader:

  strokes  the share of the rendered stroke length that lies within TOL of a record Line or Arc;
  records  the share of the records' Line and Arc length that lies within TOL of the rendering
           (strokes and the outlines of filled shapes);
  fills    the share of the outline length of filled shapes (SOLID, TRACE, arrowheads) that lies
           within TOL of a record Line or Arc;
  words    the share of the rendered words at their place: a word is at its place when a record
           text holds the same word and that word's box, laid out from the record's point, flags
           and height, covers at least half of the union with the rendered word's box.

TOL is 2 record units, or 1/2000 of the rendered drawing's diagonal when that is more. A word's
box is as high as the text and as wide as its estimated advance: 1.0 x height for each
full-width character (East Asian Wide and Fullwidth), 0.8 x height for any other, times the
rendered text's width factor (the records cannot carry one; the check measures where a text
stands, not the shape of a font). Its baseline lies at the point for baseline alignment, 0.2 x
height above it for bottom, a height below it for top.

Not counted, because the records have no form for them and the rules pass them over: hatch
fills and patterns, POINT, WIPEOUT, IMAGE, REGION, 3DSOLID, BODY, SURFACE, XLINE, RAY, MTEXT's
background and its fraction lines. A wide polyline counts as its centre line (the records draw
it as one line with its pen), not as the band ezdxf fills.

Where ezdxf 0.18.1 differs from a CAD program, and how the check allows for it (each seen with
ezdxf 0.18.1; picture_check_test.py holds a small drawing for each, which fails without the
allowance):

  - A closed periodic SPLINE (flags 1 and 2, knots not clamped): ezdxf's path of it runs far off
    the curve (a square of side 10 gave a path ending at -111.7, 61.7), while its construction
    tool gives the closed curve. The check draws such a SPLINE from its construction tool.
  - TEXT whose groups come as 10, 11, 20, 21 (KiCad): ezdxf pairs x and y only when they follow
    each other; it reads such a text's insertion point as 0,0 and has no alignment point (the
    first TEXT of kicad6__pic_programmer-F_Fab.dxf, centred at 97.99,-74.557, comes back at 0,0),
    and the frontend fails on it. The check puts such groups in the order 10, 20, 11, 21 before
    ezdxf reads the file.
  - Lower-case hex digits in a \\U+ escape: ezdxf's recover mode decodes \\U+00E9 but leaves
    \\U+00e9 as it stands. The check writes those digits in upper case before reading.
  - Lines ended by CR alone: ezdxf reads such a file as empty (0 entities in model space). The
    check turns CR into LF before reading when the file holds no LF at all.
  - MTEXT wrapping: without matplotlib ezdxf measures text with a monospace font, one character
    one height wide, and wraps MTEXT at its box width by that measure. The check gives ezdxf the
    advance rule above (0.8 or 1.0 x height a character, times the width factor), so the
    rendering wraps the way the records are meant to.

Thresholds: a file of lines "FILE-GLOB READER STROKES RECORDS FILLS WORDS" (percentages, "-" for
none); every line whose glob matches the drawing's name and whose reader matches applies, and a
figure must reach the highest of them. A figure with nothing to measure (no fills, no words)
passes. --suggest prints the lines the figures measured now would support.

Exit status: 0 every figure reaches its threshold, 1 some does not, 77 when there is nothing to
check (ezdxf is not installed, no drawing, or ezdxf cannot read the drawing).
"""

import argparse
import contextlib
import fnmatch
import io
import math
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
from collections import defaultdict

SKIP = 77
FIGURES = ("strokes", "records", "fills", "words")
NARROW_ADVANCE = 0.8
WIDE_ADVANCE = 1.0
DESCENDER = 0.2
WORD_OVERLAP = 0.5
RECORD_UNITS_TOLERANCE = 2.0
DIAGONAL_TOLERANCE = 1.0 / 2000.0

# Entity kinds the records have no form for: what they draw is not counted.
NOT_COUNTED = {
    "HATCH", "MPOLYGON", "POINT", "WIPEOUT", "IMAGE", "REGION", "3DSOLID", "BODY", "SURFACE",
    "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "PLANESURFACE",
    "NURBSURFACE", "XLINE", "RAY", "VIEWPORT", "OLE2FRAME", "MTEXT",
}


def advance(text):
    """The estimated advance of a text, in text heights."""
    total = 0.0
    for c in text:
        total += WIDE_ADVANCE if unicodedata.east_asian_width(c) in ("W", "F") else NARROW_ADVANCE
    return total


# ---------------------------------------------------------------------------------------------
# Reading the drawing as ezdxf would, with the allowances named above.

KICAD_POINTS = re.compile(
    rb"(?m)^( *10\r?\n[^\r\n]*\r?\n)( *11\r?\n[^\r\n]*\r?\n)( *20\r?\n[^\r\n]*\r?\n)"
    rb"( *21\r?\n[^\r\n]*\r?\n)(?:( *30\r?\n[^\r\n]*\r?\n)( *31\r?\n[^\r\n]*\r?\n))?")
LOWER_UNICODE_ESCAPE = re.compile(rb"\\U\+(?=[0-9A-Fa-f]{0,3}[a-f])([0-9A-Fa-f]{4})")


def allow_for_ezdxf(data):
    """The drawing's bytes as ezdxf 0.18.1 reads them the way a CAD program does."""
    notes = []
    if b"\n" not in data and b"\r" in data:
        data = data.replace(b"\r", b"\n")
        notes.append("CR-only line ends read as LF")

    def reorder(m):
        g = m.groups()
        return g[0] + g[2] + (g[4] or b"") + g[1] + g[3] + (g[5] or b"")

    data, count = KICAD_POINTS.subn(reorder, data)
    if count:
        notes.append(f"{count} points given as 10, 11, 20, 21 put in order")
    data, count = LOWER_UNICODE_ESCAPE.subn(lambda m: b"\\U+" + m.group(1).upper(), data)
    if count:
        notes.append(f"{count} lower-case \\U+ escapes")
    return data, notes


def make_backend_class():
    from ezdxf.addons.drawing.backend import Backend
    from ezdxf.tools.fonts import FontMeasurements

    class RecordingBackend(Backend):
        """Keeps what the frontend draws: strokes, filled outlines and texts, each with the chain
        of entity kinds it comes from."""

        def __init__(self):
            super().__init__()
            self.lines = []  # (x1, y1, x2, y2, cause)
            self.paths = []  # (ezdxf Path, cause), flattened once the tolerance is known
            self.fills = []  # ([(x, y), ...], cause)
            self.texts = []  # (text, transform, cap_height, cause)
            self.not_counted = []  # lines and paths of kinds the records have no form for
            self._centre_lines = set()

        def cause(self):
            kinds = [e.dxftype() for e, _ in self.entity_stack]
            if not kinds:
                return "?"
            return kinds[0] if len(kinds) == 1 else f"{kinds[0]}>{kinds[-1]}"

        def counted(self):
            return not any(e.dxftype() in NOT_COUNTED for e, _ in self.entity_stack)

        def set_background(self, color):
            pass

        def draw_point(self, pos, properties):
            pass

        def draw_line(self, start, end, properties):
            item = (start.x, start.y, end.x, end.y, self.cause())
            (self.lines if self.counted() else self.not_counted).append(item)

        def draw_path(self, path, properties):
            if len(path):
                item = (path, self.cause())
                (self.paths if self.counted() else self.not_counted).append(item)

        def draw_filled_paths(self, paths, holes, properties):
            pass  # hatches and MPOLYGON: not counted

        def draw_filled_polygon(self, points, properties):
            from ezdxf.path import make_path

            entity = self.current_entity
            if entity is not None and entity.dxftype() in ("LWPOLYLINE", "POLYLINE"):
                # A wide polyline: the records draw its centre line.
                if id(entity) not in self._centre_lines:
                    self._centre_lines.add(id(entity))
                    self.paths.append((make_path(entity), self.cause()))
                return
            if not self.counted():
                return
            outline = [(p.x, p.y) for p in points]
            if len(outline) >= 2:
                self.fills.append((outline, self.cause()))

        def draw_text(self, text, transform, properties, cap_height):
            if text.strip():
                self.texts.append((text, transform, cap_height,
                                   f"{self.cause()}{text_features(self.current_entity)}"))

        def get_font_measurements(self, cap_height, font=None):
            return FontMeasurements(baseline=0.0, cap_height=cap_height,
                                    x_height=cap_height * 0.666,
                                    descender_height=cap_height * DESCENDER)

        def get_text_line_width(self, text, cap_height, font=None):
            return advance(text) * cap_height

        def clear(self):
            pass

    return RecordingBackend


def use_advance_rule_for_mtext():
    """MTEXT with inline codes is laid out with ezdxf's monospace font: give it the rule."""
    from ezdxf.tools import fonts

    def text_width(self, text):
        return advance(text) * self.measurements.cap_height * self._width_factor

    def space_width(self):
        return NARROW_ADVANCE * self.measurements.cap_height * self._width_factor

    fonts.MonospaceFont.text_width = text_width
    fonts.MonospaceFont.space_width = space_width


def render(path, scale):
    """What ezdxf draws of the drawing's model space, ready to compare with records in drawing
    units of the given scale; or None and the reason it cannot be drawn."""
    from ezdxf import recover
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.config import Configuration, HatchPolicy, LinePolicy
    from ezdxf.path import from_vertices

    with open(path, "rb") as f:
        data, notes = allow_for_ezdxf(f.read())
    try:
        doc, _ = recover.read(io.BytesIO(data))
    except Exception as error:  # ezdxf's own failure: nothing to compare with
        return None, f"ezdxf cannot read the drawing: {type(error).__name__}: {error}"

    class CheckFrontend(Frontend):
        def draw_curve_entity(self, entity, properties):
            if entity.dxftype() == "SPLINE" and entity.dxf.flags & 3 and entity.control_points:
                tool = entity.construction_tool()
                points = list(entity.control_points)
                xs = [p[0] for p in points]
                ys = [p[1] for p in points]
                size = math.hypot(max(xs) - min(xs), max(ys) - min(ys)) or 1.0
                self._designer.draw_path(from_vertices(tool.flattening(size / 20000)), properties)
                return
            super().draw_curve_entity(entity, properties)

        def draw_entity(self, entity, properties):
            # An entity ezdxf itself fails on is noted, and the rest of the drawing still drawn.
            depth = len(backend.entity_stack)
            try:
                super().draw_entity(entity, properties)
            except Exception as error:
                del backend.entity_stack[depth:]
                failed[f"{entity.dxftype()} ({type(error).__name__})"] += 1

        def log_message(self, message):
            pass

    use_advance_rule_for_mtext()
    backend = make_backend_class()()
    failed = defaultdict(int)
    config = Configuration.defaults().with_changes(
        line_policy=LinePolicy.SOLID, hatch_policy=HatchPolicy.IGNORE)
    said = io.StringIO()  # ezdxf prints its proxy graphic errors
    with contextlib.redirect_stdout(said):
        CheckFrontend(RenderContext(doc), backend, config).draw_layout(doc.modelspace(),
                                                                        finalize=True)
    for line in sorted(set(said.getvalue().splitlines())):
        if "error" in line.lower():
            notes.append("ezdxf: " + line)
    backend.doc_encoding = doc.encoding
    notes += [f"ezdxf failed to draw {count} {kind}" for kind, count in failed.items()]
    backend.notes = notes
    tol = drawing_tolerance(backend, scale)
    backend.tol = tol
    backend.flat = flatten_rendering(backend, tol)
    backend.not_counted_flat = []
    for item in backend.not_counted:
        if isinstance(item[0], (float, int)):
            backend.not_counted_flat.append(item)
        else:
            points = list(item[0].flattening(tol / 8))
            backend.not_counted_flat += [(a.x, a.y, b.x, b.y, item[1])
                                         for a, b in zip(points, points[1:])]
    backend.words = rendered_words(backend.texts)
    return backend, None


# ---------------------------------------------------------------------------------------------
# The records.


class Records:
    def __init__(self):
        self.lines = []  # (x1, y1, x2, y2)
        self.arcs = []  # (cx, cy, r, start degrees, sweep degrees)
        self.texts = []  # (bytes, x, y, height, flags)
        self.status = 0
        self.error = ""


def read_records(data, scale):
    records = Records()
    for line in data.split(b"\r\n"):
        try:
            if line.startswith(b"Line "):
                f = line.split(b" ")
                records.lines.append(tuple(float(v) / scale for v in f[1:5]))
            elif line.startswith(b"Arc "):
                f = line.split(b" ")
                cx, cy, r = (float(v) / scale for v in f[1:4])
                start, end = float(f[4]), float(f[5])
                sweep = (end - start) % 360.0 or 360.0
                records.arcs.append((cx, cy, r, start, sweep))
            elif line.startswith(b'Text "'):
                head, x, y, h, flags = line.rsplit(b" ", 4)
                records.texts.append((head[6:-1], float(x) / scale, float(y) / scale,
                                      float(h) / scale, int(flags)))
        except (ValueError, IndexError):
            continue
    return records


def convert(convert_exe, settings, reader, drawing, scale):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "records.qvd")
        run = subprocess.run([convert_exe, "--settings", settings, "--reader", reader, "--quiet",
                              "--output", out, drawing], capture_output=True)
        data = b""
        if os.path.exists(out):
            with open(out, "rb") as f:
                data = f.read()
    records = read_records(data, scale)
    records.status = run.returncode
    records.error = run.stderr.decode("utf-8", "replace").strip()
    return records


def preset_scale(settings, preset="OrCAD"):
    """The preset's scale as the settings file gives it (1000 when missing or not positive)."""
    try:
        with open(settings, "rb") as f:
            for line in f.read().decode("cp932", "replace").splitlines():
                if preset in line:
                    fields = line.split(":")
                    if len(fields) > 10:
                        m = re.match(r"\s*[-+]?(\d+\.?\d*|\.\d+)", fields[10])
                        if m and float(m.group(0)) > 0:
                            return float(m.group(0))
                    return 1000.0
    except OSError:
        pass
    return 1000.0


# ---------------------------------------------------------------------------------------------
# Geometry: segments in a grid, and how much of one set lies near another.


def arc_segments(cx, cy, r, start, sweep, sagitta):
    if r <= 0:
        return [(cx, cy, cx, cy)]
    step = 2.0 * math.acos(max(-1.0, 1.0 - sagitta / r)) if sagitta < r else math.pi / 2
    n = max(2, int(math.ceil(math.radians(sweep) / max(step, 1e-4))))
    n = min(n, 4096)
    points = []
    for i in range(n + 1):
        a = math.radians(start + sweep * i / n)
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1]) for i in range(n)]


def point_segment_distance(px, py, s):
    x1, y1, x2, y2 = s[0], s[1], s[2], s[3]
    dx, dy = x2 - x1, y2 - y1
    d2 = dx * dx + dy * dy
    t = 0.0 if d2 == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / d2))
    ex, ey = x1 + t * dx - px, y1 + t * dy - py
    return math.sqrt(ex * ex + ey * ey)


class SegmentGrid:
    """Segments filed by the grid cells along them. A cell is twice the tolerance, unless that
    would put too much of a large drawing into one cell (a tolerance set by a far-off entity):
    then cells are smaller and a point looks as many rings of cells out as the tolerance needs."""

    MOST_FILINGS = 300000

    def __init__(self, segments, tol):
        self.tol = tol
        length = sum(math.hypot(s[2] - s[0], s[3] - s[1]) for s in segments)
        self.cell = min(2.0 * tol, max(tol / 8.0, length / self.MOST_FILINGS))
        self.rings = max(1, int(math.ceil((tol + self.cell / 4) / self.cell)))
        self.cells = defaultdict(list)
        for s in segments:
            n = max(1, int(math.ceil(math.hypot(s[2] - s[0], s[3] - s[1]) / (self.cell / 2))))
            seen = set()
            for i in range(n + 1):
                t = i / n
                key = (int(math.floor((s[0] + t * (s[2] - s[0])) / self.cell)),
                       int(math.floor((s[1] + t * (s[3] - s[1])) / self.cell)))
                if key not in seen:
                    seen.add(key)
                    self.cells[key].append(s)

    def ring(self, x, y, r):
        cx, cy = int(math.floor(x / self.cell)), int(math.floor(y / self.cell))
        if r == 0:
            yield from self.cells.get((cx, cy), ())
            return
        for i in range(cx - r, cx + r + 1):
            yield from self.cells.get((i, cy - r), ())
            yield from self.cells.get((i, cy + r), ())
        for j in range(cy - r + 1, cy + r):
            yield from self.cells.get((cx - r, j), ())
            yield from self.cells.get((cx + r, j), ())

    def near(self, x, y):
        if not self.cells:
            return False
        for r in range(self.rings + 1):
            for s in self.ring(x, y, r):
                if point_segment_distance(x, y, s) <= self.tol:
                    return True
        return False

    def covers_whole(self, s):
        # Distance to a segment is convex along a line: both ends near one segment, all of it.
        # Only the nearest cells are looked at; a miss is settled by sampling.
        for r in (0, 1):
            for c in self.ring(s[0], s[1], r):
                if (point_segment_distance(s[0], s[1], c) <= self.tol
                        and point_segment_distance(s[2], s[3], c) <= self.tol):
                    return True
        return False


def covered_length(segments, grid, tol):
    """(covered length, total length, uncovered length by cause) of segments (x1,y1,x2,y2,cause)."""
    covered = total = 0.0
    missing = defaultdict(float)
    for s in segments:
        length = math.hypot(s[2] - s[0], s[3] - s[1])
        if length == 0:
            continue
        total += length
        if grid.covers_whole(s):
            covered += length
            continue
        n = max(1, int(math.ceil(length / tol)))
        piece = length / n
        for i in range(n):
            t = (i + 0.5) / n
            if grid.near(s[0] + t * (s[2] - s[0]), s[1] + t * (s[3] - s[1])):
                covered += piece
            else:
                missing[s[4]] += piece
    return covered, total, missing


# ---------------------------------------------------------------------------------------------
# Words.


def polygon_area(p):
    return 0.5 * sum(p[i - 1][0] * p[i][1] - p[i][0] * p[i - 1][1] for i in range(len(p)))


def counter_clockwise(p):
    return p if polygon_area(p) >= 0 else p[::-1]


def clip(subject, clipper):
    """Sutherland-Hodgman: the part of convex polygon subject inside convex polygon clipper."""
    output = subject
    for i in range(len(clipper)):
        if not output:
            break
        ax, ay = clipper[i - 1]
        bx, by = clipper[i]
        inside = lambda p: (bx - ax) * (p[1] - ay) - (by - ay) * (p[0] - ax) >= 0
        points, output = output, []
        for j in range(len(points)):
            cur, prev = points[j], points[j - 1]
            if inside(cur):
                if not inside(prev):
                    output.append(intersection(prev, cur, (ax, ay), (bx, by)))
                output.append(cur)
            elif inside(prev):
                output.append(intersection(prev, cur, (ax, ay), (bx, by)))
    return output


def intersection(p, q, a, b):
    x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
    x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
    d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
    if d == 0:
        return q
    t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d
    return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))


def overlap(a, b):
    """Intersection over union of two convex boxes."""
    a, b = counter_clockwise(a), counter_clockwise(b)
    area_a, area_b = polygon_area(a), polygon_area(b)
    if area_a <= 0 or area_b <= 0:
        return 0.0
    common = clip(a, b)
    inter = polygon_area(common) if len(common) >= 3 else 0.0
    return inter / (area_a + area_b - inter)


def text_features(entity):
    """What about a text entity decides where it stands, for the list of causes."""
    features = []
    kind = entity.dxftype() if entity is not None else ""
    if kind in ("TEXT", "ATTRIB", "ATTDEF"):
        h, v = entity.dxf.get("halign", 0), entity.dxf.get("valign", 0)
        if h or v:
            features.append(f"72={h} 73={v}")
        if entity.dxf.get("text_generation_flag", 0) & 6:
            features.append(f"71={entity.dxf.text_generation_flag}")
    elif kind == "MTEXT":
        features.append(f"71={entity.dxf.get('attachment_point', 1)}")
        if entity.dxf.get("width", 0) > 0:
            features.append("41>0")
    if kind in ("TEXT", "ATTRIB", "ATTDEF", "MTEXT") and entity.dxf.extrusion[2] < 0:
        features.append("extrusion -z")
    return f" [{', '.join(features)}]" if features else ""


def turn_features(m):
    """Mirrored or turned by other than quarter turns, as the rendering shows the text."""
    x, y = m.transform_direction((1, 0, 0)), m.transform_direction((0, 1, 0))
    features = []
    if x.x * y.y - x.y * y.x < 0:
        features.append("mirrored")
    angle = math.degrees(math.atan2(x.y, x.x)) % 90.0
    if 0.5 < angle < 89.5:
        features.append("turned")
    return f" [{', '.join(features)}]" if features else ""


def rendered_words(texts):
    """(word, box, cause, width factor) for every word ezdxf draws."""
    words = []
    for text, m, cap, cause in texts:
        ux, uy = m.transform_direction((1, 0, 0)).x, m.transform_direction((1, 0, 0)).y
        width_factor = math.hypot(ux, uy) / (math.hypot(*m.transform_direction((0, 1, 0)).xy)
                                             or 1.0)
        cause += turn_features(m)
        for w in re.finditer(r"\S+", text):
            x0 = advance(text[:w.start()]) * cap
            x1 = x0 + advance(w.group()) * cap
            corners = [m.transform((x, y, 0)) for x, y in ((x0, 0), (x1, 0), (x1, cap), (x0, cap))]
            words.append((w.group(), [(c.x, c.y) for c in corners], cause, width_factor))
    return words


def record_word_box(occurrence, width_factor):
    """The box of one word of a record text, laid out from the record's point and flags."""
    before, word_advance, total_advance, x, y, height, flags = occurrence
    rotation = ((flags >> 8) & 3) * 90
    h = {0: "left", 2: "right"}.get(flags & 6, "center")
    v = {0: "top", 8: "bottom", 16: "middle"}.get(flags & 24, "baseline")
    unit = height * width_factor
    total = total_advance * unit
    left = {"left": 0.0, "center": -total / 2, "right": -total}[h]
    base = {"baseline": 0.0, "bottom": DESCENDER * height, "top": -height,
            "middle": -height / 2}[v]
    x0 = left + before * unit
    x1 = x0 + word_advance * unit
    c, s = math.cos(math.radians(rotation)), math.sin(math.radians(rotation))
    return [(x + px * c - py * s, y + px * s + py * c)
            for px, py in ((x0, base), (x1, base), (x1, base + height), (x0, base + height))]


def boxes_apart(a, b):
    return (max(p[0] for p in a) < min(p[0] for p in b)
            or max(p[0] for p in b) < min(p[0] for p in a)
            or max(p[1] for p in a) < min(p[1] for p in b)
            or max(p[1] for p in b) < min(p[1] for p in a))


def comparable(word):
    """The word as the records' code page can hold it (a character it lacks is '?')."""
    return word.encode("cp932", "replace").decode("cp932", "replace")


def decode_record_text(data, fallback):
    try:
        return data.decode("cp932")
    except UnicodeDecodeError:
        return data.decode(fallback or "cp1252", "replace")


def words_in_place(words, records, fallback_encoding):
    index = defaultdict(list)
    for data, x, y, height, flags in records.texts:
        text = decode_record_text(data, fallback_encoding)
        total = advance(text)
        done, at = 0.0, 0
        for w in re.finditer(r"\S+", text):
            done += advance(text[at:w.start()])
            at = w.start()
            index[w.group()].append((done, advance(w.group()), total, x, y, height, flags))
    placed = 0
    missing = defaultdict(int)
    for word, box, cause, width_factor in words:
        candidates = index.get(comparable(word), ())
        for occurrence in candidates:
            other = record_word_box(occurrence, width_factor)
            if not boxes_apart(box, other) and overlap(box, other) >= WORD_OVERLAP:
                placed += 1
                break
        else:
            missing[f"{cause} ({'elsewhere' if candidates else 'no such record word'})"] += 1
    return placed, missing


# ---------------------------------------------------------------------------------------------
# One drawing.


def drawing_tolerance(render_result, scale):
    xs, ys = [], []
    for s in render_result.lines:
        xs += [s[0], s[2]]
        ys += [s[1], s[3]]
    for path, _ in render_result.paths:
        for p in path.control_vertices():
            xs.append(p.x)
            ys.append(p.y)
    for outline, _ in render_result.fills:
        for p in outline:
            xs.append(p[0])
            ys.append(p[1])
    diagonal = math.hypot(max(xs) - min(xs), max(ys) - min(ys)) if xs else 0.0
    return max(RECORD_UNITS_TOLERANCE / scale, diagonal * DIAGONAL_TOLERANCE)


def flatten_rendering(rendering, tol):
    strokes = list(rendering.lines)
    for path, cause in rendering.paths:
        points = list(path.flattening(tol / 8))
        strokes += [(a.x, a.y, b.x, b.y, cause) for a, b in zip(points, points[1:])]
    fills = []
    for outline, cause in rendering.fills:
        ring = outline + [outline[0]]
        fills += [(a[0], a[1], b[0], b[1], cause) for a, b in zip(ring, ring[1:])]
    return strokes, fills


def share(part, whole):
    return None if whole <= 0 else min(100.0, 100.0 * part / whole)


class Result:
    def __init__(self, name, reader):
        self.name = name
        self.reader = reader
        self.figures = dict.fromkeys(FIGURES)
        self.counts = ""
        self.causes = {}
        self.note = ""


def check_drawing(path, rendering, records, reader):
    result = Result(os.path.basename(path), reader)
    tol = rendering.tol
    strokes, fills = rendering.flat
    record_segments = [(s[0], s[1], s[2], s[3], "Line") for s in records.lines]
    for cx, cy, r, start, sweep in records.arcs:
        record_segments += [seg + ("Arc",)
                            for seg in arc_segments(cx, cy, r, start, sweep, tol / 8)]
    record_grid = SegmentGrid(record_segments, tol)
    covered, total, missing_strokes = covered_length(strokes, record_grid, tol)
    result.figures["strokes"] = share(covered, total)
    fill_covered, fill_total, missing_fills = covered_length(fills, record_grid, tol)
    result.figures["fills"] = share(fill_covered, fill_total)
    not_counted = list(rendering.not_counted_flat)
    rendered_grid = SegmentGrid(strokes + fills + not_counted, tol)
    on, record_total, off_rendering = covered_length(record_segments, rendered_grid, tol)
    result.figures["records"] = share(on, record_total)
    placed, missing_words = words_in_place(rendering.words, records, rendering.doc_encoding)
    result.figures["words"] = share(placed, len(rendering.words))
    result.counts = (f"length {total:.6g}, fills {len(rendering.fills)}, "
                     f"words {len(rendering.words)}; records: {len(records.lines)} lines, "
                     f"{len(records.arcs)} arcs, {len(records.texts)} texts; tol {tol:.3g}")
    result.causes = {"strokes": (missing_strokes, total), "fills": (missing_fills, fill_total),
                     "records": (off_rendering, record_total),
                     "words": (missing_words, len(rendering.words))}
    if records.status != 0:
        result.note = "conversion failed: " + records.error.splitlines()[0] if records.error \
            else f"conversion exit status {records.status}"
    return result


# ---------------------------------------------------------------------------------------------
# Thresholds.


def load_thresholds(path):
    rows = []
    if not path:
        return rows
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 2 + len(FIGURES):
                raise SystemExit(f"{path}:{number}: want FILE-GLOB READER {' '.join(FIGURES)}")
            values = [None if v == "-" else float(v) for v in fields[2:]]
            rows.append((fields[0], fields[1], dict(zip(FIGURES, values))))
    return rows


def threshold_for(rows, name, reader, figure):
    best = None
    for glob, row_reader, values in rows:
        if fnmatch.fnmatch(name, glob) and row_reader in (reader, "*"):
            value = values[figure]
            if value is not None and (best is None or value > best):
                best = value
    return best


def supported(value):
    """A threshold a figure reaches with room for ezdxf's own small wobble between runs."""
    return max(0.0, math.floor(value * 10) / 10 - 0.2)


def print_suggestion(results, readers):
    print("\n# thresholds the figures above support (FILE-GLOB READER " + " ".join(FIGURES) + ")")
    for reader in readers:
        cells = []
        for f in FIGURES:
            values = [r.figures[f] for r in results if r.reader == reader and
                      r.figures[f] is not None]
            cells.append("-" if not values else f"{supported(min(values)):.1f}")
        print(f"* {reader} " + " ".join(cells))
    for r in results:
        cells = " ".join("-" if r.figures[f] is None else f"{supported(r.figures[f]):.1f}"
                         for f in FIGURES)
        print(f"{r.name} {r.reader} {cells}")


def show(value):
    return "     -" if value is None else f"{value:6.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--convert", required=True, help="plenvo-convert")
    parser.add_argument("--settings", required=True, help="the settings file (preset OrCAD)")
    parser.add_argument("--reader", action="append", choices=("classic", "modern", "auto"))
    parser.add_argument("--thresholds", help="FILE-GLOB READER figures... one a line")
    parser.add_argument("--causes", type=int, default=3, help="causes listed per figure")
    parser.add_argument("--suggest", action="store_true", help="print supported thresholds")
    parser.add_argument("drawings", nargs="+")
    args = parser.parse_args()
    readers = args.reader or ["modern", "auto"]
    try:
        import ezdxf  # noqa: F401
        from ezdxf.addons import drawing  # noqa: F401
    except ImportError:
        print("ezdxf is not installed: nothing to check")
        return SKIP
    rows = load_thresholds(args.thresholds)
    scale = preset_scale(args.settings)
    failures = []
    results = []
    skipped = 0
    print(f"{'file':<48} {'reader':<7} {'strokes':>7} {'records':>7} {'fills':>7} {'words':>7}")
    for path in args.drawings:
        if not os.path.isfile(path):
            print(f"{path}: no such drawing")
            skipped += 1
            continue
        rendering, problem = render(path, scale)
        if rendering is None:
            print(f"{os.path.basename(path):<48} {problem}")
            skipped += 1
            continue
        for reader in readers:
            records = convert(args.convert, args.settings, reader, path, scale)
            result = check_drawing(path, rendering, records, reader)
            results.append(result)
            cells = " ".join(f"{show(result.figures[f]):>7}" for f in FIGURES)
            print(f"{result.name:<48} {reader:<7} {cells}   {result.counts}")
            for note in rendering.notes + ([result.note] if result.note else []):
                print(f"    note: {note}")
            for figure in FIGURES:
                value = result.figures[figure]
                limit = threshold_for(rows, result.name, reader, figure)
                if value is not None and limit is not None and value < limit - 1e-9:
                    failures.append(f"{result.name} {reader}: {figure} {value:.2f} % < {limit} %")
                missing, whole = result.causes[figure]
                if args.causes > 0 and value is not None and value < 100.0 - 1e-9:
                    top = sorted(missing.items(), key=lambda kv: -kv[1])[:args.causes]
                    unit = "" if figure == "words" else " of length"
                    listed = ", ".join(f"{k} {100.0 * v / whole:.1f} %" for k, v in top if v > 0)
                    if listed:
                        print(f"    {figure} missing{unit}: {listed}")
    if args.suggest:
        print_suggestion(results, readers)
    for failure in failures:
        print("below threshold: " + failure)
    if failures:
        return 1
    if skipped == len(args.drawings):
        return SKIP
    return 0


if __name__ == "__main__":
    sys.exit(main())
