// The hosted build in Debian's chromium, served over HTTP by this test: an
// installable app that starts offline after one visit and takes a new
// version whole; and the window on phones, tablets and a desktop.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { launchChromium, serveFolder, waitUntilControlled } = require('./browser');
const { buildNextVersion } = require('./next-version');

const kHosted = process.env.PRICECALC_HOSTED;
const kShots = process.env.PRICECALC_SCREENSHOT_DIR;
const kSource = path.resolve(__dirname, '..', '..');
const kWorkedExample = { Edit4: '100', Edit7: '10', Edit8: '100', Edit14: '10', Edit9: '500', Edit10: '8.27',
  Edit11: '300', Edit12: '8', Edit15: '3' };

function worker() {
  const text = fs.readFileSync(path.join(kHosted, 'sw.js'), 'utf8');
  return { files: JSON.parse(/const kFiles = (\[.*\]);/.exec(text)[1]), cache: /const kCache = '([^']+)'/.exec(text)[1] };
}

function pngSize(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', `${file} is a PNG`);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

async function open(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  // Nothing from another origin: every request is the folder's own or a data: picture.
  page.on('request', (request) => {
    const { origin, protocol } = new URL(request.url());
    if (protocol !== 'data:' && origin !== new URL(url).origin) problems.push(`request to ${request.url()}`);
  });
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
  return { page, problems };
}

async function computeWorkedExample(page) {
  for (const [field, text] of Object.entries(kWorkedExample)) {
    await page.click(`#${field}`, { count: 3 });
    await page.keyboard.type(text);
  }
  await page.click('#Button17');
  await page.waitForFunction(() => document.getElementById('Edit3').value !== '');
  return page.evaluate(() => ['Edit1', 'Edit2', 'Edit3'].map((id) => document.getElementById(id).value));
}

function digest(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

describe('the hosted app', { concurrency: false }, () => {
  let browser;
  let server;
  let scratch;

  before(async () => {
    assert.ok(kHosted && fs.existsSync(path.join(kHosted, 'pricecalc.html')), 'PRICECALC_HOSTED names the hosted build');
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pricecalc-hosted-'));
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    server = await serveFolder(kHosted);
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
  });

  it('has a manifest, icons and a worker that caches every file of the folder', () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(kHosted, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.name, '产品价格计算器');
    assert.equal(manifest.lang, 'zh-CN');
    assert.equal(manifest.display, 'standalone');
    // The window's own colour from the colour table, clInactiveCaptionText.
    const colours = fs.readFileSync(path.join(kSource, 'resources', 'layouts', 'SystemColours.txt'), 'utf8');
    const windowColour = /^clInactiveCaptionText = (#\w+)$/m.exec(colours)[1].toLowerCase();
    assert.equal(manifest.theme_color, windowColour);
    assert.equal(manifest.background_color, windowColour);
    const icons = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose} ${pngSize(path.join(kHosted, icon.src))}`);
    assert.deepEqual(icons, ['192x192 any 192x192', '512x512 any 512x512', '512x512 maskable 512x512']);
    assert.equal(pngSize(path.join(kHosted, 'apple-touch-icon.png')), '180x180');
    const page = fs.readFileSync(path.join(kHosted, 'pricecalc.html'), 'utf8');
    assert.match(page, new RegExp(`<meta name="theme-color" content="${windowColour}">`));
    for (const [, href] of page.matchAll(/<link rel="[^"]+" href="([^"]+)"/g)) {
      assert.ok(fs.existsSync(path.join(kHosted, href)), `${href} is in the folder`);
    }
    const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(page)[1].replace(/&#x27;/g, "'");
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /worker-src 'self'/);
    assert.match(policy, /manifest-src 'self'/);
    assert.doesNotMatch(policy, /https?:|\*|'unsafe-/);
    assert.deepEqual([...worker().files].sort(), fs.readdirSync(kHosted).filter((file) => file !== 'sw.js').sort());
  });

  it('is installable, by chromium\'s own check', async () => {
    const { page, problems } = await open(browser, `${server.origin}/pricecalc.html`);
    await waitUntilControlled(page);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { url, errors } = await session.send('Page.getAppManifest');
    assert.equal(url, `${server.origin}/manifest.webmanifest`);
    assert.deepEqual(errors, []);
    assert.deepEqual(problems, []);
    assert.deepEqual(await page.evaluate(async () => (await caches.keys())), [worker().cache]);
    await page.close();
  });

  it('starts, reloads and computes offline after one visit', async () => {
    const { page } = await open(browser, `${server.origin}/pricecalc.html`);
    await waitUntilControlled(page);
    // What the first visit still asks for after the worker took over (under
    // load, a request can come late) is not the offline start's.
    await page.waitForNetworkIdle({ idleTime: 500 });
    const reached = server.served.length;
    await page.setOfflineMode(true);
    try {
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
      assert.equal(await page.title(), '产品价格计算器');
      assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null
        && performance.getEntriesByType('navigation')[0].workerStart > 0), 'the worker answered');
      assert.deepEqual(await computeWorkedExample(page), ['11.42891101', '12.08077834', '12.18803303']);
      // The folder's own address starts the app as well.
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
      assert.equal(server.served.length, reached, 'nothing reached the server');
      if (kShots) await page.screenshot({ path: path.join(kShots, 'hosted-offline.png') });
    } finally {
      await page.setOfflineMode(false);
      await page.close();
    }
  });

  it('takes a new version whole on the next visit and shows it in an untouched page, with no file of the old one left', async () => {
    const next = buildNextVersion(scratch);
    const { page } = await open(browser, `${server.origin}/pricecalc.html`);
    await waitUntilControlled(page);
    const old = worker().cache;
    server.serve(next);
    const nextCache = /const kCache = '([^']+)'/.exec(fs.readFileSync(path.join(next, 'sw.js'), 'utf8'))[1];
    assert.notEqual(nextCache, old);
    await page.reload();
    // The old version shows first, from its cache; once the new one is
    // cached, the untouched page lets it take over and shows it.
    await page.waitForFunction(async (name) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === name && navigator.serviceWorker.controller !== null
        && document.documentElement.dataset.state === 'ready'
        && document.getElementById('aboutfrm-Label2').textContent === '版本号：V2.0';
    }, { polling: 100 }, nextCache);
    // Every cached file is the new build's, byte for byte.
    const cached = await page.evaluate(async (name) => {
      const cache = await caches.open(name);
      const files = {};
      for (const request of await cache.keys()) {
        const bytes = new Uint8Array(await (await cache.match(request)).arrayBuffer());
        files[new URL(request.url).pathname.slice(1)] = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
      }
      return files;
    }, nextCache);
    const expected = {};
    for (const file of fs.readdirSync(next).filter((f) => f !== 'sw.js')) {
      expected[file] = digest(fs.readFileSync(path.join(next, file)));
    }
    const got = {};
    for (const [file, hex] of Object.entries(cached)) got[file] = digest(Buffer.from(hex, 'hex'));
    assert.deepEqual(got, expected);
    // And the page shown, offline, is the new one.
    await page.setOfflineMode(true);
    try {
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
      assert.equal(await page.evaluate(() => document.getElementById('aboutfrm-Label2').textContent), '版本号：V2.0');
      // Once something is typed, a new version waits for the next start and leaves the page as it is.
      await page.setOfflineMode(false);
      await page.click('#Edit4');
      await page.keyboard.type('5');
      let navigations = 0;
      page.on('framenavigated', () => { navigations += 1; });
      server.serve(kHosted);
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const installing = registration.installing;
        if (installing) await new Promise((resolve) => installing.addEventListener('statechange', resolve));
      });
      assert.deepEqual(await page.evaluate(async () => [(await caches.keys()).sort(), document.getElementById('Edit4').value,
        (await navigator.serviceWorker.getRegistration()).waiting !== null]), [[old, nextCache].sort(), '5', true]);
      assert.equal(navigations, 0, 'the page was not reloaded');
    } finally {
      await page.setOfflineMode(false);
      server.serve(kHosted);
      await page.close();
    }
  });
});

// --- The window on screens of every size ----------------------------------

const kScreens = [
  { name: 'phone-320x568', width: 320, height: 568, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'phone-390x844', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'phone-844x390', width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'tablet-820x1180', width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { name: 'desktop-1280x800', width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
];

// What a person sees of the window: where each control and label lies, the window's box and scale, and which pictures are drawn.
function windowGeometry() {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const form = document.getElementById('TForm1');
  const parts = [];
  for (const element of form.querySelectorAll('.label, .edit, .button, .menutitle')) {
    parts.push({ id: element.id, ...box(element) });
  }
  const matrix = new DOMMatrix(getComputedStyle(form).transform === 'none' ? undefined : getComputedStyle(form).transform);
  return {
    window: box(form), parts, scaleX: matrix.a, scaleY: matrix.d,
    viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
    // Pictures drawn so far (the menu's and the dialogs' load when they show).
    pictures: Array.from(document.querySelectorAll('img')).filter((img) => img.currentSrc)
      .map((img) => (img.currentSrc === img.src ? '1x' : '2x')),
    banner: getComputedStyle(document.querySelector('.info-Image1')).backgroundImage.length,
  };
}

function overlaps(a, b) {
  return a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
}

function within(box, viewport) {
  return box.left >= 0 && box.top >= 0 && box.right <= viewport.width + 0.01 && box.bottom <= viewport.height + 0.01;
}

describe('the window on every screen', { concurrency: false }, () => {
  let browser;
  let server;

  before(async () => {
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    server = await serveFolder(kHosted);
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
  });

  for (const screen of kScreens) {
    it(`shows the whole window and whole dialogs at ${screen.name} (${screen.deviceScaleFactor}x)`, async () => {
      // A context of its own: chromium draws a picture it has already
      // decoded at another density from its memory cache.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      try {
        await page.setViewport(screen);
        await page.goto(`${server.origin}/pricecalc.html`);
        await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
        await page.waitForFunction(() => Array.from(document.querySelectorAll('.menutitle img')).every((i) => i.complete));
        const seen = await page.evaluate(windowGeometry);
        assert.deepEqual(seen.viewport, { width: screen.width, height: screen.height }, 'no scroll bar, no zoom');
        assert.ok(within(seen.window, seen.viewport), JSON.stringify(seen.window));
        assert.equal(seen.scaleX, seen.scaleY, 'one scale for the whole window');
        for (let i = 0; i < seen.parts.length; ++i) {
          for (let j = i + 1; j < seen.parts.length; ++j) {
            assert.ok(!overlaps(seen.parts[i], seen.parts[j]),
              `${seen.parts[i].id} and ${seen.parts[j].id} overlap: ${JSON.stringify([seen.parts[i], seen.parts[j]])}`);
          }
        }
        if (screen.isMobile) {
          // Filling the screen: it touches two opposite sides but for the margin.
          const { window: w, viewport: v } = seen;
          assert.ok(Math.min(v.width - (w.right - w.left), v.height - (w.bottom - w.top)) <= 12
            || seen.scaleX === 2, JSON.stringify(seen));
        } else {
          assert.deepEqual([seen.window.left, seen.window.top], [370, 202], 'where the desktop opens it');
        }
        const wanted = screen.deviceScaleFactor > 1 ? '2x' : '1x';
        assert.ok(seen.pictures.length > 0 && seen.pictures.every((p) => p === wanted), JSON.stringify(seen.pictures));
        // banner.jpg and banner@2x.jpg in base64, with "url(data:image/jpeg;base64,")".
        const banner = (file) => Math.ceil(fs.statSync(path.join(kSource, 'resources', file)).size / 3) * 4 + 30;
        assert.equal(seen.banner, banner(screen.deviceScaleFactor > 1 ? 'banner@2x.jpg' : 'banner.jpg'));
        if (kShots) await page.screenshot({ path: path.join(kShots, `screen-${screen.name}.png`) });

        // The two dialogs from the menu, and the message box for OK with no values.
        for (const [open, dialog] of [['#N1', 'Formulafrm'], ['#H1', 'aboutfrm'], ['#Button17', 'MessageBox']]) {
          if (open !== '#Button17') await page.click('#N2');
          await page.click(open);
          await page.waitForSelector(`#${dialog}[open]`);
          const shown = await page.evaluate((id) => {
            const element = document.getElementById(id);
            const r = element.getBoundingClientRect();
            const client = element.querySelector('.client');
            // Lines of the message box's text: the box is as wide as the screen allows.
            const text = document.createRange();
            text.selectNodeContents(document.getElementById('MessageBox-text'));
            const lines = new Set(Array.from(text.getClientRects(), (line) => Math.round(line.top))).size;
            return { box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom }, lines,
              scrollWidth: element.scrollWidth, clientWidth: element.clientWidth,
              contentWidth: client.scrollWidth, visibleWidth: client.clientWidth,
              centre: [(r.left + r.right) / 2, (r.top + r.bottom) / 2],
              viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight } };
          }, dialog);
          assert.ok(within(shown.box, shown.viewport), `${dialog}: ${JSON.stringify(shown)}`);
          assert.equal(shown.scrollWidth, shown.clientWidth, `${dialog} is not cut`);
          assert.equal(shown.contentWidth, shown.visibleWidth, `${dialog}'s content is not cut`);
          assert.ok(Math.abs(shown.centre[0] - screen.width / 2) <= 1 && Math.abs(shown.centre[1] - screen.height / 2) <= 1,
            `${dialog} is centred: ${shown.centre}`);
          if (dialog === 'MessageBox') assert.equal(shown.lines, 1, 'the message on one line');
          if (kShots && dialog === 'aboutfrm') await page.screenshot({ path: path.join(kShots, `screen-${screen.name}-about.png`) });
          await page.keyboard.press('Enter');
          await page.waitForFunction(() => !document.querySelector('dialog[open]'));
        }
      } finally {
        await context.close();
      }
    });
  }
});
