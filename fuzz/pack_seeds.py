#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the golden conversions and the example.

Conversion inputs: one byte for the preset (0 OrCAD .. 3 User3), the settings file's length in
two bytes (little endian; 0xFFFF for a settings file that cannot be read), the settings file,
the drawing.
"""
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent
goldens = root / "tests" / "data" / "goldens"
corpus = root / "fuzz" / "corpus"
keys = ["OrCAD", "User1", "User2", "User3"]

def pack(preset, settings, drawing):
    length = 0xFFFF if settings is None else len(settings)
    return bytes([keys.index(preset)]) + length.to_bytes(2, "little") + (settings or b"") + drawing

(corpus / "conversion").mkdir(parents=True, exist_ok=True)
for line in (goldens / "cases.tsv").read_text().splitlines():
    if line.startswith("#") or not line.strip():
        continue
    name, preset, _, has_settings = line.split("\t")[:4]
    settings = (goldens / f"{name}.ini").read_bytes() if has_settings == "yes" else None
    drawing = (goldens / f"{name}.dxf").read_bytes()
    (corpus / "conversion" / f"golden-{name}").write_bytes(pack(preset, settings, drawing))
example = pack("OrCAD", (root / "examples" / "plenvo.ini").read_bytes(),
               (root / "examples" / "sample.dxf").read_bytes())
(corpus / "conversion" / "example").write_bytes(example)

values = ["10", "-0.25abc", "1.5E3", "12,5", "LAYER", "", "1.2345", "-1.2345", "1.001", "0.57",
          "0.0025", "0.0035", "-0.0025", "-0.0005", "12.5", "3000000", "abc", ".5", "5.", "1e400",
          "1e-400", "-0", "2147483647.5", "  \t10", "1e", "+.5e-3", "0.0001", "1000.9999999999999"]
(corpus / "value_rules").mkdir(parents=True, exist_ok=True)
for i, value in enumerate(values):
    (corpus / "value_rules" / f"seed-{i:02d}").write_bytes(value.encode())

(corpus / "settings").mkdir(parents=True, exist_ok=True)
(corpus / "settings" / "example.ini").write_bytes((root / "examples" / "plenvo.ini").read_bytes())
