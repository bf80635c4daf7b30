// The page in headless Chromium: time from navigation to the first complete frame, and the
// round trip of a click. Run by bench/web.sh.
//
//   node bench/web.mjs WEB_DIR LOADS CLICKS
import { launch, openPage, serve } from '../tests/web/browser.mjs';

const [webDir, loads = '10', clicks = '40'] = process.argv.slice(2);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs) => `median ${median(xs).toFixed(1)} ms, min ${Math.min(...xs).toFixed(1)} ms, ` +
                    `max ${Math.max(...xs).toFixed(1)} ms (${xs.length} runs)`;

const server = await serve(webDir);
const browser = await launch();
try {
  // Every load is cold: the server forbids caching, so the module is fetched and compiled anew.
  // The first frame is complete when the program first goes idle after drawing; the time is
  // taken at the next animation frame, when the canvas is on the screen, from the navigation's
  // start (performance.now() counts from it).
  const first = [];
  let page = null;
  for (let i = 0; i < Number(loads); ++i) {
    ({ page } = await openPage(browser.context, server.url));
    first.push(await page.evaluate(() => Module.pm.firstFrame));
  }
  console.log(`first complete frame after navigation: ${fmt(first)}`);

  // A click on red ">" then one on red "<" (the colour goes up and back), each from the
  // release's event to the moment the program is idle again, with the status bar and the About
  // button repainted on the canvas.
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
  console.log(`click round trip (release to repainted canvas): ${fmt(trips)}`);
} finally {
  await browser.close();
  await server.close();
}
