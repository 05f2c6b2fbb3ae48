#!/usr/bin/env python3
"""Builds pricecalc.html, the browser edition, as one self-contained file.

The window and the two dialogs are laid out from the desktop's own Designer
forms, as layout/layout_data.py reads them with the tables beside them:
captions, positions, sizes, fonts, colours, accessible names and tab order,
the menu pictures, the picture labels' pictures, the About dialog's build
values and the command of each menu item. Everything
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

import hosted_app
import pricelist_page

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "layout"))
import layout_data  # noqa: E402

# Font faces the layouts name, as CSS stacks: the face itself where it exists,
# then faces of the same kind on other systems.
FONT_STACKS = {
    "MS Sans Serif": '"MS Sans Serif", "Microsoft Sans Serif", Tahoma, "WenQuanYi Micro Hei", '
                     '"Noto Sans CJK SC", sans-serif',
    "宋体": '"宋体", SimSun, NSimSun, "Songti SC", STSong, "AR PL UMing CN", "AR PL UMing", '
           '"Noto Serif CJK SC", serif',
}

# What the page does with each menu action of the layout data: it has a
# handler for some; a page cannot end itself, so Close is left out.
PAGE_ACTIONS = {"ShowFormula": True, "ShowAbout": True, "Close": False}

LayoutError = layout_data.LayoutError


def refuse(what):
    raise LayoutError(what)


class Widget:
    """A widget of the layout data as the page places it: its property
    values by name, which the page may adjust before it writes the widget."""

    def __init__(self, source):
        self.cls = source.cls
        self.name = source.name
        self.props = {name: prop.value for name, prop in source.props.items()}
        self.children = [Widget(child) for child in source.children]
        self.actions = [name for name, _line in source.added]

    def geometry(self):
        return self.props.get("geometry")


def load_form(data, stem):
    form = data.forms[stem]
    return Widget(form.root), {name: Widget(action) for name, action in form.actions.items()}, form.tabstops


def css_colour(rgb):
    return f"rgb({rgb >> 16}, {(rgb >> 8) & 0xFF}, {rgb & 0xFF})"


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


# How far right of its entry a unit label ("%", "%。") may start.
UNIT_GAP = 8


def unit_labels(widgets):
    """The unit label of each entry among the widgets: a label of its own
    (no buddy) that starts just right of the entry, on its line."""
    units = {}
    labels = [w for w in widgets if w.cls == "QLabel" and "buddy" not in w.props and w.props.get("text") and w.geometry()]
    for entry in (w for w in widgets if w.cls == "QLineEdit" and w.geometry()):
        x, y, width, height = entry.geometry()
        for label in labels:
            lx, ly, _, lh = label.geometry()
            if 0 <= lx - (x + width) <= UNIT_GAP and y <= ly + lh / 2 <= y + height:
                if entry in units:
                    refuse(f"{entry.name}: two unit labels, {units[entry].name} and {label.name}")
                units[entry] = label
    return {entry: label.name for entry, label in units.items()}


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
        for child, unit in unit_labels(widget.children).items():
            child.unit = unit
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
            # Read with the entry: its unit; and the colour that sets it apart, kept in forced colours.
            extra = ""
            if getattr(widget, "unit", None):
                extra += f' aria-describedby="{html.escape(widget.unit)}"'
            if "systemColour" in widget.props:
                extra += f' data-colour="{html.escape(widget.props["systemColour"])}"'
            return (f'<input id="{name}"{kind} type="text" aria-label="{accessible}" autocomplete="off" '
                    f'spellcheck="false"{tab}{extra}>')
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
                if not PAGE_ACTIONS[commands[action_name].action]:
                    continue
                action = actions[action_name]
                text, action_key = caption_html(action.props["text"])
                picture = ""
                if "imageIndex" in action.props:
                    picture = image_html(images[action.props["imageIndex"]])
                entries.append(f'<button id="{action_name}" class="menuitem" type="button" role="menuitem" '
                               f'tabindex="-1" data-access-key="{action_key}" data-command="{commands[action_name].command}">'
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
    data = layout_data.read(str(resources))
    for font in layout_data.LAYOUT_FONTS:
        css_font(font, "the layout fonts")
    page = Page({name: css_colour(rgb) for name, rgb in data.colours.items()}, resources, data.pictures)

    window, actions, tabstops = load_form(data, "Unit1")
    if window.cls != "QMainWindow":
        refuse("Unit1.ui: the calculator window is no QMainWindow")
    tab_index = {name: index + 1 for index, name in enumerate(tabstops)}
    images = [resources / file for file in data.image_lists[layout_data.MENU_IMAGES]]
    commands = {item.name: item for item in data.menu_items}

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

    frame, _, _ = load_form(data, "InfoDialog")
    formula, _, _ = load_form(data, "Formula")
    about, _, _ = load_form(data, "about")
    # The version and the contact values the desktop's About dialog appends too.
    values = {"version": args.version, "email": args.email, "website": args.website}
    contact = {label: values[value] for label, value in data.about_values.items()}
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
