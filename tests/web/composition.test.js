// Text from an input method, driven through chromium's own IME path (the
// DevTools protocol's Input.imeSetComposition and Input.insertText): once
// committed it passes the same key filter as typed keys, and the caret stays
// where the user left it.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launchChromium } = require('./browser');

const kPage = process.env.PRICECALC_PAGE;

// Each case: the entry's text with the caret (|) or the selection ([...]),
// what the input method composes step by step, what it commits, and the
// entry's text and caret afterwards.
const kCases = [
  { what: 'pinyin shi → 是', before: '12|', composing: ['s', 'sh', 'shi'], commit: '是', after: '12|' },
  { what: 'full-width digits', before: '1|2', composing: ['１', '１０'], commit: '１０', after: '1|2' },
  { what: 'digits and a full-width stop mixed', before: '|9', composing: ['3．5'], commit: '3．5', after: '35|9' },
  { what: 'a composing keyboard\'s word', before: '8.|27', composing: ['a', 'ab', 'abc'], commit: 'abc', after: '8.|27' },
  { what: 'a composing keyboard\'s digits', before: '|', composing: ['1', '12'], commit: '12', after: '12|' },
  { what: 'refused text over a selection', before: '1[23]4', composing: ['x'], commit: 'x', after: '1[23]4' },
  { what: 'digits over a selection', before: '1[23]4', composing: ['５', '５6'], commit: '５6', after: '16|4' },
  { what: 'a cancelled composition', before: '7|', composing: ['ni'], commit: '', after: '7|' },
  { what: 'text inserted without composing', before: '5|', composing: [], commit: '０x1', after: '51|' },
];

function parse(marked) {
  const caret = marked.indexOf('|');
  if (caret >= 0) return { value: marked.replace('|', ''), start: caret, end: caret };
  const start = marked.indexOf('[');
  const end = marked.indexOf(']') - 1;
  return { value: marked.replace('[', '').replace(']', ''), start, end };
}

function mark({ value, start, end }) {
  if (start === end) return `${value.slice(0, start)}|${value.slice(start)}`;
  return `${value.slice(0, start)}[${value.slice(start, end)}]${value.slice(end)}`;
}

describe('composed text', { concurrency: false }, () => {
  let browser;
  let page;
  let session;

  before(async () => {
    assert.ok(kPage && fs.existsSync(kPage), 'PRICECALC_PAGE names the built page');
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    page = await browser.newPage();
    await page.goto(pathToFileURL(kPage).href);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    session = await page.createCDPSession();
  });
  after(async () => {
    if (browser) await browser.close();
  });

  for (const entry of kCases) {
    it(`${entry.what}: ${entry.before} → ${entry.after}`, async () => {
      const start = parse(entry.before);
      await page.click('#Edit7');
      await page.evaluate(({ value, start: from, end: to }) => {
        const edit = document.getElementById('Edit7');
        edit.value = value;
        edit.setSelectionRange(from, to);
      }, start);
      for (const text of entry.composing) {
        await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      }
      if (entry.composing.length && !entry.commit) {
        await session.send('Input.imeSetComposition', { text: '', selectionStart: 0, selectionEnd: 0 });
      } else {
        await session.send('Input.insertText', { text: entry.commit });
      }
      // A round trip through the page's task queue: the filter has run.
      const seen = await page.evaluate(() => new Promise((resolve) => setTimeout(() => {
        const edit = document.getElementById('Edit7');
        resolve({ value: edit.value, start: edit.selectionStart, end: edit.selectionEnd,
          focused: document.activeElement === edit });
      }, 0)));
      assert.equal(mark(seen), entry.after);
      assert.ok(seen.focused, 'the entry keeps the focus');
    });
  }

  it('computes with the digits an input method gave', async () => {
    const texts = { Edit4: '100', Edit7: '10', Edit8: '100', Edit14: '10', Edit9: '500', Edit10: '8.27', Edit11: '300',
      Edit12: '8', Edit15: '3' };
    for (const [id, text] of Object.entries(texts)) {
      await page.click(`#${id}`, { count: 3 });
      await page.keyboard.press('Backspace');
      // Each character as an input method commits it, a full-width twin composed before it.
      for (const character of text) {
        const wide = String.fromCharCode(character.charCodeAt(0) + 0xFEE0);
        await session.send('Input.imeSetComposition', { text: wide, selectionStart: 1, selectionEnd: 1 });
        await session.send('Input.insertText', { text: wide + character });
      }
    }
    await page.click('#Button17');
    await page.waitForFunction(() => document.getElementById('Edit3').value !== '' || document.querySelector('dialog[open]'));
    assert.deepEqual(await page.evaluate(() => ['Edit1', 'Edit2', 'Edit3'].map((id) => document.getElementById(id).value)),
      ['11.42891101', '12.08077834', '12.18803303']);
  });

  it('asks phones for a decimal keypad in every entry', async () => {
    const modes = await page.evaluate(() => Array.from(document.querySelectorAll('input.entry'), (edit) => edit.inputMode));
    assert.deepEqual(modes, Array(12).fill('decimal'));
  });
});
