# Packages our reader must refuse: "noworkbook" (a zip without a workbook)
# and "badshared" (a cell naming a shared string that does not exist).
import sys, zipfile
import openpyxl

kind, path = sys.argv[1], sys.argv[2]
if kind == "noworkbook":
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("hello.txt", "hi")
elif kind == "badshared":
    wb = openpyxl.Workbook()
    wb.active["A1"] = "only"
    wb.save(path)
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    sheet = "xl/worksheets/sheet1.xml"
    parts[sheet] = parts[sheet].replace(b't="inlineStr"><is><t>only</t></is>', b't="s"><v>9</v>')
    assert b'<v>9</v>' in parts[sheet]
    with zipfile.ZipFile(path, "w") as z:
        for n, d in parts.items():
            z.writestr(n, d)
else:
    sys.exit(2)
