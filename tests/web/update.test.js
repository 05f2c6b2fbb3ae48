// A new version of the hosted app reaching a page that is open: it never
// reloads the page under the user. Served over HTTP by this test, which
// builds the next version itself.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { launchChromium, serveFolder, waitUntilControlled } = require('./browser');
const { buildNextVersion } = require('./next-version');

const kHosted = process.env.PRICECALC_HOSTED;
const kVersion = () => document.getElementById('aboutfrm-Label2').textContent;

async function openReady(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
  return { page, problems };
}

function countNavigations(page) {
  const counted = { navigations: 0 };
  page.on('framenavigated', (frame) => {
    if (frame === page.mainFrame()) counted.navigations += 1;
  });
  return counted;
}

// The entries, the focused field and its caret, as the user sees them.
function seenFields() {
  const focused = document.activeElement;
  return {
    fields: Object.fromEntries(Array.from(document.querySelectorAll('input.entry'), (e) => [e.id, e.value])),
    focus: focused.id, caret: [focused.selectionStart, focused.selectionEnd],
  };
}

describe('a new version of the hosted app', { concurrency: false }, () => {
  let browser;
  let server;
  let scratch;
  let next;

  before(async () => {
    assert.ok(kHosted && fs.existsSync(path.join(kHosted, 'pricecalc.html')), 'PRICECALC_HOSTED names the hosted build');
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pricecalc-update-'));
    next = buildNextVersion(scratch);
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    server = await serveFolder(kHosted);
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
  });

  // Each test in a profile of its own, with the first version installed.
  async function firstVersion() {
    server.serve(kHosted);
    const context = await browser.createBrowserContext();
    const opened = await openReady(context, `${server.origin}/pricecalc.html`);
    await waitUntilControlled(opened.page);
    // A returning user's start: the page comes from the worker.
    await opened.page.reload();
    await opened.page.waitForFunction(() => document.documentElement.dataset.state === 'ready'
      && navigator.serviceWorker.controller !== null);
    assert.equal(await opened.page.evaluate(kVersion), '版本号：V1.0');
    return { context, ...opened };
  }

  it('waits for the next start once something has been typed', async () => {
    const { context, page, problems } = await firstVersion();
    try {
      const counted = countNavigations(page);
      await page.click('#Edit7');
      await page.keyboard.type('12');
      server.serve(next);
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const installing = registration.installing;
        if (installing && installing.state !== 'installed') {
          await new Promise((resolve) => installing.addEventListener('statechange', () => {
            if (installing.state !== 'installing') resolve();
          }));
        }
      });
      // Another window of the app, opened now, still gets the version that is running.
      const other = await openReady(context, `${server.origin}/pricecalc.html`);
      assert.equal(await other.page.evaluate(kVersion), '版本号：V1.0');
      assert.ok(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).waiting !== null),
        'the new version waits');
      assert.equal(counted.navigations, 0, 'the page was not reloaded');
      const seen = await page.evaluate(seenFields);
      assert.deepEqual([seen.fields.Edit7, seen.focus, seen.caret], ['12', 'Edit7', [2, 2]]);
      assert.equal((await page.evaluate(() => caches.keys())).length, 2, 'the running version keeps its files');

      // The next start: every window closed, then the app opened again.
      await other.page.close();
      await page.close();
      const started = await openReady(context, `${server.origin}/pricecalc.html`);
      await started.page.waitForFunction(async () => (await caches.keys()).length === 1
        && document.getElementById('aboutfrm-Label2').textContent === '版本号：V2.0', { polling: 100 });
      assert.deepEqual([...problems, ...other.problems, ...started.problems], []);
    } finally {
      await context.close();
    }
  });

  it('takes over a page nothing has been typed into, keeping the field clicked', async () => {
    const { context, page, problems } = await firstVersion();
    try {
      const counted = countNavigations(page);
      await page.click('#Edit7');
      const before = await page.evaluate(seenFields);
      server.serve(next);
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
      await page.waitForFunction((kVersionText) => document.documentElement.dataset.state === 'ready'
        && document.getElementById('aboutfrm-Label2').textContent === kVersionText, { polling: 100 }, '版本号：V2.0');
      assert.equal(counted.navigations, 1, 'reloaded once, into the new version');
      assert.deepEqual(await page.evaluate(seenFields), before);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  it('loses no key typed while the takeover starts', async () => {
    const { context, page, problems } = await firstVersion();
    try {
      await page.click('#Edit4');
      // The first key goes in as the page starts to reload, the next ones at a fast typist's pace.
      const typed = new Promise((resolve, reject) => {
        page.on('request', function reloading(request) {
          if (!request.isNavigationRequest()) return;
          page.off('request', reloading);
          page.keyboard.type('12345678', { delay: 40 }).then(resolve, reject);
        });
      });
      server.serve(next);
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
      await typed;
      await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
      const seen = await page.evaluate(seenFields);
      assert.deepEqual([seen.fields.Edit4, seen.focus, seen.caret], ['12345678', 'Edit4', [8, 8]]);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
