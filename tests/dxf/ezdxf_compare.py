#!/usr/bin/env python3
"""Cross-checks the modern reader against ezdxf, an independent DXF reader.

    ezdxf_compare.py --dump PLENVO_DXF_PRIMITIVE_DUMP [--known FILE] [--scale 1000] DRAWING...

For each drawing, ezdxf reads it (with its recover mode, so damaged files load) and this script
lists what model space should draw: LINE, ARC, CIRCLE, TEXT, ATTRIB, MTEXT lines, polylines as
lines and arcs, INSERT / MINSERT / DIMENSION / ACAD_TABLE expanded through ezdxf's virtual
entities (a block's constant ATTDEFs as texts), ELLIPSE and SPLINE as curves, SOLID / TRACE /
3DFACE as their outlines, MLINE as its element lines, polyface and polygon meshes as the visible
edges of ezdxf's faces; invisible entities and entities on layers that are off or frozen left out.
plenvo_dxf_primitive_dump prints what the modern reader draws. The two lists are matched entity
by entity on layer, kind, points, radius, angles, height, rotation, alignment and text:

  - a value the reader did not compute (it says so) must equal ezdxf's exactly;
  - a computed value (transform, bulge, MTEXT line, mirror) within one record unit (1/scale);
  - a curve (ELLIPSE, SPLINE, an arc under unequal scale) has no entity of its own in the
    reader's output: the lines left over on its layer must lie on ezdxf's flattening of it
    within one unit, and every point of that flattening must lie within one unit of them.

Every difference is printed; those the known-differences file explains (FILE-GLOB | REGEX |
reason, one a line) are counted as known. Exit status: 0 no unknown difference, 1 some, 77 ezdxf
is not installed (the test is skipped).
"""

import argparse
import fnmatch
import math
import os
import re
import subprocess
import sys
import unicodedata
from collections import defaultdict

SKIP = 77
AXIS_NEAR = 1.0 / 64.0
MOST_DEPTH = 16
TEXT_KINDS = ("TEXT", "ATTRIB")
# The kinds whose proxy graphics show what the records have no form for: the reader passes them
# over with their reason.
PROXY_PASSED_OVER = ("HATCH", "MPOLYGON", "POINT", "WIPEOUT", "IMAGE", "REGION", "3DSOLID", "BODY",
                     "XLINE", "RAY", "OLE2FRAME", "OLEFRAME", "PDFUNDERLAY", "DWFUNDERLAY",
                     "DGNUNDERLAY", "LIGHT", "VIEWPORT", "SUN")


class Item:
    """One primitive: kind LINE/ARC/CIRCLE/TEXT, its layer, numbers and text."""

    __slots__ = ("kind", "layer", "exact", "v", "text", "h", "va", "source", "used")

    def __init__(self, kind, layer, exact, v, text="", h=0, va=0, source=""):
        self.kind = kind
        self.layer = layer
        self.exact = exact
        self.v = v  # LINE x1 y1 x2 y2; ARC cx cy r start end; CIRCLE cx cy r; TEXT x y height rot
        self.text = text
        self.h = h
        self.va = va
        self.source = source
        self.used = False

    def describe(self):
        numbers = " ".join(f"{x:.6g}" for x in self.v)
        extra = f" h={self.h} v={self.va} text={self.text!r}" if self.kind == "TEXT" else ""
        source = f" from {self.source}" if self.source else ""
        return f"{self.kind} layer={self.layer!r} [{numbers}]{extra}{source}"


class Curve:
    """An ELLIPSE, SPLINE or arc under unequal scale: points along it, close together."""

    def __init__(self, layer, points, source):
        self.layer = layer
        self.points = points
        self.source = source


# ---------------------------------------------------------------------------------------------
# MTEXT wrapping, by the rule the README gives.

CLOSING = set("、。〉》」』】〕〗〙〟゛゜ゝゞ・ーヽヾ々！），．：；？］｝｠｡｣､･ｰ")


def cjk(c):
    o = ord(c)
    return (0x1100 <= o <= 0x11FF or 0x2E80 <= o <= 0x9FFF or 0xA960 <= o <= 0xA97F
            or 0xAC00 <= o <= 0xD7AF or 0xF900 <= o <= 0xFAFF or 0xFE30 <= o <= 0xFE4F
            or 0xFF00 <= o <= 0xFFEF or 0x20000 <= o <= 0x3FFFF)


def advance(c, size):
    return (1.0 if unicodedata.east_asian_width(c) in "WF" else 0.8) * size


