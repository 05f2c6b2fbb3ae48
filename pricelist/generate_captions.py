#!/usr/bin/env python3
"""Writes the captions of the calculator window's labels, by the field each
labels (its buddy), into a C++ source: the price list recognises its columns
by the same captions the window shows. The layout comes from the one reader
of the layout data, which has checked it.

usage: generate_captions.py RESOURCES OUTPUT"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layout"))
import layout_data  # noqa: E402


def main(resources, output):
    try:
        window = layout_data.read(resources).forms["Unit1"]
    except layout_data.LayoutError as error:
        sys.exit(str(error))
    rows = [(widget.prop("buddy"), widget.prop("text")) for widget in window.widgets()
            if widget.cls == "QLabel" and widget.prop("buddy") and widget.prop("text")]
    if not rows:
        sys.exit(f"generate_captions: {window.path} has no labelled fields")
    lines = [
        "// Generated at build time by generate_captions.py from the calculator window's layout; do not edit.",
        '#include "EntryCaptionsTable.h"',
        "",
        "namespace pricelist {",
        "",
        "const FieldCaption kFieldCaptions[] = {",
    ]
    for field, caption in rows:
        lines.append(f"    {{{layout_data.cpp_string(field)}, {layout_data.cpp_string(caption)}}},")
    lines += ["};", f"const std::size_t kFieldCaptionCount = {len(rows)};", "", "} // namespace pricelist", ""]
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
