#!/usr/bin/env python3
"""Builds pricecalc.html, the browser edition, as one self-contained file.

The window and the two dialogs are laid out from the desktop's own Designer
forms: captions, positions, sizes, fonts, colours, accessible names and tab
order are read from the .ui files, the menu pictures from the image list, the
system colours, the picture labels' pictures, the About dialog's build values
and what each menu command does from the tables beside the layouts. Everything
the page needs is inlined (style, script, the wasm core, the pictures), and the
page's Content-Security-Policy admits exactly those inline parts and nothing
remote.

With --hosted, it also writes the same page as an installable app: a folder
for a web server with the page, its manifest, icons and a service worker.
"""

import argparse
import base64
import hashlib
import html
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

import hosted_app
import pricelist_page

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

# What the page does with each command of resources/layouts/MenuCommands.txt:
# it has a handler for some; a page cannot end itself, so Close is left out.
PAGE_COMMANDS = {"ShowFormula": True, "ShowAbout": True, "Close": False}
ABOUT_VALUES = {"version", "email", "website"}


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


def load_table(path, value_pattern=r".+"):
    """A table beside the layouts: "name = value" lines, # comments."""
    rows = {}
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        match = re.fullmatch(r"(\w+)\s*=\s*(" + value_pattern + ")", line)
        if not match:
            refuse(f"{path}:{number}: not a row of this table: {line!r}")
        if match.group(1) in rows:
            refuse(f"{path}:{number}: {match.group(1)} given twice")
        rows[match.group(1)] = match.group(2)
    if not rows:
        refuse(f"{path}: no rows")
    return rows


def load_colours(path):
    """The system colours, "clMenu = #FFFFFF", as CSS colours."""
    rows = load_table(path, r"#[0-9A-Fa-f]{6}")
    return {name: "rgb({}, {}, {})".format(*(int(value[i:i + 2], 16) for i in (1, 3, 5)))
            for name, value in rows.items()}


def load_choices(path, choices):
    rows = load_table(path)
    for name, value in rows.items():
        if value not in choices:
            refuse(f"{path}: {name} = {value}: unknown, expected one of {', '.join(sorted(choices))}")
    return rows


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


def english(text):
    """Text a screen reader should read in English: Latin letters and no other script."""
    return bool(re.search(r"[A-Za-z]", text)) and text.isascii()


def language_of(text):
    return ' lang="en"' if english(text) else ""


def caption_html(text):
    """A caption with its access key ("菜单(&M)") underlined, and the key."""
    match = re.search(r"&(\w)", text)
    if not match:
        return html.escape(text), None
    before, key, after = text[: match.start()], match.group(1), text[match.end():]
    return f"{html.escape(before)}<u>{html.escape(key)}</u>{html.escape(after)}", key.lower()


MIME_TYPES = {".png": "image/png", ".jpg": "image/jpeg"}


def data_uri(path):
    path = pathlib.Path(path)
    if path.suffix not in MIME_TYPES:
        refuse(f"{path.name}: no known picture type")
    return f"data:{MIME_TYPES[path.suffix]};base64,{base64.b64encode(path.read_bytes()).decode()}"


def double_size(path):
    """The picture drawn for displays of more than one pixel to a point."""
    path = pathlib.Path(path)
    double = path.with_name(f"{path.stem}@2x{path.suffix}")
    if not double.exists():
        refuse(f"{path.name}: no {double.name} beside it")
    return double


# Displays of more than one pixel to a point. A media query, not srcset:
# chromium would draw whichever density it has decoded already.
FINE_DISPLAY = "(min-resolution: 1.01dppx), (-webkit-min-device-pixel-ratio: 1.01)"


def image_html(path, lazy=True):
    """Pictures in the menu and the dialogs are hidden at load: the browser
    decodes them when they first show, not while the window loads."""
    loading = ' loading="lazy"' if lazy else ""
    return (f'<picture><source media="{FINE_DISPLAY}" srcset="{data_uri(double_size(path))}">'
            f'<img src="{data_uri(path)}" alt=""{loading}></picture>')


