#!/usr/bin/env python3
"""Writes the Win32 shell's layout tables and resource script from the
layout data as layout/layout_data.py reads it: the calculator window
(Unit1.ui), the dialogs' shared frame (InfoDialog.ui) with their bodies
(Formula.ui, about.ui), the colour scheme, the menu commands, the picture
labels' pictures and the image lists. What a Win32 window cannot show as the
layout says is refused, so a layout never silently loses a property on
Windows.

    generate_layout.py RESOURCES_DIR OUT_DIR [--convert PROGRAM]

writes OUT_DIR/Layouts.generated.cpp with LayoutCounts.generated.h,
OUT_DIR/Resources.generated.rc and the
icons the resource script names (OUT_DIR/icons/*.ico, made with ImageMagick).
"""
import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "layout"))
import layout_data  # noqa: E402
from layout_data import LayoutError, cpp_string, refuse  # noqa: E402

# Control IDs the end-to-end tests find controls by: a name's prefix and
# number give its ID on the calculator window.
ID_BASES = {"Edit": 100, "Label": 200, "Button": 300, "Panel": 400}
# A dialog's own controls, other than its glyph button (IDOK).
DIALOG_ID_BASE = 1000
IDOK = 1

# How each layout font is asked of Windows: face, LOGFONT height at 96 dpi,
# bold. "MS Sans Serif 13px" is the 13 px line of that face's smallest size,
# so its cell height (positive) is asked; the others name character heights.
FONTS = {
    "MS Sans Serif 13px": ("MS Sans Serif", 13, False),
    "MS Sans Serif 19px bold": ("MS Sans Serif", -19, True),
    "宋体 12px": ("宋体", -12, False),
    "宋体 10px": ("宋体", -10, False),
}

STRING_BASE = 2000
IMAGE_LIST_BASES = {"ImageList1": 1100, "ImageList2": 1200}
GLYPH_BASE = 1300
# Each picture label's picture, and its twice-sized one at the next ID.
PICTURE_BASE = 1500

BEVEL_LINE = re.compile(r"^QFrame#(\w+) \{ border: none; border-top: 1px solid rgb\((\d+), (\d+), (\d+)\); \}$")


class Strings:
    """The string table: each distinct text once."""

    def __init__(self):
        self.ids = {}

    def id(self, text):
        if text not in self.ids:
            self.ids[text] = STRING_BASE + len(self.ids)
        return self.ids[text]


class Control:
    def __init__(self, kind, name, where):
        self.kind = kind
        self.name = name
        self.where = where
        self.id = 0
        self.parent = None
        self.rect = (0, 0, 0, 0)
        self.caption = None
        self.font = None
        self.colour = None
        self.read_only = False
        self.max_length = 0
        self.picture = 0
        self.bevel = "None"
        self.line_colour = None
        self.is_default = False
        self.buddy = None
        self.accessible_name = None
        self.children = []

    @property
    def tab_stop(self):
        return self.kind in ("Edit", "Button", "GlyphButton")


