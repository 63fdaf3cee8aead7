#!/usr/bin/env python3
"""The picture check's own measure: small drawings and records, right and wrong, and the
allowances it makes for ezdxf 0.18.1.

    picture_check_test.py        (exit status 77 when ezdxf is not installed)
"""

import io
import math
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_check  # noqa: E402

SCALE = 1000.0


def drawing(build):
    """The bytes of an R2000 drawing that build(model space) fills."""
    import ezdxf

    doc = ezdxf.new("R2000")
    build(doc.modelspace())
    text = io.StringIO()
    doc.write(text)
    return text.getvalue().encode("cp1252")


def r12(entities):
    """A bare R12 drawing: an ENTITIES section of group pairs (code, value) and nothing else."""
    lines = ["  0", "SECTION", "  2", "ENTITIES"]
    for code, value in entities:
        lines += [f"{code:>3}", str(value)]
    lines += ["  0", "ENDSEC", "  0", "EOF"]
    return ("\n".join(lines) + "\n").encode("ascii")


def measure(dxf, records):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "drawing.dxf")
        with open(path, "wb") as f:
            f.write(dxf)
        rendering, problem = picture_check.render(path, SCALE)
    if rendering is None:
        raise AssertionError(problem)
    data = b"".join(line.encode("cp932") + b"\r\n" for line in records)
    result = picture_check.check_drawing("drawing.dxf", rendering,
                                         picture_check.read_records(data, SCALE), "modern")
    return result.figures


def line_and_solid(msp):
    msp.add_line((0, 0), (10, 0))
    msp.add_solid([(0, 2), (2, 2), (0, 4), (2, 4)])  # drawn 1-2-4-3: a square
    msp.add_text("AB", dxfattribs={"height": 1, "insert": (0, 6)})


SQUARE = ["Line 0 2000 2000 2000", "Line 2000 2000 2000 4000", "Line 2000 4000 0 4000",
          "Line 0 4000 0 2000"]


def middle_text(msp):
    msp.add_text("AB", dxfattribs={"height": 1, "halign": 1, "valign": 2,
                                   "insert": (5, 6), "align_point": (5, 6)})


def closed_periodic_spline(msp):
    square = [(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0)]
    spline = msp.add_spline()
    spline.dxf.degree = 3
    spline.control_points = square + square[:3]
    spline.knots = [float(i) for i in range(len(square) + 3 + 4)]
    spline.dxf.flags = 1 | 2 | 8


def periodic_square_records():
    """The closed curve of closed_periodic_spline, as its construction tool makes it."""
    from ezdxf.math import BSpline

    square = [(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0)]
    tool = BSpline(square + square[:3], order=4,
                   knots=[float(i) for i in range(len(square) + 3 + 4)])
    points = list(tool.flattening(0.0005))
    return [f"Line {round(a.x * SCALE)} {round(a.y * SCALE)} {round(b.x * SCALE)} "
            f"{round(b.y * SCALE)}" for a, b in zip(points, points[1:])]


def wrapped_mtext(msp):
    # By the advance rule "aaaa bbbb" is 7.2 heights wide and fits a box of 8; one height a
    # character (ezdxf's own measure) it would not.
    msp.add_mtext("aaaa bbbb cccc", dxfattribs={"char_height": 1, "width": 8,
                                                "insert": (0, 10), "attachment_point": 1})


def wrapped_mtext_with_codes(msp):
    # Inline codes send ezdxf to its other layout, the one that measures with a font.
    msp.add_mtext("{\\C1;aaaa} bbbb cccc", dxfattribs={"char_height": 1, "width": 8,
                                                        "insert": (0, 10), "attachment_point": 1})


# A KiCad TEXT: groups 10, 11, 20, 21 interleaved, centred in both directions at (50, 50).
KICAD_TEXT = r12([(0, "TEXT"), (8, "0"), (10, 50), (11, 50), (20, 50), (21, 50), (40, 1),
                  (1, "AB"), (72, 1), (73, 2)])
