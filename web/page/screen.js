// The window placed and scaled on the screen. Run as soon as the window is
// parsed, before the page is first drawn, so that it never jumps.
var PricecalcScreen = (function () {
  'use strict';

  // One scale for the whole window and its dialogs, as a desktop at a larger
  // scale draws them. On a touch screen the window fills the screen, up to
  // twice its size. Elsewhere it keeps its size, and its place where the
  // viewport has room for it there, as the desktop opens it; it is centred
  // otherwise, and made smaller only where the viewport cannot hold it.
  const kMargin = 4;
  const kLargestTouchScale = 2;
  // The smallest target a finger is given, in CSS pixels on the screen.
  const kSmallestTouchTarget = 24;
  let windowScale = 1;
  let touch = false;
  let fittedTo = null;

  // The viewport, read without laying the page out: the window is placed
  // while the page is still being read.
  function fitScale(width, height, largest) {
    const fit = Math.min((innerWidth - 2 * kMargin) / width, (innerHeight - 2 * kMargin) / height);
    return Math.max(0.1, Math.min(largest, Math.floor(fit * 100) / 100));
  }

  // A size in the window's own pixels that is a touch target's on the screen.
  function touchTargetSize(scale) {
    // Layout works in 64ths of a pixel.
    return touch ? `${Math.ceil(kSmallestTouchTarget / scale * 64) / 64}px` : '0px';
  }

  function fitDialog(dialog) {
    const scale = fitScale(dialog.offsetWidth, dialog.offsetHeight, windowScale);
    dialog.style.setProperty('--dialog-scale', String(scale));
    dialog.style.setProperty('--dialog-target-size', touchTargetSize(scale));
  }

  // On a touch screen each field grows to a finger's size where the window's
  // scale leaves it smaller, into the room the layout leaves around it.
  function growFields(form, smallest) {
    const fields = Array.from(form.querySelectorAll('.edit'));
    for (const field of fields) field.style.removeProperty('top'), field.style.removeProperty('height');
    if (!touch) return;
    const boxes = fields.map((field) => {
      const neighbours = Array.from(field.parentElement.children).filter((other) => other !== field
        && other.offsetLeft < field.offsetLeft + field.offsetWidth && field.offsetLeft < other.offsetLeft + other.offsetWidth);
      const top = field.offsetTop, bottom = top + field.offsetHeight;
      let above = 0, below = field.parentElement.clientHeight;
      for (const other of neighbours) {
        if (other.offsetTop + other.offsetHeight <= top) above = Math.max(above, other.offsetTop + other.offsetHeight);
        if (other.offsetTop >= bottom) below = Math.min(below, other.offsetTop);
      }
      return { top, bottom, above, below };
    });
    fields.forEach((field, i) => {
      const { top, bottom, above, below } = boxes[i];
      const grow = smallest - (bottom - top);
      if (grow <= 0) return;
      const up = Math.min(top - above, Math.max(grow / 2, grow - (below - bottom)));
      const down = Math.min(below - bottom, grow - up);
      field.style.top = `${top - up}px`;
      field.style.height = `${bottom - top + up + down}px`;
    });
  }

  // The window's size and its place on the desktop, from the layout.
  function fitWindow() {
    const form = document.getElementById('TForm1');
    const [left, top, width, height] = ['left', 'top', 'width', 'height'].map((key) => Number(form.dataset[key]));
    touch = matchMedia('(pointer: coarse)').matches;
    windowScale = fitScale(width, height, touch ? kLargestTouchScale : 1);
    fittedTo = { width: innerWidth, height: innerHeight };
    const designed = windowScale === 1 && left + width <= innerWidth && top + height <= innerHeight;
    form.style.left = `${designed ? left : Math.round((innerWidth - width * windowScale) / 2)}px`;
    form.style.top = `${designed ? top : Math.round((innerHeight - height * windowScale) / 2)}px`;
    form.style.transform = windowScale === 1 ? '' : `scale(${windowScale})`;
    // The largest a message box may be laid out, at this scale (the style sheet).
    document.documentElement.style.setProperty('--window-scale', String(windowScale));
    document.documentElement.style.setProperty('--screen-margin', `${kMargin}px`);
    const targetSize = touchTargetSize(windowScale);
    document.documentElement.style.setProperty('--target-size', targetSize);
    growFields(form, parseFloat(targetSize));
    for (const dialog of document.querySelectorAll('dialog[open]')) fitDialog(dialog);
  }

  // A soft keyboard takes the lower part of a touch screen while an entry
  // has the focus: the window keeps its scale and place, and the page
  // scrolls, with the entry in view.
  function keyboardShown() {
    const focused = document.activeElement;
    return touch && fittedTo !== null && innerWidth === fittedTo.width && innerHeight < fittedTo.height
      && focused !== null && focused.matches('input');
  }

  fitWindow();
  window.addEventListener('resize', () => {
    if (!keyboardShown()) {
      fitWindow();
      return;
    }
    document.activeElement.scrollIntoView({ block: 'center', inline: 'nearest' });
  });
  return { fitDialog };
})();
