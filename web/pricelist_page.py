"""The 报价单 view's parts of the page: its markup, style and script, and
its worker with the price-list module. The single page carries the worker's
script and the module inline (the module gzip-compressed, in base64) and
starts the worker from a blob; the hosted build has both as files of its
folder, which its service worker keeps for offline use."""

import base64
import gzip
import pathlib

WORKER = "pricelist-worker.js"
MODULE = "pricelist.wasm"


class PriceListError(Exception):
    pass


def add_arguments(parser):
    group = parser.add_argument_group("the 报价单 view")
    group.add_argument("--pricelist-view", required=True, help="the view's markup")
    group.add_argument("--pricelist-style", required=True)
    group.add_argument("--pricelist-script", required=True, help="the view's script, run in the page")
    group.add_argument("--pricelist-worker", required=True, help="the worker's script, run after the module's glue")
    group.add_argument("--pricelist-core-js", required=True, help="the price-list module's emscripten glue")
    group.add_argument("--pricelist-core-wasm", required=True)


class Parts:
    def __init__(self, args):
        read = lambda name: pathlib.Path(getattr(args, name)).read_text()
        self.view = read("pricelist_view")
        self.style = read("pricelist_style")
        self.script = read("pricelist_script")
        self.worker = read("pricelist_core_js") + "\n" + read("pricelist_worker")
        self.module = pathlib.Path(args.pricelist_core_wasm).read_bytes()
        if "</script" in self.worker.lower():
            raise PriceListError("the price list's worker contains </script")

    def inline(self):
        """The worker and its module inside the single page."""
        packed = base64.b64encode(gzip.compress(self.module, compresslevel=9, mtime=0)).decode()
        return (f'<script type="text/plain" id="pricecalc-pricelist-worker">{self.worker}</script>\n'
                f'<script type="application/octet-stream" id="pricecalc-pricelist-wasm">{packed}</script>')

    def write_files(self, folder):
        """The worker and its module as files of the hosted folder; their names."""
        folder = pathlib.Path(folder)
        (folder / WORKER).write_text(self.worker)
        (folder / MODULE).write_bytes(self.module)
        return [WORKER, MODULE]
