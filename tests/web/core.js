// The wasm calculation core as the page loads it, for the node tests.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

async function loadCore() {
  const wasmDir = process.env.PRICECALC_WASM_DIR && path.resolve(process.env.PRICECALC_WASM_DIR);
  if (!wasmDir) throw new Error('PRICECALC_WASM_DIR names the emscripten build folder');
  const PricecalcCore = require(path.join(__dirname, '..', '..', 'web', 'page', 'core-bridge.js'));
  const factory = require(path.join(wasmDir, 'pricecalc_core.js'));
  return PricecalcCore.create(factory, fs.readFileSync(path.join(wasmDir, 'pricecalc_core.wasm')));
}

module.exports = { loadCore };