class Page:
    def __init__(self, colours, resources, pictures):
        self.colours = colours
        self.resources = pathlib.Path(resources)
        self.pictures = pictures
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
                if widget.name not in self.pictures:
                    refuse(f"{widget.name}: a picture label without a picture")
                return f'<div id="{name}" class="picture{shared}"></div>'
            caption = widget.props.get("text", "")
            text = html.escape(caption)
            value = widget.props.get("buildValue")
            if value and english(value) and not english(caption):
                text = f'{html.escape(caption[:-len(value)])}<span lang="en">{html.escape(value)}</span>'
            language = language_of(caption)
            if "buddy" in widget.props:
                return (f'<label id="{name}" class="label{shared}"{language} '
                        f'for="{html.escape(widget.props["buddy"])}">{text}</label>')
            return f'<span id="{name}" class="label{shared}"{language}>{text}</span>'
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
                icon = image_html(self.resource_path(widget.props["icon"]))
            default = " data-default" if widget.props.get("default") else ""
            return (f'<button id="{name}" class="button{shared}" type="button"{default}{tab}>'
                    f'{icon}<span{language_of(widget.props.get("text", ""))}>{text}</span></button>')
        if widget.cls == "QFrame":
            shadow = {"QFrame::Raised": " raised", "QFrame::Sunken": " sunken"}.get(widget.props.get("frameShadow"), "")
            inner = "".join(self.widget_html(child, tab_index, prefix) for child in widget.children)
            return f'<div id="{name}" class="frame{shadow}{shared}">{inner}</div>'
        if widget.cls == "QWidget":
            inner = "".join(self.widget_html(child, tab_index, prefix) for child in widget.children)
            return f'<div id="{name}" class="frame{shared}">{inner}</div>'

        refuse(f"{widget.name}: {widget.cls} cannot be placed here")

    def resource_path(self, qrc_path):
        if not qrc_path.startswith(":/"):
            refuse(f"resource {qrc_path} is not under :/")
        return self.resources / qrc_path[2:]

    def picture_rules(self, prefix):
        """Each picture label's picture, from its @2x file where the display is finer."""
        for label, file in self.pictures.items():
            picture = self.resources / file
            selector = f".picture.{prefix}-{label}"
            self.rule(selector, [f"background-image:url({data_uri(picture)})"])
            self.rule(f"@media {FINE_DISPLAY}{{{selector}",
                      [f"background-image:url({data_uri(double_size(picture))})}}"])

    def menu_html(self, menubar, actions, images, commands):
        self.place(menubar, f"#{menubar.name}")
        items = []
        for menu in menubar.children:
            if menu.cls != "QMenu":
                refuse(f"{menu.name}: {menu.cls} in a menu bar")
            caption, key = caption_html(menu.props["title"])
            entries = []
            for action_name in menu.actions:
                if action_name not in actions:
                    refuse(f"{menu.name}: unknown action {action_name}")
                if action_name not in commands:
                    refuse(f"{action_name}: no row in the table of menu commands")
                if not PAGE_COMMANDS[commands[action_name]]:
                    continue
                action = actions[action_name]
                text, action_key = caption_html(action.props["text"])
                picture = ""
                if "imageIndex" in action.props:
                    picture = image_html(images[action.props["imageIndex"]])
                entries.append(f'<button id="{action_name}" class="menuitem" type="button" role="menuitem" '
                               f'tabindex="-1" data-access-key="{action_key}" data-command="{commands[action_name]}">'
                               f'{picture}<span>{text}</span></button>')
            # The menu bar's item shows its picture beside its caption, as on the desktop.
            title_picture = ""
            if "imageIndex" in menu.props:
                title_picture = image_html(images[menu.props["imageIndex"]], lazy=False)
            items.append(f'<div class="menubar-item"><button id="{menu.name}" class="menutitle" type="button" '
                         f'role="menuitem" aria-haspopup="menu" aria-expanded="false" '
                         f'aria-controls="{menu.name}-items" tabindex="-1" data-access-key="{key}">'
                         f'{title_picture}<span>{caption}</span></button>'
                         f'<div id="{menu.name}-items" class="menu" role="menu" hidden>{"".join(entries)}</div></div>')
        return f'<nav id="{menubar.name}" class="menubar" role="menubar">{"".join(items)}</nav>'

    def dialog_html(self, frame, body, contact):
        """An information dialog: the common frame with one dialog's labels."""
        self.place(frame, ".info-client")
        self.picture_rules("info")
        instance = body.name[1:]  # the class name without its T: Formulafrm, aboutfrm
        common = "".join(self.widget_html(child, {}, instance) for child in frame.children)
        labels = []
        for label in body.children:
            if label.cls != "QLabel":
                refuse(f"{label.name}: {label.cls} in a dialog body")
            if label.name in contact:
                label.props["text"] = label.props.get("text", "") + contact[label.name]
                label.props["buildValue"] = contact[label.name]
            label.name = f"{instance}-{label.name}"
            labels.append(self.widget_html(label, {}))
        caption = html.escape(body.props["windowTitle"])
        return (f'<dialog id="{instance}" class="dialog info" aria-labelledby="{instance}-caption">'
                f'<div class="caption"><span id="{instance}-caption">{caption}</span>'
                f'<button class="close" type="button" aria-label="关闭" tabindex="-1">×</button></div>'
                f'<div class="client info-client">{"".join(labels)}{common}</div></dialog>')