def read_widget(widget, colours, pictures):
    cls = widget.cls
    name = widget.name
    here = widget.where
    props = widget.props
    if "geometry" not in props:
        refuse(here, f"{name}: no geometry")
    rect = widget.prop("geometry")

    if cls == "QLabel":
        if "scaledContents" in props:
            if not widget.prop("scaledContents") or "text" in props:
                refuse(here, f"{name}: a picture label is scaled and has no text")
            if widget.prop("alignment") != "Qt::AlignCenter":
                refuse(here, f"{name}: a picture label is centred")
            control = Control("Picture", name, here)
            control.picture = pictures.label_picture(name)
        else:
            if "alignment" in props:
                refuse(here, f"{name}: alignment on a text label")
            control = Control("Label", name, here)
            control.caption = widget.prop("text", "")
            control.buddy = widget.prop("buddy")
    elif cls == "QLineEdit":
        control = Control("Edit", name, here)
        control.read_only = widget.prop("readOnly", False)
        control.max_length = widget.prop("maxLength", 0)
        control.accessible_name = widget.prop("accessibleName")
    elif cls == "QFrame":
        if "styleSheet" in props:
            match = BEVEL_LINE.match(widget.prop("styleSheet"))
            if not match or match.group(1) != name or set(props) != {"geometry", "styleSheet"}:
                refuse(here, f"{name}: a frame's style sheet may only draw a line along its top edge")
            control = Control("Bevel", name, here)
            r, g, b = (int(match.group(i)) for i in (2, 3, 4))
            control.line_colour = (r << 16) | (g << 8) | b
        else:
            if widget.prop("frameShape") != "QFrame::Panel":
                refuse(here, f"{name}: a frame is a panel")
            kinds = {"QFrame::Raised": "Raised", "QFrame::Sunken": "Lowered"}
            if widget.prop("frameShadow") not in kinds:
                refuse(here, f"{name}: a panel is raised or sunken")
            if widget.prop("lineWidth", 1) != 1:
                refuse(here, f"{name}: a panel's bevel is one line wide")
            control = Control("Panel", name, here)
            control.bevel = kinds[widget.prop("frameShadow")]
    elif cls == "QPushButton":
        control = Control("Button", name, here)
        control.caption = widget.prop("text", "")
        control.is_default = widget.prop("default", False)
        # Win32 buttons have no auto-default: autoDefault is left to the dialog manager.
        if "icon" in props:
            control.kind = "GlyphButton"
            control.picture = pictures.glyph(widget.prop("icon")[2:])
    else:
        refuse(here, f"{name}: a {cls} cannot be placed here")

    control.rect = rect
    control.font = widget.prop("layoutFont")
    if "systemColour" in props:
        control.colour = colours[widget.prop("systemColour")]

    for child in widget.children:
        if control.kind != "Panel":
            refuse(child.where, f"{child.name}: only panels hold other controls")
        sub = read_widget(child, colours, pictures)
        sub.parent = control
        control.children.append(sub)
    return control


def flatten(controls):
    for control in controls:
        yield control
        yield from flatten(control.children)


def creation_order(controls, tab_order):
    """Siblings in tab order (a panel where its first tab stop is), each
    label with a buddy just before the control it names, so that a screen
    reader takes the label as the control's name; then labels without a
    buddy. Children follow their panel."""

    def first_tab(control):
        stops = [tab_order[c.name] for c in flatten([control]) if c.name in tab_order]
        return min(stops) if stops else None

    ordered = []
    stops = sorted((c for c in controls if first_tab(c) is not None), key=first_tab)
    buddies = {c.buddy: c for c in controls if c.kind == "Label" and c.buddy}
    for control in stops:
        if control.name in buddies:
            ordered.append(buddies.pop(control.name))
        ordered.append(control)
    for control in controls:
        if control not in ordered:
            if control.kind == "Label" and control.buddy and control.buddy in buddies:
                refuse(control.where, f"buddy {control.buddy!r} is no control of the same panel")
            ordered.append(control)
    result = []
    for control in ordered:
        result.append(control)
        result.extend(creation_order(control.children, tab_order))
    return result


