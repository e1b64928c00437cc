#!/usr/bin/python3
"""Renders the shipping-inspection report template.

    /usr/bin/python3 tools/make_report_template.py [OUTPUT]

writes style/KestromTDR出貨檢驗報告空白表單.xls (or OUTPUT): an Excel 97
workbook with two ruled sheets set up for A4, one page wide, with a caption
beside every cell the tool fills and those cells left empty. It runs the same
headless office as the tool's report bridge (reports/office_bridge.py), so the
template is written by the engine that later fills it. After saving it opens
the file again and checks what the Excel format kept.
"""

import os
import sys
import tempfile
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "reports"))
import office_bridge  # noqa: E402

TEMPLATE = os.path.join(ROOT, "style", "KestromTDR出貨檢驗報告空白表單.xls")

# Lengths in 1/100 mm, as the office counts them.
CM = 1000
A4 = (21000, 29700)
THIN = 26
MEDIUM = 53

REPORT_SHEET = "出貨檢驗報告"
PARAMETER_SHEET = "參數表"

PARAMETER_CAPTIONS_E = [
    "Modbus ID", "Max Level", "Min Level", "Probe Length", "trigger level",
    "Dielectric Constant", "Low Count", "Low Position", "Span Value",
    "Probe End Count", "Probe End Value", "Dynamic Filter value", "Blind Distance",
    "Distance offset 1", "Distance offset 2",
]
DAC_CAPTIONS = ["DAC Out1 4mA", "DAC Out1 20mA", "DAC Out2 4mA", "DAC Out2 20mA"]
CHOICE_CAPTIONS = [
    "Modbus Baudrate", "Display Context 1", "Display Context 2", "Output Current mode 1",
    "Output Current mode 2", "Probe Type", "Unit", "Language", "Filter Level", "Material",
    "Application", "Dielectric Const.", "HART Communcation", "Background AutoSave",
]
CALIBRATION_ENTRIES = 20
CALIBRATION_PER_ROW = 6


def report_layout():
    """Sheet 1: {cell: caption}, ruled ranges, merged ranges, column widths."""
    captions = {
        "B3": "產品名稱", "B4": "客戶名稱", "B5": "產品型號",
        "E3": "檢驗數量", "G3": "檢驗日期", "E4": "工單號碼",
        "B11": "探棒 Probe", "C12": "Probe Length (mm)",
        "B19": "量測點 Test points",
        "B20": "目標距離 Target (mm)", "C20": "量測電流 Current (mA)",
        "B26": "誤差範圍 Tolerance (mm)",
        "E29": "檢驗員 Inspector", "G29": "審核 Approved",
    }
    return {
        "name": REPORT_SHEET,
        "title": ("B1:H1", "Kestrom TDR 出貨檢驗報告  Shipping Inspection Report"),
        "captions": captions,
        "headings": ["B11", "B19", "B20", "C20"],
        "ruled": ["B3:H5", "C12:D12", "B20:C25", "B26:C26", "E29:H29"],
        "merged": ["C3:D3", "C4:D4", "C5:D5", "F5:H5"],
        "widths": {"A": 0.5, "B": 5.2, "C": 5.0, "D": 2.2, "E": 3.0, "F": 2.8, "G": 3.0,
                   "H": 2.8, "I": 0.5},
        # Room to read, and to sign, on paper.
        "tall_rows": [3, 4, 5, 12] + list(range(20, 27)) + [29],
        "landscape": False,
        "print_area": "A1:I30",
    }


def column_letter(index):
    return chr(ord("A") + index)


def calibration_cells():
    """(caption cell, caption, value cell) per entry, 6 to a row from row 26."""
    cells = []
    for entry in range(CALIBRATION_ENTRIES):
        row = 26 + entry // CALIBRATION_PER_ROW
        value_column = 2 + 2 * (entry % CALIBRATION_PER_ROW)  # C, E, G, I, K, M
        cells.append(("%s%d" % (column_letter(value_column - 1), row), "#%d" % (entry + 1),
                      "%s%d" % (column_letter(value_column), row)))
    return cells


