"""Price lists for the 报价单 view's tests and benchmark, written and read
back by real spreadsheet writers: Python's csv module, openpyxl and
xlsxwriter.

  pricelist_sheets.py examples FOLDER     the worked example as CSV and XLSX, and a sheet lacking entries
  pricelist_sheets.py rows COUNT FILE     COUNT rows of varied entries, .csv or .xlsx
  pricelist_sheets.py read FILE           the sheet's rows as JSON, as the reader hands them over
"""

import csv
import json
import pathlib
import sys

import openpyxl
import xlsxwriter

# The worked example, A to L, as typed; B and C stored as percentages in XLSX.
WORKED = ["100", "17", "17", "10", "100", "10", "500", "8.27", "300", "8", "10", "3"]
# Each entry's column named in one of the three ways a header may name it.
HEADERS = ["含税单价(A)", "退税率", "C", "每箱数量(D)", "箱数", "利润率(F)", "国内运杂费和(G)", "汇率",
           "国外运杂费和(I)", "J", "保险加成率(K)", "佣金率"]
OWN = ["货号", "品名"]


def write_csv(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as file:
        csv.writer(file).writerows(rows)


def number(text):
    return float(text) if "." in text else int(text)


def examples(folder):
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    write_csv(folder / "worked.csv", [OWN + HEADERS, ["HX-001", "不锈钢保温杯"] + WORKED])

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "报价"
    sheet.append(OWN + HEADERS)
    sheet.append(["HX-001", "不锈钢保温杯"] + [number(text) for text in WORKED])
    for column in ("D", "E"):  # B and C: 17 % typed as 17%
        sheet[f"{column}2"].value = 0.17
        sheet[f"{column}2"].number_format = "0%"
    book.create_sheet("备注").append(["不是报价单"])
    book.save(folder / "worked.xlsx")

    # No exchange rate, no foreign freight and none of the three preset rates.
    lacking = {"退税率", "C", "汇率", "国外运杂费和(I)", "保险加成率(K)"}
    keep = [index for index, header in enumerate(HEADERS) if header not in lacking]
    write_csv(folder / "lacking.csv", [OWN + [HEADERS[i] for i in keep],
                                       ["HX-001", "不锈钢保温杯"] + [WORKED[i] for i in keep],
                                       ["HX-002", "玻璃杯"] + [WORKED[i] for i in keep]])
    # The exchange rate in two columns.
    write_csv(folder / "twice.csv", [OWN + HEADERS + ["H"], ["HX-001", "不锈钢保温杯"] + WORKED + ["8.27"]])


def varied(index):
    """Row `index`: the worked example with its price, quantities and freight varied."""
    entries = list(WORKED)
    entries[0] = f"{50 + index % 997}.{index % 100:02d}"
    entries[3] = str(6 + index % 20)
    entries[4] = str(40 + index % 300)
    entries[6] = str(300 + index % 900)
    return entries


def rows(count, path):
    path = pathlib.Path(path)
    header = OWN + HEADERS
    if path.suffix == ".csv":
        write_csv(path, [header] + [[f"HX-{i:06d}", "保温杯"] + varied(i) for i in range(count)])
        return
    book = xlsxwriter.Workbook(str(path), {"constant_memory": True})
    sheet = book.add_worksheet()
    sheet.write_row(0, 0, header)
    for i in range(count):
        sheet.write_row(i + 1, 0, [f"HX-{i:06d}", "保温杯"] + [number(text) for text in varied(i)])
    book.close()


def read(path):
    path = pathlib.Path(path)
    if path.suffix == ".csv":
        with open(path, newline="", encoding="utf-8-sig") as file:
            return list(csv.reader(file))
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    return [[cell.value for cell in row] for row in sheet.iter_rows()]


def main():
    command, *arguments = sys.argv[1:]
    if command == "examples":
        examples(*arguments)
    elif command == "rows":
        rows(int(arguments[0]), arguments[1])
    elif command == "read":
        json.dump(read(arguments[0]), sys.stdout, ensure_ascii=False)
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
