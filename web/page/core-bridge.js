// The calculation core in wasm, seen from JavaScript: twelve entry texts in,
// the outcome out. The page and the node tests load it the same way.
(function (root) {
  'use strict';

  const kKinds = ['Computed', 'MissingValue', 'Failed'];
  const kFob = 0, kCfr = 1, kCfi = 2, kMessage = 3;
  const kLetters = 12;

  function PricecalcCore(module) {
    this.module = module;
    this.encoder = new TextEncoder();
    this.decoder = new TextDecoder();
  }

  // The factory is emscripten's module function; the binary is handed over
  // here, so the module never fetches anything.
  PricecalcCore.create = function (factory, wasmBinary) {
    return factory({ wasmBinary: wasmBinary }).then(function (module) { return new PricecalcCore(module); });
  };

  PricecalcCore.prototype.withCString = function (text, use) {
    const m = this.module;
    const bytes = this.encoder.encode(text);
    const pointer = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, pointer);
    m.HEAPU8[pointer + bytes.length] = 0;
    try {
      return use(pointer);
    } finally {
      m._free(pointer);
    }
  };

  // The locale's decimal and group separators as the locale gives them; the
  // core keeps each only when it is a single byte.
  PricecalcCore.prototype.loadSeparators = function (decimalItem, thousandItem) {
    const m = this.module;
    this.withCString(decimalItem, (decimal) =>
      this.withCString(thousandItem, (thousand) => m._pricecalc_load_separators(decimal, thousand)));
  };

  PricecalcCore.prototype.decimalSeparator = function () {
    const code = this.module._pricecalc_decimal_separator();
    return code === 0 ? '' : String.fromCharCode(code);
  };

  PricecalcCore.prototype.outcomeText = function (which) {
    const m = this.module;
    const pointer = m._pricecalc_outcome_text(which);
    if (pointer === 0) return null;
    const length = m._pricecalc_outcome_length(which);
    return this.decoder.decode(m.HEAPU8.subarray(pointer, pointer + length));
  };

  // texts: the twelve entry texts A to L. Returns {kind, fob, cfr, cfi,
  // message}, an absent text being null.
  PricecalcCore.prototype.calculate = function (texts) {
    if (texts.length !== kLetters) throw new RangeError('twelve entry texts expected');
    const m = this.module;
    const encoded = texts.map((text) => this.encoder.encode(text));
    const total = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
    const textsPointer = m._malloc(total + 1);
    const lengthsPointer = m._malloc(4 * kLetters);
    try {
      let offset = textsPointer;
      encoded.forEach((bytes, letter) => {
        m.HEAPU8.set(bytes, offset);
        offset += bytes.length;
        m.HEAPU32[(lengthsPointer >> 2) + letter] = bytes.length;
      });
      const kind = kKinds[m._pricecalc_calculate(textsPointer, lengthsPointer)];
      return {
        kind: kind,
        fob: this.outcomeText(kFob),
        cfr: this.outcomeText(kCfr),
        cfi: this.outcomeText(kCfi),
        message: this.outcomeText(kMessage),
      };
    } finally {
      m._free(lengthsPointer);
      m._free(textsPointer);
    }
  };

  if (typeof module === 'object' && module.exports) module.exports = PricecalcCore;
  else root.PricecalcCore = PricecalcCore;
})(this);
