# A workbook as openpyxl writes it (its strings are inline strings), for our
# reader.
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "结果"
ws["A1"] = "序号"
ws["B1"] = "温度过高"
ws["C5"] = 51
ws["D5"] = -2.5
ws["E5"] = True
ws["A7"] = "序号"
ws["Z100"] = "far"
ws.merge_cells("A10:C10")
ws.column_dimensions["B"].width = 30
other = wb.create_sheet("Second")
other["B2"] = "x"
wb.save(sys.argv[1])
