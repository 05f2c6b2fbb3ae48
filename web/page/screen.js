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

  function room() {
    return { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
  }

  function fitScale(element, largest) {
    const { width, height } = room();
    const fit = Math.min((width - 2 * kMargin) / element.offsetWidth, (height - 2 * kMargin) / element.offsetHeight);
    return Math.max(0.1, Math.min(largest, Math.floor(fit * 100) / 100));
  }

  function fitDialog(dialog) {
    dialog.style.setProperty('--dialog-scale', String(fitScale(dialog, windowScale)));
  }

  function fitWindow() {
    const form = document.getElementById('TForm1');
    const touch = matchMedia('(pointer: coarse)').matches;
    windowScale = fitScale(form, touch ? kLargestTouchScale : 1);
    const { width, height } = room();
    const left = Number(form.dataset.left);
    const top = Number(form.dataset.top);
    const designed = windowScale === 1 && left + form.offsetWidth <= width && top + form.offsetHeight <= height;
    form.style.left = `${designed ? left : Math.round((width - form.offsetWidth * windowScale) / 2)}px`;
    form.style.top = `${designed ? top : Math.round((height - form.offsetHeight * windowScale) / 2)}px`;
    form.style.transform = windowScale === 1 ? '' : `scale(${windowScale})`;
    for (const dialog of document.querySelectorAll('dialog[open]')) fitDialog(dialog);
  }

  fitWindow();
  window.addEventListener('resize', fitWindow);
  return { fitDialog };
})();
