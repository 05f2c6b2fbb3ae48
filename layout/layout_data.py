#!/usr/bin/env python3
"""The one reader of the layout data: the Designer forms (*.ui), the tables
beside them (layouts/*.txt) and the image lists (imagelists/*.txt) under
resources/. It reads and checks them once, for every shell, and refuses what
it does not know, naming the file and the line: an unknown element, class,
property, font, colour, table row or value, a name given twice.

The shells' own generators (windows/shell/generate_layout.py,
web/generate_page.py) take their data from read(); run as a program it
writes the C++ header every shell includes: the menu commands, the image
lists, the system colours, the picture labels' pictures and the About
dialog's build values.

    layout_data.py RESOURCES_DIR OUT_HEADER

The tray icon's own table (layouts/TrayIcon1.txt) is read by the tray
component, whose properties it is.
"""
import os
import re
import sys
import xml.parsers.expat


class LayoutError(Exception):
    pass


def refuse(where, what):
    raise LayoutError(f"{where}: {what}")


# The number of the first menu command; the actions of the calculator window
# are numbered from it in the order the layout declares them.
FIRST_MENU_COMMAND = 501
# What a menu action may do, as MenuCommands.txt names it.
MENU_ACTIONS = ("ShowFormula", "ShowAbout", "Close")
# What an About label may end with, as AboutValues.txt names it.
BUILD_VALUES = ("version", "email", "website")
# The layout fonts every shell knows how to draw.
LAYOUT_FONTS = ("MS Sans Serif 13px", "MS Sans Serif 19px bold", "宋体 12px", "宋体 10px")
IMAGE_LISTS = ("ImageList1", "ImageList2")
FORMS = ("Unit1", "InfoDialog", "Formula", "about")
# The image list the menus' imageIndex refers to.
MENU_IMAGES = "ImageList1"

# The kind of value each property holds.
PROPERTY_KINDS = {
    "geometry": "rect", "windowTitle": "string", "text": "string", "title": "string",
    "accessibleName": "string", "layoutFont": "string", "systemColour": "string", "styleSheet": "string",
    "buddy": "cstring", "readOnly": "bool", "scaledContents": "bool", "autoDefault": "bool", "default": "bool",
    "maxLength": "number", "lineWidth": "number", "imageIndex": "number",
    "frameShape": "enum", "frameShadow": "enum", "alignment": "set", "icon": "iconset",
}
# The properties each widget class may carry.
KNOWN_PROPERTIES = {
    "QMainWindow": {"geometry", "windowTitle", "layoutFont", "systemColour"},
    "QDialog": {"geometry", "layoutFont", "systemColour"},
    "QWidget": {"geometry", "windowTitle"},
    "QLabel": {"geometry", "text", "buddy", "layoutFont", "scaledContents", "alignment"},
    "QLineEdit": {"geometry", "readOnly", "maxLength", "accessibleName", "systemColour"},
    "QFrame": {"geometry", "frameShape", "frameShadow", "lineWidth", "styleSheet"},
    "QPushButton": {"geometry", "text", "layoutFont", "autoDefault", "default", "icon"},
    "QMenuBar": {"geometry"},
    "QMenu": {"title", "imageIndex"},
    "action": {"text", "imageIndex"},
}
# The elements each element may hold.
CHILDREN = {
    "ui": {"class", "widget", "tabstops", "resources", "connections"},
    "widget": {"property", "widget", "addaction", "action"},
    "action": {"property"},
    "property": {"rect", "string", "cstring", "bool", "number", "enum", "set", "iconset"},
    "rect": {"x", "y", "width", "height"},
    "iconset": {"normaloff"},
    "tabstops": {"tabstop"},
}


# --- The XML, with the line of every element ---------------------------------

class Element:
    def __init__(self, tag, attributes, line):
        self.tag = tag
        self.attributes = attributes
        self.line = line
        self.children = []
        self.text = ""

    def get(self, name):
        return self.attributes.get(name)

    def all(self, tag):
        return [child for child in self.children if child.tag == tag]


