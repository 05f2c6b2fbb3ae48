// The 报价单 view under load: 100,000 rows of XLSX (written by xlsxwriter)
// chosen in the page, priced in its worker, the result downloaded. Measured
// on the page's own side: how often the progress bar moved, and the longest
// task of the page's main thread from the click to the download, from
// chromium's trace (and the long tasks the page itself saw).
//
//   PRICECALC_NODE_MODULES=build/tests/web/node/node_modules \
//     node bench/web-pricelist.js build/web/pricecalc.html [rows]
//
// bench/web.js runs the same measurement beside its own.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launchChromium } = require('../tests/web/browser');

const kPython = process.env.PRICECALC_PYTHON || '/usr/bin/python3';
const kSheets = path.join(__dirname, '..', 'tests', 'web', 'pricelist_sheets.py');

// The longest task of the page's main thread in a chromium trace, in ms,
// between the page's two time stamps.
function longestMainThreadTask(trace) {
  const events = JSON.parse(trace).traceEvents;
  const stamp = (message) => events.find((e) => e.name === 'TimeStamp' && e.args.data && e.args.data.message === message);
  const [start, end] = [stamp('pricelist-start'), stamp('pricelist-done')];
  if (!start || !end) throw new Error('the trace lacks the page\'s time stamps');
  let longest = 0;
  for (const e of events) {
    if (e.ph === 'X' && e.name === 'RunTask' && e.pid === start.pid && e.tid === start.tid
        && e.ts + e.dur >= start.ts && e.ts <= end.ts) longest = Math.max(longest, e.dur / 1000);
  }
  return longest;
}

async function measurePriceList(browser, pagePath, rows = 100000) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pricecalc-bench-pricelist-'));
  try {
    const sheet = path.join(scratch, 'prices.xlsx');
    execFileSync(kPython, [kSheets, 'rows', String(rows), sheet]);
    const page = await browser.newPage();
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: scratch, eventsEnabled: true });
    const downloaded = new Promise((resolve) => session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') resolve(event);
    }));
    await page.evaluateOnNewDocument(() => {
      window.__longTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.__longTasks.push({ start: entry.startTime, duration: entry.duration });
      }).observe({ type: 'longtask', buffered: true });
    });
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    await page.click('#PriceListOpen');
    await (await page.$('#PriceList-file')).uploadFile(sheet);
    await page.waitForFunction(() => document.getElementById('PriceList').dataset.state === 'ready', { timeout: 120000 });
    // Each move of the bar, on the page's clock, and the end of the run,
    // marked in the trace as well.
    await page.evaluate(() => {
      const bar = document.getElementById('PriceList-progress');
      const view = document.getElementById('PriceList');
      window.__moves = [];
      new MutationObserver(() => window.__moves.push({ at: performance.now(), value: bar.getAttribute('value') }))
        .observe(bar, { attributes: true, attributeFilter: ['value'] });
      new MutationObserver(() => {
        if (view.dataset.state !== 'done' || window.__doneAt) return;
        window.__doneAt = performance.now();
        console.timeStamp('pricelist-done');
      }).observe(view, { attributes: true, attributeFilter: ['data-state'] });
    });
    await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
    const clicked = await page.evaluate(() => {
      console.timeStamp('pricelist-start');
      document.getElementById('PriceList-start').click();
      return performance.now();
    });
    await page.waitForFunction(() => document.getElementById('PriceList').dataset.state === 'done',
      { timeout: 600000, polling: 200 });
    const finished = await page.evaluate(() => window.__doneAt);
    const trace = Buffer.from(await page.tracing.stop()).toString('utf8');
    const download = await downloaded;
    const seen = await page.evaluate(() => ({
      moves: window.__moves,
      longTasks: window.__longTasks,
      status: document.getElementById('PriceList-status').textContent,
      state: document.getElementById('PriceList').dataset.state,
    }));
    await page.close();
    await session.detach();
    if (seen.state !== 'done') throw new Error(`the sheet was not priced: ${seen.status}`);
    // The gaps between moves, from the click to the end; the last stretch
    // after the bar's last move is the writer finishing the workbook.
    const times = [clicked, ...seen.moves.map((move) => move.at)];
    let widest = 0;
    let widestAt = 0;
    for (let i = 1; i < times.length; ++i) {
      if (times[i] - times[i - 1] > widest) [widest, widestAt] = [times[i] - times[i - 1], times[i - 1] - clicked];
    }
    const lastMove = times[times.length - 1];
    if (seen.moves.length === 0 || seen.moves[seen.moves.length - 1].value !== null) {
      widest = Math.max(widest, finished - lastMove); // the bar stood still until the end
    }
    const during = seen.longTasks.filter((task) => task.start + task.duration >= clicked && task.start <= finished);
    if (process.env.PRICECALC_BENCH_VERBOSE) {
      console.log('long tasks, ms after the click:', during.map((t) => `${(t.start - clicked).toFixed(0)}+${t.duration.toFixed(0)}`).join(' '),
        'done at', (finished - clicked).toFixed(0), '; widest gap from', widestAt.toFixed(0),
        '; moves:', seen.moves.slice(0, 6).map((m) => `${(m.at - clicked).toFixed(0)}=${m.value}`).join(' '));
    }
    return {
      rows,
      seconds: (finished - clicked) / 1000,
      moves: seen.moves.length,
      widestGap: widest,
      firstMove: seen.moves.length ? seen.moves[0].at - clicked : null,
      afterLastMove: finished - lastMove,
      longestTask: longestMainThreadTask(trace),
      longTasks: during.length,
      summary: seen.status,
      outputBytes: fs.statSync(path.join(scratch, download.guid)).size,
    };
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

function printPriceList(result) {
  const line = (what, value, verdict) => console.log(`${what.padEnd(46)} ${value.padStart(10)}${verdict ? `  ${verdict}` : ''}`);
  line(`price list: ${result.rows} rows of XLSX in the worker`, `${result.seconds.toFixed(2)} s`);
  line('  progress bar moves', String(result.moves));
  line('  widest gap between moves (at most 250 ms)', `${result.widestGap.toFixed(0)} ms`,
    result.widestGap <= 250 ? 'ok' : 'TOO WIDE');
  line('  click to the first move', `${result.firstMove === null ? '-' : result.firstMove.toFixed(0)} ms`);
  line('  workbook written, the bar indeterminate', `${result.afterLastMove.toFixed(0)} ms`);
  line('  longest main-thread task (under 100 ms)', `${result.longestTask.toFixed(1)} ms`,
    result.longestTask < 100 ? 'ok' : 'TOO LONG');
  line('  long tasks (50 ms or more) the page saw', String(result.longTasks));
  line('  output', `${(result.outputBytes / 1048576).toFixed(1)} MB`);
  console.log(`  ${result.summary.split('\n').join('\n  ')}`);
  return result.widestGap <= 250 && result.longestTask < 100;
}

module.exports = { measurePriceList, printPriceList };

if (require.main === module) {
  const [pagePath, rows] = process.argv.slice(2);
  (async () => {
    const browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    try {
      process.exitCode = printPriceList(await measurePriceList(browser, pagePath, Number(rows || 100000))) ? 0 : 1;
    } finally {
      await browser.close();
    }
  })().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