def csp_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def build(args):
    resources = pathlib.Path(args.resources)
    layouts = resources / "layouts"
    page = Page(load_colours(layouts / "SystemColours.txt"), resources, load_table(layouts / "Pictures.txt"))

    window, actions, tabstops = load_form(resources / "Unit1.ui")
    if window.cls != "QMainWindow":
        refuse("Unit1.ui: the calculator window is no QMainWindow")
    tab_index = {name: index + 1 for index, name in enumerate(tabstops)}
    images = [resources / line.strip()
              for line in (resources / "imagelists" / "ImageList1.txt").read_text().splitlines() if line.strip()]
    commands = load_choices(layouts / "MenuCommands.txt", PAGE_COMMANDS)

    menubar = next(w for w in window.children if w.cls == "QMenuBar")
    central = next(w for w in window.children if w.cls == "QWidget")
    for other in window.children:
        if other not in (menubar, central):
            refuse(f"{other.name}: unknown part of the window")
    x, y, width, height = window.geometry()
    menu_height = menubar.geometry()[3]
    window_colour = page.colour(window)
    page.rule("#TForm1", [f"width:{width}px", f"height:{height}px"] + [css_font(window.props["layoutFont"], window.name)]
              + [f"background-color:{window_colour}"])
    # The client area lies below the menu bar.
    central.props["geometry"] = (0, menu_height, width, height - menu_height)

    frame, _, _ = load_form(resources / "InfoDialog.ui")
    formula, _, _ = load_form(resources / "Formula.ui")
    about, _, _ = load_form(resources / "about.ui")
    # The version and the contact values the desktop's About dialog appends too.
    values = {"version": args.version, "email": args.email, "website": args.website}
    contact = {label: values[value] for label, value in load_choices(layouts / "AboutValues.txt", ABOUT_VALUES).items()}
    dialogs = page.dialog_html(frame, formula, {}) + page.dialog_html(frame, about, contact)
    body = (page.menu_html(menubar, actions, images, commands)
            + page.widget_html(central, tab_index))

    rules = [f"{selector}{{{declarations}}}" for selector, declarations in page.rules.items()]
    pricelist = pricelist_page.Parts(args)
    style = "\n".join([pathlib.Path(args.style).read_text()] + rules + [pricelist.style])
    script = "\n".join([pathlib.Path(p).read_text() for p in [args.core_js, args.bridge, args.script]] + [pricelist.script])
    if "</script" in (script + pathlib.Path(args.screen).read_text()).lower():
        refuse("an inlined script contains </script")
    title = window.props["windowTitle"]
    parts = {
        "template": pathlib.Path(args.template).read_text(),
        "title": title,
        "theme": hex_colour(window_colour),
        "style": style,
        "script": script,
        "wasm": base64.b64encode(pathlib.Path(args.core_wasm).read_bytes()).decode(),
        "window": body,
        # Where the desktop opens the window, and its size, for the script that places it.
        "place": f' data-left="{x}" data-top="{y}" data-width="{width}" data-height="{height}"',
        "screen": pathlib.Path(args.screen).read_text(),
        "dialogs": dialogs,
        "pricelist": pricelist.view,
        "pricelist_worker": pricelist.inline(),
    }
    main_icon = resources / "images" / "MAINICON.png"
    # The single page starts the price list's worker from a blob of its own text.
    single = page_text(parts, " worker-src blob:", f'<link rel="icon" href="{data_uri(main_icon)}" sizes="32x32">'
                       f'<link rel="icon" href="{data_uri(double_size(main_icon))}" sizes="64x64">', "")
    pathlib.Path(args.out).write_text(single)
    if args.hosted:
        folder = pathlib.Path(args.hosted)
        folder.mkdir(parents=True, exist_ok=True)
        head = "".join(f'<link rel="{rel}" href="{html.escape(href)}"{extra}>' for rel, href, extra in hosted_app.LINKS)
        (folder / hosted_app.PAGE).write_text(page_text(
            dict(parts, pricelist_worker=""), " manifest-src 'self'; worker-src 'self'", head,
            f' data-service-worker="{hosted_app.SERVICE_WORKER}" data-pricelist-worker="{pricelist_page.WORKER}"',
            hosted_images="'self'"))
        hosted_app.write_app(folder, resources, title, hex_colour(window_colour), args,
                             pricelist.write_files(folder))