def parse_xml(path):
    """The elements of an XML file, each with the line it starts on; text is
    kept for elements without children."""
    parser = xml.parsers.expat.ParserCreate("UTF-8")
    stack = [Element("", {}, 0)]

    def start(tag, attributes):
        element = Element(tag, attributes, parser.CurrentLineNumber)
        parent = stack[-1]
        if parent.tag and tag not in CHILDREN.get(parent.tag, ()):
            refuse(f"{path}:{element.line}", f"unknown element <{tag}> in <{parent.tag}>")
        parent.children.append(element)
        stack.append(element)

    def end(_tag):
        stack.pop()

    def text(data):
        stack[-1].text += data

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text
    try:
        with open(path, "rb") as source:
            parser.ParseFile(source)
    except xml.parsers.expat.ExpatError as error:
        refuse(f"{path}:{error.lineno}", xml.parsers.expat.ErrorString(error.code))
    except OSError as error:
        refuse(path, error.strerror)
    (root,) = stack[0].children
    if root.tag != "ui":
        refuse(f"{path}:{root.line}", "not a Designer form")
    return root


# --- Forms --------------------------------------------------------------------

class Property:
    def __init__(self, name, value, line):
        self.name = name
        self.value = value
        self.line = line


class Widget:
    """A widget or action of a form: its class, name, properties by name,
    the widgets it holds and the actions it adds, in file order."""

    def __init__(self, cls, name, where, line):
        self.cls = cls
        self.name = name
        self.where = where  # "file:line" of its element
        self.line = line
        self.props = {}
        self.children = []
        self.added = []  # names of the actions or menus it adds

    def prop(self, name, default=None):
        return self.props[name].value if name in self.props else default

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()


class Form:
    def __init__(self, path, class_name, root, actions, tabstops):
        self.path = path
        self.class_name = class_name
        self.root = root
        self.actions = actions  # name -> Widget, in file order
        self.tabstops = tabstops  # names, in order

    def widgets(self):
        return list(self.root.walk())

    def widget(self, name):
        for widget in self.root.walk():
            if widget.name == name:
                return widget
        return None


def property_value(path, element):
    name = element.get("name")
    where = f"{path}:{element.line}"
    if len(element.children) != 1:
        refuse(where, f"property {name!r} has no single value")
    (value,) = element.children
    kind = PROPERTY_KINDS[name]
    if value.tag != kind:
        refuse(where, f"property {name!r} holds <{kind}>, not <{value.tag}>")
    text = value.text.strip() if kind not in ("string", "cstring") else value.text
    if kind == "rect":
        parts = {child.tag: child.text.strip() for child in value.children}
        if set(parts) != {"x", "y", "width", "height"} or len(value.children) != 4 \
                or not all(re.fullmatch(r"-?\d+", part) for part in parts.values()):
            refuse(where, "geometry is x, y, width and height in whole pixels")
        return tuple(int(parts[axis]) for axis in ("x", "y", "width", "height"))
    if kind == "bool":
        if text not in ("true", "false"):
            refuse(where, f"property {name!r} is true or false")
        return text == "true"
    if kind == "number":
        if not re.fullmatch(r"\d+", text):
            refuse(where, f"property {name!r} is a whole number")
        return int(text)
    if kind == "iconset":
        if len(value.children) != 1:
            refuse(where, "an icon is one picture")
        return value.children[0].text.strip()
    return text


def read_widget(path, element, form_names, is_root=False):
    cls = element.get("class") if element.tag == "widget" else "action"
    name = element.get("name")
    where = f"{path}:{element.line}"
    if cls not in KNOWN_PROPERTIES:
        refuse(where, f"{name}: unknown widget class {cls!r}")
    if not name or not re.fullmatch(r"[A-Za-z]\w*", name):
        refuse(where, f"a widget's name is a word: {name!r}")
    if name in form_names:
        refuse(where, f"{name} given twice (first at line {form_names[name]})")
    form_names[name] = element.line
    widget = Widget(cls, name, where, element.line)
    for child in element.children:
        if child.tag == "property":
            key = child.get("name")
            if key not in KNOWN_PROPERTIES[cls]:
                refuse(f"{path}:{child.line}", f"{name}: unknown property {key!r} of {cls}")
            if key in widget.props:
                refuse(f"{path}:{child.line}", f"{name}: property {key!r} given twice")
            widget.props[key] = Property(key, property_value(path, child), child.line)
        elif child.tag == "widget":
            widget.children.append(read_widget(path, child, form_names))
        elif child.tag == "addaction":
            if cls not in ("QMenuBar", "QMenu"):
                refuse(f"{path}:{child.line}", f"{name}: only menus add actions")
            widget.added.append((child.get("name"), child.line))
        elif child.tag == "action" and not is_root:
            # Actions belong to the window itself, which reads them.
            refuse(f"{path}:{child.line}", f"{name}: an action inside a widget")
    return widget


