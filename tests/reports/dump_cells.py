"""Prints every non-empty cell of a workbook as JSON lines [sheet, row, column, value]
(1-based), read by an independent reader: openpyxl for .xlsx, xlrd for .xls."""
import json
import sys


def cells(path):
    if path.endswith(".xlsx"):
        import openpyxl
        book = openpyxl.load_workbook(path, read_only=True)
        for s, sheet in enumerate(book.worksheets, 1):
            for row in sheet.iter_rows():
                for cell in row:
                    if cell.value is not None and cell.value != "":
                        yield s, cell.row, cell.column, cell.value
    else:
        import xlrd
        book = xlrd.open_workbook(path)
        for s in range(book.nsheets):
            sheet = book.sheet_by_index(s)
            for r in range(sheet.nrows):
                for c in range(sheet.ncols):
                    value = sheet.cell_value(r, c)
                    if value != "":
                        yield s + 1, r + 1, c + 1, value


def main():
    out = sys.stdout
    if sys.argv[2:3] == ["--sheets"]:
        if sys.argv[1].endswith(".xlsx"):
            import openpyxl
            names = openpyxl.load_workbook(sys.argv[1], read_only=True).sheetnames
        else:
            import xlrd
            names = xlrd.open_workbook(sys.argv[1]).sheet_names()
        out.write(json.dumps(names, ensure_ascii=False) + "\n")
        return
    for cell in cells(sys.argv[1]):
        out.write(json.dumps(list(cell), ensure_ascii=False) + "\n")


main()
