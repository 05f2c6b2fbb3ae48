// The calculator window as a page: the same handlers as the desktop window,
// over the same calculation core.
(function () {
  'use strict';

  // The entries of the letters A to L, the only fields that take typing.
  const kEntrySelector = 'input.entry';

  const byId = (id) => document.getElementById(id);

  // The separators of the browser's locale (its first preferred language),
  // as the locale writes them.
  function localeSeparatorItems() {
    const languages = navigator.languages && navigator.languages.length ? navigator.languages : undefined;
    const parts = new Intl.NumberFormat(languages, { useGrouping: true }).formatToParts(1234567.5);
    const item = (type) => (parts.find((part) => part.type === type) || { value: '' }).value;
    return { decimal: item('decimal'), thousand: item('group') };
  }

  function decodeBase64(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text.trim());
    const binary = atob(text.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  let core = null;
  let separatorsRead = false;
  // The core is compiled and instantiated here, at once; `core` is set as
  // soon as this script has run.
  const coreReady = PricecalcCore.create(createPricecalcCore,
    decodeBase64(byId('pricecalc-core-wasm').textContent)).then((loaded) => {
    core = loaded;
    return loaded;
  });

  // Read once, on the first typed character or OK, or when the page is idle:
  // a page's first use of Intl takes tens of milliseconds.
  function readSeparators() {
    if (separatorsRead || !core) return;
    separatorsRead = true;
    const items = localeSeparatorItems();
    core.loadSeparators(items.decimal, items.thousand);
  }

  // The page's file name takes the executable's place in the title rule.
  function fileName() {
    return decodeURIComponent(location.pathname.split('/').pop() || '') || 'pricecalc.html';
  }

  // The title rule (the name up to its first full stop, every character
  // after the first in lower case) for the one box the page shows without
  // its core: the core's own failure to load. The core applies it to every
  // other box; the page tests hold both to the same names.
  function applicationTitle(name) {
    const characters = Array.from(name.split('.')[0]);
    return characters.map((c, i) => (i === 0 || !kLowerCaseRange.test(c) ? c : c.toLowerCase())).join('');
  }
  // The letters whose lower case the rule gives: Latin, Greek and Cyrillic capitals.
  const kLowerCaseRange = /^[A-Z\u00C0-\u00D6\u00D8-\u00DE\u0100-\u012F\u0132-\u0137\u0139-\u0148\u014A-\u0177\u0178-\u017E\u0391-\u03A1\u03A3-\u03A9\u0400-\u042F]$/u;

  // --- Modal dialogs -----------------------------------------------------

  function showModal(dialog) {
    return new Promise((resolve) => {
      const returnFocus = document.activeElement;
      dialog.addEventListener('close', function closed() {
        dialog.removeEventListener('close', closed);
        if (returnFocus && returnFocus.focus) returnFocus.focus();
        resolve();
      });
      dialog.showModal();
      PricecalcScreen.fitDialog(dialog);
      const button = dialog.querySelector('[data-default]');
      if (button) button.focus();
    });
  }

  function setUpDialog(dialog, escapeCloses) {
    const defaultButton = dialog.querySelector('[data-default]');
    defaultButton.addEventListener('click', () => dialog.close());
    const closeBox = dialog.querySelector('.close');
    if (closeBox) closeBox.addEventListener('click', () => dialog.close());
    dialog.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && !escapeCloses) {
        event.preventDefault();
      } else if (event.key === 'Enter' && event.target !== defaultButton && event.target !== closeBox) {
        event.preventDefault();
        defaultButton.click();
      }
    });
    dialog.addEventListener('cancel', (event) => {
      if (!escapeCloses) event.preventDefault();
    });
  }

  // The platform's message dialog and error box: an icon, a caption, the
  // text and one button.
  // language: that of the text and the button, where it is not the page's.
  function showMessage(kind, caption, text, buttonText, language) {
    const box = byId('MessageBox');
    box.dataset.kind = kind;
    byId('MessageBox-caption').textContent = caption;
    for (const [id, content] of [['MessageBox-text', text], ['MessageBox-button', buttonText]]) {
      byId(id).textContent = content;
      if (language) byId(id).lang = language;
      else byId(id).removeAttribute('lang');
    }
    return showModal(box);
  }

  // Said once by a screen reader, politely, after what it is reading now. A
  // new text node each time, so that the same results are said again.
  function announce(text) {
    byId('Announcement').replaceChildren(document.createTextNode(text));
  }

  // The result fields in the window's order, each with its caption.
  function resultsText() {
    return Array.from(document.querySelectorAll('input.result'),
      (field) => document.querySelector(`label[for="${field.id}"]`).textContent + field.value).join('，');
  }

  // --- The window's handlers ---------------------------------------------
  // Written once in the core; the page lends them its fields and dialogs.

  let messageShown = false;

  const shell = {
    fieldText: (name) => byId(name).value,
    setFieldText: (name, text) => { byId(name).value = text; },
    focusField: (name) => byId(name).focus(),
    // The error box quotes the run-time library's English messages.
    showMessage: (kind, caption, text, button) => {
      messageShown = true;
      showMessage(kind, caption, text, button, kind === 'error' ? 'en' : undefined)
        .then(() => core.MessageClosed());
    },
    showModal: (name) => { showModal(byId(name)); },
    // A page cannot end itself: it has no exit command.
    closeMainWindow: () => {},
    fileName: fileName,
  };

  // The character a key press types, by the rule the desktop's entries
  // follow, or null for keys that type none (Tab, arrows, Delete, F-keys).
  function typedCharacter(event) {
    const letter = /^Key([A-Z])$/.exec(event.code);
    const text = event.key.length === 1 || /^[\uD800-\uDBFF][\uDC00-\uDFFF]$/.test(event.key) ? event.key : '';
    return core.TypedCharacter(event.key, letter ? letter[1] : '', (event.ctrlKey || event.metaKey) && !event.altKey,
      text);
  }

  // Shared by all twelve entries: a discarded character never reaches the
  // entry. Nothing is typed before the core is there.
  function Edit4KeyPress(character) {
    if (!core) return '\0';
    readSeparators();
    return core.Edit4KeyPress(character);
  }

  function filterKeyDown(event) {
    if (!core) return;
    const typed = typedCharacter(event);
    const printable = typed !== null && typed.length === 1 && typed >= ' ' && typed !== '\x7f';
    if (typed === null || printable) return; // printable characters: see filterTypedText
    if (Edit4KeyPress(typed) === '\0') event.preventDefault();
  }

  // Typed text arrives here whether from a hardware key, an on-screen
  // keyboard or an input method; pasted and dropped text does not pass the
  // filter, as on the desktop.
  function filterTypedText(event) {
    const entry = event.target;
    if (event.inputType !== 'insertText') return;
    const typed = event.data || '';
    const kept = Array.from(typed).filter((character) => Edit4KeyPress(character) !== '\0').join('');
    if (kept === typed) return;
    event.preventDefault();
    if (kept && event.inputType === 'insertText') {
      entry.setRangeText(kept, entry.selectionStart, entry.selectionEnd, 'end');
      entry.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: kept }));
    }
  }

  // An input method's text cannot be refused while it is being composed.
  // Once committed, it goes through the key filter character by character,
  // as a desktop edit control receives it: the kept characters stand where
  // the composition stood, with the caret after them, and where none is kept
  // the entry is as it was, caret or selection and all.
  const kComposedInput = new Set(['insertCompositionText', 'insertFromComposition']);
  const compositions = new WeakMap();

  function startComposition(event) {
    const entry = event.target;
    compositions.set(entry, { value: entry.value, start: entry.selectionStart, end: entry.selectionEnd });
  }

  function filterComposedText(entry, committed) {
    const before = compositions.get(entry);
    if (!before) return;
    const value = entry.value;
    // The part the composition changed: the entry's text around it stays.
    let from = 0;
    while (from < before.start && value[from] === before.value[from]) ++from;
    let after = 0;
    const afterLimit = Math.min(before.value.length - before.end, value.length - from);
    while (after < afterLimit && value[value.length - 1 - after] === before.value[before.value.length - 1 - after]) ++after;
    const inserted = value.slice(from, value.length - after);
    if (!inserted && committed) return; // the committed text is not in yet: the input event follows
    compositions.delete(entry);
    const kept = Array.from(inserted).filter((character) => character >= ' ' && Edit4KeyPress(character) !== '\0').join('');
    if (kept === inserted) return;
    if (kept) {
      entry.setRangeText(kept, from, value.length - after, 'end');
    } else {
      entry.value = before.value;
      entry.setSelectionRange(before.start, before.end);
    }
  }

  function filterCommittedInput(event) {
    if (!event.isComposing && kComposedInput.has(event.inputType)) filterComposedText(event.target, '');
  }

  // The entry's maxlength cuts a paste or a drop silently; the user is told,
  // once the text is in.
  function noteCutInput(event) {
    const entry = event.target;
    const data = event.clipboardData || event.dataTransfer;
    const inserted = data ? data.getData('text/plain') : '';
    const kept = entry.value.length - (entry.selectionEnd - entry.selectionStart);
    if (entry.maxLength < 0 || kept + inserted.length <= entry.maxLength) return;
    entry.addEventListener('input', function cut() {
      entry.removeEventListener('input', cut);
      if (core) core.EntryCut(entry.maxLength);
    });
  }

  async function Button17Click() {
    const calculator = core || await coreReady;
    readSeparators();
    messageShown = false;
    calculator.Button17Click();
    // A message is read as the dialog it is; the results are announced.
    if (!messageShown) announce(resultsText());
  }

  function Button18Click() { if (core) core.Button18Click(); }

  // --- The main menu -----------------------------------------------------

  const menuTitle = byId('N2');
  const menu = byId('N2-items');
  const menuItems = Array.from(menu.querySelectorAll('[role="menuitem"]'));
  let focusBeforeMenu = null;

  function openMenu(focusFirst) {
    if (!menu.hidden) return;
    focusBeforeMenu = document.activeElement;
    menu.hidden = false;
    menuTitle.setAttribute('aria-expanded', 'true');
    if (focusFirst) menuItems[0].focus();
  }

  function closeMenu(restoreFocus) {
    if (menu.hidden) return;
    menu.hidden = true;
    menuTitle.setAttribute('aria-expanded', 'false');
    if (restoreFocus && focusBeforeMenu) focusBeforeMenu.focus();
  }

  // Each item carries the command number the layout data gives it.
  function runMenuCommand(item) {
    closeMenu(true);
    if (core) core.MenuCommand(Number(item.dataset.command));
  }

  menuTitle.addEventListener('mousedown', (event) => event.preventDefault()); // keep the caret where it is
  menuTitle.addEventListener('click', () => (menu.hidden ? openMenu(true) : closeMenu(true)));
  for (const item of menuItems) {
    item.addEventListener('mousedown', (event) => event.preventDefault());
    item.addEventListener('click', () => runMenuCommand(item));
  }
  menu.addEventListener('keydown', (event) => {
    const index = menuItems.indexOf(document.activeElement);
    const key = event.key.toLowerCase();
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      const step = event.key === 'ArrowDown' ? 1 : menuItems.length - 1;
      menuItems[(index + step) % menuItems.length].focus();
    } else if (event.key === 'Escape' || event.key === 'Tab' || event.key === 'Alt') {
      closeMenu(true);
    } else {
      const item = menuItems.find((candidate) => candidate.dataset.accessKey === key);
      if (!item) return;
      runMenuCommand(item);
    }
    event.preventDefault();
  });
  document.addEventListener('mousedown', (event) => {
    if (!menu.contains(event.target) && event.target !== menuTitle) closeMenu(false);
  });
  // Alt and the menu's access key open it, as on the desktop.
  document.addEventListener('keydown', (event) => {
    if (event.altKey && !event.ctrlKey && event.code === 'Key' + menuTitle.dataset.accessKey.toUpperCase()
        && !document.querySelector('dialog[open]')) {
      event.preventDefault();
      openMenu(true);
    }
  });

  // --- A new version ---------------------------------------------------------
  // A new version of the hosted app waits for the next start. It takes over
  // at once only while the page is as it opened, with no key pressed and
  // nothing typed, and the page then reloads into it with its fields, focus
  // and caret. A key pressed while that reload is under way stops it: no key
  // goes to a page that is about to go.

  const kCarriedState = 'pricecalc-carried-state';
  let untouched = true;
  let reloading = false;

  function touched() {
    untouched = false;
    if (reloading) {
      reloading = false;
      window.stop();
    }
  }

  function carryState() {
    const focused = document.activeElement;
    const state = { fields: {}, focus: focused && focused.id ? focused.id : null, selection: null };
    for (const field of document.querySelectorAll('#TForm1 input')) state.fields[field.id] = field.value;
    if (focused && focused.matches('#TForm1 input')) state.selection = [focused.selectionStart, focused.selectionEnd];
    sessionStorage.setItem(kCarriedState, JSON.stringify(state));
  }

  function restoreCarriedState() {
    let state;
    try {
      state = JSON.parse(sessionStorage.getItem(kCarriedState));
      sessionStorage.removeItem(kCarriedState);
    } catch (error) {
      return;
    }
    if (!state) return;
    for (const [id, text] of Object.entries(state.fields || {})) {
      const field = byId(id);
      if (field && field.matches('#TForm1 input')) field.value = text;
    }
    const focused = state.focus && byId(state.focus);
    if (!focused || !document.getElementById('TForm1').contains(focused)) return;
    focused.focus();
    if (state.selection && focused.matches('input')) focused.setSelectionRange(...state.selection);
  }

  function storageWorks() {
    try {
      sessionStorage.setItem(kCarriedState, '');
      sessionStorage.removeItem(kCarriedState);
      return true;
    } catch (error) {
      return false;
    }
  }

  function keepUpToDate(workerFile) {
    const mayReload = () => untouched && !document.querySelector('dialog[open]') && storageWorks();
    document.addEventListener('keydown', touched, true);
    document.addEventListener('input', touched, true);

    // The first visit's worker takes the page without a reload; only a
    // version this page asked for reloads it.
    let askedToTakeOver = false;
    const offerTakeOver = (registration) => {
      if (!registration.waiting || !navigator.serviceWorker.controller || !mayReload()) return;
      askedToTakeOver = true;
      registration.waiting.postMessage('takeOver');
    };
    window.addEventListener('load', () => {
      navigator.serviceWorker.register(workerFile, { updateViaCache: 'none' }).then((registration) => {
        offerTakeOver(registration);
        registration.addEventListener('updatefound', () => {
          const installing = registration.installing;
          installing.addEventListener('statechange', () => {
            if (installing.state === 'installed') offerTakeOver(registration);
          });
        });
      }, (error) => {
        console.warn('pricecalc works online only:', error);
      });
    });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!askedToTakeOver || !mayReload()) return;
      reloading = true;
      location.reload();
    });
    window.addEventListener('pagehide', () => {
      if (reloading) carryState();
    });
  }

  // --- Wiring --------------------------------------------------------------

  for (const entry of document.querySelectorAll(kEntrySelector)) {
    entry.addEventListener('keydown', filterKeyDown);
    entry.addEventListener('beforeinput', filterTypedText);
    entry.addEventListener('compositionstart', startComposition);
    entry.addEventListener('compositionend', (event) => filterComposedText(entry, event.data));
    entry.addEventListener('input', filterCommittedInput);
    entry.addEventListener('paste', noteCutInput);
    entry.addEventListener('drop', noteCutInput);
  }
  byId('Button17').addEventListener('click', Button17Click);
  byId('Button18').addEventListener('click', Button18Click);
  setUpDialog(byId('Formulafrm'), false);
  setUpDialog(byId('aboutfrm'), false);
  setUpDialog(byId('MessageBox'), true);

  // The hosted build keeps its files for offline use; the page on its own
  // works from disk and has no worker.
  const worker = document.documentElement.dataset.serviceWorker;
  const workerKept = Boolean(worker && 'serviceWorker' in navigator);

  coreReady.then((loaded) => {
    loaded.attachShell(shell);
    loaded.FormShow();
    if (workerKept) restoreCarriedState();
    document.documentElement.dataset.state = 'ready';
    (window.requestIdleCallback || setTimeout)(readSeparators);
  }, (error) => {
    document.documentElement.dataset.state = 'failed';
    showMessage('error', applicationTitle(fileName()), String(error && error.message || error), 'OK', 'en');
  });

  if (workerKept) keepUpToDate(worker);
})();
