#!/usr/bin/env python3
"""Writes the captions of the calculator window's labels, by the field each
labels (its buddy), from the window's layout into a C++ source: the price
list recognises its columns by the same captions the window shows."""
import sys
import xml.etree.ElementTree as ET


def main(layout, output):
    rows = []
    for widget in ET.parse(layout).iter("widget"):
        if widget.get("class") != "QLabel":
            continue
        text = widget.find("./property[@name='text']/string")
        buddy = widget.find("./property[@name='buddy']/cstring")
        if text is None or buddy is None:
            continue
        rows.append((buddy.text, text.text))
    if not rows:
        sys.exit(f"generate_captions: {layout} has no labelled fields")
    lines = [
        "// Generated at build time by generate_captions.py from the calculator window's layout; do not edit.",
        '#include "EntryCaptionsTable.h"',
        "",
        "namespace pricelist {",
        "",
        "const FieldCaption kFieldCaptions[] = {",
    ]
    for field, caption in rows:
        escaped = caption.replace("\\", "\\\\").replace('"', '\\"')
        lines.append(f'    {{"{field}", "{escaped}"}},')
    lines += ["};", f"const std::size_t kFieldCaptionCount = {len(rows)};", "", "} // namespace pricelist", ""]
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
