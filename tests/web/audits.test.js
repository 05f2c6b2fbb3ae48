// Lighthouse and axe-core, at the versions web/package-lock.json pins, on
// the hosted build served over HTTP, in Debian's chromium. The one failure
// both accept is `tabindex`: the window's positive tab indexes give the
// layout's own tab order. Lighthouse's robots-txt audit cannot run: the
// page's policy (default-src 'none') refuses it the file.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launchChromium, serveFolder } = require('./browser');

const kHosted = process.env.PRICECALC_HOSTED;
const kModules = process.env.PRICECALC_NODE_MODULES;

function failures(category, audits) {
  return category.auditRefs
    .map((ref) => audits[ref.id])
    .filter((audit) => audit.scoreDisplayMode === 'error'
      || (audit.score !== null && audit.score < 1 && ['binary', 'numeric', 'metricSavings'].includes(audit.scoreDisplayMode)))
    .map((audit) => audit.id)
    .sort();
}

describe('the audits', { concurrency: false }, () => {
  let browser;
  let server;

  before(async () => {
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN', '--remote-debugging-port=0']);
    server = await serveFolder(kHosted);
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
  });

  it('Lighthouse (mobile): accessibility 96 or more, best practices 100, SEO but robots.txt', async () => {
    const { default: lighthouse } = await import(pathToFileURL(path.join(kModules, 'lighthouse', 'core', 'index.js')));
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(`${server.origin}/pricecalc.html`, {
      port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
    });
    const { categories, audits } = result.lhr;
    const scores = Object.fromEntries(Object.entries(categories).map(([id, category]) => [id, Math.round(category.score * 100)]));
    const failed = Object.fromEntries(Object.entries(categories).map(([id, category]) => [id, failures(category, audits)]));
    console.log(`lighthouse ${result.lhr.lighthouseVersion}: ${JSON.stringify(scores)} failing ${JSON.stringify(failed)}`);
    assert.ok(scores.accessibility >= 96, JSON.stringify(scores));
    assert.deepEqual(failed.accessibility, ['tabindex']);
    assert.equal(scores['best-practices'], 100, JSON.stringify(failed));
    assert.deepEqual(failed.seo, ['robots-txt']);
    assert.match(audits['robots-txt'].errorMessage || audits['robots-txt'].explanation || '', /robots\.txt|Content Security Policy|CSP/i);
  });

  it('axe-core: no violation but tabindex, with the window and with each dialog open', async () => {
    const axe = require(path.join(kModules, 'axe-core'));
    const page = await browser.newPage();
    try {
      await page.goto(`${server.origin}/pricecalc.html`);
      await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
      // Injected through the DevTools protocol, which the page's policy does not govern.
      await page.evaluate(axe.source);
      const violations = () => page.evaluate(async () => (await window.axe.run()).violations.map((v) => v.id).sort());
      const seen = { window: await violations() };
      for (const [item, dialog] of [['#N1', 'Formulafrm'], ['#H1', 'aboutfrm']]) {
        await page.click('#N2');
        await page.click(item);
        await page.waitForSelector(`#${dialog}[open]`);
        seen[dialog] = await violations();
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => !document.querySelector('dialog[open]'));
      }
      await page.click('#Button17');
      await page.waitForSelector('#MessageBox[open]');
      seen.MessageBox = await violations();
      console.log(`axe-core ${axe.version}: ${JSON.stringify(seen)}`);
      assert.deepEqual(seen, { window: ['tabindex'], Formulafrm: [], aboutfrm: [], MessageBox: [] });
    } finally {
      await page.close();
    }
  });
});