def parameter_layout():
    captions = {"D4": "參數 Parameter", "E4": "設定值 Value",
                "J4": "參數 Parameter", "K4": "設定值 Value",
                "D5": "Firmware Version"}
    for offset, caption in enumerate(PARAMETER_CAPTIONS_E):
        captions["D%d" % (6 + offset)] = caption
    captions["D21"] = "Window Range"
    captions["D22"] = "Window Lock Time"
    for offset, caption in enumerate(DAC_CAPTIONS):
        captions["J%d" % (5 + offset)] = caption
    for offset, caption in enumerate(CHOICE_CAPTIONS):
        captions["J%d" % (9 + offset)] = caption
    captions["B25"] = "校正表 Calibration table (raw count,distance mm)"
    for caption_cell, caption, _ in calibration_cells():
        captions[caption_cell] = caption
    return {
        "name": PARAMETER_SHEET,
        "title": ("B1:M1", "Kestrom TDR 參數表  Parameter Sheet"),
        "captions": captions,
        "headings": ["D4", "E4", "J4", "K4", "B25"],
        "small": [cell for cell, _, _ in calibration_cells()],
        "ruled": ["D4:E22", "J4:K22", "B26:M28", "B29:E29"],
        "merged": ["B25:M25"],
        "tall_rows": list(range(26, 30)),
        "widths": {"A": 0.5, "B": 1.2, "C": 2.6, "D": 3.8, "E": 2.8, "F": 1.2, "G": 2.6,
                   "H": 1.2, "I": 2.6, "J": 4.2, "K": 3.6, "L": 1.2, "M": 2.6, "N": 0.5},
        "landscape": True,
        "print_area": "A1:N30",
    }


def border_line(width):
    from com.sun.star.table import BorderLine2
    line = BorderLine2()
    line.Color = 0
    line.LineWidth = width
    line.OuterLineWidth = width
    line.LineStyle = 0  # solid
    return line


def rule(cell_range):
    """A grid of thin lines inside, a medium frame around."""
    from com.sun.star.table import TableBorder2
    border = TableBorder2()
    for name in ("Top", "Bottom", "Left", "Right"):
        setattr(border, name + "Line", border_line(MEDIUM))
        setattr(border, "Is%sLineValid" % name, True)
    for name in ("Horizontal", "Vertical"):
        setattr(border, name + "Line", border_line(THIN))
        setattr(border, "Is%sLineValid" % name, True)
    cell_range.TableBorder2 = border


def page_style(document, name, landscape):
    styles = document.StyleFamilies.getByName("PageStyles")
    if not styles.hasByName(name):
        styles.insertByName(name, document.createInstance("com.sun.star.style.PageStyle"))
    style = styles.getByName(name)
    from com.sun.star.awt import Size
    width, height = A4
    style.IsLandscape = landscape
    style.Size = Size(height, width) if landscape else Size(width, height)
    for side in ("LeftMargin", "RightMargin"):
        setattr(style, side, 1500)
    for side in ("TopMargin", "BottomMargin"):
        setattr(style, side, 1500)
    style.HeaderIsOn = False
    style.FooterIsOn = False
    style.CenterHorizontally = True
    # One page wide; as many pages tall as the rows need.
    style.ScaleToPagesX = 1
    style.ScaleToPagesY = 0
    return name


def range_address(sheet, name):
    return sheet.getCellRangeByName(name).getRangeAddress()


