#!/usr/bin/env python3
"""Writes the XLSX files the reader's tests read, with the spreadsheet
writers users' files come from (openpyxl, xlsxwriter); the hostile ones are
such workbooks with one part changed, as an attacker would make them."""
import io
import os
import sys
import zipfile

import openpyxl
import xlsxwriter

DBL_MAX = 1.7976931348623157e308


def replace_part(path, part, change):
    """Rewrites one part of a zip through `change(bytes) -> bytes`."""
    with zipfile.ZipFile(path) as source:
        items = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in items:
            if info.filename == part:
                data = change(data)
            target.writestr(info.filename, data, zipfile.ZIP_DEFLATED)


def cells(path):
    """Numbers, percentages, strings, formulas, gaps and a second sheet."""
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "价格"
    sheet["A1"] = "Item"
    sheet["B1"] = 0.58
    sheet["C1"] = 5e-324
    sheet["D1"] = 2.2250738585072014e-308
    sheet["E1"] = True
    sheet["F1"] = False
    sheet["G1"] = 123456789012345678901234.0
    sheet["H1"] = 1e-7
    sheet["I1"] = -0.000000123
    sheet["J1"] = 100
    percentages = [("A3", 0.13, "0%"), ("B3", 0.125, "0.0%"), ("C3", 1.5e-5, "0.00%"),
                   ("D3", 0.13, '0.0"%"'), ("E3", 0.5, "[Red]0%"), ("F3", 0.13, "0.00")]
    for reference, value, number_format in percentages:
        sheet[reference] = value
        sheet[reference].number_format = number_format
    # Row 4 and the cells between are missing.
    sheet["B5"] = "中文"
    sheet["E5"] = "=B1*2"
    second = workbook.create_sheet("Second")
    second["B2"] = "second sheet"
    workbook.save(path)
    # Excel stores a typed 0.58 with 17 digits.
    replace_part(path, "xl/worksheets/sheet1.xml",
                 lambda xml: xml.replace(b"<v>0.58</v>", b"<v>0.57999999999999996</v>"))


def written_by_xlsxwriter(path):
    """Inline strings, rich text, cached formula values, the largest double."""
    workbook = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = workbook.add_worksheet("One")
    red = workbook.add_format({"font_color": "red"})
    sheet.write_string("A1", "inline")
    sheet.write_number("B1", DBL_MAX)
    sheet.write_formula("C1", "=B2*2", None, 0.6000000000000001)
    sheet.write_formula("D1", '="a"&"b"', None, "ab")
    sheet.write_rich_string("A2", "ri", red, "ch", " text")
    sheet.write_number("B2", 0.1 + 0.2)
    workbook.close()
    shared = path.replace(".xlsx", "-shared.xlsx")
    workbook = xlsxwriter.Workbook(shared)
    sheet = workbook.add_worksheet()
    sheet.write_rich_string("A1", "ri", red, "ch", " text")
    sheet.write_string("B1", "shared")
    workbook.close()


def hostile(folder):
    base = os.path.join(folder, "base.xlsx")
    workbook = openpyxl.Workbook()
    workbook.active["A1"] = "header"
    workbook.active["A2"] = 1
    workbook.save(base)
    with open(base, "rb") as file:
        original = file.read()

    def variant(name, change):
        path = os.path.join(folder, name)
        with open(path, "wb") as file:
            file.write(original)
        replace_part(path, "xl/worksheets/sheet1.xml", change)

    # 64 MiB of blanks inside sheetData, 64 KiB zipped.
    variant("bomb.xlsx", lambda xml: xml.replace(b"<sheetData>", b"<sheetData>" + b" " * (64 << 20)))
    variant("entity.xlsx", lambda xml: xml.replace(
        b"<worksheet", b'<!DOCTYPE worksheet [<!ENTITY boom "boom">]><worksheet', 1).replace(
        b"<v>1</v>", b"<v>&boom;</v>"))
    variant("deep.xlsx", lambda xml: xml.replace(b"<sheetData>", b"<sheetData>" + b"<x>" * 100000))
    variant("huge-row.xlsx", lambda xml: xml.replace(b'r="2"', b'r="1048577"').replace(b'r="A2"', b'r="A1048577"'))
    variant("wide-column.xlsx", lambda xml: xml.replace(b'r="A2"', b'r="XFE2"'))
    variant("long-cell.xlsx", lambda xml: xml.replace(
        b'<c r="A2" t="n"><v>1</v></c>', b'<c r="A2" t="inlineStr"><is><t>' + b"x" * 32768 + b"</t></is></c>"))
    # A bad value, then a cell of another row: the first fault in the file is named.
    variant("bad-before-misplaced.xlsx", lambda xml: xml.replace(
        b'<c r="A2" t="n"><v>1</v></c>', b'<c r="A2" t="n"><v>1x</v></c><c r="B3" t="n"><v>2</v></c>'))
    variant("longest-cell.xlsx", lambda xml: xml.replace(
        b'<c r="A2" t="n"><v>1</v></c>', b'<c r="A2" t="inlineStr"><is><t>' + "价".encode() * 32767 + b"</t></is></c>"))
    os.remove(base)


def worked_example(path):
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.append(list("ABCDEFGHIJKL"))
    sheet.append([100, 17, 17, 10, 100, 10, 500, 8.27, 300, 8, 10, 3])
    workbook.save(path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cells(os.path.join(folder, "cells.xlsx"))
    written_by_xlsxwriter(os.path.join(folder, "xlsxwriter.xlsx"))
    worked_example(os.path.join(folder, "worked-example.xlsx"))
    hostile(folder)


if __name__ == "__main__":
    main()
