#!/usr/bin/env python3
"""Writes the CSV fixtures of the price-list tests with Python's csv module,
as a spreadsheet exporter would: the same rows in UTF-8, UTF-8 with a
byte-order mark, GB18030 and with a semicolon, quoted line breaks among them,
and expected.txt, the rows as a reader must hand them over (row number, then
each cell's UTF-8 in hex, tab-separated)."""
import csv
import io
import os
import sys

ROWS = [
    ["货号", "品名", "含税单价(A)", "备注"],
    ["X1", "杯子, 白", "100", '12" 管'],
    ["X2", '他说"好"', "8.27", "第一行\n第二行"],
    [],
    ["X3", "€ 𠀀 汇率", "", "\r\n换行在前"],
    ["X4", "  前后空格  ", "1,5", ""],
    ["末行", "无换行", "3", "x"],
]

VARIANTS = [  # file, encoding, delimiter, line terminator
    ("utf8-lf.csv", "utf-8", ",", "\n"),
    ("utf8-bom-crlf.csv", "utf-8-sig", ",", "\r\n"),
    ("gb18030-crlf.csv", "gb18030", ",", "\r\n"),
    ("semicolon.csv", "utf-8", ";", "\r\n"),
]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, encoding, delimiter, terminator in VARIANTS:
        text = io.StringIO(newline="")
        csv.writer(text, delimiter=delimiter, lineterminator=terminator).writerows(ROWS)
        body = text.getvalue()
        body = body[: -len(terminator)]  # the last line without a line break
        with open(os.path.join(folder, name), "wb") as out:
            out.write(body.encode(encoding))
    with open(os.path.join(folder, "expected.txt"), "w", encoding="ascii") as out:
        for number, row in enumerate(ROWS, start=1):
            if row:
                out.write("\t".join([str(number)] + [cell.encode("utf-8").hex() for cell in row]) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