CR_ONLY_LINE = r12([(0, "LINE"), (8, "0"), (10, 0), (20, 0), (11, 10), (21, 0)]).replace(
    b"\n", b"\r")
LOWER_CASE_ESCAPE = r12([(0, "TEXT"), (8, "0"), (10, 0), (20, 0), (40, 1),
                         (1, "\\U+03b1\\U+03b2")])

# name, drawing, records, figures (strokes, records, fills, words; None: nothing to measure)
CASES = [
    ("records that draw all of it", drawing(line_and_solid),
     ["Line 0 0 10000 0 8 1 0 0"] + SQUARE + ['Text "AB" 0 6000 1000 24'],
     (100, 100, 100, 100)),
    ("a line missing", drawing(line_and_solid),
     SQUARE + ['Text "AB" 0 6000 1000 24'], (0, 100, 100, 100)),
    ("the solid's outline missing", drawing(line_and_solid),
     ["Line 0 0 10000 0", 'Text "AB" 0 6000 1000 24'], (100, 100, 0, 100)),
    ("a record line where the drawing has none", drawing(line_and_solid),
     ["Line 0 0 10000 0", "Line 0 20000 10000 20000"] + SQUARE + ['Text "AB" 0 6000 1000 24'],
     (100, 100 * 18 / 28, 100, 100)),
    ("a text a height too high", drawing(line_and_solid),
     ["Line 0 0 10000 0"] + SQUARE + ['Text "AB" 0 7000 1000 24'], (100, 100, 100, 0)),
    ("a text of other words", drawing(line_and_solid),
     ["Line 0 0 10000 0"] + SQUARE + ['Text "AC" 0 6000 1000 24'], (100, 100, 100, 0)),
    ("middle text written as bottom at its point", drawing(middle_text),
     ['Text "AB" 5000 6000 1000 14'], (None, None, None, 0)),
    ("middle text as bottom half a height lower", drawing(middle_text),
     ['Text "AB" 5000 5500 1000 14'], (None, None, None, 100)),
    ("closed periodic spline drawn by its construction tool", drawing(closed_periodic_spline),
     periodic_square_records(), (100, 100, None, None)),
    ("MTEXT wrapped at its box", drawing(wrapped_mtext),
     ['Text "aaaa bbbb" 0 10000 1000 0', 'Text "cccc" 0 8333 1000 0'],
     (None, None, None, 100)),
    ("MTEXT with inline codes wrapped at its box", drawing(wrapped_mtext_with_codes),
     ['Text "aaaa bbbb" 0 10000 1000 0', 'Text "cccc" 0 8333 1000 0'],
     (None, None, None, 100)),
    ("MTEXT as one line", drawing(wrapped_mtext),
     ['Text "aaaa bbbb cccc" 0 10000 1000 0'], (None, None, None, 200 / 3)),
    ("KiCad text at its alignment point", KICAD_TEXT,
     ['Text "AB" 50000 49500 1000 14'], (None, None, None, 100)),
    ("a drawing with CR line ends", CR_ONLY_LINE, ["Line 0 0 10000 0"], (100, 100, None, None)),
    ("lower-case \\U+ escapes decoded", LOWER_CASE_ESCAPE, ['Text "αβ" 0 0 1000 24'],
     (None, None, None, 100)),
]


class PictureCheckTest(unittest.TestCase):
    def test_figures(self):
        for name, dxf, records, expected in CASES:
            with self.subTest(name):
                figures = measure(dxf, records)
                for figure, want in zip(picture_check.FIGURES, expected):
                    got = figures[figure]
                    if want is None:
                        self.assertIsNone(got, figure)
                    else:
                        self.assertIsNotNone(got, figure)
                        self.assertAlmostEqual(got, want, delta=0.5, msg=figure)


if __name__ == "__main__":
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("ezdxf is not installed: nothing to check")
        sys.exit(77)
    unittest.main()
