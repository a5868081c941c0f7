# Prints a workbook as JSON, as openpyxl reads it: sheet names and, per sheet,
# the cells (value, Python type, bold, font size, solid fill colour, left
# border, horizontal alignment, number format), merged ranges, custom column
# widths and row heights.
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "data": {}}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            cells[c.coordinate] = {
                "v": c.value, "t": type(c.value).__name__,
                "bold": bool(c.font.b), "size": c.font.sz,
                "fill": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
                "border": c.border.left.style, "align": c.alignment.horizontal,
                "numfmt": c.number_format}
    out["data"][ws.title] = {
        "cells": cells,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
        "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.customHeight}}
print(json.dumps(out, ensure_ascii=False))
