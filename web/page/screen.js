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
  let windowScale = 1;

  // The viewport, read without laying the page out: the window is placed
  // while the page is still being read.
  function fitScale(width, height, largest) {
    const fit = Math.min((innerWidth - 2 * kMargin) / width, (innerHeight - 2 * kMargin) / height);
    return Math.max(0.1, Math.min(largest, Math.floor(fit * 100) / 100));
  }

  function fitDialog(dialog) {
    const scale = fitScale(dialog.offsetWidth, dialog.offsetHeight, windowScale);
    dialog.style.setProperty('--dialog-scale', String(scale));
  }

  // The window's size and its place on the desktop, from the layout.
  function fitWindow() {
    const form = document.getElementById('TForm1');
    const [left, top, width, height] = ['left', 'top', 'width', 'height'].map((key) => Number(form.dataset[key]));
    const touch = matchMedia('(pointer: coarse)').matches;
    windowScale = fitScale(width, height, touch ? kLargestTouchScale : 1);
    const designed = windowScale === 1 && left + width <= innerWidth && top + height <= innerHeight;
    form.style.left = `${designed ? left : Math.round((innerWidth - width * windowScale) / 2)}px`;
    form.style.top = `${designed ? top : Math.round((innerHeight - height * windowScale) / 2)}px`;
    form.style.transform = windowScale === 1 ? '' : `scale(${windowScale})`;
    // The largest a message box may be laid out, at this scale (the style sheet).
    document.documentElement.style.setProperty('--window-scale', String(windowScale));
    document.documentElement.style.setProperty('--screen-margin', `${kMargin}px`);
    for (const dialog of document.querySelectorAll('dialog[open]')) fitDialog(dialog);
  }

  fitWindow();
  window.addEventListener('resize', fitWindow);
  return { fitDialog };
})();
