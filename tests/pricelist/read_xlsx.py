#!/usr/bin/env python3
"""Prints every cell of a workbook's first sheet as openpyxl reads it, one
line each: reference, type, value (repr, so floats come back exactly) and
number format, separated by tabs."""
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1])
sheet = workbook.worksheets[0]
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        print(f"{cell.coordinate}\t{cell.data_type}\t{cell.value!r}\t{cell.number_format}")
