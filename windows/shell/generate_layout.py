#!/usr/bin/env python3
"""Writes the Win32 shell's layout tables and resource script from the
desktop's layout data: the calculator window (Unit1.ui), the dialogs' shared
frame (InfoDialog.ui) with their bodies (Formula.ui, about.ui), the colour
scheme and the image lists. Anything the generator does not know is refused,
so a layout never silently loses a property on Windows.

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
import xml.etree.ElementTree as ET


class LayoutError(Exception):
    pass


# Control IDs the end-to-end tests find controls by: a name's prefix and
# number give its ID on the calculator window.
ID_BASES = {"Edit": 100, "Label": 200, "Button": 300, "Panel": 400}
# Command IDs of the menu items.
MENU_COMMANDS = {"N1": 501, "H1": 502, "X1": 503, "N3": 504, "N4": 505}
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

# The properties each widget class may carry. Values are checked where used.
KNOWN_PROPERTIES = {
    "QMainWindow": {"geometry", "windowTitle", "layoutFont", "systemColour"},
    "QWidget": {"geometry", "windowTitle", "layoutFont", "systemColour"},
    "QDialog": {"geometry", "layoutFont", "systemColour"},
    "QLabel": {"geometry", "text", "buddy", "layoutFont", "scaledContents", "alignment"},
    "QLineEdit": {"geometry", "readOnly", "maxLength", "accessibleName", "systemColour"},
    "QFrame": {"geometry", "frameShape", "frameShadow", "lineWidth", "styleSheet"},
    "QPushButton": {"geometry", "text", "layoutFont", "autoDefault", "default", "icon"},
    "QMenuBar": {"geometry"},
    "QMenu": {"title", "imageIndex"},
}
ACTION_PROPERTIES = {"text", "imageIndex"}

BEVEL_LINE = re.compile(r"^QFrame#(\w+) \{ border: none; border-top: 1px solid rgb\((\d+), (\d+), (\d+)\); \}$")


def refuse(where, what):
    raise LayoutError(f"{where}: {what}")


def read_colours(path):
    colours = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            match = re.fullmatch(r"(\w+) = #([0-9A-Fa-f]{6})", line)
            if not match:
                refuse(f"{path}:{number}", f"not a colour line: {line!r}")
            colours[match.group(1)] = int(match.group(2), 16)
    return colours


def read_image_list(path):
    entries = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.strip()
            if line and not line.startswith("#"):
                entries.append(line)
    if not entries:
        refuse(path, "an empty image list")
    return entries


class Strings:
    """The string table: each distinct text once."""

    def __init__(self):
        self.ids = {}

    def id(self, text):
        if text not in self.ids:
            self.ids[text] = STRING_BASE + len(self.ids)
        return self.ids[text]


def properties_of(element, where, allowed):
    props = {}
    for prop in element.findall("property"):
        name = prop.get("name")
        if name not in allowed:
            refuse(where, f"unknown property {name!r}")
        if len(prop) != 1:
            refuse(where, f"property {name!r} has no single value")
        props[name] = prop[0]
    return props


def text_value(value, where):
    if value.tag not in ("string", "cstring"):
        refuse(where, f"expected a string, found <{value.tag}>")
    return value.text or ""


def bool_value(value, where):
    if value.tag != "bool" or value.text not in ("true", "false"):
        refuse(where, "expected true or false")
    return value.text == "true"


def number_value(value, where):
    if value.tag != "number" or not re.fullmatch(r"\d+", value.text or ""):
        refuse(where, "expected a number")
    return int(value.text)


def rect_value(value, where):
    if value.tag != "rect":
        refuse(where, "geometry is no rect")
    parts = {child.tag: int(child.text) for child in value}
    if set(parts) != {"x", "y", "width", "height"}:
        refuse(where, "geometry without x, y, width and height")
    return parts["x"], parts["y"], parts["width"], parts["height"]


def font_value(value, where):
    name = text_value(value, where)
    if name not in FONTS:
        refuse(where, f"unknown layout font {name!r}")
    return name


def colour_value(value, where, colours):
    name = text_value(value, where)
    if name not in colours:
        refuse(where, f"unknown system colour {name!r}")
    return colours[name]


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


def read_widget(widget, where, colours, pictures):
    cls = widget.get("class")
    name = widget.get("name")
    here = f"{where}: {name}"
    if cls not in KNOWN_PROPERTIES or cls in ("QMainWindow", "QDialog", "QMenuBar", "QMenu"):
        refuse(here, f"unknown widget class {cls!r}")
    props = properties_of(widget, here, KNOWN_PROPERTIES[cls])
    if "geometry" not in props:
        refuse(here, "no geometry")
    rect = rect_value(props["geometry"], here)

    if cls == "QLabel":
        picture = "scaledContents" in props
        if picture:
            if not bool_value(props["scaledContents"], here) or "text" in props:
                refuse(here, "a picture label is scaled and has no text")
            if "alignment" not in props or props["alignment"].text != "Qt::AlignCenter":
                refuse(here, "a picture label is centred")
            control = Control("Picture", name, here)
        else:
            if "alignment" in props:
                refuse(here, "alignment on a text label")
            control = Control("Label", name, here)
            control.caption = text_value(props["text"], here) if "text" in props else ""
            if "buddy" in props:
                control.buddy = text_value(props["buddy"], here)
    elif cls == "QLineEdit":
        control = Control("Edit", name, here)
        if "readOnly" in props:
            control.read_only = bool_value(props["readOnly"], here)
        if "maxLength" in props:
            control.max_length = number_value(props["maxLength"], here)
        if "accessibleName" in props:
            control.accessible_name = text_value(props["accessibleName"], here)
    elif cls == "QFrame":
        if "styleSheet" in props:
            match = BEVEL_LINE.match(text_value(props["styleSheet"], here))
            if not match or match.group(1) != name or set(props) != {"geometry", "styleSheet"}:
                refuse(here, "a frame's style sheet may only draw a line along its top edge")
            control = Control("Bevel", name, here)
            r, g, b = (int(match.group(i)) for i in (2, 3, 4))
            control.line_colour = (r << 16) | (g << 8) | b
        else:
            shape = props.get("frameShape")
            if shape is None or shape.text != "QFrame::Panel":
                refuse(here, "a frame is a panel")
            shadow = props.get("frameShadow")
            kinds = {"QFrame::Raised": "Raised", "QFrame::Sunken": "Lowered"}
            if shadow is None or shadow.text not in kinds:
                refuse(here, "a panel is raised or sunken")
            if "lineWidth" in props and number_value(props["lineWidth"], here) != 1:
                refuse(here, "a panel's bevel is one line wide")
            control = Control("Panel", name, here)
            control.bevel = kinds[shadow.text]
    elif cls == "QPushButton":
        control = Control("Button", name, here)
        control.caption = text_value(props["text"], here)
        if "default" in props:
            control.is_default = bool_value(props["default"], here)
        if "autoDefault" in props:
            bool_value(props["autoDefault"], here)  # Win32 buttons have no auto-default
        if "icon" in props:
            normal = props["icon"].find("normaloff")
            if props["icon"].tag != "iconset" or normal is None or not normal.text.startswith(":/"):
                refuse(here, "a button's icon is one picture of the resources")
            control.kind = "GlyphButton"
            control.picture = pictures.glyph(normal.text[2:])
    else:
        refuse(here, f"unknown widget class {cls!r}")

    control.rect = rect
    if "layoutFont" in props:
        control.font = font_value(props["layoutFont"], here)
    if "systemColour" in props:
        control.colour = colour_value(props["systemColour"], here, colours)

    for child in widget:
        if child.tag == "widget":
            if control.kind != "Panel":
                refuse(here, "only panels hold other controls")
            sub = read_widget(child, where, colours, pictures)
            sub.parent = control
            control.children.append(sub)
        elif child.tag not in ("property",):
            refuse(here, f"unknown element <{child.tag}>")
    return control


def read_root(path, colours, pictures, root_classes):
    where = os.path.basename(path)
    tree = ET.parse(path)
    ui = tree.getroot()
    for child in ui:
        if child.tag not in ("class", "widget", "tabstops", "resources", "connections", "action"):
            refuse(where, f"unknown element <{child.tag}>")
        if child.tag in ("resources", "connections") and len(child):
            refuse(where, f"<{child.tag}> is not used by any shell")
    root = ui.find("widget")
    if root.get("class") not in root_classes:
        refuse(where, f"unknown window class {root.get('class')!r}")
    props = properties_of(root, where, KNOWN_PROPERTIES[root.get("class")])
    return ui, root, props, where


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

    def __init__(self, resources, out_dir, convert):
        self.resources = resources
        self.out_dir = out_dir
        self.convert = convert
        self.icons = []  # (resource name or id, ico path)
        self.glyphs = {}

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


def read_tab_order(ui, where, names):
    order = {}
    tabstops = ui.find("tabstops")
    if tabstops is not None:
        for index, stop in enumerate(tabstops):
            if stop.text not in names:
                refuse(where, f"tab stop {stop.text!r} is no control")
            order[stop.text] = index
    return order


def read_form1(path, colours, pictures, image_list1, strings):
    ui, root, props, where = read_root(path, colours, pictures, {"QMainWindow"})
    central = [w for w in root.findall("widget") if w.get("class") == "QWidget"]
    bars = [w for w in root.findall("widget") if w.get("class") == "QMenuBar"]
    if len(central) != 1 or len(bars) != 1 or len(root.findall("widget")) != 2:
        refuse(where, "a main window holds one central widget and one menu bar")
    central = central[0]
    if len(central.findall("property")):
        refuse(where, "the central widget carries no properties")
    controls = [read_widget(w, where, colours, pictures) for w in central.findall("widget")]
    every = list(flatten(controls))
    assign_contract_ids(every)
    check_accessible_names(every)
    tab_order = read_tab_order(ui, where, {c.name for c in every})
    for control in every:
        if control.tab_stop and control.name not in tab_order:
            refuse(control.where, "no place in the tab order")

    # The menu bar is part of the designed height; Windows draws it outside
    # the client area.
    bar_props = properties_of(bars[0], where, KNOWN_PROPERTIES["QMenuBar"])
    bar_height = rect_value(bar_props["geometry"], where)[3]
    x, y, width, height = rect_value(props["geometry"], where)
    window = {
        "className": "TForm1",
        "caption": text_value(props["windowTitle"], where),
        "rect": (x, y, width, height - bar_height),
        "font": font_value(props["layoutFont"], where),
        "colour": colour_value(props["systemColour"], where, colours),
        "controls": creation_order(controls, tab_order),
    }

    actions = {}
    for action in ui.iter("action"):
        name = action.get("name")
        aprops = properties_of(action, f"{where}: {name}", ACTION_PROPERTIES)
        if name not in MENU_COMMANDS:
            refuse(f"{where}: {name}", "no command ID for this menu item")
        actions[name] = aprops
    if len(list(root.iter("action"))) != len(list(ui.iter("action"))):
        refuse(where, "an action inside a widget")

    def image_of(item_props, here):
        if "imageIndex" not in item_props:
            return -1
        index = number_value(item_props["imageIndex"], here)
        if index >= len(image_list1):
            refuse(here, f"image {index} is not in ImageList1")
        return index

    menu_rows = []
    placed = set()
    for child in bars[0]:
        if child.tag == "property":
            continue
        if child.tag == "addaction":
            continue
        if child.tag != "widget" or child.get("class") != "QMenu":
            refuse(where, "a menu bar holds menus")
        here = f"{where}: {child.get('name')}"
        mprops = properties_of(child, here, KNOWN_PROPERTIES["QMenu"])
        menu_rows.append(("MainMenu1", child.get("name"), 0, text_value(mprops["title"], here),
                          image_of(mprops, here), 0))
        for entry in child:
            if entry.tag == "property":
                continue
            if entry.tag != "addaction" or entry.get("name") not in actions:
                refuse(here, "a menu holds actions of the layout")
            name = entry.get("name")
            placed.add(name)
            aprops = actions[name]
            menu_rows.append(("MainMenu1", name, MENU_COMMANDS[name], text_value(aprops["text"], here),
                              image_of(aprops, here), 1))
    # The actions on no menu of the bar are the tray icon's popup menu.
    for name, aprops in actions.items():
        if name not in placed:
            here = f"{where}: {name}"
            menu_rows.append(("PopupMenu1", name, MENU_COMMANDS[name], text_value(aprops["text"], here),
                              image_of(aprops, here), 0))
    return window, menu_rows


def read_dialog(frame_path, body_path, colours, pictures):
    ui, root, props, where = read_root(frame_path, colours, pictures, {"QDialog"})
    frame = [read_widget(w, where, colours, pictures) for w in root.findall("widget")]
    bui, body, bprops, bwhere = read_root(body_path, colours, pictures, {"QWidget"})
    if set(bprops) - {"geometry", "windowTitle"}:
        refuse(bwhere, "a dialog's body only adds its title and labels")
    labels = [read_widget(w, bwhere, colours, pictures) for w in body.findall("widget")]
    for label in labels:
        if label.kind != "Label":
            refuse(label.where, "a dialog's body holds labels")
    fx, fy, fwidth, fheight = rect_value(props["geometry"], where)
    if rect_value(bprops["geometry"], bwhere)[2:] != (fwidth, fheight):
        refuse(bwhere, "the body's size differs from the dialog's")
    every = list(flatten(frame + labels))
    defaults = [c for c in every if c.kind == "GlyphButton" and c.is_default]
    if len(defaults) != 1:
        refuse(where, "a dialog has one glyph button as its default button")
    next_id = DIALOG_ID_BASE
    for control in every:
        if control is defaults[0]:
            control.id = IDOK
        else:
            control.id = next_id
            next_id += 1
    return {
        "className": root_class_name(body_path, bui),
        "caption": text_value(bprops["windowTitle"], bwhere),
        "rect": (-1, -1, fwidth, fheight),
        "font": font_value(props["layoutFont"], where),
        "colour": colour_value(props["systemColour"], where, colours),
        "controls": creation_order(frame + labels, {defaults[0].name: 0}),
    }


def root_class_name(path, ui):
    name = ui.findtext("class")
    if not name or not re.fullmatch(r"T\w+", name):
        refuse(os.path.basename(path), "a window class starts with T")
    return name


def cpp_string(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            out.append("\\u%04X" % ord(ch) if ord(ch) < 0x10000 else "\\U%08X" % ord(ch))
    return '"' + "".join(out) + '"'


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
    lines += ["", "STRINGTABLE", "BEGIN"]
    for text, number in strings.ids.items():
        lines.append(f"    {number}, {rc_string(text)}")
    lines += ["END", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


def generate(resources, out_dir, convert):
    colours = read_colours(os.path.join(resources, "layouts", "SystemColours.txt"))
    pictures = Pictures(resources, out_dir, convert)
    strings = Strings()
    image_lists = {}
    lists = {}
    for name, base in IMAGE_LIST_BASES.items():
        entries = read_image_list(os.path.join(resources, "imagelists", f"{name}.txt"))
        lists[name] = entries
        image_lists[name] = []
        for index, picture in enumerate(entries):
            pictures.icon(base + index, picture, 16)
            image_lists[name].append(base + index)
    pictures.icon("MAINICON", "images/MAINICON.png", 32)

    form1, menu_rows = read_form1(os.path.join(resources, "Unit1.ui"), colours, pictures, lists["ImageList1"], strings)
    frame = os.path.join(resources, "InfoDialog.ui")
    formula = read_dialog(frame, os.path.join(resources, "Formula.ui"), colours, pictures)
    about = read_dialog(frame, os.path.join(resources, "about.ui"), colours, pictures)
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
    except (LayoutError, ET.ParseError) as error:
        print(f"generate_layout.py: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
