#!/usr/bin/env python3
"""Builds pricecalc.html, the browser edition, as one self-contained file.

The window and the two dialogs are laid out from the desktop's own Designer
forms: captions, positions, sizes, fonts, colours, accessible names and tab
order are read from the .ui files, the menu pictures from the image list, the
system colours from the desktop's colour table. Everything the page needs is
inlined (style, script, the wasm core, the pictures), and the page's
Content-Security-Policy admits exactly those inline parts and nothing remote.
"""

import argparse
import base64
import hashlib
import html
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

# Font faces the layouts name, as CSS stacks: the face itself where it exists,
# then faces of the same kind on other systems.
FONT_STACKS = {
    "MS Sans Serif": '"MS Sans Serif", "Microsoft Sans Serif", Tahoma, "WenQuanYi Micro Hei", '
                     '"Noto Sans CJK SC", sans-serif',
    "宋体": '"宋体", SimSun, NSimSun, "Songti SC", STSong, "AR PL UMing CN", "AR PL UMing", '
           '"Noto Serif CJK SC", serif',
}

# Properties the page knows how to show; anything else in a layout is refused.
KNOWN_PROPERTIES = {
    "QMainWindow": {"geometry", "windowTitle", "styleSheet", "layoutFont", "systemColour"},
    "QDialog": {"geometry", "styleSheet", "layoutFont", "systemColour"},
    "QWidget": {"geometry", "windowTitle"},
    "QLabel": {"geometry", "text", "buddy", "styleSheet", "layoutFont", "scaledContents", "alignment"},
    "QLineEdit": {"geometry", "readOnly", "accessibleName", "systemColour", "maxLength"},
    "QFrame": {"geometry", "frameShape", "frameShadow", "lineWidth", "styleSheet", "layoutFont"},
    "QPushButton": {"geometry", "text", "styleSheet", "layoutFont", "autoDefault", "default", "icon"},
    "QMenuBar": {"geometry"},
    "QMenu": {"title", "imageIndex"},
    "action": {"text", "imageIndex"},
}

# Menu commands a page has no use for: it cannot end itself, and it has no
# tray icon whose menu would hold the others.
LEFT_OUT_ACTIONS = {"X1", "N3", "N4"}


class LayoutError(Exception):
    pass


def refuse(what):
    raise LayoutError(what)


class Widget:
    def __init__(self, element):
        self.cls = element.get("class") if element.tag == "widget" else element.tag
        self.name = element.get("name")
        if self.cls not in KNOWN_PROPERTIES:
            refuse(f"{self.name}: unknown widget class {self.cls}")
        self.props = {}
        for prop in element.findall("property"):
            key = prop.get("name")
            if key not in KNOWN_PROPERTIES[self.cls]:
                refuse(f"{self.name}: unknown property {key} of {self.cls}")
            self.props[key] = property_value(prop)
        self.children = [Widget(child) for child in element.findall("widget")]
        self.actions = [child.get("name") for child in element.findall("addaction")]

    def geometry(self):
        return self.props.get("geometry")


def property_value(prop):
    (value,) = list(prop)
    if value.tag == "rect":
        return tuple(int(value.find(axis).text) for axis in ("x", "y", "width", "height"))
    if value.tag in ("string", "cstring", "enum", "set"):
        return value.text or ""
    if value.tag == "bool":
        return value.text == "true"
    if value.tag == "number":
        return int(value.text)
    if value.tag == "iconset":
        return value.find("normaloff").text
    refuse(f"unknown property value <{value.tag}>")


def load_form(path):
    root = ElementTree.parse(path).getroot()
    top = Widget(root.find("widget"))
    actions = {a.get("name"): Widget(a) for a in root.find("widget").findall("action")}
    tabstops = [t.text for t in root.findall("tabstops/tabstop")]
    return top, actions, tabstops


def load_colours(path):
    """The system colour table beside the layouts: "name = #RRGGBB" rows."""
    colours = {}
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
        row = line.strip()
        if not row or row.startswith("#"):
            continue
        match = re.fullmatch(r"(cl\w+)\s*=\s*#([0-9A-Fa-f]{6})", row)
        if not match:
            refuse(f"{path}:{number}: not a colour row: {row}")
        value = int(match.group(2), 16)
        colours[match.group(1)] = f"rgb({value >> 16}, {(value >> 8) & 255}, {value & 255})"
    if not colours:
        refuse(f"{path}: no colour rows found")
    return colours