def hex_colour(css):
    return "#" + "".join(f"{int(part):02x}" for part in re.findall(r"\d+", css))


def page_text(parts, extra_policy, head, root_attributes, hosted_images=""):
    policy = ("default-src 'none'; "
              f"script-src {csp_hash(parts['screen'])} {csp_hash(parts['script'])} 'wasm-unsafe-eval'; "
              f"style-src {csp_hash(parts['style'])}; img-src data:{' ' + hosted_images if hosted_images else ''}; "
              f"base-uri 'none'; form-action 'none';{extra_policy}").rstrip(";")
    replacements = {
        "@ROOT@": root_attributes,
        "@POLICY@": html.escape(policy),
        "@THEME@": parts["theme"],
        "@HEAD@": head,
        "@TITLE@": html.escape(parts["title"]),
        "@STYLE@": parts["style"],
        "@PLACE@": parts["place"],
        "@WINDOW@": parts["window"],
        "@SCREEN@": parts["screen"],
        "@DIALOGS@": parts["dialogs"],
        "@PRICELIST@": parts["pricelist"],
        "@PRICELIST_WORKER@": parts["pricelist_worker"],
        "@WASM@": parts["wasm"],
        "@SCRIPT@": parts["script"],
    }
    template = parts["template"]
    for key in replacements:
        if key not in template:
            refuse(f"template has no {key}")
    # One pass, so nothing inlined is read as a placeholder.
    return re.sub("|".join(map(re.escape, replacements)), lambda m: replacements[m.group(0)], template)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--resources", required=True, help="the resources folder with the .ui layouts")
    parser.add_argument("--template", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--screen", required=True, help="the script that places the window, run before the first paint")
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--core-js", required=True)
    parser.add_argument("--core-wasm", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--email", required=True)
    parser.add_argument("--website", required=True)
    parser.add_argument("--out", required=True, help="the page as one file that works from disk")
    parser.add_argument("--hosted", help="a folder to write the page into as an installable app")
    parser.add_argument("--convert", default="convert", help="ImageMagick's convert, which draws the app's icons")
    pricelist_page.add_arguments(parser)
    args = parser.parse_args()
    try:
        build(args)
    except (LayoutError, hosted_app.HostedError, pricelist_page.PriceListError, KeyError, StopIteration, OSError) as error:
        sys.exit(f"generate_page: {error}")


if __name__ == "__main__":
    main()