def paragraph_alignments(raw):
    """Each paragraph's own alignment from \\pxq (0 left, 1 centre, 2 right, -1 none); it
    holds for the paragraphs after it too."""
    aligns, align = [], -1
    for part in re.split(r"\\P", raw):
        for properties in re.findall(r"\\p([^;]*);", part):
            for kind in re.findall(r"(?:^|[x,])q([lcrjd])", properties):
                align = {"c": 1, "r": 2}.get(kind, 0)
        aligns.append(align)
    return aligns


def wrap(text, width, size):
    """Greedy: units between spaces and between two CJK characters (not before closing
    punctuation); a unit that does not fit starts the next line, the spaces there dropped."""
    lines, begin, end, used, has = [], 0, 0, 0.0, False
    i, n = 0, len(text)
    while i < n:
        if text[i] == " ":
            i += 1
            continue
        k = i + 1
        while k < n and text[k] != " " and not (
                cjk(text[k - 1]) and cjk(text[k]) and text[k] not in CLOSING):
            k += 1
        unit = sum(advance(c, size) for c in text[i:k])
        gap = sum(advance(c, size) for c in text[end:i])
        if has and used + gap + unit > width * (1 + 1e-9):
            lines.append(text[begin:end])
            begin, used = i, unit
        else:
            used += gap + unit
        end, has, i = k, True, k
    lines.append(text[begin:])
    return lines


# ---------------------------------------------------------------------------------------------
# What ezdxf reads.