def css_font(layout_font, owner):
    """A layout font, "宋体 12px" or "MS Sans Serif 19px bold", as a CSS font."""
    match = re.fullmatch(r"(.+?) (\d+)px( bold)?", layout_font)
    if not match:
        refuse(f"{owner}: unknown layout font {layout_font!r}")
    face, size, weight = match.groups()
    if face not in FONT_STACKS:
        refuse(f"{owner}: no font stack for {face}")
    return f"font: {'bold ' if weight else ''}{size}px {FONT_STACKS[face]}"


def css_rules_of(style_sheet, widget):
    """A widget's own style: a font, or rules scoped to the widget itself."""
    scoped = re.fullmatch(r"\s*\w+#(\w+)\s*\{([^}]*)\}\s*", style_sheet)
    if not scoped:
        refuse(f"{widget.name}: unknown style sheet {style_sheet!r}")
    if scoped.group(1) != widget.name:
        refuse(f"{widget.name}: style sheet for another widget")
    declarations = [d.strip() for d in scoped.group(2).split(";") if d.strip()]
    for declaration in declarations:
        if not re.fullmatch(r"border(-top)?:\s*(none|1px solid rgb\(\d+, \d+, \d+\))", declaration):
            refuse(f"{widget.name}: unknown style declaration {declaration!r}")
    return declarations


def caption_html(text):
    """A caption with its access key ("菜单(&M)") underlined, and the key."""
    match = re.search(r"&(\w)", text)
    if not match:
        return html.escape(text), None
    before, key, after = text[: match.start()], match.group(1), text[match.end():]
    return f"{html.escape(before)}<u>{html.escape(key)}</u>{html.escape(after)}", key.lower()


def data_uri(path, mime):
    return f"data:{mime};base64,{base64.b64encode(pathlib.Path(path).read_bytes()).decode()}"


# Pictures that the desktop's code puts into a layout's picture labels.
PICTURES = {"Image1": "banner"}


