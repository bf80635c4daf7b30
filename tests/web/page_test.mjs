// The program in a real browser: build-web/ served on a free port, Debian's chromium driven by
// playwright-core.
//
//   node page_test.mjs WEB_DIR HUESAMPLER OUT_DIR
//
// WEB_DIR is scripts/web's output, HUESAMPLER the native program (its headless host makes the
// reference shots), OUT_DIR where a failing comparison leaves its images. Checks, in order:
// the first frame is the headless host's shot of a desktop of the same size, pixel for pixel;
// a click on red ">" repaints the About button in the new colour (the whole canvas is the
// headless shot after the same click) and the status bar reads "Red: 205 Green: 204 Blue: 204";
// About opens its dialog and the space bar closes it (the dialog's modal loop waits for the
// browser); dragging the title bar moves the frame (its tracking loop waits for the browser
// too); the desktop follows the page's size; the pointer shape is the canvas's CSS cursor and
// the program's icon the page's; Alt+F4 ends the program and the page says so; at a device
// pixel ratio of 2 the desktop is drawn at device scale 2, as the headless host draws it.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, openPage, serve } from './browser.mjs';

const [webDir, huesampler, outDir] = process.argv.slice(2);
if (!webDir || !huesampler || !outDir) {
  console.error('usage: node page_test.mjs WEB_DIR HUESAMPLER OUT_DIR');
  process.exit(2);
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
  return ok;
}

// One line of the window dump: {cls, id, text, rect: [x0, y0, x1, y1]} (desktop pixels, PM's
// lower-left origin).
function parseDump(text) {
  return text.split('\n').filter((l) => l.trim()).map((l) => {
    const m = l.match(/class="([^"]*)" id=(\d+) text="((?:[^"\\]|\\.)*)" rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)/);
    return m ? { cls: m[1], id: Number(m[2]), text: m[3], rect: m.slice(4, 8).map(Number), line: l } : { line: l };
  });
}

function find(windows, pred, what) {
  const w = windows.find(pred);
  if (!w) throw new Error(`no ${what} in the window dump:\n${windows.map((x) => x.line).join('\n')}`);
  return w;
}

// Runs the native program on the headless host with a script; returns the files it wrote.
function headless(width, height, lines, scale = 1) {
  const dir = mkdtempSync(join(tmpdir(), 'huesampler-web-ref-'));
  const script = join(dir, 'script.txt');
  writeFileSync(script, lines.map((l) => l.replaceAll('$DIR', dir)).join('\n') + '\n');
  execFileSync(huesampler, [], {
    env: { ...process.env, PM_HOST: 'headless', PM_DESKTOP: `${width}x${height}`, PM_SCALE: String(scale), PM_SCRIPT: script },
    stdio: ['ignore', 'inherit', 'inherit'],
    timeout: 60000,
  });
  return dir;
}

// Compares the canvas with a PNG, pixel for pixel, inside the page (the browser decodes the PNG
// without colour conversion). On a difference writes the canvas and an amplified difference image
// beside the reference in OUT_DIR.
async function compareCanvas(page, pngPath, name) {
  const png = readFileSync(pngPath).toString('base64');
  const result = await page.evaluate(async (png) => {
    const canvas = document.getElementById('canvas');
    const blob = await (await fetch('data:image/png;base64,' + png)).blob();
    const bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    if (bitmap.width !== canvas.width || bitmap.height !== canvas.height)
      return { size: `canvas ${canvas.width}x${canvas.height}, reference ${bitmap.width}x${bitmap.height}` };
    const ref = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    ref.drawImage(bitmap, 0, 0);
    const want = ref.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differ = 0;
    let first = null;
    const diff = new Uint8ClampedArray(got.length);
    for (let i = 0; i < got.length; i += 4) {
      const d = Math.max(Math.abs(got[i] - want[i]), Math.abs(got[i + 1] - want[i + 1]), Math.abs(got[i + 2] - want[i + 2]));
      diff[i] = diff[i + 1] = diff[i + 2] = d ? Math.min(255, 64 + d * 8) : 0;
      diff[i + 3] = 255;
      if (d) {
        if (!first) first = { x: (i / 4) % canvas.width, y: Math.floor(i / 4 / canvas.width),
                              got: Array.from(got.slice(i, i + 3)), want: Array.from(want.slice(i, i + 3)) };
        differ++;
      }
    }
    if (!differ) return { differ };
    const dc = new OffscreenCanvas(canvas.width, canvas.height);
    dc.getContext('2d').putImageData(new ImageData(diff, canvas.width, canvas.height), 0, 0);
    const toUrl = async (c) => {
      const b = await c.convertToBlob({ type: 'image/png' });
      return await new Promise((r) => { const f = new FileReader(); f.onload = () => r(f.result); f.readAsDataURL(b); });
    };
    return { differ, first, actual: canvas.toDataURL('image/png'), diff: await toUrl(dc) };
  }, png);
  if (result.size) return check(false, `${name}: ${result.size}`);
  if (result.differ) {
    mkdirSync(outDir, { recursive: true });
    const save = (url, file) => writeFileSync(join(outDir, file), Buffer.from(url.split(',')[1], 'base64'));
    save(result.actual, `${name}.out.png`);
    save(result.diff, `${name}.diff.png`);
    writeFileSync(join(outDir, `${name}.ref.png`), readFileSync(pngPath));
    return check(false, `${name}: ${result.differ} pixels differ from the headless shot, the first at ` +
                        `(${result.first.x}, ${result.first.y}) from the top left: ${result.first.got} for ` +
                        `${result.first.want}; see ${outDir}/${name}.{out,ref,diff}.png`);
  }
  return check(true, `${name}: the canvas is the headless shot, pixel for pixel`);
}

