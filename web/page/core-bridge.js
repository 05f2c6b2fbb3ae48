// The calculation core in wasm, seen from JavaScript: twelve entry texts in,
// the outcome out. The page and the node tests load it the same way.
(function (root) {
  'use strict';

  const kKinds = ['Computed', 'MissingValue', 'Failed'];
  const kFob = 0, kCfr = 1, kCfi = 2, kMessage = 3;
  const kLetters = 12;

  function PricecalcCore(module) {
    this.module = module;
    this.decoder = new TextDecoder();
    // The entry texts and their lengths go through buffers kept from call
    // to call; the texts' buffer grows when a longer set comes.
    this.lengthsPointer = module._malloc(4 * kLetters);
    this.textsPointer = 0;
    this.textsCapacity = 0;
  }

  PricecalcCore.prototype.textsBuffer = function (size) {
    if (size > this.textsCapacity) {
      const m = this.module;
      m._free(this.textsPointer);
      this.textsPointer = m._malloc(size);
      this.textsCapacity = size;
    }
    return this.textsPointer;
  };

  // UTF-8 by hand: TextEncoder costs more than the whole calculation for
  // texts this short. A lone surrogate becomes U+FFFD, as with TextEncoder.
  function isPair(text, i) {
    const high = text.charCodeAt(i), low = text.charCodeAt(i + 1);
    return high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
  }

  function utf8Length(text) {
    let length = 0;
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      if (c < 0x80) length += 1;
      else if (c < 0x800) length += 2;
      else if (isPair(text, i)) { length += 4; ++i; }
      else length += 3;
    }
    return length;
  }

  function writeUtf8(text, heap, at) {
    for (let i = 0; i < text.length; ++i) {
      let c = text.charCodeAt(i);
      if (c < 0x80) {
        heap[at++] = c;
      } else if (c < 0x800) {
        heap[at++] = 0xC0 | (c >> 6);
        heap[at++] = 0x80 | (c & 0x3F);
      } else if (isPair(text, i)) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text.charCodeAt(++i) - 0xDC00);
        heap[at++] = 0xF0 | (c >> 18);
        heap[at++] = 0x80 | ((c >> 12) & 0x3F);
        heap[at++] = 0x80 | ((c >> 6) & 0x3F);
        heap[at++] = 0x80 | (c & 0x3F);
      } else {
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        heap[at++] = 0xE0 | (c >> 12);
        heap[at++] = 0x80 | ((c >> 6) & 0x3F);
        heap[at++] = 0x80 | (c & 0x3F);
      }
    }
    return at;
  }

  // The factory is emscripten's module function; the binary is handed over
  // here, so the module never fetches anything. It is compiled and
  // instantiated at once: the module is small, and the asynchronous way would
  // resume only after the page's first layout and frame.
  PricecalcCore.create = function (factory, wasmBinary) {
    let failure = null;
    const loaded = factory({
      instantiateWasm: function (imports, receiveInstance) {
        try {
          const instance = new WebAssembly.Instance(new WebAssembly.Module(wasmBinary), imports);
          receiveInstance(instance);
          return instance.exports;
        } catch (error) {
          failure = error;
          throw error;
        }
      },
    });
    if (failure) return Promise.reject(failure);
    return loaded.then(function (module) { return new PricecalcCore(module); });
  };

  PricecalcCore.prototype.withCString = function (text, use) {
    const m = this.module;
    const pointer = m._malloc(utf8Length(text) + 1);
    m.HEAPU8[writeUtf8(text, m.HEAPU8, pointer)] = 0;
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
    const heap = m.HEAPU8;
    const end = pointer + m._pricecalc_outcome_length(which);
    let text = '';
    for (let at = pointer; at < end; ++at) {
      if (heap[at] >= 0x80) return this.decoder.decode(heap.subarray(pointer, end));
      text += String.fromCharCode(heap[at]);
    }
    return text;
  };

  // texts: the twelve entry texts A to L. Returns {kind, fob, cfr, cfi,
  // message}, an absent text being null.
  PricecalcCore.prototype.calculate = function (texts) {
    if (texts.length !== kLetters) throw new RangeError('twelve entry texts expected');
    const m = this.module;
    let total = 0;
    for (const text of texts) total += utf8Length(text);
    const textsPointer = this.textsBuffer(total + 1);
    const lengthsPointer = this.lengthsPointer;
    const heap = m.HEAPU8, lengths = m.HEAPU32;
    let offset = textsPointer;
    for (let letter = 0; letter < kLetters; ++letter) {
      const end = writeUtf8(texts[letter], heap, offset);
      lengths[(lengthsPointer >> 2) + letter] = end - offset;
      offset = end;
    }
    const kind = kKinds[m._pricecalc_calculate(textsPointer, lengthsPointer)];
    return {
      kind: kind,
      fob: this.outcomeText(kFob),
      cfr: this.outcomeText(kCfr),
      cfi: this.outcomeText(kCfi),
      message: this.outcomeText(kMessage),
    };
  };

  // The window's handlers, written once in the core, run over the accessors
  // of `shell`: fieldText(name), setFieldText(name, text), focusField(name),
  // showMessage(kind, caption, text, button), showModal(name),
  // closeMainWindow() and fileName().
  PricecalcCore.prototype.attachShell = function (shell) {
    this.module.pricecalcShell = shell;
  };

  for (const handler of ['FormShow', 'Button17Click', 'Button18Click']) {
    PricecalcCore.prototype[handler] = function () { this.module['_pricecalc_' + handler](); };
  }

  PricecalcCore.prototype.MenuCommand = function (command) { this.module._pricecalc_MenuCommand(command); };

  PricecalcCore.prototype.EntryCut = function (maxLength) { this.module._pricecalc_EntryCut(maxLength); };
  PricecalcCore.prototype.MessageClosed = function () { this.module._pricecalc_MessageClosed(); };

  // form::KeyName, in its order.
  const kKeyNames = ['Other', 'Tab', 'Backspace', 'Enter', 'Escape', 'KeypadDecimal', 'Letter'];

  // The character a key press types, or null for none: key is the key's
  // name (KeyboardEvent.key), letter 'A' to 'Z' on a letter key, text the
  // character the keyboard layout produces ('' for none).
  PricecalcCore.prototype.TypedCharacter = function (key, letter, control, text) {
    let name = kKeyNames.indexOf(key);
    if (name < 1) name = letter ? kKeyNames.indexOf('Letter') : 0;
    const typed = this.module._pricecalc_TypedCharacter(name, letter ? letter.charCodeAt(0) : 0, control ? 1 : 0,
      text ? text.codePointAt(0) : 0);
    return typed < 0 ? null : String.fromCodePoint(typed);
  };

  // The character typed, or '\0' when the key filter discards it.
  PricecalcCore.prototype.Edit4KeyPress = function (character) {
    const kept = this.module._pricecalc_Edit4KeyPress(character.codePointAt(0));
    return kept === 0 ? '\0' : character;
  };

  if (typeof module === 'object' && module.exports) module.exports = PricecalcCore;
  else root.PricecalcCore = PricecalcCore;
})(this);
