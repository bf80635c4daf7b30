// The page in headless Chromium beside a plain canvas page that draws the same scene
// (bench/plain_canvas.html): the time from navigation to the first complete frame of each,
// loaded in turn round by round in one browser, and the round trip of a click in the page.
// Run by bench/web.sh. Other builds of the page (OTHER_WEB_DIR, e.g. an older one) are loaded
// in the same rounds, for a comparison within one run.
//
//   node bench/web.mjs WEB_DIR ROUNDS CLICKS [OTHER_WEB_DIR...]
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, openPage, serve } from '../tests/web/browser.mjs';

const [webDir, rounds = '20', clicks = '40', ...otherDirs] = process.argv.slice(2);
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => {
  const s = sorted(xs);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const quartiles = (xs) => {
  const s = sorted(xs);
  return [s[Math.floor((s.length - 1) / 4)], s[Math.ceil((3 * (s.length - 1)) / 4)]];
};
const fmt = (xs, unit = ' ms', digits = 1) => {
  const [q1, q3] = quartiles(xs);
  return `median ${median(xs).toFixed(digits)}${unit} (quartiles ${q1.toFixed(digits)}-${q3.toFixed(digits)}, ` +
         `min ${Math.min(...xs).toFixed(digits)}, max ${Math.max(...xs).toFixed(digits)}; ${xs.length} loads)`;
};
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

// The plain page is served from a directory of its own, with the same font file beside it.
const plainDir = mkdtempSync(join(tmpdir(), 'huesampler-plain-'));
copyFileSync(join(dirname(fileURLToPath(import.meta.url)), 'plain_canvas.html'), join(plainDir, 'plain_canvas.html'));
copyFileSync(join(webDir, 'DejaVuSans.ttf'), join(plainDir, 'DejaVuSans.ttf'));

const server = await serve(webDir);
const others = await Promise.all(otherDirs.map((d) => serve(d)));
const plainServer = await serve(plainDir);
const browser = await launch();
try {
  console.log(`load average before: ${load()}`);
  // Every load is cold: the servers forbid caching, so every file is fetched (and the module
  // compiled) anew. A frame is complete on the screen at the animation frame after it is drawn;
  // both pages give that moment from the navigation's start (performance.now() counts from it).
  // The program's page: the first time the program goes idle after drawing. One load of each
  // first, not counted (the browser's own first start).
  const ours = [];
  const plain = [];
  const ratios = [];
  const arrival = [];
  const other = others.map(() => ({ first: [], ratios: [] }));
  const loadOurs = async (url = server.url) => {
    const { page } = await openPage(browser.context, url);
    return page.evaluate(() => {
      const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/huesampler.wasm'));
      return [Module.pm.firstFrame, Module.pm.firstFrame - wasm.responseEnd];
    });
  };
  const loadPlain = async () => {
    const page = browser.context.pages()[0];
    await page.goto(plainServer.url + 'plain_canvas.html');
    await page.waitForFunction(() => window.firstFrame !== null, null, { timeout: 20000 });
    return page.evaluate(() => window.firstFrame);
  };
  await loadOurs();
  await loadPlain();
  for (let i = 0; i < Number(rounds); ++i) {
    // The order alternates, so that neither page always follows the other.
    let o;
    let p;
    if (i % 2) {
      p = await loadPlain();
      o = await loadOurs();
    } else {
      o = await loadOurs();
      p = await loadPlain();
    }
    ours.push(o[0]);
    arrival.push(o[1]);
    plain.push(p);
    ratios.push(o[0] / p);
    for (let k = 0; k < others.length; ++k) {
      const [f] = await loadOurs(others[k].url);
      other[k].first.push(f);
      other[k].ratios.push(f / p);
    }
  }
  console.log(`plain canvas page, first frame after navigation: ${fmt(plain)}`);
  console.log(`HueSampler's page, first frame after navigation: ${fmt(ours)}`);
  console.log(`  of which after the module arrived:           ${fmt(arrival)}`);
  console.log(`HueSampler / plain, round by round: ${fmt(ratios, 'x', 2)}`);
  otherDirs.forEach((d, k) => {
    console.log(`${d}, first frame after navigation: ${fmt(other[k].first)}`);
    console.log(`  / plain, round by round: ${fmt(other[k].ratios, 'x', 2)}`);
  });

  // A click on red ">" then one on red "<" (the colour goes up and back), each from the
  // release's event to the moment the program is idle again, with the status bar and the About
  // button repainted on the canvas.
  const { page } = await openPage(browser.context, server.url);
  const windows = (await page.evaluate(() => Module.pm.dumpWindows())).split('\n');
  const height = await page.evaluate(() => document.getElementById('canvas').height);
  const centre = (id) => {
    const line = windows.find((l) => l.includes('class="GradButton"') && l.includes(` id=${id} `));
    const [x0, y0, x1, y1] = line.match(/rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)/).slice(1).map(Number);
    return [Math.floor((x0 + x1) / 2), height - 1 - Math.floor((y0 + y1) / 2)];
  };
  const targets = [centre(4), centre(3)];
  const trips = [];
  for (let i = 0; i < Number(clicks); ++i) {
    const [x, y] = targets[i % 2];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.evaluate(() => Module.pm.settled());
    await page.mouse.up();
    await page.evaluate(() => Module.pm.settled());
    trips.push(await page.evaluate(() => Module.pm.idleTime - Module.pm.inputTime));
  }
  console.log(`click round trip (release to repainted canvas): ${fmt(trips).replace('loads', 'clicks')}`);
  console.log(`load average after: ${load()}`);
} finally {
  await browser.close();
  await server.close();
  for (const o of others) await o.close();
  await plainServer.close();
  rmSync(plainDir, { recursive: true, force: true });
}