// The RGBA pixels of a rectangle of the canvas (PM coordinates), as one string to compare.
async function canvasRect(page, rect) {
  return await page.evaluate(([x0, y0, x1, y1]) => {
    const c = document.getElementById('canvas');
    return Array.from(c.getContext('2d').getImageData(x0, c.height - y1, x1 - x0, y1 - y0).data).join(',');
  }, rect);
}

const server = await serve(webDir);
const browser = await launch();
let refDir = null;
try {
  const { page, problems } = await openPage(browser.context, server.url);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(size[0] === 800 && size[1] === 600, `the canvas is the page's size in device pixels (${size.join('x')})`);
  const dump = async () => parseDump(await page.evaluate(() => Module.pm.dumpWindows()));
  const settle = () => page.evaluate(() => Module.pm.settled());
  // Page coordinates of the middle of a window.
  const middle = (w) => [Math.floor((w.rect[0] + w.rect[2]) / 2), size[1] - 1 - Math.floor((w.rect[1] + w.rect[3]) / 2)];

  const before = await dump();
  const redUp = find(before, (w) => w.cls === 'GradButton' && w.id === 4, 'red ">" button');
  const about = find(before, (w) => w.cls === 'GradButton' && w.id === 9, 'About button');
  const [cx, cy] = middle(redUp);
  refDir = headless(size[0], size[1], ['shot $DIR/first.png', `click ${cx} ${size[1] - 1 - cy}`, 'shot $DIR/clicked.png']);

  await compareCanvas(page, join(refDir, 'first.png'), 'first-frame');
  const aboutBefore = await canvasRect(page, about.rect);

  await page.mouse.move(cx, cy);
  await page.mouse.down();
  await page.mouse.up();
  await settle();
  const after = await dump();
  const status = find(after, (w) => w.cls === 'GradButton' && w.id === 2, 'status bar');
  check(status.text === 'Red: 205 Green: 204 Blue: 204', `the status bar reads "${status.text}"`);
  check((await canvasRect(page, about.rect)) !== aboutBefore, 'the About button is repainted');
  await compareCanvas(page, join(refDir, 'clicked.png'), 'red-step');

  // Copy and paste go through the browser's clipboard: Ctrl+C copies the colour, Ctrl+V sets it
  // from the clipboard's text, and text that is no colour sounds the alarm and changes nothing.
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url.slice(0, -1) });
  await page.keyboard.press('Control+KeyC');
  await settle();
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  check(copied === '#CDCCCC', `Ctrl+C puts the colour on the browser's clipboard ("${copied}")`);
  await page.evaluate(() => navigator.clipboard.writeText('#123456'));
  await page.keyboard.press('Control+KeyV');
  await settle();
  const pasted = find(await dump(), (w) => w.cls === 'GradButton' && w.id === 2, 'status bar');
  check(pasted.text === 'Red: 18 Green: 52 Blue: 86', `Ctrl+V sets the colour from the clipboard ("${pasted.text}")`);
  const alarms = await page.evaluate(() => Module.pm.alarms);
  await page.evaluate(() => navigator.clipboard.writeText('no colour'));
  await page.keyboard.press('Control+KeyV');
  await settle();
  const kept = find(await dump(), (w) => w.cls === 'GradButton' && w.id === 2, 'status bar');
  check(kept.text === pasted.text && (await page.evaluate(() => Module.pm.alarms)) === alarms + 1,
        `pasting text that is no colour sounds the alarm and keeps "${kept.text}"`);

  // A browser whose clipboard never answers (the read's promise never settles): the paste does
  // not hold the program, which answers the clicks right after it (the window dump, which the
  // program answers from its event loop, already shows them), and a second Ctrl+V asks the
  // browser nothing while that read is unanswered. The paste then ends with no text.
  await page.evaluate(() => {
    window.clipboardReads = 0;
    navigator.clipboard.readText = () => {
      window.clipboardReads++;
      return new Promise(() => {});
    };
  });
  const redOf = (w) => Number(/Red: (\d+)/.exec(w.text)?.[1]);
  await page.keyboard.press('Control+KeyV');
  await page.mouse.click(cx, cy);
  await page.keyboard.press('Control+KeyV');
  await page.mouse.click(cx, cy);
  const during = find(await dump(), (w) => w.cls === 'GradButton' && w.id === 2, 'status bar');
  check(redOf(during) === redOf(kept) + 2, `clicks right after Ctrl+V are answered while the browser's clipboard ` +
                                           `keeps the paste waiting ("${kept.text}" to "${during.text}")`);
  check((await page.evaluate(() => window.clipboardReads)) === 1,
        `a Ctrl+V while the browser has not answered the last one asks it nothing ` +
        `(${await page.evaluate(() => window.clipboardReads)} reads)`);
  await settle();
  const unanswered = find(await dump(), (w) => w.cls === 'GradButton' && w.id === 2, 'status bar');
  check(unanswered.text === during.text, `an unanswered paste ends with no text ("${unanswered.text}")`);
  await page.evaluate(() => { delete navigator.clipboard.readText; });

  // About opens the dialog; its modal loop waits for the browser, and the space bar on its OK
  // button closes it.
  const [ax, ay] = middle(about);
  await page.mouse.click(ax, ay);
  await settle();
  const open = await dump();
  check(open.some((w) => w.text === 'Test for Shaded Buttons'), 'About opens the dialog');
  await page.keyboard.press('Space');
  await settle();
  const closed = await dump();
  check(!closed.some((w) => w.text === 'Test for Shaded Buttons'), 'the space bar closes the dialog');
  check(closed.some((w) => w.cls === 'HueSampler'), 'the main window is still there');

  // Dragging the title bar moves the frame: the frame's tracking loop waits for the browser too.
  const frame = find(closed, (w) => w.cls === 'WC_FRAME' && w.text === 'HueSampler', 'main frame');
  const title = find(closed, (w) => w.cls === 'WC_TITLEBAR', 'title bar');
  const [tx, ty] = middle(title);
  await page.mouse.move(tx, ty);
  await page.mouse.down();
  for (let i = 1; i <= 5; ++i) await page.mouse.move(tx + 10 * i, ty + 6 * i);
  await page.mouse.up();
  await settle();
  const moved = find(await dump(), (w) => w.cls === 'WC_FRAME' && w.text === 'HueSampler', 'main frame');
  check(moved.rect[0] === frame.rect[0] + 50 && moved.rect[1] === frame.rect[1] - 30,
        `dragging the title bar moves the frame by (50, -30): ${frame.rect.slice(0, 2)} to ${moved.rect.slice(0, 2)}`);

  // The desktop follows the page.
  await page.setViewportSize({ width: 640, height: 480 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 640 &&
                                   document.getElementById('canvas').height === 480, null, { timeout: 10000 });
  await settle();
  const resized = await dump();
  const list = find(resized, (w) => w.cls === 'WC_WINDOWLIST', 'window list');
  check(list.rect[2] === 640, `the desktop is the page's new size (the window list spans ${list.rect[2]} pixels)`);

  const cursor = await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).cursor);
  check(cursor.startsWith('url("data:image/png'), `the pointer is shown as the canvas's cursor (${cursor.slice(0, 40)}...)`);
  const icon = await page.evaluate(() => document.querySelector('link[rel~="icon"]').href);
  check(icon.startsWith('data:image/png'), `the program's icon is the page's icon (${icon.slice(0, 30)}...)`);

  // Closing the frame ends the program, and the page says so.
  await page.keyboard.press('Alt+F4');
  await page.waitForFunction(() => Module.pm.ended, null, { timeout: 10000 });
  const said = await page.evaluate(() => document.getElementById('message').textContent);
  check(said.includes('HueSampler has ended'), `the page says the program has ended ("${said}")`);

  check(problems.length === 0, `no errors on the page${problems.length ? ': ' + problems.join('; ') : ''}`);
} finally {
  await browser.close();
  if (refDir) rmSync(refDir, { recursive: true, force: true });
}