def read_form(resources, stem):
    path = os.path.join(resources, f"{stem}.ui")
    ui = parse_xml(path)
    for part in ("resources", "connections"):
        for element in ui.all(part):
            if element.children:
                refuse(f"{path}:{element.line}", f"<{part}> is used by no shell")
    roots = ui.all("widget")
    if len(roots) != 1:
        refuse(path, "a form holds one window")
    names = {}
    root = read_widget(path, roots[0], names, is_root=True)
    actions = {}
    for element in roots[0].all("action"):
        action = read_widget(path, element, names)
        actions[action.name] = action
    tabstops = []
    for group in ui.all("tabstops"):
        for stop in group.children:
            name = stop.text.strip()
            where = f"{path}:{stop.line}"
            if name not in names or name in actions:
                refuse(where, f"tab stop {name!r} is no control of the form")
            if name in tabstops:
                refuse(where, f"tab stop {name} given twice")
            tabstops.append(name)
    class_names = ui.all("class")
    class_name = class_names[0].text.strip() if class_names else ""
    if class_name != root.name:
        refuse(path, f"the form's class {class_name!r} is not its window's name {root.name!r}")
    return Form(path, class_name, root, actions, tabstops)


# --- The tables beside the layouts -------------------------------------------

def lines_of(path):
    """The lines of a table or list that hold something, with their numbers:
    blank lines and lines whose first character other than a blank is '#'
    are left out, in every table and list alike."""
    try:
        with open(path, encoding="utf-8") as source:
            text = source.read()
    except OSError as error:
        refuse(path, error.strerror)
    except UnicodeDecodeError:
        refuse(path, "not UTF-8 text")
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if line and not line.startswith("#"):
            yield number, line


def read_table(path, value_pattern):
    """A table: one "name = value" row a line. A name given twice is
    refused, as is a value that does not match."""
    rows = {}
    first_line = {}
    for number, line in lines_of(path):
        where = f"{path}:{number}"
        match = re.fullmatch(r"(\w+)\s*=\s*(.*)", line)
        if not match:
            refuse(where, f"not a row of this table: {line!r}")
        name, value = match.groups()
        if name in rows:
            refuse(where, f"{name} given twice (first at line {first_line[name]})")
        if not re.fullmatch(value_pattern, value):
            refuse(where, f"{name} = {value}: not a value of this table")
        rows[name] = value
        first_line[name] = number
    if not rows:
        refuse(path, "no rows")
    return rows, first_line


def read_choices(path, choices):
    return read_table(path, "|".join(re.escape(choice) for choice in choices))


def read_image_list(resources, name):
    path = os.path.join(resources, "imagelists", f"{name}.txt")
    files = []
    for number, line in lines_of(path):
        where = f"{path}:{number}"
        if not re.fullmatch(r"[\w./-]+\.png", line) or ".." in line.split("/"):
            refuse(where, f"not a picture under resources/: {line!r}")
        check_picture(resources, line, where)
        files.append(line)
    if not files:
        refuse(path, "an empty image list")
    return files


def large_file(file):
    stem, ext = os.path.splitext(file)
    return f"{stem}@2x{ext}"


def check_picture(resources, file, where):
    if not os.path.isfile(os.path.join(resources, file)):
        refuse(where, f"no picture {file}")
    if not os.path.isfile(os.path.join(resources, large_file(file))):
        refuse(where, f"{file}: no {os.path.basename(large_file(file))} beside it")


# --- Everything, checked against each other ------------------------------------

class MenuItem:
    """A menu action of the calculator window: its command number, what it
    does, the menu it is on, its caption and picture (-1 for none)."""

    def __init__(self, name, command, action, menu, caption, image):
        self.name = name
        self.command = command
        self.action = action
        self.menu = menu
        self.caption = caption
        self.image = image


class MenuTitle:
    def __init__(self, name, caption, image, items):
        self.name = name
        self.caption = caption
        self.image = image
        self.items = items