class Pictures:
    """The icons of the resource script: each picture with the twice-sized
    one beside it, in the sizes of 100 to 200 %."""

    def __init__(self, resources, out_dir, convert, label_pictures):
        self.resources = resources
        self.out_dir = out_dir
        self.convert = convert
        self.icons = []  # (resource name or id, ico path)
        self.glyphs = {}
        self.label_pictures = label_pictures  # label -> file under resources/
        self.data = []  # (resource id, file) of the pictures kept as they are

    def icon(self, resource_id, picture, base_size):
        source = os.path.join(self.resources, picture)
        if not os.path.isfile(source):
            refuse(picture, "no such picture")
        stem, ext = os.path.splitext(source)
        large = stem + "@2x" + ext
        if not os.path.isfile(large):
            refuse(picture, "no twice-sized picture beside it")
        name = re.sub(r"[^A-Za-z0-9]+", "-", picture)
        target = os.path.join(self.out_dir, "icons", f"{resource_id}-{name}.ico")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # The picture as drawn, twice its size as drawn, and the sizes in
        # between resampled from the large one: 125 %, 150 % (and, for the
        # main icon's small form, half size).
        sizes = sorted({base_size * 5 // 4, base_size * 3 // 2} | ({base_size // 2} if base_size > 16 else set()))
        command = [self.convert, source, large]
        for size in sizes:
            command += ["(", large, "-resize", f"{size}x{size}", ")"]
        command += ["-depth", "8", target]
        subprocess.run(command, check=True)
        self.icons.append((resource_id, target))

    def label_picture(self, label):
        """The RCDATA ID of a picture label's picture; its twice-sized one
        is the next ID."""
        file = self.label_pictures[label]
        for resource_id, kept in self.data:
            if kept == file:
                return resource_id
        resource_id = PICTURE_BASE + 2 * (len(self.data) // 2)
        self.data.append((resource_id, file))
        self.data.append((resource_id + 1, layout_data.large_file(file)))
        return resource_id

    def glyph(self, picture):
        if picture not in self.glyphs:
            self.glyphs[picture] = GLYPH_BASE + len(self.glyphs)
            self.icon(self.glyphs[picture], picture, 16)
        return self.glyphs[picture]


def check_accessible_names(controls):
    # The Win32 shell gives an entry its name through its buddy label.
    labels = {c.buddy: c.caption for c in controls if c.kind == "Label" and c.buddy}
    for control in controls:
        if control.accessible_name is not None and labels.get(control.name) != control.accessible_name:
            refuse(control.where, "accessible name differs from its buddy label's text")


def assign_contract_ids(controls):
    for control in controls:
        match = re.fullmatch(r"([A-Za-z]+)(\d+)", control.name)
        if not match or match.group(1) not in ID_BASES:
            refuse(control.where, "no control ID for this name")
        control.id = ID_BASES[match.group(1)] + int(match.group(2))


def read_form1(data, pictures, strings):
    form = data.forms["Unit1"]
    root = form.root
    where = root.where
    if root.cls != "QMainWindow":
        refuse(where, "the calculator window is a QMainWindow")
    central = [w for w in root.children if w.cls == "QWidget"]
    bars = [w for w in root.children if w.cls == "QMenuBar"]
    if len(central) != 1 or len(bars) != 1 or len(root.children) != 2:
        refuse(where, "a main window holds one central widget and one menu bar")
    central = central[0]
    if central.props:
        refuse(central.where, "the central widget carries no properties")
    controls = [read_widget(w, data.colours, pictures) for w in central.children]
    every = list(flatten(controls))
    assign_contract_ids(every)
    check_accessible_names(every)
    tab_order = {name: index for index, name in enumerate(form.tabstops)}
    for control in every:
        if control.tab_stop and control.name not in tab_order:
            refuse(control.where, f"{control.name}: no place in the tab order")
        if control.name in tab_order and not control.tab_stop:
            refuse(control.where, f"{control.name}: in the tab order, but takes no focus")

    # The menu bar is part of the designed height; Windows draws it outside
    # the client area.
    bar_height = bars[0].prop("geometry")[3]
    x, y, width, height = root.prop("geometry")
    window = {
        "className": form.class_name,
        "caption": root.prop("windowTitle", ""),
        "rect": (x, y, width, height - bar_height),
        "font": root.prop("layoutFont"),
        "colour": data.colours[root.prop("systemColour")],
        "controls": creation_order(controls, tab_order),
    }

    menu_rows = []
    for title in data.menu_titles:
        menu_rows.append(("MainMenu1", title.name, 0, title.caption, title.image, 0))
        for item in title.items:
            menu_rows.append(("MainMenu1", item.name, item.command, item.caption, item.image, 1))
    for item in data.menu_items:
        if item.menu == "PopupMenu1":
            menu_rows.append(("PopupMenu1", item.name, item.command, item.caption, item.image, 0))
    return window, menu_rows


def read_dialog(data, body_name, colours, pictures):
    frame_form = data.forms["InfoDialog"]
    body_form = data.forms[body_name]
    root, body = frame_form.root, body_form.root
    if root.cls != "QDialog":
        refuse(root.where, "a dialog's frame is a QDialog")
    if body.cls != "QWidget":
        refuse(body.where, "a dialog's body is a QWidget")
    frame = [read_widget(w, colours, pictures) for w in root.children]
    labels = [read_widget(w, colours, pictures) for w in body.children]
    for label in labels:
        if label.kind != "Label":
            refuse(label.where, f"{label.name}: a dialog's body holds labels")
    fwidth, fheight = root.prop("geometry")[2:]
    if body.prop("geometry")[2:] != (fwidth, fheight):
        refuse(body.where, "the body's size differs from the dialog's")
    every = list(flatten(frame + labels))
    defaults = [c for c in every if c.kind == "GlyphButton" and c.is_default]
    if len(defaults) != 1:
        refuse(root.where, "a dialog has one glyph button as its default button")
    next_id = DIALOG_ID_BASE
    for control in every:
        if control is defaults[0]:
            control.id = IDOK
        else:
            control.id = next_id
            next_id += 1
    if not re.fullmatch(r"T\w+", body_form.class_name):
        refuse(body.where, "a window class starts with T")
    return {
        "className": body_form.class_name,
        "caption": body.prop("windowTitle", ""),
        "rect": (-1, -1, fwidth, fheight),
        "font": root.prop("layoutFont"),
        "colour": colours[root.prop("systemColour")],
        "controls": creation_order(frame + labels, {defaults[0].name: 0}),
    }


def rc_string(text):
    out = []
    escaped = False
    for ch in text:
        if ch == '"':
            out.append('""')
            escaped = False
        elif 32 <= ord(ch) < 127 and ch != "\\" and not (escaped and ch in "0123456789abcdefABCDEF"):
            out.append(ch)
            escaped = False
        else:
            if ord(ch) >= 0x10000:
                raise LayoutError(f"{text!r}: a character outside the basic plane")
            out.append("\\x%04X" % ord(ch))
            escaped = True
    return 'L"' + "".join(out) + '"'


FONT_ORDER = list(FONTS)


def font_index(name):
    return -1 if name is None else FONT_ORDER.index(name)


def write_cpp(path, windows, menu_rows, strings, image_lists):
    lines = [
        "// Generated by generate_layout.py from the layout data; do not edit.",
        '#include "LayoutData.h"',
        "",
        "namespace layout {",
        "",
        "const Font kFonts[kFontCount] = {",
    ]
    for name, (face, height, bold) in FONTS.items():
        lines.append(f"    {{L{cpp_string(face)}, {height}, {'true' if bold else 'false'}}}, // {name}")
    lines.append("};")
    lines.append("")
    for variable, window in windows:
        controls = window["controls"]
        index = {id(c): i for i, c in enumerate(controls)}
        lines.append(f"static const Control k{variable}Controls[] = {{")
        for c in controls:
            parent = -1 if c.parent is None else index[id(c.parent)]
            caption = 0 if c.caption is None else strings.id(c.caption)
            colour = -1 if c.colour is None else c.colour
            line_colour = -1 if c.line_colour is None else c.line_colour
            x, y, w, h = c.rect
            lines.append(
                f"    {{Kind::{c.kind}, {cpp_string(c.name)}, {c.id}, {parent}, {{{x}, {y}, {w}, {h}}}, {caption}, "
                f"{font_index(c.font)}, {colour:#x}, {'true' if c.read_only else 'false'}, {c.max_length}, "
                f"{c.picture}, Bevel::{c.bevel}, {line_colour:#x}, {'true' if c.tab_stop else 'false'}, "
                f"{'true' if c.is_default else 'false'}}},"
                .replace("-0x1,", "-1,"))
        lines.append("};")
        x, y, w, h = window["rect"]
        lines.append(
            f"const Window k{variable} = {{L{cpp_string(window['className'])}, {strings.id(window['caption'])}, "
            f"{{{x}, {y}, {w}, {h}}}, {font_index(window['font'])}, {window['colour']:#x}, "
            f"k{variable}Controls, {len(controls)}}};")
        lines.append("")
    lines.append("const MenuItem kMenuItems[kMenuItemCount] = {")
    for menu, name, command, caption, image, depth in menu_rows:
        lines.append(f"    {{Menu::{menu}, {cpp_string(name)}, {command}, {strings.id(caption)}, {image}, {depth}}},")
    lines.append("};")
    lines.append("")
    for name, ids in image_lists.items():
        lines.append(f"const int k{name}[k{name}Count] = {{{', '.join(str(i) for i in ids)}}};")
    lines += ["", "} // namespace layout", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


def write_counts(path, menu_rows, image_lists):
    lines = [
        "// Generated by generate_layout.py from the layout data; do not edit.",
        "#pragma once",
        "#include <cstddef>",
        "",
        "namespace layout {",
        f"inline constexpr std::size_t kFontCount = {len(FONTS)};",
        f"inline constexpr std::size_t kMenuItemCount = {len(menu_rows)};",
    ]
    for name, ids in image_lists.items():
        lines.append(f"inline constexpr std::size_t k{name}Count = {len(ids)};")
    lines += ["} // namespace layout", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


def write_rc(path, strings, pictures, title):
    lines = ["// Generated by generate_layout.py from the layout data; do not edit.", "",
             "// The calculator window's title names the program in its version information.",
             f"#define PRICECALC_WINDOW_TITLE {rc_string(title)}", ""]
    for resource, ico in pictures.icons:
        lines.append(f'{resource} ICON "{ico}"')
    for resource, file in pictures.data:
        lines.append(f'{resource} RCDATA "{os.path.abspath(os.path.join(pictures.resources, file))}"')
    lines += ["", "STRINGTABLE", "BEGIN"]
    for text, number in strings.ids.items():
        lines.append(f"    {number}, {rc_string(text)}")
    lines += ["END", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


def generate(resources, out_dir, convert):
    data = layout_data.read(resources)
    for font in layout_data.LAYOUT_FONTS:
        if font not in FONTS:
            refuse("generate_layout.py", f"no Windows font for the layout font {font!r}")
    pictures = Pictures(resources, out_dir, convert, data.pictures)
    strings = Strings()
    image_lists = {}
    for name, base in IMAGE_LIST_BASES.items():
        image_lists[name] = []
        for index, picture in enumerate(data.image_lists[name]):
            pictures.icon(base + index, picture, 16)
            image_lists[name].append(base + index)
    pictures.icon("MAINICON", "images/MAINICON.png", 32)

    form1, menu_rows = read_form1(data, pictures, strings)
    formula = read_dialog(data, "Formula", data.colours, pictures)
    about = read_dialog(data, "about", data.colours, pictures)
    os.makedirs(out_dir, exist_ok=True)
    windows = [("Form1", form1), ("Formulafrm", formula), ("aboutfrm", about)]
    write_cpp(os.path.join(out_dir, "Layouts.generated.cpp"), windows, menu_rows, strings, image_lists)
    write_counts(os.path.join(out_dir, "LayoutCounts.generated.h"), menu_rows, image_lists)
    write_rc(os.path.join(out_dir, "Resources.generated.rc"), strings, pictures, form1["caption"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("resources")
    parser.add_argument("out_dir")
    parser.add_argument("--convert", default="convert")
    args = parser.parse_args()
    try:
        generate(args.resources, args.out_dir, args.convert)
    except LayoutError as error:
        print(f"generate_layout.py: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
