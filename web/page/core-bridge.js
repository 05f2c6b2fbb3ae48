// The page's wasm module seen from JavaScript: the window's handlers, run in
// the module over the accessors of the shell the page attaches. The page and
// the node tests load it and drive it the same way.
(function (root) {
  'use strict';

  function PricecalcCore(module) {
    this.module = module;
    this.encoder = new TextEncoder();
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
