// The wasm core against the native one on generated entry sets from fixed
// seeds: every outcome kind, result text and message must be identical.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const readline = require('node:readline');
const { it } = require('node:test');
const { loadCore } = require('./core');

const kRowsTool = process.env.PRICECALC_DIFFERENTIAL_ROWS;

async function compare(count, seed, separator) {
  const core = await loadCore();
  core.loadSeparators(separator, separator === ',' ? '.' : ',');
  const rows = spawn(kRowsTool, [String(count), String(seed), separator], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => rows.on('close', resolve));
  const seen = new Map();
  const mismatches = [];
  let total = 0;
  for await (const line of readline.createInterface({ input: rows.stdout })) {
    const native = JSON.parse(line);
    const { texts, ...expected } = native;
    const wasm = core.calculate(texts);
    ++total;
    if (JSON.stringify(wasm) !== JSON.stringify(expected) && mismatches.length < 5) {
      mismatches.push({ texts, native: expected, wasm });
    }
    // What kinds of outcome the sets reached: kind, message, results present.
    const reached = `${native.kind} ${native.message === null ? '' : native.message.replace(/^'.*' is/s, "'…' is")}`
      + ` ${[native.fob, native.cfr, native.cfi].map((text) => (text === null ? '-' : '+')).join('')}`;
    seen.set(reached, (seen.get(reached) || 0) + 1);
  }
  assert.equal(await exited, 0, 'the native tool ran to its end');
  assert.equal(total, count);
  assert.deepEqual(mismatches, []);
  return seen;
}

it('agrees with the native core on 100000 entry sets with "." as separator', async () => {
  const seen = await compare(100000, 20240917, '.');
  const kinds = Array.from(seen.keys()).sort();
  // Every kind of outcome and every message the core can give was reached.
  for (const wanted of ['Computed  +++', 'MissingValue  ---', "Failed '…' is not a valid floating point value ---",
    'Failed Floating point division by zero ---', 'Failed Invalid floating point operation ---',
    'Failed Floating point overflow ---', 'Failed Floating point division by zero ++-',
    'Failed Floating point overflow ++-']) {
    assert.ok(seen.has(wanted), `no entry set gave "${wanted}"; reached: ${kinds.join(' | ')}`);
  }
});

it('agrees with the native core on 20000 entry sets with "," as separator', async () => {
  const seen = await compare(20000, 77, ',');
  assert.ok(seen.has('Computed  +++'));
});