// devicePixelRatio 2: the canvas has twice the CSS size in device pixels, and the window system
// lays everything out at scale 2.
const dense = await launch({ width: 400, height: 300, deviceScaleFactor: 2 });
let denseRef = null;
try {
  const { page, problems } = await openPage(dense.context, server.url);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(size[0] === 800 && size[1] === 600, `at devicePixelRatio 2 the canvas is ${size.join('x')} device pixels`);
  denseRef = headless(800, 600, ['shot $DIR/scale2.png'], 2);
  await compareCanvas(page, join(denseRef, 'scale2.png'), 'scale-2');
  check(problems.length === 0, `no errors on the page${problems.length ? ': ' + problems.join('; ') : ''}`);
} finally {
  await dense.close();
  if (denseRef) rmSync(denseRef, { recursive: true, force: true });
}
// Beyond 8192 device pixels the ratio is lowered for both axes: the canvas keeps the box's
// aspect (4000x3000 CSS pixels at ratio 3.7 would be 14800x11100).
const huge = await launch({ width: 4000, height: 3000, deviceScaleFactor: 3.7 });
try {
  const { page } = await openPage(huge.context, server.url);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(size[0] <= 8192 && size[1] <= 8192, `a huge box gives a canvas of ${size.join('x')}, beyond 8192`);
  check(Math.abs(size[0] / size[1] - 4 / 3) < 0.01, `a 4:3 box gives a canvas of ${size.join('x')}, not 4:3`);
} finally {
  await huge.close();
  await server.close();
}
if (failures) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
