// Loading the wasm module as the page does, and driving it as the page does:
// through the window's handlers over a shell. A binary that does not compile
// must reject the page's promise, so that the page reports it instead of
// waiting for a core that never comes.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { it } = require('node:test');
const { RecordingShell } = require('./recording-shell');

const PricecalcCore = require(path.join(__dirname, '..', '..', 'web', 'page', 'core-bridge.js'));
const wasmDir = path.resolve(process.env.PRICECALC_WASM_DIR);
const factory = require(path.join(wasmDir, 'pricecalc_core.js'));
const binary = fs.readFileSync(path.join(wasmDir, 'pricecalc_core.wasm'));

it('rejects a binary that does not compile, with the compiler\'s error', async () => {
  const cut = binary.subarray(0, binary.length >> 1);
  await assert.rejects(PricecalcCore.create(factory, cut), WebAssembly.CompileError);
});

it('shows, computes and clears the worked example from the real binary through the handlers', async () => {
  const core = await PricecalcCore.create(factory, binary);
  const shell = new RecordingShell();
  core.attachShell(shell);
  core.loadSeparators('.', ',');
  core.FormShow();
  assert.deepEqual(shell.calls, ['focus Edit4', 'set Edit5=17', 'set Edit6=17', 'set Edit13=10']);
  Object.assign(shell.texts, { Edit4: '100', Edit7: '10', Edit8: '100', Edit14: '10', Edit9: '500', Edit10: '8.27',
    Edit11: '300', Edit12: '8', Edit15: '3' });
  for (const longer of ['', '0'.repeat(200)]) {
    shell.texts.Edit4 = longer + '100';
    shell.calls = [];
    core.Button17Click();
    assert.deepEqual(shell.calls, ['set Edit1=11.42891101', 'set Edit2=12.08077834', 'set Edit3=12.18803303']);
  }
  shell.calls = [];
  core.Button18Click();
  assert.equal(shell.calls.length, 12);
  assert.deepEqual(shell.messages, []);
});
