// The error box quoting a pasted megabyte without a space: on a desktop and
// on a phone it stays on the screen, centred, with its OK button in reach of
// the mouse and the finger; shortened as every shell shortens it, and by its
// style alone, with the whole text in it.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launchChromium } = require('./browser');

const kPage = process.env.PRICECALC_PAGE;
const kShots = process.env.PRICECALC_SCREENSHOT_DIR;
const kWorkedExample = { Edit4: '100', Edit7: '10', Edit8: '100', Edit14: '10', Edit10: '8.27', Edit11: '300',
  Edit12: '8', Edit15: '3' };

const kScreens = [
  { name: 'desktop', width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
];

// The clipboard's text pasted with Shift+Insert over the field's whole text.
async function pasteOver(page, id, text) {
  await page.evaluate((t) => {
    const source = document.createElement('textarea');
    source.value = t;
    document.body.append(source);
    source.select();
    document.execCommand('copy');
    source.remove();
  }, text);
  await page.click(`#${id}`, { count: 3 });
  await page.keyboard.down('Shift');
  await page.keyboard.press('Insert');
  await page.keyboard.up('Shift');
}

// The open box and its button as drawn on the screen, and what lies under the button's centre.
function shownBox() {
  const box = document.querySelector('dialog[open]');
  const button = box.querySelector('[data-default]');
  const rect = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const b = rect(button);
  const hit = document.elementFromPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  const text = document.getElementById('MessageBox-text');
  const lines = document.createRange();
  lines.selectNodeContents(text);
  return {
    id: box.id, box: rect(box), button: b, buttonHit: hit === button || button.contains(hit),
    caption: rect(document.getElementById('MessageBox-caption')),
    text: text.textContent.length, textLines: new Set(Array.from(lines.getClientRects(), (r) => Math.round(r.top))).size,
    textScrolls: text.scrollHeight > text.clientHeight,
    windowScale: new DOMMatrix(getComputedStyle(document.getElementById('TForm1')).transform === 'none'
      ? undefined : getComputedStyle(document.getElementById('TForm1')).transform).a,
    viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
  };
}

function assertOnScreen(seen, what) {
  const { box, button, caption, viewport } = seen;
  const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= viewport.width + 0.01 && r.bottom <= viewport.height + 0.01;
  assert.ok(inside(box), `${what}: the box lies within the viewport: ${JSON.stringify(seen)}`);
  assert.ok(inside(button) && inside(caption), `${what}: its caption and button too: ${JSON.stringify(seen)}`);
  // Drawn at the window's own scale, not shrunk to fit an over-wide line.
  assert.ok(button.width >= 75 * seen.windowScale - 0.5 && button.height >= 23 * seen.windowScale - 0.5,
    `${what}: the button at its size: ${JSON.stringify(button)} at scale ${seen.windowScale}`);
  assert.ok(Math.abs((box.left + box.right) / 2 - viewport.width / 2) <= 1
    && Math.abs((box.top + box.bottom) / 2 - viewport.height / 2) <= 1, `${what}: centred: ${JSON.stringify(box)}`);
  assert.ok(seen.buttonHit, `${what}: nothing covers the button`);
}

describe('the error box quoting a long text', { concurrency: false }, () => {
  let browser;

  before(async () => {
    assert.ok(kPage && fs.existsSync(kPage), 'PRICECALC_PAGE names the built page');
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
  });
  after(async () => {
    if (browser) await browser.close();
  });

  for (const screen of kScreens) {
    it(`stays on a ${screen.width}×${screen.height} screen, and a click on OK closes it`, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      try {
        const problems = [];
        page.on('pageerror', (error) => problems.push(String(error)));
        await page.setViewport(screen);
        await page.goto(pathToFileURL(kPage).href);
        await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
        await page.bringToFront(); // the clipboard serves the focused page only
        for (const [id, text] of Object.entries(kWorkedExample)) {
          await page.click(`#${id}`, { count: 3 });
          await page.keyboard.type(text);
        }
        // A megabyte without a space: the entry keeps 32,767 characters and says so.
        await pasteOver(page, 'Edit9', 'x'.repeat(1024 * 1024));
        await page.waitForSelector('#MessageBox[open]');
        await page.click('#MessageBox-button');
        await page.waitForFunction(() => !document.querySelector('dialog[open]'));

        // The box shows the quote shortened in its middle, as every shell's box does.
        await page.click('#Button17');
        await page.waitForSelector('#MessageBox[open]');
        const shortened = await page.evaluate(shownBox);
        assert.match(await page.$eval('#MessageBox-text', (text) => text.textContent),
          /^'x+…x+' is not a valid floating point value\.$/);
        assertOnScreen(shortened, `${screen.name}, the quote shortened`);
        if (kShots) await page.screenshot({ path: path.join(kShots, `message-box-long-${screen.name}.png`) });
        await page.mouse.click((shortened.button.left + shortened.button.right) / 2,
          (shortened.button.top + shortened.button.bottom) / 2);
        await page.waitForFunction(() => !document.querySelector('dialog[open]'), { timeout: 5000 });

        // The box's style alone holds a text of any length: the whole entry and
        // more, quoted without a break, as a box with no shortening would show it.
        await page.click('#Button17');
        await page.waitForSelector('#MessageBox[open]');
        await page.evaluate(() => {
          const box = document.getElementById('MessageBox');
          document.getElementById('MessageBox-text').textContent = `'${'x'.repeat(1024 * 1024)}' is not a valid floating point value.`;
          PricecalcScreen.fitDialog(box);
        });
        const seen = await page.evaluate(shownBox);
        assertOnScreen(seen, screen.name);
        assert.ok(seen.textLines > 1 && seen.textScrolls, 'the text wraps, and scrolls');
        if (kShots) await page.screenshot({ path: path.join(kShots, `message-box-unshortened-${screen.name}.png`) });

        // A real click at the button's place on the screen.
        await page.mouse.click((seen.button.left + seen.button.right) / 2, (seen.button.top + seen.button.bottom) / 2);
        await page.waitForFunction(() => !document.querySelector('dialog[open]'), { timeout: 5000 });
        assert.equal(await page.evaluate(() => document.getElementById('Edit9').value.length), 32767, 'the entry kept');

        // A short message stays on one line, as before.
        await page.click('#Button18');
        await page.click('#Button17');
        await page.waitForSelector('#MessageBox[open]');
        const short = await page.evaluate(shownBox);
        assertOnScreen(short, `${screen.name}, a short message`);
        assert.equal(short.textLines, 1, 'a short message on one line');
        assert.equal(short.textScrolls, false);
        await page.mouse.click((short.button.left + short.button.right) / 2, (short.button.top + short.button.bottom) / 2);
        await page.waitForFunction(() => !document.querySelector('dialog[open]'), { timeout: 5000 });
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }
});
