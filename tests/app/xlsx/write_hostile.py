# Packages that ask a reader for more than any real workbook holds, made by
# hand: write_hostile.py KIND COUNT PATH.
#   columns  COUNT <col> entries, each for every column of the sheet
#   shared   two sheets over one part
#   sheets   COUNT sheets, each with a part of its own
#   cells    COUNT cells in one sheet
#   merges   COUNT merged ranges in one sheet
#   strings  COUNT shared strings
#   padded   one sheet whose part unpacks to COUNT bytes
#   attributes  one row with COUNT attributes
#   namespaces  COUNT namespace declarations in scope: the sheet's and one
#               element's of its own in it
#   depth    elements nested COUNT deep
#   doctype  a sheet with a document type declaration
#   ebcdic   a sheet that declares an encoding which reads ASCII otherwise
#   utf16    a sheet in UTF-16 (little-endian, with its mark): read as any other
#   widest   one sheet whose part is COUNT bytes of rows at the shape limits: each
#            row has 64 attributes, each in one of the 64 namespaces in scope
import sys, zipfile

kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def sheet(body, before=""):
    return f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}>{before}<sheetData>{body}</sheetData></worksheet>'


one_cell = '<row r="1"><c r="A1"><v>1</v></c></row>'
parts = {}
sheets = []  # (name, target)
shared_strings = None

if kind == "columns":
    cols = '<col min="1" max="16384" width="9.140625" customWidth="1"/>' * count
    parts["xl/worksheets/sheet1.xml"] = sheet(one_cell, f"<cols>{cols}</cols>")
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "shared":
    parts["xl/worksheets/sheet1.xml"] = sheet(one_cell)
    sheets = [("A", "worksheets/sheet1.xml"), ("B", "worksheets/sheet1.xml")]
elif kind == "sheets":
    for i in range(1, count + 1):
        parts[f"xl/worksheets/sheet{i}.xml"] = sheet(one_cell)
        sheets.append((f"S{i}", f"worksheets/sheet{i}.xml"))
elif kind == "cells":
    rows = "".join(f'<row r="{r}"><c r="A{r}"><v>{r}</v></c></row>' for r in range(1, count + 1))
    parts["xl/worksheets/sheet1.xml"] = sheet(rows)
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "merges":
    merges = "".join(f'<mergeCell ref="A{2 * i + 1}:B{2 * i + 1}"/>' for i in range(count))
    body = sheet(one_cell).replace("</worksheet>", f'<mergeCells count="{count}">{merges}</mergeCells></worksheet>')
    parts["xl/worksheets/sheet1.xml"] = body
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "strings":
    shared_strings = (f'<?xml version="1.0" encoding="UTF-8"?><sst {NS} count="{count}" uniqueCount="{count}">'
                      + "<si><t>x</t></si>" * count + "</sst>")
    parts["xl/worksheets/sheet1.xml"] = sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>')
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "padded":
    body = sheet(one_cell)
    parts["xl/worksheets/sheet1.xml"] = body.replace("<sheetData>", " " * max(0, count - len(body)) + "<sheetData>")
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "attributes":
    attrs = "".join(f' a{i}="{i}"' for i in range(count - 1))
    parts["xl/worksheets/sheet1.xml"] = sheet(f'<row r="1"{attrs}><c r="A1"><v>1</v></c></row>')
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "namespaces":
    # The sheet's root declares the default namespace; one element in it the rest.
    decls = "".join(f' xmlns:n{i}="urn:n{i}"' for i in range(count - 1))
    parts["xl/worksheets/sheet1.xml"] = sheet(one_cell, f"<extLst{decls}/>")
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "depth":
    nested = "<x>" * (count - 1) + "</x>" * (count - 1)
    parts["xl/worksheets/sheet1.xml"] = sheet(one_cell).replace("</worksheet>", nested + "</worksheet>")
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "doctype":
    parts["xl/worksheets/sheet1.xml"] = sheet(one_cell).replace("?><worksheet", "?><!DOCTYPE worksheet><worksheet", 1)
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "ebcdic":
    body = sheet(one_cell).split("?>", 1)[1]
    parts["xl/worksheets/sheet1.xml"] = b'<?xml version="1.0" encoding="IBM037"?>' + body.encode("cp037")
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "utf16":
    body = sheet('<row r="1"><c r="A1" t="inlineStr"><is><t>\u5bbd\u5b57\u7b26</t></is></c></row>')
    parts["xl/worksheets/sheet1.xml"] = body.replace('encoding="UTF-8"', 'encoding="UTF-16"').encode("utf-16")
    sheets = [("S", "worksheets/sheet1.xml")]
elif kind == "widest":
    decls = "".join(f' xmlns:p{i}="urn:p{i}"' for i in range(62))
    row = "<row" + "".join(f' p{i % 62}:a{i}=""' for i in range(64)) + "/>"
    head = f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS} {R}{decls}><sheetData>'
    tail = "</sheetData></worksheet>"
    rows = max(0, (count - len(head) - len(tail)) // len(row))
    parts["xl/worksheets/sheet1.xml"] = head + row * rows + tail
    sheets = [("S", "worksheets/sheet1.xml")]
else:
    sys.exit(2)

wb_sheets = "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i, (n, _) in enumerate(sheets))
parts["xl/workbook.xml"] = f'<?xml version="1.0" encoding="UTF-8"?><workbook {NS} {R}><sheets>{wb_sheets}</sheets></workbook>'
rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{REL}/worksheet" Target="{t}"/>' for i, (_, t) in enumerate(sheets))
if shared_strings is not None:
    parts["xl/sharedStrings.xml"] = shared_strings
    rels += f'<Relationship Id="rIdS" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
parts["xl/_rels/workbook.xml.rels"] = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels}</Relationships>')
parts["_rels/.rels"] = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
parts["[Content_Types].xml"] = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    + "".join(f'<Override PartName="/{n}" '
              'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
              for n in parts if n.startswith("xl/worksheets/"))
    + ('<Override PartName="/xl/sharedStrings.xml" '
       'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
       if shared_strings is not None else "")
    + '</Types>')

with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