class LayoutData:
    def __init__(self, resources):
        self.resources = resources
        layouts = os.path.join(resources, "layouts")
        self.image_lists = {name: read_image_list(resources, name) for name in IMAGE_LISTS}
        colours, _ = read_table(os.path.join(layouts, "SystemColours.txt"), r"#[0-9A-Fa-f]{6}")
        self.colours = {name: int(value[1:], 16) for name, value in colours.items()}
        self.forms = {stem: read_form(resources, stem) for stem in FORMS}
        for form in self.forms.values():
            self.check_form(form)
        self.pictures = self.read_pictures(os.path.join(layouts, "Pictures.txt"))
        self.about_values = self.read_about_values(os.path.join(layouts, "AboutValues.txt"))
        self.menu_titles, self.menu_items = self.read_menus(os.path.join(layouts, "MenuCommands.txt"))

    def check_form(self, form):
        names = {widget.name for widget in form.widgets()}
        for widget in form.widgets() + list(form.actions.values()):
            for prop in widget.props.values():
                where = f"{form.path}:{prop.line}"
                if prop.name == "layoutFont" and prop.value not in LAYOUT_FONTS:
                    refuse(where, f"{widget.name}: unknown layout font {prop.value!r}")
                if prop.name == "systemColour" and prop.value not in self.colours:
                    refuse(where, f"{widget.name}: unknown system colour {prop.value!r}")
                if prop.name == "buddy" and prop.value not in names:
                    refuse(where, f"{widget.name}: buddy {prop.value!r} is no control of the form")
                if prop.name == "imageIndex" and prop.value >= len(self.image_lists[MENU_IMAGES]):
                    refuse(where, f"{widget.name}: image {prop.value} is not in {MENU_IMAGES}")
                if prop.name == "icon":
                    if not prop.value.startswith(":/"):
                        refuse(where, f"{widget.name}: an icon is a picture of the resources (:/...)")
                    check_picture(self.resources, prop.value[2:], where)

    def picture_labels(self):
        for form in self.forms.values():
            for widget in form.widgets():
                if widget.cls == "QLabel" and widget.prop("scaledContents"):
                    yield widget

    def read_pictures(self, path):
        rows, lines = read_table(path, r"[\w./-]+\.(png|jpg)")
        labels = {widget.name: widget for widget in self.picture_labels()}
        for name, file in rows.items():
            if name not in labels:
                refuse(f"{path}:{lines[name]}", f"{name} is no picture label of the layouts")
            check_picture(self.resources, file, f"{path}:{lines[name]}")
        for name, widget in labels.items():
            if name not in rows:
                refuse(widget.where, f"{name}: a picture label without a row in {path}")
        return rows

    def read_about_values(self, path):
        rows, lines = read_choices(path, BUILD_VALUES)
        about = self.forms["about"]
        for name in rows:
            widget = about.widget(name)
            if widget is None or widget.cls != "QLabel":
                refuse(f"{path}:{lines[name]}", f"{name} is no label of {about.path}")
        return rows

    def read_menus(self, path):
        commands, lines = read_choices(path, MENU_ACTIONS)
        form = self.forms["Unit1"]
        for name in commands:
            if name not in form.actions:
                refuse(f"{path}:{lines[name]}", f"{name} is no action of {form.path}")
        numbers = {}
        for index, (name, action) in enumerate(form.actions.items()):
            if name not in commands:
                refuse(action.where, f"{name}: no row in {path}")
            numbers[name] = FIRST_MENU_COMMAND + index

        def item(name, menu):
            action = form.actions[name]
            return MenuItem(name, numbers[name], commands[name], menu, action.prop("text", ""),
                            action.prop("imageIndex", -1))

        titles = []
        placed = {}
        bars = [widget for widget in form.root.children if widget.cls == "QMenuBar"]
        for bar in bars:
            for menu in bar.children:
                if menu.cls != "QMenu":
                    refuse(menu.where, f"{menu.name}: a menu bar holds menus")
                entries = []
                for name, line in menu.added:
                    where = f"{form.path}:{line}"
                    if name not in form.actions:
                        refuse(where, f"{menu.name}: {name!r} is no action of the form")
                    if name in placed:
                        refuse(where, f"{name} is on a menu already (line {placed[name]})")
                    placed[name] = line
                    entries.append(item(name, "MainMenu1"))
                titles.append(MenuTitle(menu.name, menu.prop("title", ""), menu.prop("imageIndex", -1), entries))
            menus = {menu.name for menu in bar.children}
            for name, line in bar.added:
                if name not in menus:
                    refuse(f"{form.path}:{line}", f"{bar.name}: {name!r} is no menu of the bar")
        items = [entry for title in titles for entry in title.items]
        # The actions on no menu of the bar are the tray icon's popup menu.
        items += [item(name, "PopupMenu1") for name in form.actions if name not in placed]
        items.sort(key=lambda entry: entry.command)
        return titles, items


