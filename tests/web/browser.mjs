// What the browser tests and the page benchmark share: a static file server for build-web/ on
// a free port, and Debian's chromium driven by playwright-core (no browser is downloaded).
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.png': 'image/png',
};

// Serves the files directly in dir (and below it) over HTTP on 127.0.0.1, as any static file
// server would; nothing outside dir is reachable.
export async function serve(dir) {
  const root = normalize(dir + sep);
  const server = createServer((req, res) => {
    const path = normalize(join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    let body = null;
    if (path.startsWith(root)) {
      try {
        if (statSync(path).isFile()) body = readFileSync(path);
      } catch {
        body = null;
      }
    }
    if (!body) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream',
                         'cache-control': 'no-store' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

function findChromium() {
  const fromEnv = process.env.CHROMIUM;
  if (fromEnv) return fromEnv;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not installed (Debian package chromium; scripts/install-deps installs it)');
  }
}

// Headless chromium with a fresh profile, its page of the given size in CSS pixels and device
// pixel ratio; close() ends it and removes the profile.
export async function launch({ width = 800, height = 600, deviceScaleFactor = 1 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'huesampler-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    viewport: { width, height },
    deviceScaleFactor,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page and waits for its first complete frame.
export async function openPage(context, url) {
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(m.text());
  });
  await page.goto(url + 'huesampler.html');
  try {
    await page.waitForFunction(() => window.Module && Module.pm && Module.pm.firstFrame !== null, null,
                               { timeout: 20000 });
  } catch (e) {
    throw new Error(`no first frame: ${problems.join('; ') || e.message}`);
  }
  return { page, problems };
}
