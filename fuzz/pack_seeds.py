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

# Modern reader inputs: one byte for the pen mapping and the chunk size, then the drawing.
def dxf(*sections):
    return ("\n".join(sections) + "\n0\nEOF\n").encode()

def section(name, body):
    return f"0\nSECTION\n2\n{name}\n{body}\n0\nENDSEC"

header = section("HEADER", "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_932")
tables = section("TABLES", "0\nTABLE\n2\nLAYER\n5\n2\n100\nAcDbSymbolTable\n70\n2\n"
                 "0\nLAYER\n5\n10\n100\nAcDbSymbolTableRecord\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                 "0\nLAYER\n5\n11\n2\nHIDDEN\n70\n1\n62\n-3\n6\nDASHED\n0\nENDTAB")
blocks = section("BLOCKS",
                 "0\nBLOCK\n5\n20\n100\nAcDbEntity\n8\n0\n2\nB\n70\n2\n10\n1\n20\n1\n"
                 "0\nLINE\n5\n21\n8\n0\n62\n0\n6\nBYBLOCK\n10\n1\n20\n1\n11\n3\n21\n2\n"
                 "0\nARC\n5\n22\n8\nA\n10\n2\n20\n2\n40\n1\n50\n0\n51\n90\n"
                 "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\nV\n2\nTAG\n70\n0\n"
                 "0\nENDBLK\n5\n23\n"
                 "0\nBLOCK\n2\nNEST\n10\n0\n20\n0\n0\nINSERT\n2\nB\n10\n5\n20\n5\n41\n2\n42\n-1\n"
                 "0\nINSERT\n2\nNEST\n10\n0\n20\n0\n0\nENDBLK")
entities = section("ENTITIES",
                   "0\nLINE\n5\n30\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n"
                   "10\n0.5\n20\n1.25\n30\n0\n11\n10\n21\n-3\n31\n0\n1001\nAPP\n10\n99\n"
                   "0\nCIRCLE\n5\n31\n102\n{ACAD_REACTORS\n330\n2\n102\n}\n8\nC\n10\n4\n20\n4\n40\n2\n"
                   "0\nARC\n8\nM\n10\n3\n20\n0\n40\n1\n50\n10\n51\n80\n210\n0\n220\n0\n230\n-1\n"
                   "0\nTEXT\n8\nT\n7\nSTANDARD\n10\n1\n20\n1\n40\n2.5\n1\n%%c10 \\U+3042\n72\n1\n11\n2\n21\n2\n"
                   "0\nMTEXT\n8\nT\n10\n0\n20\n9\n40\n1\n71\n5\n3\n{\\fArial;ab}\n1\nc\\Pd\\S1^2;\n"
                   "0\nLWPOLYLINE\n8\nP\n90\n3\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n4\n20\n0\n10\n4\n20\n3\n42\n-1\n"
                   "0\nPOLYLINE\n8\nP\n66\n1\n70\n8\n0\nVERTEX\n10\n0\n20\n0\n30\n1\n0\nVERTEX\n10\n1\n20\n2\n30\n3\n"
                   "0\nSEQEND\n"
                   "0\nINSERT\n8\nI\n2\nB\n66\n1\n10\n10\n20\n10\n41\n2\n42\n2\n50\n30\n70\n2\n71\n2\n44\n5\n45\n5\n"
                   "0\nATTRIB\n8\n0\n10\n10\n20\n10\n40\n1\n1\nVALUE\n2\nTAG\n70\n0\n0\nSEQEND\n"
                   "0\nINSERT\n2\nNEST\n10\n0\n20\n0\n"
                   "0\nDIMENSION\n8\nD\n2\nB\n"
                   "0\nELLIPSE\n8\nE\n10\n0\n20\n0\n11\n4\n21\n0\n40\n0.5\n41\n0\n42\n3.14159\n"
                   "0\nSPLINE\n8\nS\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n"
                   "40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n2\n10\n3\n20\n2\n10\n4\n20\n0\n"
                   "0\nHATCH\n8\nH\n0\nLINE\n8\nHIDDEN\n10\n0\n20\n0\n11\n1\n21\n1\n"
                   "0\nLINE\n8\n0\n67\n1\n10\n0\n20\n0\n11\n1\n21\n1")
modern = dxf(header, tables, blocks, entities)
# The hostile-input tests cut the same drawing at every byte.
(root / "tests" / "data" / "modern").mkdir(parents=True, exist_ok=True)
(root / "tests" / "data" / "modern" / "small.dxf").write_bytes(modern)
bomb = dxf(header, section("BLOCKS", "\n".join(
    f"0\nBLOCK\n2\nB{i}\n10\n0\n20\n0\n0\nINSERT\n2\nB{i + 1}\n70\n100\n71\n100\n44\n1\n45\n1\n0\nENDBLK"
    for i in range(8)) + "\n0\nBLOCK\n2\nB8\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK"),
    section("ENTITIES", "0\nINSERT\n2\nB0\n10\n0\n20\n0"))
deep = dxf(header, section("BLOCKS", "\n".join(
    f"0\nBLOCK\n2\nD{i}\n0\nINSERT\n2\nD{i + 1}\n0\nLINE\n10\n0\n20\n0\n11\n{i}\n21\n1\n0\nENDBLK"
    for i in range(40))), section("ENTITIES", "0\nINSERT\n2\nD0"))
self_insert = dxf(header, section("BLOCKS", "0\nBLOCK\n2\nS\n0\nINSERT\n2\nT\n0\nENDBLK\n"
                                  "0\nBLOCK\n2\nT\n0\nINSERT\n2\nS\n0\nLINE\n11\n1\n0\nENDBLK"),
                  section("ENTITIES", "0\nINSERT\n2\nS"))
no_seqend = dxf(header, section("ENTITIES", "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n10\n1\n20\n1\n"
                                "0\nVERTEX\n10\n2\n20\n2\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1"))
bad_number = dxf(header, section("ENTITIES", "0\nLINE\n8\n0\n10\n1..5\n20\n0\n11\n1\n21\n1"))
binary = b"AutoCAD Binary DXF\r\n\x1a\x00" + bytes(range(256))

seeds = {"modern": modern, "bomb": bomb, "deep": deep, "self-insert": self_insert,
         "no-seqend": no_seqend, "bad-number": bad_number, "binary": binary}
for cut in (0.25, 0.5, 0.75, 0.9):
    seeds[f"modern-cut-{int(cut * 100)}"] = modern[:int(len(modern) * cut)]
for folder in ("realdxf", "realdxf-modern"):
    for path in sorted((root.parent / "shared" / folder).glob("*.dxf")):
        seeds[f"head-{path.stem}"] = path.read_bytes()[:1024]
(corpus / "modern_reader").mkdir(parents=True, exist_ok=True)
for i, (name, drawing) in enumerate(sorted(seeds.items())):
    (corpus / "modern_reader" / f"seed-{name}").write_bytes(bytes([(i * 4 + i % 3) & 0xFF]) + drawing)
