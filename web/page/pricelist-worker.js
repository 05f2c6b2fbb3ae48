// The price list's worker: a sheet's bytes in, the priced sheet's bytes out,
// on the price-list layer the command line runs, compiled to wasm. Run after
// the module's factory, createPricecalcPriceList. Its messages:
//   in  {type: 'load', wasm}         first; wasm: the module gzip-compressed
//                                    in base64, or null to take pricelist.wasm
//                                    from beside this script
//   in  {type: 'inspect', name, bytes, decimal, thousand}
//   out {type: 'sheet', row, columns, entries, cancelled} or {type: 'failed', text}
//   in  {type: 'price', values}      values: {letter: text} for the entries no column gives
//   out {type: 'progress', rows, fraction, line} at least every kProgressMilliseconds
//       while the layer reads, then {type: 'done', file, rows, priced, failed, summary}
//       (file: a Blob of the priced sheet, in the format of its name)
//       or {type: 'failed', text}
// A run is stopped by ending the worker: nothing is written until the end.
'use strict';

(function () {
  const kProgressMilliseconds = 50;
  const kLetters = 'ABCDEFGHIJKL';
  const kTypes = { '.csv': 'text/csv', '.xlsx': 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' };

  function extensionOf(name) {
    const match = /\.[^.]*$/.exec(name);
    return match ? match[0].toLowerCase() : '';
  }

  let loaded = null;
  let sheet = null; // {name, pointer, size} of the bytes in the module's memory
  let lastProgress = 0;

  function decodeBase64(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text.trim());
    const binary = atob(text.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function moduleBytes(wasm) {
    if (wasm) {
      const packed = new Blob([decodeBase64(wasm)]).stream().pipeThrough(new DecompressionStream('gzip'));
      return new Uint8Array(await new Response(packed).arrayBuffer());
    }
    const response = await fetch(new URL('pricelist.wasm', self.location.href));
    if (!response.ok) throw new Error(`pricelist.wasm: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function load(wasm) {
    const compiled = await WebAssembly.compile(await moduleBytes(wasm));
    return createPricecalcPriceList({
      instantiateWasm(imports, receiveInstance) {
        WebAssembly.instantiate(compiled, imports).then(receiveInstance);
        return {};
      },
      // Called by the layer between its batches.
      pricelistProgress(rows, fraction, line) {
        const now = performance.now();
        if (now - lastProgress < kProgressMilliseconds) return;
        lastProgress = now;
        self.postMessage({ type: 'progress', rows, fraction, line });
      },
    });
  }

  function withUtf8(m, texts, use) {
    const encoded = texts.map((text) => new TextEncoder().encode(text));
    const total = encoded.reduce((sum, bytes) => sum + bytes.length + 1, 0);
    const pointer = m._malloc(total);
    const pointers = [];
    let at = pointer;
    for (const bytes of encoded) {
      m.HEAPU8.set(bytes, at);
      m.HEAPU8[at + bytes.length] = 0;
      pointers.push(at);
      at += bytes.length + 1;
    }
    try {
      return use(...pointers);
    } finally {
      m._free(pointer);
    }
  }

  function answerOf(m, pointer) {
    return JSON.parse(m.UTF8ToString(pointer));
  }

  function inspect(m, { name, bytes, decimal, thousand }) {
    if (sheet) m._free(sheet.pointer);
    const data = new Uint8Array(bytes);
    const pointer = m._malloc(Math.max(1, data.length));
    m.HEAPU8.set(data, pointer);
    sheet = { name, pointer, size: data.length };
    withUtf8(m, [decimal, thousand], (d, t) => m._pricecalc_pricelist_load_separators(d, t));
    const answer = withUtf8(m, [name], (n) => answerOf(m, m._pricecalc_pricelist_inspect(pointer, data.length, n)));
    if (answer.error !== undefined) return { type: 'failed', text: answer.error };
    return { type: 'sheet', ...answer };
  }

  function price(m, { values }) {
    const given = Array.from(kLetters, (letter) => values[letter]);
    const encoded = given.map((text) => (text === undefined ? null : new TextEncoder().encode(text)));
    const total = encoded.reduce((sum, bytes) => sum + (bytes ? bytes.length : 0), 0);
    const texts = m._malloc(Math.max(1, total));
    const lengths = m._malloc(4 * kLetters.length);
    let at = texts;
    encoded.forEach((bytes, letter) => {
      m.HEAP32[(lengths >> 2) + letter] = bytes ? bytes.length : -1;
      if (bytes) {
        m.HEAPU8.set(bytes, at);
        at += bytes.length;
      }
    });
    lastProgress = performance.now();
    let answer;
    try {
      answer = withUtf8(m, [sheet.name], (n) =>
        answerOf(m, m._pricecalc_pricelist_price(sheet.pointer, sheet.size, n, texts, lengths)));
    } finally {
      m._free(texts);
      m._free(lengths);
    }
    if (answer.error !== undefined) return { type: 'failed', text: answer.error };
    // A blob made here: the page gets it without copying the bytes on its own thread.
    const output = m._pricecalc_pricelist_output();
    const file = new Blob([m.HEAPU8.subarray(output, output + m._pricecalc_pricelist_output_size())],
      { type: kTypes[extensionOf(sheet.name)] || 'application/octet-stream' });
    return { type: 'done', file, rows: answer.rows, priced: answer.priced, failed: answer.failed,
      summary: answer.summary };
  }

  const kHandlers = { inspect, price };

  self.onmessage = async (event) => {
    const message = event.data;
    if (message.type === 'load') {
      loaded = load(message.wasm);
      return;
    }
    let reply;
    try {
      reply = kHandlers[message.type](await loaded, message);
    } catch (error) {
      reply = { type: 'failed', text: String(error && error.message || error) };
    }
    self.postMessage(reply);
  };
})();
