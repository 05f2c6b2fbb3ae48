"""The hosted build: the page as an installable app, in a folder for a web
server. Beside the page go its web app manifest, the icons drawn from the
program's own icon, and a service worker that precaches every file."""

import hashlib
import json
import pathlib
import subprocess

HERE = pathlib.Path(__file__).resolve().parent / "hosted"
PAGE = "pricecalc.html"
SERVICE_WORKER = "sw.js"
MANIFEST = "manifest.webmanifest"

# (file, size in pixels, scale of the 64-pixel icon, purpose); the icon is
# scaled by whole pixels, and sits on the window's colour where it is padded.
# A maskable icon keeps its picture within the middle 80 %, which launchers
# may cut to any shape.
ICONS = [
    ("icon-192.png", 192, 3, "any"),
    ("icon-512.png", 512, 8, "any"),
    ("icon-maskable-512.png", 512, 5, "maskable"),
    ("apple-touch-icon.png", 180, 2, None),  # opaque: iOS shows transparency as black
]
FAVICON = "favicon.ico"

LINKS = [
    ("manifest", MANIFEST, ""),
    ("icon", FAVICON, ' sizes="32x32 64x64"'),
    ("apple-touch-icon", "apple-touch-icon.png", ""),
]


class HostedError(Exception):
    pass


def run_convert(convert, arguments):
    # -strip and no time stamps: the same icon gives the same bytes, so that
    # an unchanged build keeps its version.
    command = [convert, *arguments[:-1], "-depth", "8", "-strip",
               "-define", "png:exclude-chunks=date,time", arguments[-1]]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise HostedError(f"{' '.join(command)}: {result.stderr.strip()}")


def write_icons(folder, resources, colour, convert):
    source = resources / "images" / "MAINICON@2x.png"
    for name, size, scale, purpose in ICONS:
        background = "none" if purpose == "any" else colour
        run_convert(convert, [str(source), "-filter", "point", "-resize", f"{scale * 100}%",
                              "-background", background, "-gravity", "center", "-extent", f"{size}x{size}",
                              f"PNG32:{folder / name}"])
    run_convert(convert, [str(resources / "images" / "MAINICON.png"), str(source), str(folder / FAVICON)])


def write_app(folder, resources, name, colour, args, more_files=()):
    """more_files: files already in the folder that the app needs as well."""
    folder = pathlib.Path(folder)
    write_icons(folder, pathlib.Path(resources), colour, args.convert)
    icons = [{"src": file, "sizes": f"{size}x{size}", "type": "image/png", "purpose": purpose}
             for file, size, _, purpose in ICONS if purpose]
    manifest = (HERE / "manifest.webmanifest.in").read_text()
    for key, value in {"@PAGE@": PAGE, "@NAME@": name, "@COLOUR@": colour,
                       "@ICONS@": json.dumps(icons, ensure_ascii=False)}.items():
        if key not in manifest:
            raise HostedError(f"the manifest's template has no {key}")
        manifest = manifest.replace(key, value)
    json.loads(manifest)  # refuses a template that is no JSON
    (folder / MANIFEST).write_text(manifest)

    files = [PAGE, MANIFEST, FAVICON] + [file for file, *_ in ICONS] + list(more_files)
    digest = hashlib.sha256()
    for file in files:
        digest.update(file.encode() + b"\0" + (folder / file).read_bytes())
    worker = (HERE / "service-worker.js").read_text()
    for key, value in {"@VERSION@": digest.hexdigest()[:16], "@FILES@": json.dumps(files), "@PAGE@": PAGE}.items():
        if key not in worker:
            raise HostedError(f"the service worker's template has no {key}")
        worker = worker.replace(key, value)
    (folder / SERVICE_WORKER).write_text(worker)
    stray = {path.name for path in folder.iterdir()} - set(files) - {SERVICE_WORKER}
    if stray:
        raise HostedError(f"{folder}: files the service worker would not cache: {', '.join(sorted(stray))}")
