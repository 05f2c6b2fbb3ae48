// The hosted build again, as the next release: the same page with another
// version number, written by the page generator into a folder of the test's.
const { execFileSync } = require('node:child_process');
const path = require('node:path');

const kSource = path.resolve(__dirname, '..', '..');

function buildNextVersion(folder) {
  const wasm = process.env.PRICECALC_WASM_DIR;
  const page = path.join(kSource, 'web', 'page');
  execFileSync('python3', [path.join(kSource, 'web', 'generate_page.py'), '--resources', path.join(kSource, 'resources'),
    '--template', path.join(page, 'pricecalc.html.in'), '--style', path.join(page, 'pricecalc.css'),
    '--script', path.join(page, 'pricecalc.js'), '--screen', path.join(page, 'screen.js'), '--bridge', path.join(page, 'core-bridge.js'),
    '--core-js', path.join(wasm, 'pricecalc_core.js'), '--core-wasm', path.join(wasm, 'pricecalc_core.wasm'),
    '--version', '2.0', '--email', 'info@example.com', '--website', 'www.example.com',
    '--pricelist-view', path.join(page, 'pricelist.html'), '--pricelist-style', path.join(page, 'pricelist.css'),
    '--pricelist-script', path.join(page, 'pricelist.js'), '--pricelist-worker', path.join(page, 'pricelist-worker.js'),
    '--pricelist-core-js', path.join(wasm, 'pricecalc_pricelist.js'), '--pricelist-core-wasm', path.join(wasm, 'pricecalc_pricelist.wasm'),
    '--out', path.join(folder, 'single.html'), '--hosted', path.join(folder, 'hosted')]);
  return path.join(folder, 'hosted');
}

module.exports = { buildNextVersion };