class Page:
    def __init__(self, colours, resources):
        self.colours = colours
        self.resources = pathlib.Path(resources)
        self.rules = {}

    def rule(self, selector, declarations):
        text = ";".join(declarations)
        if self.rules.setdefault(selector, text) != text:
            refuse(f"{selector}: two different layouts")

    def place(self, widget, selector, extra=()):
        declarations = list(extra)
        if widget.geometry():
            x, y, w, h = widget.geometry()
            declarations += [f"left:{x}px", f"top:{y}px", f"width:{w}px", f"height:{h}px"]
        if "layoutFont" in widget.props:
            declarations.append(css_font(widget.props["layoutFont"], widget.name))
        if "styleSheet" in widget.props:
            declarations += css_rules_of(widget.props["styleSheet"], widget)
        if "systemColour" in widget.props:
            declarations.append(f"background-color:{self.colour(widget)}")
        self.rule(selector, declarations)

    def colour(self, widget):
        name = widget.props["systemColour"]
        if name not in self.colours:
            refuse(f"{widget.name}: unknown system colour {name}")
        return self.colours[name]

    def widget_html(self, widget, tab_index, prefix=None):
        """One widget and its children. With a prefix, the widget is a shared
        part of several dialogs: its id takes the prefix and its rule goes by class."""
        name = html.escape(f"{prefix}-{widget.name}" if prefix else widget.name)
        shared = f" info-{widget.name}" if prefix else ""
        self.place(widget, f".info-{widget.name}" if prefix else f"#{widget.name}")
        tab = f' tabindex="{tab_index[widget.name]}"' if widget.name in tab_index else ""
        if widget.cls == "QLabel":
            if widget.props.get("scaledContents"):
                if widget.name not in PICTURES:
                    refuse(f"{widget.name}: a picture label without a picture")
                return f'<div id="{name}" class="picture {PICTURES[widget.name]}{shared}"></div>'
            text = html.escape(widget.props.get("text", ""))
            if "buddy" in widget.props:
                return (f'<label id="{name}" class="label{shared}" '
                        f'for="{html.escape(widget.props["buddy"])}">{text}</label>')
            return f'<span id="{name}" class="label{shared}">{text}</span>'
        if widget.cls == "QLineEdit":
            accessible = html.escape(widget.props.get("accessibleName", ""))
            if widget.props.get("readOnly"):
                kind = f' class="edit result{shared}" readonly'
            else:
                kind = f' class="edit entry{shared}" inputmode="decimal"'
            if "maxLength" in widget.props:
                kind += f' maxlength="{int(widget.props["maxLength"])}"'
            return (f'<input id="{name}"{kind} type="text" aria-label="{accessible}" autocomplete="off" '
                    f'spellcheck="false"{tab}>')
        if widget.cls == "QPushButton":
            text = html.escape(widget.props.get("text", ""))
            icon = ""
            if "icon" in widget.props:
                icon = lazy_image(self.resource_uri(widget.props["icon"]))
            default = " data-default" if widget.props.get("default") else ""
            return (f'<button id="{name}" class="button{shared}" type="button"{default}{tab}>'
                    f'{icon}<span>{text}</span></button>')
        if widget.cls == "QFrame":
            shadow = {"QFrame::Raised": " raised", "QFrame::Sunken": " sunken"}.get(widget.props.get("frameShadow"), "")
            inner = "".join(self.widget_html(child, tab_index, prefix) for child in widget.children)
            return f'<div id="{name}" class="frame{shadow}{shared}">{inner}</div>'
        if widget.cls == "QWidget":
            inner = "".join(self.widget_html(child, tab_index, prefix) for child in widget.children)
            return f'<div id="{name}" class="frame{shared}">{inner}</div>'

        refuse(f"{widget.name}: {widget.cls} cannot be placed here")

    def resource_uri(self, qrc_path):
        if not qrc_path.startswith(":/"):
            refuse(f"resource {qrc_path} is not under :/")
        path = self.resources / qrc_path[2:]
        return data_uri(path, {".png": "image/png", ".jpg": "image/jpeg"}[path.suffix])

    def menu_html(self, menubar, actions, images):
        self.place(menubar, f"#{menubar.name}")
        items = []
        for menu in menubar.children:
            if menu.cls != "QMenu":
                refuse(f"{menu.name}: {menu.cls} in a menu bar")
            caption, key = caption_html(menu.props["title"])
            entries = []
            for action_name in menu.actions:
                if action_name in LEFT_OUT_ACTIONS:
                    continue
                if action_name not in actions:
                    refuse(f"{menu.name}: unknown action {action_name}")
                action = actions[action_name]
                text, action_key = caption_html(action.props["text"])
                picture = ""
                if "imageIndex" in action.props:
                    picture = lazy_image(images[action.props["imageIndex"]])
                entries.append(f'<button id="{action_name}" class="menuitem" type="button" role="menuitem" '
                               f'tabindex="-1" data-access-key="{action_key}">{picture}<span>{text}</span></button>')
            # The menu bar's item shows its picture beside its caption, as on the desktop.
            title_picture = ""
            if "imageIndex" in menu.props:
                title_picture = f'<img src="{images[menu.props["imageIndex"]]}" alt="">'
            items.append(f'<div class="menubar-item"><button id="{menu.name}" class="menutitle" type="button" '
                         f'role="menuitem" aria-haspopup="menu" aria-expanded="false" '
                         f'aria-controls="{menu.name}-items" tabindex="-1" data-access-key="{key}">'
                         f'{title_picture}<span>{caption}</span></button>'
                         f'<div id="{menu.name}-items" class="menu" role="menu" hidden>{"".join(entries)}</div></div>')
        return f'<nav id="{menubar.name}" class="menubar" role="menubar">{"".join(items)}</nav>'

    def dialog_html(self, frame, body, contact):
        """An information dialog: the common frame with one dialog's labels."""
        self.place(frame, ".info-client")
        instance = body.name[1:]  # the class name without its T: Formulafrm, aboutfrm
        common = "".join(self.widget_html(child, {}, instance) for child in frame.children)
        labels = []
        for label in body.children:
            if label.cls != "QLabel":
                refuse(f"{label.name}: {label.cls} in a dialog body")
            label.props["text"] = label.props.get("text", "") + contact.get(label.name, "")
            label.name = f"{instance}-{label.name}"
            labels.append(self.widget_html(label, {}))
        caption = html.escape(body.props["windowTitle"])
        return (f'<dialog id="{instance}" class="dialog info" aria-labelledby="{instance}-caption">'
                f'<div class="caption"><span id="{instance}-caption">{caption}</span>'
                f'<button class="close" type="button" aria-label="关闭" tabindex="-1">×</button></div>'
                f'<div class="client info-client">{"".join(labels)}{common}</div></dialog>')


