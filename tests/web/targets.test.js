// Targets and reading: a finger's targets on small phones, the desktop's
// own sizes at 1×, the entries' units read with them, the greyed fields in
// forced colours, and a soft keyboard in landscape.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launchChromium } = require('./browser');

const kPage = process.env.PRICECALC_PAGE;
const kShots = process.env.PRICECALC_SCREENSHOT_DIR;
const kPhones = [
  { name: 'phone-320x568', width: 320, height: 568, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'phone-844x390', width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
];
const kDesktop = { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
// The smallest target, in CSS pixels on the screen; the tolerance is layout's 64ths of a pixel.
const kSmallest = 24 - 1 / 64;

function* nodes(node) {
  if (!node) return;
  yield node;
  for (const child of node.children || []) yield* nodes(child);
}

// Every target's size on the screen, by selector, with the dialogs and the menu opened in turn.
async function targetSizes(page) {
  const sizes = (selector) => page.evaluate((s) => Array.from(document.querySelectorAll(s), (element) => {
    const r = element.getBoundingClientRect();
    return { id: element.id || s, width: r.width, height: r.height };
  }), selector);
  const seen = [...await sizes('#TForm1 .edit'), ...await sizes('#N2'), ...await sizes('#TForm1 .button')];
  await page.click('#N2');
  await page.waitForSelector('#N2-items:not([hidden])');
  seen.push(...await sizes('.menuitem'));
  await page.keyboard.press('Escape');
  for (const [item, dialog] of [['#N1', 'Formulafrm'], ['#H1', 'aboutfrm']]) {
    await page.click('#N2');
    await page.click(item);
    await page.waitForSelector(`#${dialog}[open]`);
    seen.push(...(await sizes(`#${dialog} .close`)).map((size) => ({ ...size, id: `${dialog} close box` })));
    seen.push(...await sizes(`#${dialog} .button`));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('dialog[open]'));
  }
  return seen;
}

async function windowScale(page) {
  return page.evaluate(() => new DOMMatrix(getComputedStyle(document.getElementById('TForm1')).transform === 'none'
    ? undefined : getComputedStyle(document.getElementById('TForm1')).transform).a);
}

// Until the page has answered a resize and drawn a frame.
async function settled(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

describe('targets and reading', { concurrency: false }, () => {
  let browser;

  before(async () => {
    assert.ok(kPage && fs.existsSync(kPage), 'PRICECALC_PAGE names the built page');
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
  });
  after(async () => {
    if (browser) await browser.close();
  });

  async function open(screen) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(screen);
    await page.goto(pathToFileURL(kPage).href);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    return { context, page };
  }

  for (const screen of kPhones) {
    it(`gives every target a finger's size at ${screen.name}`, async () => {
      const { context, page } = await open(screen);
      try {
        const small = (await targetSizes(page)).filter((size) => size.width < kSmallest || size.height < kSmallest);
        assert.deepEqual(small, [], `targets under 24 px at scale ${await windowScale(page)}`);
        if (kShots) await page.screenshot({ path: path.join(kShots, `targets-${screen.name}.png`) });
      } finally {
        await context.close();
      }
    });
  }

  it('keeps the desktop\'s own sizes at 1280×800', async () => {
    const { context, page } = await open(kDesktop);
    try {
      const sizes = Object.fromEntries((await targetSizes(page)).map((size) => [size.id, [size.width, size.height]]));
      assert.deepEqual([sizes.Edit4, sizes.Edit1, sizes.Edit12, sizes.N2[1], sizes.N1[1], sizes['aboutfrm close box']],
        [[100, 21], [180, 21], [80, 21], 19, 22, [18, 18]]);
    } finally {
      await context.close();
    }
  });

  it('reads each entry with its unit, J with its per mille', async () => {
    const { context, page } = await open(kDesktop);
    try {
      const described = {};
      for (const node of nodes(await page.accessibility.snapshot({ interestingOnly: false }))) {
        if (node.role === 'textbox') described[node.name] = node.description || '';
      }
      assert.deepEqual(described, {
        'FOB价格：': '', 'CFR价格：': '', 'CFI 价格：': '', '含税单价(A)': '', '汇率(H)': '', '箱数(E)': '',
        '每箱数量(D)': '', '国内运杂费和(G)': '', '国外运杂费和(I)': '', '佣金率(L)': '%', '利润率(F)': '%',
        '保险费率(J)': '%。', '退税率(B)': '%', '增值税率(C)': '%', '保险加成率(K)': '%',
      });
    } finally {
      await context.close();
    }
  });

  it('sets the results and the presets apart from the entries in forced colours', async () => {
    const { context, page } = await open(kDesktop);
    try {
      const session = await page.createCDPSession();
      await session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
      assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
      const looks = await page.evaluate(() => Object.fromEntries(['Edit1', 'Edit5', 'Edit13', 'Edit4', 'Edit15'].map((id) => {
        const style = getComputedStyle(document.getElementById(id));
        return [id, `${style.backgroundColor} ${style.color} ${style.borderTopStyle}`];
      })));
      for (const greyed of ['Edit1', 'Edit5', 'Edit13']) {
        for (const entry of ['Edit4', 'Edit15']) {
          assert.notEqual(looks[greyed], looks[entry], `${greyed} and ${entry} look alike: ${JSON.stringify(looks)}`);
        }
      }
      assert.equal(looks.Edit4, looks.Edit15);
      if (kShots) await page.screenshot({ path: path.join(kShots, 'targets-forced-colours.png'), clip: { x: 370, y: 202, width: 275, height: 366 } });
    } finally {
      await context.close();
    }
  });

  it('keeps its scale and scrolls when a soft keyboard takes half of a landscape screen', async () => {
    const screen = kPhones[1];
    const { context, page } = await open(screen);
    try {
      const scale = await windowScale(page);
      await page.tap('#Edit11');
      // The keyboard shrinks the viewport from below.
      await page.setViewport({ ...screen, height: 190 });
      await settled(page);
      const seen = await page.evaluate(() => {
        const entry = document.activeElement.getBoundingClientRect();
        return { focus: document.activeElement.id, entry: [entry.top, entry.bottom], viewport: innerHeight,
          scrolls: document.scrollingElement.scrollHeight > innerHeight };
      });
      assert.equal(await windowScale(page), scale, 'the same scale');
      assert.equal(seen.focus, 'Edit11');
      assert.ok(seen.scrolls, 'the page scrolls');
      assert.ok(seen.entry[0] >= 0 && seen.entry[1] <= seen.viewport, `the entry in view: ${JSON.stringify(seen)}`);
      if (kShots) await page.screenshot({ path: path.join(kShots, 'targets-keyboard-844x190.png') });
      // And the keyboard gone again, the window as it was.
      await page.setViewport(screen);
      await settled(page);
      assert.equal(await windowScale(page), scale);
      // A real resize with no entry focused still fits the window.
      await page.evaluate(() => document.activeElement.blur());
      await page.setViewport({ ...screen, height: 300 });
      await settled(page);
      assert.ok(await windowScale(page) < scale, 'a smaller screen without a keyboard shrinks the window');
    } finally {
      await context.close();
    }
  });
});
