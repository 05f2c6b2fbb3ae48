// The browser edition side by side, in one run:
//   CalculatePrices of the worked example, per call: wasm under node (the core
//   alone, and OK through the page's handlers) against the native core (bench_calc);
//   load to an interactive window in headless chromium from disk, against an
//   empty page loaded the same way; the same for the hosted build from its
//   service worker's cache, against an empty page that a worker serves from
//   its cache too; the page file's size; and the 报价单 view pricing
//   100,000 rows of XLSX in its worker (bench/web-pricelist.js).
//
//   PRICECALC_WASM_DIR=build/web/wasm PRICECALC_NODE_MODULES=build/tests/web/node/node_modules \
//     node bench/web.js build/bench/bench_calc build/web/pricecalc.html [loads]
//
// The hosted build is taken from the folder "hosted" beside the page.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { loadCore } = require('../tests/web/core');
const { RecordingShell } = require('../tests/web/recording-shell');
const { launchChromium, serveFolder } = require('../tests/web/browser');
const { measurePriceList, printPriceList } = require('./web-pricelist');

const [benchCalc, pagePath, loadsArgument] = process.argv.slice(2);
const kLoads = Number(loadsArgument || 15);
const kWorkedExample = ['100', '17', '17', '10', '100', '10', '500', '8.27', '300', '8', '10', '3'];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// CPU time, as bench_calc reports it; the fastest of several batches is the
// least disturbed by other work.
function nanosecondsPerCall(call) {
  const calls = 20000;
  let fastest = Infinity;
  for (let batch = 0; batch < 15; ++batch) {
    const start = process.cpuUsage();
    for (let i = 0; i < calls; ++i) call();
    const used = process.cpuUsage(start);
    fastest = Math.min(fastest, ((used.user + used.system) * 1000) / calls);
  }
  return fastest;
}

// Through the window's handlers over a recording shell, as the page computes
// (the texts read from its fields, the results written back), and the core
// alone on entry texts already in its memory, as bench_calc calls it.
async function wasmNanosecondsPerCall() {
  const core = await loadCore();
  const shell = new RecordingShell();
  core.attachShell(shell);
  const fields = ['Edit4', 'Edit5', 'Edit6', 'Edit7', 'Edit8', 'Edit14', 'Edit9', 'Edit10', 'Edit11', 'Edit12',
    'Edit13', 'Edit15']; // A to L
  kWorkedExample.forEach((text, letter) => { shell.texts[fields[letter]] = text; });
  core.Button17Click();
  if (shell.texts.Edit3 !== '12.18803303') throw new Error('the wasm core computes wrongly');
  const handlers = nanosecondsPerCall(() => {
    shell.calls.length = 0;
    core.Button17Click();
  });
  const factory = require(path.join(path.resolve(process.env.PRICECALC_WASM_DIR), 'core_alone.js'));
  const m = await factory();
  const texts = m._malloc(64);
  const lengths = m._malloc(4 * kWorkedExample.length);
  let at = texts;
  kWorkedExample.forEach((text, letter) => {
    for (const character of text) m.HEAPU8[at++] = character.charCodeAt(0);
    m.HEAPU32[(lengths >> 2) + letter] = text.length;
  });
  const alone = nanosecondsPerCall(() => m._pricecalc_calculate(texts, lengths));
  return { handlers, alone };
}

function nativeNanosecondsPerCall() {
  const output = execFileSync(benchCalc, ['--benchmark_filter=^CalculatePrices$', '--benchmark_format=json',
    '--benchmark_repetitions=15', '--benchmark_min_time=0.05'], { encoding: 'utf8' });
  const runs = JSON.parse(output).benchmarks.filter((run) => run.run_type === 'iteration');
  return Math.min(...runs.map((run) => run.cpu_time));
}

// Milliseconds from the start of the navigation to the moment the page is
// loaded and its condition holds, as the page's own clock tells; each load
// in a fresh tab, the two pages taking turns.
async function loadTimes(browser, pages) {
  const times = pages.map(() => []);
  for (let round = 0; round < kLoads + 1; ++round) {
    for (const [index, { url, ready, worker }] of pages.entries()) {
      const tab = await browser.newPage();
      await tab.evaluateOnNewDocument((kind) => {
        const holds = kind === 'window'
          ? () => document.documentElement.dataset.state === 'ready' && document.activeElement.id === 'Edit4'
          : () => true;
        const check = () => {
          if (window.__readyAt === undefined && document.readyState === 'complete' && holds()) {
            window.__readyAt = performance.now();
          }
        };
        new MutationObserver(check).observe(document, { attributes: true, childList: true, subtree: true });
        window.addEventListener('load', check);
        document.addEventListener('focusin', check);
      }, ready);
      await tab.goto(url, { waitUntil: 'load' });
      await tab.waitForFunction(() => window.__readyAt !== undefined);
      if (worker && !(await tab.evaluate(() => navigator.serviceWorker.controller !== null))) {
        throw new Error(`${url} was not served by its worker`);
      }
      if (round > 0) times[index].push(await tab.evaluate(() => window.__readyAt)); // round 0 warms up
      await tab.close();
    }
  }
  return times.map(median);
}

