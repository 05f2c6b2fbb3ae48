// The 报价单 view: a sheet opened or dropped, its columns shown, the
// entries it lacks asked for, and the whole sheet priced in a worker on the
// price-list layer, so the page never waits on it. The result downloads in
// the sheet's own format. Every refusal and summary is the layer's text.
(function () {
  'use strict';

  const byId = (id) => document.getElementById(id);
  const view = byId('PriceList');
  const launcher = byId('PriceListOpen');
  const fileInput = byId('PriceList-file');
  const startButton = byId('PriceList-start');
  const cancelButton = byId('PriceList-cancel');
  const progressBar = byId('PriceList-progress');
  const statusLine = byId('PriceList-status');
  const errorLine = byId('PriceList-error');

  let worker = null;
  let sheet = null;     // {name, bytes, answer}: the file opened and what the worker found in it
  let running = false;
  let downloadUrl = null;
  // A step that reports no progress (the writer finishing the file, say) is
  // shown by the indeterminate bar, so that the view never looks stuck.
  const kStillMilliseconds = 300;
  let lastProgress = 0;
  let stillWatch = null;

  // The hosted build's worker is a file of its own, kept for offline use;
  // the single page carries it inline and starts it from a blob.
  function startWorker() {
    const file = document.documentElement.dataset.pricelistWorker;
    let started;
    if (file) {
      started = new Worker(file);
      started.postMessage({ type: 'load', wasm: null });
    } else {
      const source = byId('pricecalc-pricelist-worker').textContent;
      started = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      started.postMessage({ type: 'load', wasm: byId('pricecalc-pricelist-wasm').textContent });
    }
    started.onmessage = (event) => answered(event.data);
    started.onerror = (event) => {
      event.preventDefault();
      failed(String(event.message || 'worker failed'));
    };
    return started;
  }

  function request(message, transfer) {
    if (!worker) worker = startWorker();
    worker.postMessage(message, transfer || []);
  }

  // The locale's separators, as the calculator window reads them.
  function separators() {
    const languages = navigator.languages && navigator.languages.length ? navigator.languages : undefined;
    const parts = new Intl.NumberFormat(languages, { useGrouping: true }).formatToParts(1234567.5);
    const item = (type) => (parts.find((part) => part.type === type) || { value: '' }).value;
    return { decimal: item('decimal'), thousand: item('group') };
  }

  function outputName(name) {
    const extension = /\.[^.]*$/.exec(name);
    const stem = extension ? name.slice(0, extension.index) : name;
    return `${stem}-报价${extension ? extension[0] : ''}`;
  }

  function setBusy(busy) {
    running = busy;
    clearInterval(stillWatch);
    if (busy) {
      lastProgress = performance.now();
      stillWatch = setInterval(() => {
        if (performance.now() - lastProgress > kStillMilliseconds) progressBar.removeAttribute('value');
      }, kStillMilliseconds / 2);
    }
    startButton.disabled = busy || !sheet || !sheet.answer;
    fileInput.disabled = busy;
    cancelButton.hidden = !busy;
    progressBar.hidden = !busy;
    view.dataset.state = busy ? 'running' : (sheet && sheet.answer ? 'ready' : 'idle');
  }

  function showError(text) {
    errorLine.textContent = text;
  }

  function failed(text) {
    if (sheet && !sheet.answer) {
      byId('PriceList-sheet').hidden = true;
    }
    setBusy(false);
    statusLine.textContent = '';
    showError(text);
    view.dataset.state = 'failed';
  }

  // --- The sheet's columns and the values it lacks ---------------------------

  function showSheet(answer) {
    const rows = byId('PriceList-columns').tBodies[0];
    const captions = Object.fromEntries(answer.entries.map((entry) => [entry.letter, entry.caption]));
    rows.replaceChildren(...answer.columns.map((column) => {
      const row = document.createElement('tr');
      for (const text of [column.column, column.header, column.letter ? captions[column.letter] : '—']) {
        const cell = document.createElement('td');
        cell.textContent = text;
        row.append(cell);
      }
      if (!column.letter) row.className = 'pricelist-other';
      return row;
    }));
    const values = byId('PriceList-values');
    const missing = answer.entries.filter((entry) => entry.columns.length === 0);
    values.replaceChildren(...missing.map((entry) => {
      const label = document.createElement('label');
      const caption = document.createElement('span');
      caption.textContent = entry.caption;
      const input = document.createElement('input');
      Object.assign(input, { type: 'text', inputMode: 'decimal', autocomplete: 'off', spellcheck: false });
      input.dataset.letter = entry.letter;
      input.value = entry.preset === null ? '' : entry.preset;
      label.append(caption, input);
      return label;
    }));
    byId('PriceList-missing').hidden = missing.length === 0;
    byId('PriceList-sheet').hidden = false;
  }

  function answered(message) {
    switch (message.type) {
      case 'sheet':
        if (sheet.reloading) {
          sheet.reloading = false;
          return;
        }
        showSheet(message);
        // An entry in two columns: no value the user gives can mend that.
        sheet.answer = message.problems.length === 0 ? message : null;
        setBusy(false);
        statusLine.textContent = '';
        showError(message.problems.join('\n'));
        if (message.problems.length > 0) view.dataset.state = 'failed';
        break;
      case 'progress':
        if (!running) return;
        progressBar.value = message.fraction;
        lastProgress = performance.now();
        statusLine.textContent = message.line;
        break;
      case 'done':
        finished(message);
        break;
      case 'failed':
        failed(message.text);
        break;
      default:
        throw new Error(`unknown answer ${message.type} from the price list's worker`);
    }
  }

  // --- Opening, pricing, stopping ------------------------------------------------

  async function open(file) {
    if (running) return;
    showError('');
    statusLine.textContent = '';
    byId('PriceList-file-name').textContent = file.name;
    byId('PriceList-download').hidden = true;
    byId('PriceList-sheet').hidden = true;
    sheet = { name: file.name, bytes: null, answer: null };
    setBusy(false);
    const opened = sheet;
    const bytes = await file.arrayBuffer();
    if (sheet !== opened) return;
    sheet.bytes = bytes;
    inspect();
  }

  // The worker gets a copy: the view keeps the bytes for another run.
  function inspect() {
    request({ type: 'inspect', name: sheet.name, bytes: sheet.bytes.slice(0), ...separators() });
  }

  function start() {
    if (running || !sheet || !sheet.answer) return;
    const values = {};
    for (const input of byId('PriceList-values').querySelectorAll('input')) {
      if (input.value !== '') values[input.dataset.letter] = input.value;
    }
    showError('');
    byId('PriceList-download').hidden = true;
    progressBar.value = 0;
    statusLine.textContent = '';
    setBusy(true);
    request({ type: 'price', values });
  }

  function cancel() {
    if (!running) return;
    worker.terminate();
    worker = null;
    setBusy(false);
    statusLine.textContent = sheet.answer.cancelled;
    view.dataset.state = 'cancelled';
    // The next run needs the sheet in a new worker; the view keeps what the user typed.
    sheet.reloading = true;
    inspect();
  }

  function finished(message) {
    setBusy(false);
    statusLine.textContent = message.summary;
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(message.file);
    const link = byId('PriceList-download');
    link.href = downloadUrl;
    link.download = outputName(sheet.name);
    link.textContent = link.download;
    link.hidden = false;
    view.dataset.state = 'done';
    link.click();
  }

  // --- Showing the view ------------------------------------------------------------

  function show() {
    if (view.open) return;
    view.showModal();
    launcher.setAttribute('aria-expanded', 'true');
  }

  launcher.setAttribute('aria-expanded', 'false');
  launcher.addEventListener('click', show);
  byId('PriceList-back').addEventListener('click', () => view.close());
  view.addEventListener('close', () => {
    launcher.setAttribute('aria-expanded', 'false');
    launcher.focus();
  });
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) open(fileInput.files[0]);
  });
  startButton.addEventListener('click', start);
  cancelButton.addEventListener('click', cancel);

  // A file dropped anywhere on the page opens in the view; dropped text
  // still goes where it was dropped.
  const carriesFile = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!carriesFile(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = running ? 'none' : 'copy';
    view.classList.add('pricelist-dragging');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) view.classList.remove('pricelist-dragging');
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFile(event)) return;
    event.preventDefault();
    view.classList.remove('pricelist-dragging');
    if (running || event.dataTransfer.files.length === 0) return;
    show();
    open(event.dataTransfer.files[0]);
  });
  view.dataset.state = 'idle';
})();
