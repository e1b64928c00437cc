#!/usr/bin/python3
"""Prints what an Excel 97 workbook holds, as JSON, read by xlrd alone.

    /usr/bin/python3 xls_dump.py FILE.xls

{"sheets": [{"name", "cells": {"C3": ["text", "..."] | ["number", 1.5]},
             "ruled": ["B21", ...]            cells with a line on all four sides,
             "print_area": "A1:I30" | null,
             "paper": 9, "fit_width": 1, "fit_height": 0, "fit_to_page": true,
             "landscape": false}], "active": 0}

The page set-up is not read by xlrd, so it comes from the sheet's SETUP and
WSBOOL records in the workbook stream.
"""

import json
import struct
import sys

import xlrd
from xlrd import compdoc

BOUNDSHEET, BOF, EOF, SETUP, WSBOOL = 0x0085, 0x0809, 0x000A, 0x00A1, 0x0081


def cell_name(row, column):
    letters = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return "%s%d" % (letters, row + 1)


def records(stream, position):
    while position + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, position)
        yield kind, stream[position + 4:position + 4 + length]
        position += 4 + length


def page_setups(data):
    """Per sheet, in order: the page set-up its records state."""
    stream = compdoc.CompDoc(data).get_named_stream("Workbook")
    if stream is None:
        stream = compdoc.CompDoc(data).get_named_stream("Book")
    offsets = []
    for kind, body in records(stream, 0):
        if kind == BOUNDSHEET:
            offsets.append(struct.unpack_from("<I", body, 0)[0])
        elif kind == EOF:
            break
    result = []
    for offset in offsets:
        setup = {"paper": None, "fit_width": None, "fit_height": None,
                 "fit_to_page": False, "landscape": None}
        for kind, body in records(stream, offset):
            if kind == SETUP:
                paper, _scale, _start, fit_width, fit_height, flags = struct.unpack_from(
                    "<HHHHHH", body, 0)
                no_printer_data = bool(flags & 0x04)
                setup["paper"] = None if no_printer_data else paper
                setup["fit_width"] = fit_width
                setup["fit_height"] = fit_height
                setup["landscape"] = None if no_printer_data else not (flags & 0x02)
            elif kind == WSBOOL:
                setup["fit_to_page"] = bool(struct.unpack_from("<H", body, 0)[0] & 0x0100)
            elif kind == EOF:
                break
        result.append(setup)
    return result


def main(path):
    with open(path, "rb") as handle:
        data = handle.read()
    book = xlrd.open_workbook(file_contents=data, formatting_info=True)
    print_areas = {}
    for name in book.name_obj_list:
        if name.builtin and name.name == "Print_Area" and name.result is not None:
            area = name.result.value[0].coords  # (sheet, sheet+1, rlo, rhi, clo, chi)
            print_areas[name.scope] = "%s:%s" % (cell_name(area[2], area[4]),
                                                 cell_name(area[3] - 1, area[5] - 1))
    sheets = []
    for index, (sheet, setup) in enumerate(zip(book.sheets(), page_setups(data))):
        cells = {}
        ruled = []
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                cell = sheet.cell(row, column)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    cells[cell_name(row, column)] = ["text", cell.value]
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    cells[cell_name(row, column)] = ["number", cell.value]
                elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    cells[cell_name(row, column)] = ["other", str(cell.value)]
                border = book.xf_list[sheet.cell_xf_index(row, column)].border
                if all((border.top_line_style, border.bottom_line_style,
                        border.left_line_style, border.right_line_style)):
                    ruled.append(cell_name(row, column))
        entry = {"name": sheet.name, "cells": cells, "ruled": ruled,
                 "print_area": print_areas.get(index)}
        entry.update(setup)
        sheets.append(entry)
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