def read(resources):
    return LayoutData(resources)


# --- The header every shell includes -----------------------------------------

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


def header_text(data):
    lines = [
        "// Generated by layout/layout_data.py from the layout data; do not edit.",
        "#pragma once",
        "#include <array>",
        "#include <cstddef>",
        "#include <string_view>",
        "",
        "namespace layout {",
        "",
        f"enum class MenuAction {{ {', '.join(MENU_ACTIONS)} }};",
        "enum class Menu { MainMenu1, PopupMenu1 };",
        "",
        "// A menu action of the calculator window and the command number that",
        "// stands for it in every shell.",
        "struct MenuCommand {",
        "    std::string_view item;",
        "    int command;",
        "    MenuAction action;",
        "    Menu menu;",
        "};",
        "",
        f"inline constexpr std::array<MenuCommand, {len(data.menu_items)}> kMenuCommands = {{{{",
    ]
    for item in data.menu_items:
        lines.append(f"    {{{cpp_string(item.name)}, {item.command}, MenuAction::{item.action}, Menu::{item.menu}}},")
    lines += ["}};", "",
              "// The row of a menu item by its name; a name the layout lacks stops the",
              "// build where it is asked for at compile time.",
              "constexpr const MenuCommand& CommandOf(std::string_view item)",
              "{",
              "    for (const MenuCommand& row : kMenuCommands)",
              "        if (row.item == item)",
              "            return row;",
              "    throw \"no menu item of that name in the layout\";",
              "}",
              "", "// Each image list's pictures, files under resources/; the one drawn at",
              "// twice the size is beside each, with @2x before its extension."]
    for name, files in data.image_lists.items():
        lines.append(f"inline constexpr std::array<std::string_view, {len(files)}> k{name}Files = {{")
        lines += [f"    {cpp_string(file)}," for file in files]
        lines.append("};")
    lines += ["", "struct ImageList {", "    std::string_view name;", "    const std::string_view* files;",
              "    std::size_t count;", "};",
              f"inline constexpr std::array<ImageList, {len(data.image_lists)}> kImageLists = {{{{"]
    lines += [f"    {{{cpp_string(name)}, k{name}Files.data(), k{name}Files.size()}}," for name in data.image_lists]
    lines += ["}};", "", "struct SystemColour {", "    std::string_view name;", "    unsigned rgb; // 0xRRGGBB", "};",
              f"inline constexpr std::array<SystemColour, {len(data.colours)}> kSystemColours = {{{{"]
    lines += [f"    {{{cpp_string(name)}, {rgb:#08x}}}," for name, rgb in data.colours.items()]
    lines += ["}};", "", "// The picture each picture label shows, and the one drawn at twice the size.",
              "struct LabelPicture {", "    std::string_view label;", "    std::string_view file;",
              "    std::string_view largeFile;", "};",
              f"inline constexpr std::array<LabelPicture, {len(data.pictures)}> kPictures = {{{{"]
    lines += [f"    {{{cpp_string(label)}, {cpp_string(file)}, {cpp_string(large_file(file))}}},"
              for label, file in data.pictures.items()]
    lines += ["}};", "", f"enum class BuildValue {{ {', '.join(BUILD_VALUES)} }};",
              "// The labels of the About dialog whose caption ends with a build value.",
              "struct AboutValue {", "    std::string_view label;", "    BuildValue value;", "};",
              f"inline constexpr std::array<AboutValue, {len(data.about_values)}> kAboutValues = {{{{"]
    lines += [f"    {{{cpp_string(label)}, BuildValue::{value}}}," for label, value in data.about_values.items()]
    lines += ["}};", "", "} // namespace layout", ""]
    return "\n".join(lines)


def write_if_changed(path, text):
    """Written only when it changes, so that an unchanged header does not
    rebuild everything that includes it."""
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} RESOURCES_DIR OUT_HEADER")
    try:
        data = read(sys.argv[1])
    except LayoutError as error:
        sys.exit(f"layout_data.py: {error}")
    write_if_changed(sys.argv[2], header_text(data))


if __name__ == "__main__":
    main()
