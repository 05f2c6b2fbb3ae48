// Debian's chromium, headless, driven by puppeteer-core; and the page served
// over HTTP on loopback. Shared by the page tests and the benchmark.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const kChromium = process.env.PRICECALC_CHROMIUM || '/usr/bin/chromium';

function requirePuppeteer() {
  // Installed by `npm ci` from the pinned lockfile into the build tree.
  const modules = process.env.PRICECALC_NODE_MODULES;
  return require(modules ? path.resolve(modules, 'puppeteer-core') : 'puppeteer-core');
}

async function launchChromium(extraArgs = []) {
  const puppeteer = requirePuppeteer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pricecalc-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, ...extraArgs],
  });
  browser.process().once('exit', () => fs.rmSync(profile, { recursive: true, force: true, maxRetries: 3 }));
  return browser;
}

// Serves the one file at /<its name> on a free loopback port.
function servePage(file) {
  const name = path.basename(file);
  const server = http.createServer((request, response) => {
    if (request.url !== `/${name}`) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/${name}`, close: () => server.close() });
    });
  });
}

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.png': 'image/png',
  '.ico': 'image/x-icon', '.webmanifest': 'application/manifest+json; charset=utf-8',
};

// Serves the files of a folder on a free loopback port, as a plain web
// server would; serve(folder) puts another folder there, as a new version
// of the site. Counts the requests that reach it.
function serveFolder(folder) {
  let root = folder;
  const served = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '');
    const file = path.join(root, name);
    served.push(name);
    if (!name || name.includes('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        origin: `http://127.0.0.1:${server.address().port}`,
        served,
        serve: (other) => { root = other; },
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}

// Until the hosted app's worker has its files cached and answers the page's
// requests.
async function waitUntilControlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

module.exports = { launchChromium, servePage, serveFolder, waitUntilControlled };
