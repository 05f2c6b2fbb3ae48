// Loading the wasm core as the page does: a binary that does not compile
// must reject the page's promise, so that the page reports it instead of
// waiting for a core that never comes.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { it } = require('node:test');

const PricecalcCore = require(path.join(__dirname, '..', '..', 'web', 'page', 'core-bridge.js'));
const wasmDir = path.resolve(process.env.PRICECALC_WASM_DIR);
const factory = require(path.join(wasmDir, 'pricecalc_core.js'));
const binary = fs.readFileSync(path.join(wasmDir, 'pricecalc_core.wasm'));

it('rejects a binary that does not compile, with the compiler\'s error', async () => {
  const cut = binary.subarray(0, binary.length >> 1);
  await assert.rejects(PricecalcCore.create(factory, cut), WebAssembly.CompileError);
});

it('computes the worked example from the real binary, entry buffers reused across sets', async () => {
  const core = await PricecalcCore.create(factory, binary);
  const worked = ['100', '17', '17', '10', '100', '10', '500', '8.27', '300', '8', '10', '3'];
  const longer = worked.map((text, letter) => (letter === 0 ? '0'.repeat(200) + text : text));
  for (const texts of [worked, longer, worked]) {
    const outcome = core.calculate(texts);
    assert.deepEqual([outcome.kind, outcome.fob, outcome.cfr, outcome.cfi],
      ['Computed', '11.42891101', '12.08077834', '12.18803303']);
  }
});
