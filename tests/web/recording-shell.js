// A shell for the window's handlers in the page's wasm module that holds the
// fields' texts and records, in order, every call the handlers make of it:
// the JavaScript twin of tests/form/RecordingShell.h, with the same call texts.
'use strict';

class RecordingShell {
  constructor(fileName = 'pricecalc.html') {
    this.texts = {};
    this.calls = [];
    this.messages = [];
    this.file = fileName;
  }

  fieldText(name) { return this.texts[name] || ''; }
  setFieldText(name, text) {
    this.calls.push(`set ${name}=${text}`);
    this.texts[name] = text;
  }
  focusField(name) { this.calls.push(`focus ${name}`); }
  showMessage(kind, caption, text, button) {
    this.calls.push('message');
    this.messages.push({ kind, caption, text, button });
  }
  showModal(name) { this.calls.push(`modal ${name}`); }
  closeMainWindow() { this.calls.push('close'); }
  fileName() { return this.file; }
}

module.exports = { RecordingShell };