// An empty page that a worker made from the hosted build's own serves from
// its cache: the same way as the app, less the app.
function writeEmptyApp(folder) {
  const template = fs.readFileSync(path.join(__dirname, '..', 'web', 'hosted', 'service-worker.js'), 'utf8');
  fs.writeFileSync(path.join(folder, 'sw.js'), template.replace('@VERSION@', 'empty')
    .replace('@FILES@', '["empty.html"]').replace('@PAGE@', 'empty.html'));
  fs.writeFileSync(path.join(folder, 'empty.html'), '<!DOCTYPE html><html><head><meta charset="utf-8"><title>empty</title>'
    + "<script>navigator.serviceWorker.register('sw.js')</script></head><body></body></html>");
}

// After one visit, until the worker has cached the files and answers.
async function installWorker(browser, url) {
  const tab = await browser.newPage();
  await tab.goto(url, { waitUntil: 'load' });
  await tab.evaluate(() => navigator.serviceWorker.ready);
  await tab.reload({ waitUntil: 'load' });
  await tab.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await tab.close();
}

async function main() {
  const wasm = await wasmNanosecondsPerCall();
  const native = nativeNanosecondsPerCall();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pricecalc-bench-'));
  const empty = path.join(scratch, 'empty.html');
  fs.writeFileSync(empty, '<!DOCTYPE html><html><head><meta charset="utf-8"><title>empty</title></head><body></body></html>');
  writeEmptyApp(scratch);
  const hosted = await serveFolder(path.join(path.dirname(pagePath), 'hosted'));
  const emptyApp = await serveFolder(scratch); // another origin: a worker and a cache of its own
  const browser = await launchChromium();
  let loads;
  let priceList;
  try {
    await installWorker(browser, `${hosted.origin}/pricecalc.html`);
    await installWorker(browser, `${emptyApp.origin}/empty.html`);
    loads = await loadTimes(browser, [
      { url: pathToFileURL(pagePath).href, ready: 'window' }, // the core loaded, the caret in A
      { url: pathToFileURL(empty).href, ready: 'loaded' },
      { url: `${hosted.origin}/pricecalc.html`, ready: 'window', worker: true },
      { url: `${emptyApp.origin}/empty.html`, ready: 'loaded', worker: true },
    ]);
    priceList = await measurePriceList(browser, pagePath);
  } finally {
    await browser.close();
    await hosted.close();
    await emptyApp.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  const [page, blank, cachedPage, cachedBlank] = loads;
  // The 报价单 view's worker and module, inline, load only when the view prices a sheet.
  const inline = /<script type="text\/plain" id="pricecalc-pricelist-worker">.*?<\/script>\n<script type="application\/octet-stream" id="pricecalc-pricelist-wasm">[^<]*<\/script>/s
    .exec(fs.readFileSync(pagePath, 'utf8'));
  const priceListSize = inline ? Buffer.byteLength(inline[0]) : 0;
  const size = fs.statSync(pagePath).size - priceListSize;
  const rows = [
    ['CalculatePrices per call, wasm vs native', `${wasm.alone.toFixed(0)} ns`, `${native.toFixed(0)} ns`,
      wasm.alone / native, 3],
    ['OK through the page\'s handlers and shell vs native', `${wasm.handlers.toFixed(0)} ns`, `${native.toFixed(0)} ns`,
      wasm.handlers / native, null], // the fields read and written around the call, for reference: no goal
    ['load to interactive from disk vs empty page', `${page.toFixed(1)} ms`, `${blank.toFixed(1)} ms`, page / blank, 2],
    ['the same, hosted, from the worker\'s cache', `${cachedPage.toFixed(1)} ms`, `${cachedBlank.toFixed(1)} ms`,
      cachedPage / cachedBlank, 2],
  ];
  let ok = true;
  for (const [what, ours, theirs, ratio, limit] of rows) {
    const verdict = limit === null ? '' : ` (at most ${limit})  ${ratio <= limit ? 'ok' : 'TOO SLOW'}`;
    ok = ok && (limit === null || ratio <= limit);
    console.log(`${what.padEnd(46)} ${ours.padStart(10)} ${theirs.padStart(10)}  ratio ${ratio.toFixed(2)}${verdict}`);
  }
  console.log(`${'load to interactive from disk (at most 150 ms)'.padEnd(46)} ${page.toFixed(1).padStart(7)} ms  ${page <= 150 ? 'ok' : 'TOO SLOW'}`);
  console.log(`${'page file but the price list (under 300 KB)'.padEnd(46)} ${(size / 1024).toFixed(1).padStart(7)} KB  ${size < 300 * 1024 ? 'ok' : 'TOO BIG'}`);
  console.log(`${'the price list\'s worker and module, inline'.padEnd(46)} ${(priceListSize / 1024).toFixed(1).padStart(7)} KB`);
  const priceListOk = printPriceList(priceList);
  process.exitCode = ok && priceListOk && page <= 150 && size < 300 * 1024 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
