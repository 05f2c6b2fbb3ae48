// The page in Debian's chromium: typed with real key events, read through
// the accessibility tree as a screen reader would, from disk and over HTTP.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launchChromium, servePage } = require('./browser');

const kPage = process.env.PRICECALC_PAGE;
const kShots = process.env.PRICECALC_SCREENSHOT_DIR;
const kWorkedExample = { A: '100', D: '10', E: '100', F: '10', G: '500', H: '8.27', I: '300', J: '8', L: '3' };
const kCaption = {
  A: '含税单价(A)', B: '退税率(B)', C: '增值税率(C)', D: '每箱数量(D)', E: '箱数(E)', F: '利润率(F)',
  G: '国内运杂费和(G)', H: '汇率(H)', I: '国外运杂费和(I)', J: '保险费率(J)', K: '保险加成率(K)', L: '佣金率(L)',
  FOB: 'FOB价格：', CFR: 'CFR价格：', CFI: 'CFI 价格：',
};

// --- Reading the page as a screen reader does ------------------------------

async function tree(page) {
  return page.accessibility.snapshot({ interestingOnly: false });
}

function* nodes(node) {
  if (!node) return;
  yield node;
  for (const child of node.children || []) yield* nodes(child);
}

async function focusedName(page) {
  for (const node of nodes(await tree(page))) if (node.focused && node.role !== 'RootWebArea') return node.name;
  return null;
}

async function fieldValue(page, caption) {
  for (const node of nodes(await tree(page))) {
    if (node.role === 'textbox' && node.name === caption) return node.value || '';
  }
  throw new Error(`no text field named ${caption}`);
}

async function fieldValues(page, letters) {
  const values = {};
  for (const letter of letters) values[letter] = await fieldValue(page, kCaption[letter]);
  return values;
}

// The open modal dialog: its name and every text inside it, in order.
async function openDialog(page) {
  for (const node of nodes(await tree(page))) {
    if (node.role === 'dialog') {
      const texts = [];
      // A line of text read as one, whatever language its parts are in.
      const textOnly = (inner) => inner.role === 'StaticText'
        || (['generic', 'none'].includes(inner.role) && (inner.children || []).every(textOnly));
      const textOf = (inner) => (inner.role === 'StaticText' ? inner.name : (inner.children || []).map(textOf).join(''));
      const collect = (inner) => {
        if (inner.role === 'button' || inner.role === 'StaticText') {
          if (inner.name) texts.push(inner.name);
          return; // a button's own text is its name
        }
        const children = inner.children || [];
        if (children.length > 1 && children.every(textOnly)) {
          texts.push(textOf(inner));
          return;
        }
        for (const child of children) collect(child);
      };
      collect(node);
      return { name: node.name, texts };
    }
  }
  return null;
}

// What the polite live region holds, and how often it changed since
// countAnnouncements(page).
async function announcement(page) {
  for (const node of nodes(await tree(page))) {
    if (node.role === 'status') {
      return { text: (node.children || []).map((child) => child.name).join(''),
        changes: await page.evaluate(() => window.__announcements) };
    }
  }
  throw new Error('no live region');
}

async function countAnnouncements(page) {
  await page.evaluate(() => {
    window.__announcements = 0;
    new MutationObserver(() => { window.__announcements += 1; })
      .observe(document.querySelector('[aria-live="polite"]'), { childList: true, characterData: true, subtree: true });
  });
}

async function waitForDialog(page, name) {
  await page.waitForFunction((caption) => {
    const dialog = document.querySelector('dialog[open]');
    return dialog && dialog.getAttribute('aria-labelledby')
      && document.getElementById(dialog.getAttribute('aria-labelledby')).textContent === caption;
  }, {}, name);
  return openDialog(page);
}

async function waitForNoDialog(page) {
  await page.waitForFunction(() => !document.querySelector('dialog[open]'));
}

// --- Driving it with real input ---------------------------------------------

async function field(page, caption) {
  const handle = await page.waitForSelector(`aria/${caption}[role="textbox"]`);
  assert.ok(handle, `a text field named ${caption}`);
  return handle;
}

async function typeInto(page, letter, text) {
  const entry = await field(page, kCaption[letter]);
  await entry.click({ count: 3 });
  await page.keyboard.press('End');
  await page.keyboard.type(text);
}