def fill_sheet(document, sheet, layout):
    from com.sun.star.table.CellHoriJustify import CENTER
    from com.sun.star.table.CellVertJustify import CENTER as MIDDLE

    sheet.Name = layout["name"]
    columns = sheet.getColumns()
    for letter, width_cm in layout["widths"].items():
        columns.getByIndex(ord(letter) - ord("A")).Width = int(width_cm * CM)
    title_range, title = layout["title"]
    title_cells = sheet.getCellRangeByName(title_range)
    title_cells.merge(True)
    first = title_cells.getCellByPosition(0, 0)
    first.setString(title)
    first.CharWeight = 150.0  # bold
    first.CharWeightAsian = 150.0
    first.CharHeight = 16
    first.CharHeightAsian = 16
    first.HoriJustify = CENTER
    rows = sheet.getRows()
    rows.getByIndex(0).Height = 1100
    for row in layout.get("tall_rows", []):
        rows.getByIndex(row - 1).Height = 700
    for cell_name, caption in layout["captions"].items():
        cell = sheet.getCellRangeByName(cell_name)
        cell.setString(caption)
        cell.VertJustify = MIDDLE
    for cell_name in layout.get("small", []):
        cell = sheet.getCellRangeByName(cell_name)
        cell.CharHeight = 8
        cell.CharHeightAsian = 8
        cell.HoriJustify = CENTER
    for cell_name in layout["headings"]:
        cell = sheet.getCellRangeByName(cell_name)
        cell.CharWeight = 150.0
        cell.CharWeightAsian = 150.0
    for range_name in layout["merged"]:
        sheet.getCellRangeByName(range_name).merge(True)
    for range_name in layout["ruled"]:
        rule(sheet.getCellRangeByName(range_name))
    sheet.PageStyle = page_style(document, layout["name"], layout["landscape"])
    sheet.setPrintAreas((range_address(sheet, layout["print_area"]),))


def build(office, path):
    document = office.desktop.loadComponentFromURL(
        "private:factory/scalc", "_blank", 0, office.property_values(Hidden=True))
    try:
        sheets = document.Sheets
        while sheets.getCount() < 2:
            sheets.insertNewByName("Sheet%d" % (sheets.getCount() + 1), sheets.getCount())
        while sheets.getCount() > 2:
            sheets.removeByName(sheets.getByIndex(sheets.getCount() - 1).Name)
        fill_sheet(document, sheets.getByIndex(0), report_layout())
        fill_sheet(document, sheets.getByIndex(1), parameter_layout())
        document.getCurrentController().setActiveSheet(sheets.getByIndex(0))
        document.storeToURL(office.url(path),
                            office.property_values(FilterName=office_bridge.EXCEL97,
                                                   Overwrite=True))
    finally:
        document.close(True)


def check(office, path):
    """What the saved .xls kept, as the office reads it back."""
    problems = []
    document = office.load(path)
    try:
        styles = document.StyleFamilies.getByName("PageStyles")
        for index, layout in enumerate((report_layout(), parameter_layout())):
            sheet = document.Sheets.getByIndex(index)
            if sheet.Name != layout["name"]:
                problems.append("sheet %d is named %s" % (index + 1, sheet.Name))
            for cell_name, caption in layout["captions"].items():
                if sheet.getCellRangeByName(cell_name).getString() != caption:
                    problems.append("%s!%s lost its caption" % (layout["name"], cell_name))
            style = styles.getByName(sheet.PageStyle)
            size = sorted((style.Size.Width, style.Size.Height))
            if any(abs(a - b) > 100 for a, b in zip(size, sorted(A4))):
                problems.append("%s is not on A4: %s" % (layout["name"], size))
            if style.ScaleToPagesX != 1:
                problems.append("%s is not one page wide" % layout["name"])
            areas = sheet.getPrintAreas()
            wanted = range_address(sheet, layout["print_area"])
            if len(areas) != 1 or (areas[0].StartColumn, areas[0].StartRow, areas[0].EndColumn,
                                   areas[0].EndRow) != (wanted.StartColumn, wanted.StartRow,
                                                        wanted.EndColumn, wanted.EndRow):
                problems.append("%s lost its print area" % layout["name"])
    finally:
        document.close(True)
    return problems


def main(argv):
    path = os.path.abspath(argv[0]) if argv else TEMPLATE
    scratch = tempfile.mkdtemp(prefix="tavro-template-")
    office = None
    try:
        office = office_bridge.Office(scratch)
        build(office, path)
        problems = check(office, path)
    finally:
        if office is not None:
            office.close()
        shutil.rmtree(scratch, ignore_errors=True)
    for problem in problems:
        print("make_report_template: " + problem, file=sys.stderr)
    if problems:
        return 1
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