def lazy_image(uri):
    """Pictures show only in the menu and the dialogs, hidden at load: the
    browser decodes them when they first show, not while the window loads."""
    return f'<img src="{uri}" alt="" loading="lazy">'


def csp_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def build(args):
    resources = pathlib.Path(args.resources)
    page = Page(load_colours(args.colours), resources)

    window, actions, tabstops = load_form(resources / "Unit1.ui")
    if window.cls != "QMainWindow":
        refuse("Unit1.ui: the calculator window is no QMainWindow")
    tab_index = {name: index + 1 for index, name in enumerate(tabstops)}
    images = [data_uri(resources / line.strip(), "image/png")
              for line in (resources / "imagelists" / "ImageList1.txt").read_text().splitlines() if line.strip()]

    menubar = next(w for w in window.children if w.cls == "QMenuBar")
    central = next(w for w in window.children if w.cls == "QWidget")
    for other in window.children:
        if other not in (menubar, central):
            refuse(f"{other.name}: unknown part of the window")
    _, _, width, height = window.geometry()
    menu_height = menubar.geometry()[3]
    page.rule("#TForm1", [f"width:{width}px", f"height:{height}px"] + [css_font(window.props["layoutFont"], window.name)]
              + [f"background-color:{page.colours[window.props['systemColour']]}"])
    # The client area lies below the menu bar.
    central.props["geometry"] = (0, menu_height, width, height - menu_height)

    frame, _, _ = load_form(resources / "InfoDialog.ui")
    formula, _, _ = load_form(resources / "Formula.ui")
    about, _, _ = load_form(resources / "about.ui")
    # The version and the contact values the desktop's About dialog appends too.
    contact = {"Label2": args.version, "Label5": args.email, "Label1": args.website}
    dialogs = page.dialog_html(frame, formula, {}) + page.dialog_html(frame, about, contact)
    body = (page.menu_html(menubar, actions, images)
            + page.widget_html(central, tab_index))

    template = pathlib.Path(args.template).read_text()
    rules = [f"{selector}{{{declarations}}}" for selector, declarations in page.rules.items()]
    style = "\n".join([pathlib.Path(args.style).read_text()] + rules
                      + [f".banner{{background-image:url({data_uri(resources / 'banner.jpg', 'image/jpeg')})}}"])
    script = "\n".join(pathlib.Path(p).read_text() for p in [args.core_js, args.bridge, args.script])
    wasm = base64.b64encode(pathlib.Path(args.core_wasm).read_bytes()).decode()
    policy = ("default-src 'none'; "
              f"script-src {csp_hash(script)} 'wasm-unsafe-eval'; "
              f"style-src {csp_hash(style)}; img-src data:; base-uri 'none'; form-action 'none'")
    replacements = {
        "@POLICY@": html.escape(policy),
        "@TITLE@": html.escape(window.props["windowTitle"]),
        "@STYLE@": style,
        "@WINDOW@": body,
        "@DIALOGS@": dialogs,
        "@WASM@": wasm,
        "@SCRIPT@": script,
    }
    for key in replacements:
        if key not in template:
            refuse(f"template has no {key}")
    # One pass, so nothing inlined is read as a placeholder.
    text = re.sub("|".join(map(re.escape, replacements)), lambda m: replacements[m.group(0)], template)
    if "</script" in script.lower():
        refuse("an inlined script contains </script")
    pathlib.Path(args.out).write_text(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--resources", required=True, help="the resources folder with the .ui layouts")
    parser.add_argument("--colours", required=True, help="the system colour table beside the layouts")
    parser.add_argument("--template", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--core-js", required=True)
    parser.add_argument("--core-wasm", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--email", required=True)
    parser.add_argument("--website", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        build(args)
    except (LayoutError, KeyError, StopIteration) as error:
        sys.exit(f"generate_page: {error}")


if __name__ == "__main__":
    main()
