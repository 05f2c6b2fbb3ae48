// The page's wasm module against the native build on generated entry sets
// from fixed seeds, both through the window's handlers over a recording
// shell, the road the page itself takes: every field written, in order, and
// every box asked for must be identical.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const readline = require('node:readline');
const { it } = require('node:test');
const { loadCore } = require('./core');
const { RecordingShell } = require('./recording-shell');

const kRowsTool = process.env.PRICECALC_DIFFERENTIAL_ROWS;

async function compare(count, seed, separator) {
  const core = await loadCore();
  const shell = new RecordingShell();
  core.attachShell(shell);
  core.loadSeparators(separator, separator === ',' ? '.' : ',');
  const rows = spawn(kRowsTool, [String(count), String(seed), separator], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => rows.on('close', resolve));
  const seen = new Map();
  const mismatches = [];
  let total = 0;
  for await (const line of readline.createInterface({ input: rows.stdout })) {
    const native = JSON.parse(line);
    shell.texts = { ...native.fields };
    shell.calls = [];
    shell.messages = [];
    core.Button17Click();
    ++total;
    const wasm = { calls: shell.calls, messages: shell.messages };
    if (JSON.stringify(wasm) !== JSON.stringify({ calls: native.calls, messages: native.messages })
        && mismatches.length < 5) {
      mismatches.push({ fields: native.fields, native: { calls: native.calls, messages: native.messages }, wasm });
    }
    // What kinds of outcome the sets reached: the box, and which results were written.
    const box = native.messages.length === 0 ? 'none'
      : `${native.messages[0].kind} ${native.messages[0].text.replace(/^'.*' is/s, "'…' is")}`;
    const written = ['Edit1', 'Edit2', 'Edit3'].map((name) => (native.calls.some((call) => call.startsWith(`set ${name}=`)) ? '+' : '-'));
    const reached = `${box} ${written.join('')}`;
    seen.set(reached, (seen.get(reached) || 0) + 1);
  }
  assert.equal(await exited, 0, 'the native tool ran to its end');
  assert.equal(total, count);
  assert.deepEqual(mismatches, []);
  return seen;
}

it('agrees with the native build on 100000 entry sets with "." as separator', async () => {
  const seen = await compare(100000, 20240917, '.');
  const kinds = Array.from(seen.keys()).sort();
  // Every kind of outcome and every message the core can give was reached.
  for (const wanted of ['none +++', 'information 各项的值均不能为空，请重新输入！ ---',
    "error '…' is not a valid floating point value. ---",
    'error Floating point division by zero. ---', 'error Invalid floating point operation. ---',
    'error Floating point overflow. ---', 'error Floating point division by zero. ++-',
    'error Floating point overflow. ++-']) {
    assert.ok(seen.has(wanted), `no entry set gave "${wanted}"; reached: ${kinds.join(' | ')}`);
  }
});

it('agrees with the native build on 20000 entry sets with "," as separator', async () => {
  const seen = await compare(20000, 77, ',');
  assert.ok(seen.has('none +++'));
});