class Expected:
    def __init__(self, doc, tolerance):
        self.doc = doc
        self.tolerance = tolerance
        self.items = []
        self.curves = []
        self.notes = []
        self.layers = {}
        for layer in doc.layers:
            name = layer.dxf.name
            colour = layer.dxf.get("color", 7)
            frozen = bool(layer.dxf.get("flags", 0) & 1)
            self.layers.setdefault(name.upper(), (colour < 0, frozen))

    def run(self):
        for entity in self.doc.modelspace():
            self.walk(entity, None, 0, (), True)

    # A layer that is not in the table draws.
    def hidden(self, layer):
        off, frozen = self.layers.get(layer.upper(), (False, False))
        return off or frozen

    def walk(self, e, inherited, depth, chain, top):
        kind = e.dxftype()
        dxf = e.dxf
        if kind == "ACAD_TABLE":
            self.table(e, inherited, depth, chain)
            return
        if not dxf.is_supported("layer"):
            if kind not in PROXY_PASSED_OVER and getattr(e, "proxy_graphic", None) \
                    and hasattr(e, "xtags"):
                # ezdxf 0.18 keeps such an entity (ACAD_TABLE) as tags: its layer from them.
                layer = next((t.value for t in e.xtags.subclasses[1] if t.code == 8), "0")
                if inherited is not None and layer == "0":
                    layer = inherited
                if not self.hidden(layer):
                    self.proxy(e, layer, kind if top else f"{kind} in {'/'.join(chain)}")
            return
        if dxf.is_supported("invisible") and dxf.get("invisible", 0) == 1:
            return
        layer = dxf.get("layer", "0")
        if inherited is not None and layer == "0":
            layer = inherited
        if kind == "INSERT":
            # An INSERT on a layer that is off hides only what inherits its layer (its block's
            # layer-0 entities and its attributes on that layer, each checked as it is walked).
            if self.layers.get(layer.upper(), (False, False))[1]:
                return
        elif self.hidden(layer):
            return
        source = kind if top else f"{kind} in {'/'.join(chain)}"
        if kind == "LINE":
            s, t = dxf.start, dxf.end
            self.items.append(Item("LINE", layer, top, [s.x, s.y, t.x, t.y], source=source))
        elif kind in ("CIRCLE", "ARC"):
            self.arc(e, layer, top, source)
        elif kind in TEXT_KINDS:
            self.text(e, layer, top, source)
        elif kind == "MTEXT":
            self.mtext(e, layer, source)
        elif kind == "LWPOLYLINE":
            if self.in_plane(e):
                for part in e.virtual_entities():
                    self.part(part, layer, source)
        elif kind == "POLYLINE":
            self.polyline(e, layer, source)
        elif kind == "INSERT":
            self.insert(e, layer, depth, chain)
        elif kind == "DIMENSION":
            name = dxf.get("geometry", "")
            if self.doc.blocks.get(name) is None or name.upper() in chain or depth >= MOST_DEPTH:
                return
            for part in e.virtual_entities():
                self.walk(part, layer, depth + 1, chain + (name.upper(),), False)
        elif kind in ("ELLIPSE", "SPLINE"):
            self.curve(e, layer, source)
        elif kind in ("SOLID", "TRACE", "3DFACE"):
            self.outline(e, layer, top, source)
        elif kind == "MLINE":
            self.mline(e, layer, source)
        elif kind == "ATTDEF" and not top and dxf.get("flags", 0) & 3 == 2:
            # A constant attribute definition shows its value wherever its block is drawn.
            self.text(e, layer, top, source)
        elif kind == "LEADER":
            self.leader(e, layer, depth, chain, source)
        elif kind in ("MULTILEADER", "MLEADER"):
            self.multileader(e, layer, depth, chain, source)
        elif e.proxy_graphic and kind not in PROXY_PASSED_OVER and not kind.endswith("SURFACE"):
            self.proxy(e, layer, source)

    def table(self, e, inherited, depth, chain):
        """ACAD_TABLE: ezdxf keeps it as tags (no layer attribute) with its block's entities."""
        try:
            entity_tags = e.xtags.get_subclass("AcDbEntity")
        except Exception:
            return
        layer = entity_tags.get_first_value(8, "0")
        if inherited is not None and layer == "0":
            layer = inherited
        name = e._block_reference_tags().get_first_value(2, "")
        if self.hidden(layer) or name.upper() in chain or depth >= MOST_DEPTH:
            return
        for part in e.__virtual_entities__():
            self.walk(part, layer, depth + 1, chain + (name.upper(),), False)

    def lines(self, pairs, layer, exact, source):
        for a, b in pairs:
            if (a.x, a.y) != (b.x, b.y):
                self.items.append(Item("LINE", layer, exact, [a.x, a.y, b.x, b.y], source=source))

    def outline(self, e, layer, top, source):
        """SOLID and TRACE through corners 1-2-4-3 in their plane; 3DFACE's visible edges."""
        dxf = e.dxf
        corners = [dxf.get(f"vtx{k}") for k in range(4)]
        if corners[3] is None:
            corners[3] = corners[2]
        if e.dxftype() == "3DFACE":
            hidden = dxf.get("invisible", 0)
            pairs = [(corners[k], corners[(k + 1) % 4]) for k in range(4) if not hidden & (1 << k)]
            self.lines(pairs, layer, top, source)
            return
        if not self.in_plane(e):
            return
        ocs = e.ocs()
        ring = [ocs.to_wcs(corners[k]) for k in (0, 1, 3, 2)]
        mirrored = dxf.get("extrusion", (0, 0, 1))[2] < 0
        self.lines([(ring[k], ring[(k + 1) % 4]) for k in range(4)], layer, top and not mirrored,
                   source)

    def mline(self, e, layer, source):
        """Each element's line through the vertices, at its first parameter along the miter."""
        vertices = list(e.vertices)
        if len(vertices) < 2:
            return
        elements = min(len(v.line_params) for v in vertices)
        ends = list(range(len(vertices))) + ([0] if e.is_closed else [])
        for k in range(elements):
            points = []
            for index in ends:
                v = vertices[index]
                params = v.line_params[k]
                offset = params[0] if len(params) else 0.0
                points.append(v.location + v.miter_direction * offset)
            self.lines(zip(points, points[1:]), layer, False, source)

    def mesh(self, e, layer, source):
        """The visible edges of a polyface or polygon mesh, each once, as first met."""
        seen = set()

        def add(a, b):
            key = tuple(sorted([(a.x, a.y), (b.x, b.y)]))
            if (a.x, a.y) != (b.x, b.y) and key not in seen:
                seen.add(key)
                self.items.append(Item("LINE", layer, False, [a.x, a.y, b.x, b.y], source=source))

        if e.dxf.get("flags", 0) & 64:
            # ezdxf's faces stand a missing index for a point at 0,0: the faces come from the
            # records here. An index of 0 or past the positions ends a face; a negative one
            # hides the edge that starts at it.
            points = [v.dxf.location for v in e.vertices if v.dxf.get("flags", 0) & 64]
            for face in e.vertices:
                if face.dxf.get("flags", 0) & 192 != 128:
                    continue
                corners = []
                for k in range(4):
                    index = face.dxf.get(f"vtx{k}", 0)
                    if index == 0 or abs(index) > len(points):
                        break
                    corners.append(index)
                for k, index in enumerate(corners):
                    if index > 0:
                        add(points[index - 1], points[abs(corners[(k + 1) % len(corners)]) - 1])
            return
        # A polygon mesh: each vertex to its next along N, then along M, around where closed.
        m, n = e.dxf.get("m_count", 0), e.dxf.get("n_count", 0)
        points = [v.dxf.location for v in e.vertices]
        at = lambda row, column: row * n + column  # noqa: E731
        for row in range(m):
            for column in range(n):
                here = at(row, column)
                for there in (at(row, column + 1) if column + 1 < n else
                              (at(row, 0) if e.is_n_closed else None),
                              at(row + 1, column) if row + 1 < m else
                              (at(0, column) if e.is_m_closed else None)):
                    if there is not None and max(here, there) < len(points):
                        add(points[here], points[there])

    def in_plane(self, e):
        x, y, _ = e.dxf.get("extrusion", (0, 0, 1))
        return abs(x) < AXIS_NEAR and abs(y) < AXIS_NEAR

    def part(self, part, layer, source):
        """A LINE or ARC ezdxf made of a polyline: its values are computed."""
        if part.dxftype() == "LINE":
            s, t = part.dxf.start, part.dxf.end
            self.items.append(Item("LINE", layer, False, [s.x, s.y, t.x, t.y], source=source))
        else:
            self.arc(part, layer, False, source)

    def arc(self, e, layer, top, source):
        if not self.in_plane(e):
            return
        ocs = e.ocs()
        mirrored = e.dxf.get("extrusion", (0, 0, 1))[2] < 0
        centre = ocs.to_wcs(e.dxf.center)
        radius = e.dxf.radius
        exact = top and not mirrored
        if e.dxftype() == "CIRCLE":
            self.items.append(Item("CIRCLE", layer, exact, [centre.x, centre.y, radius], source=source))
            return
        start, end = e.dxf.start_angle, e.dxf.end_angle
        sweep = (end - start) % 360.0
        if start != end and min(sweep, 360.0 - sweep) < 1e-9:
            # Two angles of one direction: a whole turn, which the reader writes as a circle.
            self.items.append(Item("CIRCLE", layer, exact, [centre.x, centre.y, radius], source=source))
            return
        if not exact:
            # In the drawing plane: a mirrored arc runs the other way, from its end point.
            a, b = e.start_point, e.end_point  # in the drawing's coordinates
            if mirrored:
                a, b = b, a
            start = math.degrees(math.atan2(a.y - centre.y, a.x - centre.x)) % 360.0
            end = math.degrees(math.atan2(b.y - centre.y, b.x - centre.x)) % 360.0
        self.items.append(Item("ARC", layer, exact, [centre.x, centre.y, radius, start, end],
                               source=source))

    def text(self, e, layer, top, source):
        """Where CAD shows the text, as a readable record: middle as bottom half a height lower,
        aligned and fit at the first point with the angle of the two points, a mirrored or
        flipped text read along its up direction turned a quarter clockwise, left and right
        swapped where that reads the other way."""
        from ezdxf.math import Vec3
        if not self.in_plane(e):
            return
        dxf = e.dxf
        h = dxf.get("halign", 0)
        v = dxf.get("valign", 0)
        spanned = h in (3, 5)
        aligned = h in (1, 2, 4) or v in (1, 2, 3)
        has_second = dxf.hasattr("align_point")
        point = dxf.align_point if aligned and not spanned and has_second else dxf.insert
        rotation = dxf.get("rotation", 0.0)
        if spanned and has_second:
            d = Vec3(dxf.align_point) - Vec3(dxf.insert)
            if d.x != 0 or d.y != 0:
                rotation = math.degrees(math.atan2(d.y, d.x))
        height = dxf.get("height", 2.5)
        r = math.radians(rotation)
        direction = (math.cos(r), math.sin(r))
        up = (-math.sin(r), math.cos(r))
        flags = dxf.get("text_generation_flag", 0)
        if flags & 2:
            direction = (-direction[0], -direction[1])
        if flags & 4:
            up = (-up[0], -up[1])
        if spanned:
            ha, va = 0, 0
        else:
            ha = 1 if h in (1, 4) else 2 if h == 2 else 0
            va = 3 if v == 3 else 1 if v == 1 else 0
        px, py = point.x, point.y
        moved = False
        if not spanned and (h == 4 or v == 2):
            px -= up[0] * height / 2
            py -= up[1] * height / 2
            va = 1
            moved = True
        ocs = e.ocs()
        origin = Vec3(ocs.to_wcs((0, 0, 0)))
        wcs = Vec3(ocs.to_wcs((px, py, 0)))
        dw = Vec3(ocs.to_wcs((direction[0], direction[1], 0))) - origin
        uw = Vec3(ocs.to_wcs((up[0], up[1], 0))) - origin
        read = (uw.y, -uw.x)
        turned = math.degrees(math.atan2(read[1], read[0])) % 360.0
        if abs(((turned - rotation) + 180) % 360 - 180) > 1e-9:
            rotation = turned
        if dw.x * read[0] + dw.y * read[1] < 0 and ha != 1:
            ha = 2 - ha
        mirrored = dxf.get("extrusion", (0, 0, 1))[2] < 0
        # A point moved or an angle made of two points is computed on both sides.
        self.items.append(Item("TEXT", layer, top and not mirrored and not moved and not spanned,
                               [wcs.x, wcs.y, height, rotation], e.plain_text(), ha, va, source))

    def style_width(self, name):
        style = self.doc.styles.get(name) if name in self.doc.styles else None
        width = style.dxf.get("width", 1.0) if style is not None else 1.0
        return width if width > 0 else 1.0

    def mtext(self, e, layer, source):
        """Each paragraph wrapped at the box width by the advance rule (0.8 or 1.0 x height a
        character), one line a record, the block placed at the insertion point by the
        attachment. Inline heights are not followed here: ezdxf's plain text drops them."""
        dxf = e.dxf
        paragraphs = e.plain_text(split=True)
        height = dxf.get("char_height", 2.5)
        rotation = e.get_rotation()
        pitch = 5.0 / 3.0 * height * dxf.get("line_spacing_factor", 1.0)
        attachment = dxf.get("attachment_point", 1)
        row, column = divmod(max(1, min(9, attachment)) - 1, 3)
        if paragraphs:
            # Group values lose the spaces around them, as in the classic reader: the text's
            # first and last spaces go.
            paragraphs[0] = paragraphs[0].lstrip(" ")
            paragraphs[-1] = paragraphs[-1].rstrip(" ")
        width = dxf.get("width", 0.0) or 0.0
        factor = self.style_width(dxf.get("style", "STANDARD"))
        aligns = paragraph_alignments(e.text)
        if len(aligns) != len(paragraphs):
            aligns = [-1] * len(paragraphs)
        lines = []
        for paragraph, align in zip(paragraphs, aligns):
            edge = align if align >= 0 else column
            lines.extend((line, edge) for line in (
                wrap(paragraph, width, height * factor) if width > 0 else [paragraph]))
        n = len(lines)
        block = height + (n - 1) * pitch
        top = (0.0, block / 2, block)[row]
        r = math.radians(rotation)
        up = (-math.sin(r), math.cos(r))
        along = (math.cos(r), math.sin(r))
        p = dxf.insert
        for k, (line, edge) in enumerate(lines):
            # An empty line draws nothing but keeps its place.
            if not line.strip(" "):
                continue
            y = top - k * pitch - (0 if row == 0 else height)
            x = (edge - column) * width / 2
            self.items.append(Item("TEXT", layer, False,
                                   [p.x + x * along[0] + y * up[0],
                                    p.y + x * along[1] + y * up[1], height, rotation],
                                   line, edge, 3 if row == 0 else 1, source))

    def polyline(self, e, layer, source):
        flags = e.dxf.get("flags", 0)
        if flags & (16 | 64):
            self.mesh(e, layer, source)
            return
        if e.is_3d_polyline:
            for part in e.virtual_entities():
                self.part(part, layer, source)
            return
        if not self.in_plane(e):
            return
        # Spline frame control points are not on the curve.
        if any(v.dxf.get("flags", 0) & 16 for v in e.vertices):
            from ezdxf.render.polyline import _virtual_polyline_entities
            points = [(v.dxf.location.x, v.dxf.location.y, v.dxf.get("bulge", 0))
                      for v in e.vertices if not v.dxf.get("flags", 0) & 16]
            if e.is_closed and points:
                points.append(points[0])
            parts = _virtual_polyline_entities(points, 0.0, e.dxf.get("extrusion"),
                                               {"layer": layer}, e.doc)
        else:
            parts = e.virtual_entities()
        for part in parts:
            self.part(part, layer, source)

    def insert(self, e, layer, depth, chain):
        name = e.dxf.get("name", "")
        block = self.doc.blocks.get(name)
        if block is not None and name.upper() not in chain and depth < MOST_DEPTH \
                and self.in_plane(e):
            copies = list(e.multi_insert()) if e.mcount > 1 else [e]
            # The reader draws every column and row, also where a spacing of 0 stacks them.
            total = max(1, e.dxf.get("column_count", 1)) * max(1, e.dxf.get("row_count", 1))
            repeat = max(1, total // len(copies))
            # ezdxf leaves every ATTDEF out of a block's copies; a constant one shows its value.
            constants = [a for a in block.query("ATTDEF")
                         if a.dxf.get("flags", 0) & 3 == 2 and a.dxf.get("text", "")]
            for copy in copies:
                parts = list(copy.virtual_entities(skipped_entity_callback=self.skipped))
                for attdef in constants:
                    placed = attdef.copy()
                    placed.transform(copy.matrix44())
                    parts.append(placed)
                for _ in range(repeat):
                    for part in parts:
                        self.walk(part, layer, depth + 1, chain + (name.upper(),), False)
        for attrib in e.attribs:
            if attrib.dxf.get("flags", 0) & 1:
                continue
            self.walk(attrib, None, depth, chain, depth == 0)

    # Leaders and proxy graphics: their lines are computed (arrow offsets, landings, matrices), so
    # each is a path the reader's lines must lie on and cover, as for a curve.
    def path(self, points, layer, source):
        if len(points) > 1:
            self.curves.append(Curve(layer, [(p[0], p[1]) for p in points], source))

    def leader_part(self, part, layer, depth, chain, source):
        kind = part.dxftype()
        if kind == "LINE":
            self.path([part.dxf.start, part.dxf.end], layer, source)
        elif kind == "SPLINE":
            self.curve(part, layer, source)
        elif kind == "SOLID":
            # ezdxf's closed filled arrow is 2 sin(9.46 deg) = 0.329 of its length wide; CAD's
            # is 1/3: the same tip and length, at CAD's width.
            a, tip, b = part.dxf.vtx0, part.dxf.vtx1, part.dxf.vtx2
            base = (a + b) / 2
            side = (b - a).normalize((base - tip).magnitude / 6)
            self.path([tip, base - side, base + side, tip], layer, source)
        elif kind == "INSERT":
            name = part.dxf.get("name", "")
            if name.upper() in chain or depth >= MOST_DEPTH:
                return
            for inner in part.virtual_entities():
                self.leader_part(inner, layer, depth + 1, chain + (name.upper(),), source)
        else:
            self.walk(part, layer, depth, chain, False)

    def leader(self, e, layer, depth, chain, source):
        try:
            parts = list(e.virtual_entities())
        except Exception as error:  # a leader with one vertex
            self.notes.append(f"ezdxf cannot draw LEADER: {error}")
            return
        for part in parts:
            self.leader_part(part, layer, depth, chain, source)

    def multileader(self, e, layer, depth, chain, source):
        # ezdxf's own layout of the context data (its default is the proxy graphics).
        from ezdxf.render import mleader
        for part in mleader.virtual_entities(e, proxy_graphic=False):
            if part.dxftype() == "MTEXT":
                self.mtext(part, layer, source)
            else:
                self.leader_part(part, layer, depth, chain, source)

    def proxy(self, e, layer, source):
        """The proxy graphics record by record: ezdxf gives up on the whole entity at the first
        record it cannot decode (the bit-coded LWPOLYLINE), the reader skips just that record
        (and counts it)."""
        from ezdxf.proxygraphic import ProxyGraphic
        graphic = ProxyGraphic(e.proxy_graphic, self.doc)
        for index, size, name in graphic.info():
            method = getattr(graphic, name.lower(), None)
            if method is None:
                continue
            try:
                result = method(graphic._buffer[index + 8:index + size])
            except Exception as error:
                self.notes.append(f"ezdxf cannot decode proxy graphics {name}: {error}")
                continue
            if name == "PUSH_MATRIX" and len(graphic.matrices) > 1:
                # ezdxf applies the innermost matrix alone; a pushed matrix is relative to the
                # one before (an ACAD_TABLE pushes its insertion point, then each cell block's).
                graphic.matrices[-1] = graphic.matrices[-1] * graphic.matrices[-2]
            for part in result if isinstance(result, tuple) else ([result] if result else []):
                if graphic.matrices:
                    part = part.transform(graphic.matrices[-1])
                self.proxy_part(part, layer, source)
            if result:
                graphic.fill = False

    def proxy_part(self, part, layer, source):
        kind = part.dxftype()
        if kind == "POLYLINE" and part.is_poly_face_mesh:
            for face in part.faces():
                points = [v.dxf.location for v in face[:-1]]  # the last is the face record
                self.path(points + points[:1], layer, source)
        elif kind == "POLYLINE":
            points = [v.dxf.location for v in part.vertices]
            if part.is_closed and points:
                points.append(points[0])
            self.path(points, layer, source)
        elif kind == "HATCH":
            for boundary in part.paths:
                points = list(getattr(boundary, "vertices", []))
                if points:
                    self.path(points + [points[0]], layer, source)
        elif kind in ("CIRCLE", "ARC"):
            self.arc(part, layer, False, source)
        elif kind == "TEXT":
            self.text(part, layer, False, source)
        elif kind == "LWPOLYLINE":
            self.path([p[:2] for p in part.get_points()], layer, source)

    def skipped(self, entity, reason):
        self.notes.append(f"ezdxf skipped {entity.dxftype()}: {reason}")

    def curve(self, e, layer, source):
        if e.dxftype() == "ELLIPSE" or self.in_plane(e):
            step = self.tolerance / 8.0
            try:
                points = [(p.x, p.y) for p in e.flattening(step)]
            except Exception as error:  # ezdxf cannot build the curve
                self.notes.append(f"ezdxf cannot flatten {e.dxftype()}: {error}")
                return
            if len(points) > 1:
                self.curves.append(Curve(layer, points, source))


def ezdxf_primitives(path, tolerance):
    from ezdxf import recover
    doc, _ = recover.readfile(path)
    expected = Expected(doc, tolerance)
    expected.run()
    return expected


# ---------------------------------------------------------------------------------------------
# What the modern reader draws.


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def plenvo_primitives(dump, path):
    result = subprocess.run([dump, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
    items, passed, failures = [], [], []
    for raw in result.stdout.split(b"\n"):
        if not raw:
            continue
        fields = raw.decode("utf-8", errors="replace").split("\t")
        kind = fields[0]
        if kind == "PASSED":
            passed.append(f"{unescape(fields[2])} {fields[3]} ({unescape(fields[1])})")
            continue
        if kind == "FAILED":
            failures.append(f"line {fields[1]}: {fields[2]}")
            continue
        layer = unescape(fields[1])
        exact = fields[2] == "0"
        if kind == "TEXT":
            v = [float(x) for x in fields[3:7]]
            items.append(Item(kind, layer, exact, v, unescape(fields[9]), int(fields[7]),
                              int(fields[8])))
        else:
            items.append(Item(kind, layer, exact, [float(x) for x in fields[3:]]))
    if result.returncode not in (0, 2):
        failures.append(f"exit status {result.returncode}: {result.stderr.decode(errors='replace')}")
    return items, passed, failures


# ---------------------------------------------------------------------------------------------
# Matching.


def angle_point(cx, cy, r, degrees):
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def close(a, b, tolerance):
    return abs(a - b) <= tolerance


def same(expected, actual, tolerance):
    """Within tolerance; exactly where neither side computed the value."""
    if expected.kind != actual.kind:
        return False
    ev, av = expected.v, actual.v
    exact = expected.exact and actual.exact
    if exact:
        if ev != av:
            return False
    if expected.kind == "LINE" or expected.kind == "CIRCLE":
        if not all(close(a, b, tolerance) for a, b in zip(ev, av)):
            return False
    elif expected.kind == "ARC":
        if not all(close(a, b, tolerance) for a, b in zip(ev[:3], av[:3])):
            return False
        for i in (3, 4):
            p = angle_point(ev[0], ev[1], ev[2], ev[i])
            q = angle_point(av[0], av[1], av[2], av[i])
            if math.dist(p, q) > tolerance:
                return False
    elif expected.kind == "TEXT":
        if expected.text != actual.text or expected.h != actual.h or expected.va != actual.va:
            return False
        if not all(close(a, b, tolerance) for a, b in zip(ev[:3], av[:3])):
            return False
        turn = (ev[3] - av[3]) % 360.0
        if min(turn, 360.0 - turn) > 1e-6 + (0 if exact else 1e-3):
            return False
    return True


def cell(x, y, size):
    return (math.floor(x / size), math.floor(y / size))


def match(expected, actual, tolerance):
    """Pairs each expected item with an unused actual one; returns the unmatched of both."""
    size = max(tolerance * 4, 1e-9)
    grid = defaultdict(list)
    for item in actual:
        grid[(item.kind, item.layer, cell(item.v[0], item.v[1], size))].append(item)
    missing = []
    for item in expected:
        cx, cy = cell(item.v[0], item.v[1], size)
        found = None
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for candidate in grid.get((item.kind, item.layer, (cx + dx, cy + dy)), ()):
                    if not candidate.used and same(item, candidate, tolerance):
                        found = candidate
                        break
                if found:
                    break
            if found:
                break
        if found:
            found.used = True
            item.used = True
        else:
            missing.append(item)
    extra = [item for item in actual if not item.used]
    return missing, extra


def point_segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


class SegmentIndex:
    """Segments by grid cell, for the nearest-segment questions of the curve check."""

    def __init__(self, segments, reach):
        lengths = sorted(math.hypot(s[2] - s[0], s[3] - s[1]) for s in segments) or [1.0]
        self.size = max(lengths[len(lengths) // 2], reach * 4, 1e-9)
        self.reach = reach
        self.grid = defaultdict(list)
        self.large = []
        for s in segments:
            x0, x1 = sorted((s[0], s[2]))
            y0, y1 = sorted((s[1], s[3]))
            ax, ay = cell(x0 - reach, y0 - reach, self.size)
            bx, by = cell(x1 + reach, y1 + reach, self.size)
            if (bx - ax + 1) * (by - ay + 1) > 64:
                self.large.append(s)
                continue
            for i in range(ax, bx + 1):
                for j in range(ay, by + 1):
                    self.grid[(i, j)].append(s)

    def distance(self, x, y):
        best = math.inf
        for s in self.grid.get(cell(x, y, self.size), ()):
            best = min(best, point_segment_distance(x, y, *s[:4]))
        for s in self.large:
            best = min(best, point_segment_distance(x, y, *s[:4]))
        return best


def check_curves(curves, extra, tolerance):
    """Lines left over must lie on a curve of their layer; each curve must be covered."""
    differences = []
    reach = tolerance * 1.25  # one record unit, and the flattening's own error
    by_layer = defaultdict(list)
    for curve in curves:
        by_layer[curve.layer].append(curve)
    leftovers = defaultdict(list)
    unexplained = []
    for item in extra:
        if item.kind == "LINE" and item.layer in by_layer:
            leftovers[item.layer].append(item)
        else:
            unexplained.append(item)
    curve_lines = 0
    for layer, layer_curves in by_layer.items():
        segments = []
        for curve in layer_curves:
            points = curve.points
            segments += [(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1])
                         for i in range(len(points) - 1)]
        on_curve = SegmentIndex(segments, reach)
        drawn = []
        for item in leftovers[layer]:
            x1, y1, x2, y2 = item.v
            probes = ((x1, y1), (x2, y2), ((x1 + x2) / 2, (y1 + y2) / 2))
            if all(on_curve.distance(x, y) <= reach for x, y in probes):
                drawn.append((x1, y1, x2, y2))
            else:
                unexplained.append(item)
        curve_lines += len(drawn)
        along = SegmentIndex(drawn, reach)
        for curve in layer_curves:
            worst = max(along.distance(x, y) for x, y in curve.points)
            if worst > reach:
                differences.append(
                    f"curve {curve.source} layer={layer!r} from ({curve.points[0][0]:.6g}, "
                    f"{curve.points[0][1]:.6g}): drawn lines stray {worst:.3g} from it")
    return differences, unexplained, curve_lines


# ---------------------------------------------------------------------------------------------


def load_known(path):
    known = []
    if not path:
        return known
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split(" | ")]
            if len(parts) != 3 or not parts[2]:
                raise SystemExit(f"{path}:{number}: want FILE-GLOB | REGEX | reason")
            known.append((parts[0], re.compile(parts[1]), parts[2], number))
    return known


def compare(path, dump, scale, known, verbose):
    tolerance = 1.0 / scale
    name = os.path.basename(path)
    actual, passed, failures = plenvo_primitives(dump, path)
    try:
        expected = ezdxf_primitives(path, tolerance)
    except Exception as error:  # nothing to compare with
        differences = [f"ezdxf cannot read the drawing: {type(error).__name__}: {error}"]
        differences += [f"reader failed: {f}" for f in failures]
        return report(name, known, differences, f"reader {len(actual)}", [], verbose)
    missing, extra = match(expected.items, actual, tolerance)
    curve_differences, extra, curve_lines = check_curves(expected.curves, extra, tolerance)

    differences = [f"reader failed: {f}" for f in failures]
    differences += [f"missing: {item.describe()}" for item in missing]
    differences += [f"extra: {item.describe()}" for item in extra]
    differences += curve_differences

    kinds = defaultdict(int)
    for item in expected.items:
        if item.used:
            kinds[item.kind] += 1
    matched = ", ".join(f"{k} {n}" for k, n in sorted(kinds.items()))
    counts = (f"ezdxf {len(expected.items)} + {len(expected.curves)} curves, reader "
              f"{len(actual)}; matched {matched or 'nothing'}; {curve_lines} lines on curves")
    notes = [f"passed over: {line}" for line in passed] + sorted(set(expected.notes))
    return report(name, known, differences, counts, notes, verbose)


def report(name, known, differences, counts, notes, verbose):
    unknown = []
    explained = defaultdict(int)
    for difference in differences:
        reason = next((k for k in known
                       if fnmatch.fnmatch(name, k[0]) and k[1].search(difference)), None)
        if reason:
            explained[reason[2]] += 1
        else:
            unknown.append(difference)

    print(f"{name}: {counts}; {len(unknown)} differences, {sum(explained.values())} known")
    for reason, count in explained.items():
        print(f"  known ({count}): {reason}")
    if verbose:
        for note in notes:
            print(f"  {note}")
    shown = unknown if verbose else unknown[:40]
    for difference in shown:
        print(f"  DIFFERENCE {difference}")
    if len(shown) < len(unknown):
        print(f"  ... and {len(unknown) - len(shown)} more (--verbose shows all)")
    return len(unknown)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dump", required=True, help="the plenvo_dxf_primitive_dump program")
    parser.add_argument("--known", help="known differences: FILE-GLOB | REGEX | reason")
    parser.add_argument("--scale", type=float, default=1000.0, help="record units per unit")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("drawings", nargs="+")
    args = parser.parse_args()
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("ezdxf is not installed (Debian: python3-ezdxf): skipped")
        return SKIP
    known = load_known(args.known)
    unknown = 0
    for path in args.drawings:
        unknown += compare(path, args.dump, args.scale, known, args.verbose)
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
