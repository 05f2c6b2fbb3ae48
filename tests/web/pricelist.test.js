// The 报价单 view in Debian's chromium: real sheets written by Python's csv
// module and openpyxl, chosen through the file input, priced in the worker
// on the price-list layer, the download read back by openpyxl; a sheet that
// lacks entries, a run stopped, the hosted build offline, and the view on a
// phone and a desktop.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launchChromium, serveFolder } = require('./browser');

const kPage = process.env.PRICECALC_PAGE;
const kHosted = process.env.PRICECALC_HOSTED;
const kShots = process.env.PRICECALC_SCREENSHOT_DIR;
const kPython = process.env.PRICECALC_PYTHON || '/usr/bin/python3';
const kSheets = path.join(__dirname, 'pricelist_sheets.py');
const kPrices = ['11.42891101', '12.08077834', '12.18803303'];
const kAdded = ['FOB价格', 'CFR价格', 'CFI价格', '说明'];

function sheets(...args) {
  return execFileSync(kPython, [kSheets, ...args], { encoding: 'utf8' });
}

function readBack(file) {
  return JSON.parse(sheets('read', file));
}

// Downloads land in `folder` under their own names; resolves with the
// suggested name and the saved file.
async function catchDownloads(browser, folder) {
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  const names = new Map();
  const waiting = [];
  const seen = [];
  session.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
  session.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'completed') return;
    // Saved under the download's id; given its extension back for the reader.
    const name = names.get(event.guid);
    const file = path.join(folder, event.guid + path.extname(name));
    fs.renameSync(path.join(folder, event.guid), file);
    const download = { name, file };
    const next = waiting.shift();
    if (next) next(download);
    else seen.push(download);
  });
  return {
    next: () => (seen.length ? Promise.resolve(seen.shift()) : new Promise((resolve) => waiting.push(resolve))),
    count: () => names.size,
  };
}

async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.evaluateOnNewDocument(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  if (viewport) await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
  return { page, problems };
}

async function openView(page) {
  const launcher = await page.waitForSelector('aria/报价单[role="button"]');
  await launcher.click();
  await page.waitForSelector('#PriceList[open]');
}

// Chosen through the file input, as the file picker hands it over.
async function chooseFile(page, file) {
  const input = await page.$('#PriceList-file');
  await input.uploadFile(file);
  await page.waitForFunction(() => ['ready', 'failed'].includes(document.getElementById('PriceList').dataset.state));
}

async function recognised(page) {
  return page.evaluate(() => ({
    columns: Array.from(document.querySelectorAll('#PriceList-columns tbody tr'),
      (row) => Array.from(row.cells, (cell) => cell.textContent)),
    asked: Array.from(document.querySelectorAll('#PriceList-values label'),
      (label) => [label.querySelector('span').textContent, label.querySelector('input').value]),
    error: document.getElementById('PriceList-error').textContent,
  }));
}

async function price(page) {
  await (await page.waitForSelector('aria/计算并下载[role="button"]')).click();
  await page.waitForFunction(() => ['done', 'failed'].includes(document.getElementById('PriceList').dataset.state));
  return page.evaluate(() => ({
    state: document.getElementById('PriceList').dataset.state,
    status: document.getElementById('PriceList-status').textContent,
    error: document.getElementById('PriceList-error').textContent,
  }));
}

async function priced(page) {
  const outcome = await price(page);
  assert.equal(outcome.state, 'done', JSON.stringify(outcome));
  return outcome;
}