async function press(page, caption) {
  const button = await page.waitForSelector(`aria/${caption}[role="button"]`);
  await button.click();
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  const requests = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('request', (request) => requests.push(request.url()));
  await page.evaluateOnNewDocument(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
  return { page, problems, requests };
}

// --- The tests ----------------------------------------------------------------

describe('the page', { concurrency: false }, () => {
  let browser;
  let server;

  before(async () => {
    assert.ok(kPage && fs.existsSync(kPage), 'PRICECALC_PAGE names the built page');
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    server = await servePage(kPage);
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
  });

  it('stays one file under 300 KB with a policy that admits nothing remote', () => {
    const text = fs.readFileSync(kPage, 'utf8');
    // The 报价单 view's worker and its module, inline, load only when the view prices a sheet.
    const priceList = /<script type="text\/plain" id="pricecalc-pricelist-worker">.*?<\/script>\n<script type="application\/octet-stream" id="pricecalc-pricelist-wasm">[^<]*<\/script>/s.exec(text);
    assert.ok(priceList, 'the price list\'s worker inline');
    const size = fs.statSync(kPage).size;
    assert.ok(size - Buffer.byteLength(priceList[0]) < 300 * 1024, `${size} bytes`);
    assert.ok(Buffer.byteLength(priceList[0]) < 450 * 1024, `the price list's worker: ${Buffer.byteLength(priceList[0])} bytes`);
    const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(text);
    assert.ok(policy, 'a Content-Security-Policy meta tag');
    const directives = policy[1].replace(/&#x27;/g, "'").split(';').map((d) => d.trim());
    assert.ok(directives.includes("default-src 'none'"), policy[1]);
    for (const directive of directives) {
      assert.doesNotMatch(directive, /https?:|\*|'unsafe-eval'|'unsafe-inline'/, directive);
    }
    assert.doesNotMatch(text, /\b(src|href)="(?!data:)[^"#]/, 'no reference to another file');
  });

  for (const [where, url] of [['from disk', () => pathToFileURL(kPage).href], ['over HTTP', () => server.url]]) {
    describe(where, { concurrency: false }, () => {
      let page;
      let problems;
      let requests;

      before(async () => {
        ({ page, problems, requests } = await openPage(browser, url()));
      });
      after(async () => {
        if (page) await page.close();
      });

      it('loads with no other request, no policy violation and no error', async () => {
        assert.deepEqual(requests.filter((request) => !request.startsWith('data:')), [url()]);
        assert.deepEqual(await page.evaluate(() => window.__violations), []);
        assert.deepEqual(problems, []);
        assert.equal(await page.title(), '产品价格计算器');
        const headings = Array.from(nodes(await tree(page))).filter((node) => node.role === 'heading');
        assert.deepEqual(headings.map((node) => [node.level, node.name]), [[1, '产品价格计算器']]);
      });

      it('starts with the caret in A and the presets in B, C and K', async () => {
        assert.equal(await focusedName(page), kCaption.A);
        assert.deepEqual(await fieldValues(page, ['A', 'B', 'C', 'K', 'D', 'L', 'FOB', 'CFR', 'CFI']),
          { A: '', B: '17', C: '17', K: '10', D: '', L: '', FOB: '', CFR: '', CFI: '' });
      });

      it('computes the worked example typed key by key', async () => {
        for (const [letter, text] of Object.entries(kWorkedExample)) await typeInto(page, letter, text);
        await countAnnouncements(page);
        await press(page, 'OK');
        await page.waitForFunction(() => document.getElementById('Edit3').value !== '');
        assert.deepEqual(await fieldValues(page, ['FOB', 'CFR', 'CFI']),
          { FOB: '11.42891101', CFR: '12.08077834', CFI: '12.18803303' });
        assert.equal(await openDialog(page), null);
        // Said once to a screen reader, the results with their captions.
        assert.deepEqual(await announcement(page),
          { text: 'FOB价格：11.42891101，CFR价格：12.08077834，CFI 价格：12.18803303', changes: 1 });
        if (kShots && where === 'from disk') {
          await page.screenshot({ path: path.join(kShots, 'page-worked-example.png'), clip: await windowClip(page) });
        }
      });

      it('moves through the fields in the layout\'s tab order', async () => {
        await (await field(page, kCaption.G)).click();
        const order = [await focusedName(page)];
        for (let i = 0; i < 16; ++i) {
          await page.keyboard.press('Tab');
          order.push(await focusedName(page));
        }
        assert.deepEqual(order, ['G', 'H', 'I', 'J', 'K', 'F', 'E', 'D', 'C', 'B', 'A'].map((l) => kCaption[l])
          .concat(['OK', 'CE', kCaption.L, kCaption.FOB, kCaption.CFR, kCaption.CFI]));
      });

      it('types digits, the full stop and backspace, and nothing else', async () => {
        await typeInto(page, 'D', '');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        await page.keyboard.type('1a-, 2x.');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Escape');
        // Ctrl+A would select everything, and the 3 would then replace it.
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyA');
        await page.keyboard.up('Control');
        await page.keyboard.type('35');
        await page.keyboard.press('Backspace');
        assert.equal(await fieldValue(page, kCaption.D), '12.3');
        assert.equal(await focusedName(page), kCaption.D);
        assert.equal(await openDialog(page), null);
      });

      it('refuses typing into the results but lets them be selected', async () => {
        const result = await field(page, kCaption.FOB);
        await result.click();
        await page.keyboard.type('9');
        assert.equal(await fieldValue(page, kCaption.FOB), '11.42891101');
        const selected = await page.evaluate(() => {
          const fob = document.getElementById('Edit1');
          fob.select();
          return fob.value.slice(fob.selectionStart, fob.selectionEnd);
        });
        assert.equal(selected, '11.42891101');
      });

      it('clears with CE and then asks for the missing values', async () => {
        await typeInto(page, 'D', '10');
        await (await field(page, kCaption.A)).click();
        await press(page, 'CE');
        assert.deepEqual(await fieldValues(page, ['A', 'B', 'C', 'D', 'K', 'L', 'FOB', 'CFI']),
          { A: '', B: '17', C: '17', D: '', K: '10', L: '', FOB: '', CFI: '' });
        await press(page, 'OK');
        const dialog = await waitForDialog(page, '提示');
        assert.deepEqual(dialog, { name: '提示', texts: ['提示', '各项的值均不能为空，请重新输入！', '确定'] });
        assert.deepEqual(await messageLanguages(page), ['', '']);
        await page.keyboard.press('Enter');
        await waitForNoDialog(page);
        assert.equal(await focusedName(page), 'OK');
      });

      it('shows the error box for a pasted text that is no number', async () => {
        for (const [letter, text] of Object.entries(kWorkedExample)) await typeInto(page, letter, text);
        await pasteInto(page, 'B', 'abc');
        await pasteInto(page, 'C', 'x');
        assert.deepEqual(await fieldValues(page, ['B', 'C']), { B: '17abc', C: '17x' });
        await press(page, 'OK');
        // The application title: the file's name up to its first full stop.
        const dialog = await waitForDialog(page, 'pricecalc');
        assert.deepEqual(dialog.texts, ['pricecalc', "'17abc' is not a valid floating point value.", 'OK']);
        assert.deepEqual(await messageLanguages(page), ['en', 'en'], 'English texts are marked so');
        if (kShots && where === 'from disk') await page.screenshot({ path: path.join(kShots, 'page-error-box.png') });
        await page.keyboard.press('Enter');
        await waitForNoDialog(page);
        assert.equal(await fieldValue(page, kCaption.FOB), '', 'no result written');
      });

      it('opens the Formula dialog from the menu; Esc leaves it open, Enter closes it', async () => {
        await typeInto(page, 'B', '');
        const before = await fieldValues(page, ['A', 'B', 'C', 'H']);
        const menuTitle = await page.waitForSelector('aria/菜单(M)[role="menuitem"]');
        // The menu bar's item shows its picture, decoded, beside the caption.
        assert.equal(await menuTitle.evaluate((title) => title.querySelector('img')?.naturalWidth), 16);
        await menuTitle.click();
        await (await page.waitForSelector('aria/公式(F)[role="menuitem"]')).click();
        const dialog = await waitForDialog(page, '公式');
        assert.deepEqual(dialog.texts, ['公式', '关闭', '1、FOB价格公式：', '(A*(1-(B/(1+C)))*E*D*(F+1)+G)/(H*D*E)',
          '2、CFR价格公式：', '(1+L)*((A*(1-(B/(1+C)))*E*D*(F+1)+G)/H+I)/(D*E)', '3、CFI价格公式：',
          'CFR价格/(1-J*(1+K))', '确定']);
        if (kShots && where === 'from disk') await page.screenshot({ path: path.join(kShots, 'page-formula.png') });
        await page.keyboard.press('Escape');
        await page.keyboard.press('Escape');
        assert.equal((await openDialog(page)).name, '公式');
        await page.keyboard.press('Enter');
        await waitForNoDialog(page);
        assert.equal(await focusedName(page), kCaption.B);
        assert.deepEqual(await fieldValues(page, ['A', 'B', 'C', 'H']), before);
      });

      it('opens the About dialog with Alt+M and A, and closes it with Enter', async () => {
        await page.keyboard.down('Alt');
        await page.keyboard.press('KeyM');
        await page.keyboard.up('Alt');
        await page.keyboard.press('KeyA');
        const dialog = await waitForDialog(page, '关于');
        assert.deepEqual(dialog.texts, ['关于', '关闭', '版本号：V1.0', '适用OS：Win98、Win2000、WinXP',
          'E-Mail：info@example.com', 'Website：www.example.com', '确定']);
        // English parts are marked so: the contact values, the formulas, OK and CE.
        assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('[lang="en"]'), (e) => e.textContent)),
          ['CE', 'OK', '(A*(1-(B/(1+C)))*E*D*(F+1)+G)/(H*D*E)', '(1+L)*((A*(1-(B/(1+C)))*E*D*(F+1)+G)/H+I)/(D*E)',
            'info@example.com', 'www.example.com', "'17abc' is not a valid floating point value.", 'OK']);
        await page.keyboard.press('Enter');
        await waitForNoDialog(page);
        assert.equal(await focusedName(page), kCaption.B);
      });
    });
  }

  it('shows the whole window on a phone, with a decimal keypad for the entries', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.goto(pathToFileURL(kPage).href);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    const fit = await page.evaluate(() => {
      const box = document.getElementById('TForm1').getBoundingClientRect();
      return { right: box.right, bottom: box.bottom, width: innerWidth, height: innerHeight,
        modes: Array.from(document.querySelectorAll('input'), (input) => input.inputMode) };
    });
    assert.ok(fit.right <= fit.width && fit.bottom <= fit.height, JSON.stringify(fit));
    assert.deepEqual(fit.modes.filter((mode) => mode === 'decimal').length, 12);
    if (kShots) await page.screenshot({ path: path.join(kShots, 'page-phone.png') });
    await page.close();
  });

  it('under a comma locale refuses a typed full stop on OK and computes with a comma', async () => {
    // Headless chromium takes its languages from --accept-lang, not --lang.
    const german = await launchChromium(['--lang=de-DE', '--accept-lang=de-DE']);
    try {
      const { page, problems } = await openPage(german, pathToFileURL(kPage).href);
      for (const [letter, text] of Object.entries(kWorkedExample)) await typeInto(page, letter, text);
      assert.equal(await fieldValue(page, kCaption.H), '8.27', 'the full stop is typed, not dropped');
      await press(page, 'OK');
      const refusal = await waitForDialog(page, 'pricecalc');
      assert.deepEqual(refusal.texts, ['pricecalc', "'8.27' is not a valid floating point value.", 'OK']);
      await page.keyboard.press('Enter');
      await waitForNoDialog(page);

      await (await field(page, kCaption.H)).click({ count: 3 }); // the whole text selected, then replaced
      await page.keyboard.type('8,27');
      assert.equal(await fieldValue(page, kCaption.H), '8,27');
      await press(page, 'OK');
      await page.waitForFunction(() => document.getElementById('Edit3').value !== '');
      assert.deepEqual(await fieldValues(page, ['FOB', 'CFR', 'CFI']),
        { FOB: '11,42891101', CFR: '12,08077834', CFI: '12,18803303' });
      assert.deepEqual(problems, []);
    } finally {
      await german.close();
    }
  });

  it('cuts a paste at the entry limit, says so, and stays quick', async () => {
    const { page, problems } = await openPage(browser, pathToFileURL(kPage).href);
    await page.bringToFront(); // the clipboard serves the focused page only
    // A megabyte: the largest text headless chromium's copy command takes.
    const huge = '1'.repeat(1024 * 1024);
    const started = Date.now();
    await pasteInto(page, 'A', huge);
    const notice = await waitForDialog(page, '提示');
    assert.deepEqual(notice.texts, ['提示', '每项最多可输入 32767 个字符，超出部分已舍去。', '确定']);
    await page.keyboard.press('Enter');
    await waitForNoDialog(page);
    assert.equal((await fieldValue(page, kCaption.A)).length, 32767);
    // Each action answers within a frame or so; measured in the page, where
    // the test driver's own round trips do not count.
    const slowest = await page.evaluate(async () => {
      const timed = async (act) => {
        const start = performance.now();
        act();
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        return performance.now() - start;
      };
      const ok = document.getElementById('Button17');
      const times = [await timed(() => ok.click())];
      document.querySelector('dialog[open] [data-default]')?.click();
      times.push(await timed(() => document.getElementById('Button18').click()));
      return Math.max(...times);
    });
    assert.ok(slowest < 100, `slowest action took ${slowest} ms`);
    assert.ok(Date.now() - started < 60000);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

// Text arriving without a typed character: put on the clipboard, then
// pasted with Shift+Insert, which types nothing and so passes no filter.
async function pasteInto(page, letter, text) {
  await typeInto(page, letter, '');
  await page.evaluate((t) => {
    const source = document.createElement('textarea');
    source.value = t;
    document.body.append(source);
    source.select();
    document.execCommand('copy');
    source.remove();
  }, text);
  await (await field(page, kCaption[letter])).click();
  await page.keyboard.press('End');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Insert');
  await page.keyboard.up('Shift');
}

// The language of the message box's text and of its button, where it is not the page's.
async function messageLanguages(page) {
  return page.evaluate(() => ['MessageBox-text', 'MessageBox-button'].map((id) => document.getElementById(id).lang));
}

async function windowClip(page) {
  return page.evaluate(() => {
    const box = document.getElementById('TForm1').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  });
}

// A core that does not load: the page says so in the error box, captioned by
// the title rule the core applies everywhere else, under whatever name the
// page file has.
describe('a page whose core cannot load', { concurrency: false }, () => {
  let browser;
  let folder;

  before(async () => {
    browser = await launchChromium(['--lang=zh-CN', '--accept-lang=zh-CN']);
    folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'pricecalc-broken-'));
  });
  after(async () => {
    if (browser) await browser.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  const kNames = ['pricecalc.html', 'PRICECALC-Copy.v2.html', 'ÉTÉ Prix.html', 'ΣΩΜΑ.html', 'ЀЏАЯ Цена.html'];

  it('captions the error box with the title rule of the core', async () => {
    const titles = require('node:child_process').execFileSync(process.env.PRICECALC_APPLICATION_TITLES, kNames,
      { encoding: 'utf8' }).trimEnd().split('\n');
    assert.deepEqual(titles.slice(0, 2), ['pricecalc', 'Pricecalc-copy']);
    // Half the module's text: a binary that does not compile.
    const broken = fs.readFileSync(kPage, 'utf8').replace(
      /(<script type="application\/octet-stream" id="pricecalc-core-wasm">)([^<]*)/,
      (whole, tag, wasm) => tag + wasm.slice(0, (wasm.length >> 3) * 4));
    for (const [index, name] of kNames.entries()) {
      const file = path.join(folder, name);
      fs.writeFileSync(file, broken);
      const page = await browser.newPage();
      await page.goto(pathToFileURL(file).href);
      await page.waitForFunction(() => document.documentElement.dataset.state === 'failed');
      const dialog = await waitForDialog(page, titles[index]);
      assert.equal(dialog.name, titles[index], name);
      // The caption, the compiler's message, the one button.
      assert.equal(dialog.texts.length, 3, JSON.stringify(dialog.texts));
      assert.equal(dialog.texts[0], titles[index]);
      assert.match(dialog.texts[1], /WebAssembly|Compile/, name);
      assert.equal(dialog.texts[2], 'OK');
      await page.close();
    }
  });
});