async function setValue(page, caption, text) {
  const input = await page.waitForSelector(`aria/${caption}[role="textbox"]`);
  await input.click({ count: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

describe('the 报价单 view', { concurrency: false }, () => {
  let browser;
  let scratch;
  let downloads;

  before(async () => {
    assert.ok(kPage && fs.existsSync(kPage), 'PRICECALC_PAGE names the built page');
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pricecalc-pricelist-'));
    sheets('examples', scratch);
    fs.mkdirSync(path.join(scratch, 'downloads'));
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    downloads = await catchDownloads(browser, path.join(scratch, 'downloads'));
  });
  after(async () => {
    if (browser) await browser.close();
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
  });

  describe('in the single page, from disk', { concurrency: false }, () => {
    let page;
    let problems;

    before(async () => {
      ({ page, problems } = await openPage(browser, pathToFileURL(kPage).href));
      await openView(page);
    });
    after(async () => {
      if (page) await page.close();
    });

    it('prices the worked example of a CSV sheet and downloads it as CSV', async () => {
      await chooseFile(page, path.join(scratch, 'worked.csv'));
      const seen = await recognised(page);
      assert.equal(seen.error, '');
      assert.deepEqual(seen.columns.slice(0, 5), [['A', '货号', '—'], ['B', '品名', '—'], ['C', '含税单价(A)', '含税单价(A)'],
        ['D', '退税率', '退税率(B)'], ['E', 'C', '增值税率(C)']]);
      assert.deepEqual(seen.columns.map((row) => row[2]).slice(2), ['含税单价(A)', '退税率(B)', '增值税率(C)', '每箱数量(D)',
        '箱数(E)', '利润率(F)', '国内运杂费和(G)', '汇率(H)', '国外运杂费和(I)', '保险费率(J)', '保险加成率(K)', '佣金率(L)']);
      assert.deepEqual(seen.asked, [], 'the sheet gives every entry');
      const outcome = await price(page);
      assert.equal(outcome.state, 'done', JSON.stringify(outcome));
      const download = await downloads.next();
      assert.equal(download.name, 'worked-报价.csv');
      const bytes = fs.readFileSync(download.file);
      assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 with a byte-order mark');
      const [header, row] = readBack(download.file);
      const input = readBack(path.join(scratch, 'worked.csv'));
      assert.deepEqual(header, input[0].concat(kAdded));
      assert.deepEqual(row, input[1].concat(kPrices, ['']), 'the row as it was, then its prices');
      assert.match(outcome.status, /1/);
      assert.deepEqual(await page.evaluate(() => window.__violations), []);
      assert.deepEqual(problems, []);
    });

    it('prices an XLSX sheet with percentage cells and downloads it as XLSX', async () => {
      await chooseFile(page, path.join(scratch, 'worked.xlsx'));
      assert.deepEqual((await recognised(page)).asked, []);
      await priced(page);
      const download = await downloads.next();
      assert.equal(download.name, 'worked-报价.xlsx');
      const [header, row] = readBack(download.file);
      assert.deepEqual(header.slice(-4), kAdded);
      // Number cells the user can compute with, each the double nearest the window's text.
      assert.deepEqual(row.slice(-4), [...kPrices.map(Number), null]);
      assert.deepEqual(row.slice(0, 14), readBack(path.join(scratch, 'worked.xlsx'))[1]);
    });

    it('asks for the entries the sheet lacks, with the window\'s presets in B, C and K', async () => {
      await chooseFile(page, path.join(scratch, 'lacking.csv'));
      assert.deepEqual((await recognised(page)).asked, [['退税率(B)', '17'], ['增值税率(C)', '17'], ['汇率(H)', ''],
        ['国外运杂费和(I)', ''], ['保险加成率(K)', '10']]);
      if (kShots) await page.screenshot({ path: path.join(kShots, 'pricelist-lacking.png') });
      // Without the exchange rate and the freight nothing is priced, and the layer says why.
      const refused = await price(page);
      assert.equal(refused.state, 'failed');
      assert.match(refused.error, /汇率\(H\)/);
      assert.match(refused.error, /国外运杂费和\(I\)/);
      assert.doesNotMatch(refused.error, /退税率|增值税率|保险加成率/);
      const before = downloads.count();
      await setValue(page, '汇率(H)', '8.27');
      await setValue(page, '国外运杂费和(I)', '300');
      await priced(page);
      assert.equal(downloads.count(), before + 1, 'only the priced sheet was downloaded');
      const [, first, second] = readBack((await downloads.next()).file);
      assert.deepEqual(first.slice(-4), [...kPrices, '']);
      assert.deepEqual(second.slice(-4), [...kPrices, '']);
    });

    it('refuses a sheet that gives an entry in two columns before anything is priced', async () => {
      await chooseFile(page, path.join(scratch, 'twice.csv'));
      const seen = await recognised(page);
      assert.match(seen.error, /汇率\(H\)/);
      assert.match(seen.error, /\bJ\b.*\bO\b/, 'both columns named');
      assert.ok(await page.evaluate(() => document.getElementById('PriceList-start').disabled));
    });

    it('stops a run when asked, downloading nothing, and prices again afterwards', async () => {
      const big = path.join(scratch, 'big.csv');
      sheets('rows', '200000', big);
      await chooseFile(page, big);
      const before = downloads.count();
      await (await page.waitForSelector('aria/计算并下载[role="button"]')).click();
      await page.waitForFunction(() => document.getElementById('PriceList-progress').value > 0);
      await (await page.waitForSelector('aria/取消[role="button"]')).click();
      const stopped = await page.evaluate(() => ({
        state: document.getElementById('PriceList').dataset.state,
        status: document.getElementById('PriceList-status').textContent,
        progress: document.getElementById('PriceList-progress').hidden,
      }));
      assert.deepEqual(stopped, { state: 'cancelled', status: '已取消，没有写出任何文件。', progress: true });
      await chooseFile(page, path.join(scratch, 'worked.csv'));
      await priced(page);
      const download = await downloads.next();
      assert.equal(download.name, 'worked-报价.csv');
      assert.equal(downloads.count(), before + 1, 'the stopped run gave no file');
    });
  });

  describe('in the hosted build', { concurrency: false }, () => {
    let server;

    before(async () => {
      server = await serveFolder(kHosted);
    });
    after(async () => {
      if (server) await server.close();
    });

    it('keeps the worker and its module in the service worker\'s cache and prices offline', async () => {
      const worker = fs.readFileSync(path.join(kHosted, 'sw.js'), 'utf8');
      const cached = JSON.parse(/const kFiles = (\[.*\]);/.exec(worker)[1]);
      assert.ok(cached.includes('pricelist-worker.js') && cached.includes('pricelist.wasm'), cached.join(' '));
      const { page, problems } = await openPage(browser, `${server.origin}/pricecalc.html`);
      let network = null;
      try {
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        // What the first visit still asks for after the worker took over (under
        // load, a request can come late) is not the offline start's.
        await page.waitForNetworkIdle({ idleTime: 500 });
        const reached = server.served.length;
        network = await page.createCDPSession();
        await network.send('Network.enable');
        await network.send('Network.emulateNetworkConditions',
          { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        await page.reload();
        await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
        await openView(page);
        await chooseFile(page, path.join(scratch, 'worked.xlsx'));
        await priced(page);
        const [, row] = readBack((await downloads.next()).file);
        assert.deepEqual(row.slice(-4), [...kPrices.map(Number), null]);
        assert.equal(server.served.length, reached, 'nothing reached the server');
        assert.deepEqual(await page.evaluate(() => window.__violations), []);
        assert.deepEqual(problems, []);
      } finally {
        if (network) await network.detach();
        await page.close();
      }
    });
  });

  // --- On a phone and a desktop ------------------------------------------------

  const kScreens = [
    { name: 'phone-390x844', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { name: 'desktop-1280x800', width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
  ];

  function box(selector) {
    const r = document.querySelector(selector).getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }

  for (const screen of kScreens) {
    it(`fits ${screen.name} beside the calculator window`, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      try {
        await page.setViewport(screen);
        await page.goto(pathToFileURL(kPage).href);
        await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
        const [launcher, window] = await Promise.all(['#PriceListOpen', '#TForm1'].map((s) => page.evaluate(box, s)));
        const apart = launcher.right <= window.left || window.right <= launcher.left
          || launcher.bottom <= window.top || window.bottom <= launcher.top;
        assert.ok(apart, `the launcher clear of the window: ${JSON.stringify([launcher, window])}`);
        assert.ok(launcher.left >= 0 && launcher.top >= 0 && launcher.right <= screen.width && launcher.bottom <= screen.height);
        if (kShots) await page.screenshot({ path: path.join(kShots, `pricelist-${screen.name}-window.png`) });
        await openView(page);
        await chooseFile(page, path.join(scratch, 'lacking.csv'));
        const seen = await page.evaluate(() => ({
          width: document.getElementById('PriceList').scrollWidth,
          client: document.getElementById('PriceList').clientWidth,
          page: document.querySelector('.pricelist-page').getBoundingClientRect().width,
          inputs: Array.from(document.querySelectorAll('#PriceList-values input'),
            (input) => input.getBoundingClientRect().right),
        }));
        assert.equal(seen.width, seen.client, 'no sideways scrolling');
        assert.ok(seen.inputs.every((right) => right <= screen.width), JSON.stringify(seen));
        if (kShots) await page.screenshot({ path: path.join(kShots, `pricelist-${screen.name}.png`) });
      } finally {
        await context.close();
      }
    });
  }
});
