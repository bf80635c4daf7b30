// The page as a browser's screen reader reads it: the document's mirror of the accessible tree,
// read with Chromium's accessibility snapshot (playwright-core) and driven as a screen reader
// user drives it.
//
//   node aria_test.mjs WEB_DIR
//
// Checks: the nine push buttons by name, the status bar as a live region with its text; a
// click on the mirrored "More red" steps the colour and the live region says so; Enter on the
// mirrored button (the keyboard's activation) does the same; a press held on the canvas shows as
// aria-pressed on the mirror; About opens a dialog with its OK, the buttons of the disabled
// main window say aria-disabled and do nothing, and activating OK closes the dialog.
import { launch, openPage, serve } from './browser.mjs';

const [webDir] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node aria_test.mjs WEB_DIR');
  process.exit(2);
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
  return ok;
}

const BUTTONS = ['Shrink window', 'Grow window', 'Less red', 'More red', 'Less green', 'More green',
  'Less blue', 'More blue', 'About HueSampler'];

function flatten(node, out = []) {
  if (!node) return out;
  out.push(node);
  for (const c of node.children || []) flatten(c, out);
  return out;
}

const server = await serve(webDir);
const browser = await launch();
try {
  const { page, problems } = await openPage(browser.context, server.url);
  const settle = () => page.evaluate(() => Module.pm.settled());
  const snapshot = async () => flatten(await page.accessibility.snapshot({ interestingOnly: false }));
  const statusText = () => page.evaluate(() => document.querySelector('#pm-accessible [role=status]')?.textContent);
  // Activates the mirrored button as a screen reader does: the element's click.
  const activate = (name) => page.evaluate((n) => {
    const b = [...document.querySelectorAll('#pm-accessible button')].find((e) => e.textContent === n);
    if (!b) return false;
    b.click();
    return true;
  }, name);
  const mirrored = (name) => page.evaluate((n) => {
    const b = [...document.querySelectorAll('#pm-accessible button')].find((e) => e.textContent === n);
    return b ? { disabled: b.getAttribute('aria-disabled'), pressed: b.getAttribute('aria-pressed') } : null;
  }, name);
  await settle();

  let nodes = await snapshot();
  const buttons = nodes.filter((n) => n.role === 'button').map((n) => n.name);
  check(JSON.stringify(buttons) === JSON.stringify(BUTTONS), `the nine push buttons by name (${buttons.join(', ')})`);
  check(nodes.some((n) => n.role === 'status'), 'the status bar is a status region');
  check(nodes.some((n) => n.name === 'Red: 204 Green: 204 Blue: 204'), 'the status bar\'s text is read');
  check((await page.evaluate(() => document.querySelector('#pm-accessible [role=status]')?.getAttribute('aria-live'))) === 'polite',
    'the status bar is a polite live region');

  check(await activate('More red'), 'the mirrored More red can be activated');
  await settle();
  check((await statusText()) === 'Red: 205 Green: 204 Blue: 204', `a click on the mirror steps the colour ("${await statusText()}")`);
  const dump = await page.evaluate(() => Module.pm.dumpWindows());
  check(dump.includes('text="Red: 205 Green: 204 Blue: 204"'), 'the window system\'s status bar says the same');

  await page.evaluate(() => [...document.querySelectorAll('#pm-accessible button')].find((e) => e.textContent === 'More red').focus());
  await page.keyboard.press('Enter');
  await settle();
  check((await statusText()) === 'Red: 206 Green: 204 Blue: 204', `Enter on the mirrored button steps it again ("${await statusText()}")`);

  // A press held on the canvas over More red: the mirror says pressed until it is let go.
  const line = dump.split('\n').find((l) => l.includes('class="GradButton" id=4 '));
  const [x0, y0, x1, y1] = line.match(/rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)/).slice(1).map(Number);
  const height = await page.evaluate(() => document.getElementById('canvas').height);
  await page.mouse.move(Math.floor((x0 + x1) / 2), height - 1 - Math.floor((y0 + y1) / 2));
  await page.mouse.down();
  await settle();
  check((await mirrored('More red'))?.pressed === 'true', 'a held press shows as aria-pressed');
  await page.mouse.up();
  await settle();
  check((await mirrored('More red'))?.pressed === null, 'the release takes aria-pressed away');

  check(await activate('About HueSampler'), 'the mirrored About can be activated');
  await settle();
  nodes = await snapshot();
  const dialog = nodes.find((n) => n.role === 'dialog');
  check(dialog && dialog.name === 'About HueSampler', `About opens a dialog named "${dialog?.name}"`);
  check(flatten(dialog).some((n) => n.role === 'button' && n.name === 'OK'), 'the dialog has its OK button');
  check((await mirrored('More red'))?.disabled === 'true', 'the disabled main window\'s buttons say aria-disabled');
  const before = await statusText();
  await activate('More red');
  await settle();
  check((await statusText()) === before, 'a disabled mirrored button does nothing');
  check(await activate('OK'), 'the mirrored OK can be activated');
  await settle();
  nodes = await snapshot();
  check(!nodes.some((n) => n.role === 'dialog'), 'OK closes the dialog');
  check((await mirrored('More red'))?.disabled === null, 'the main window\'s buttons are enabled again');
  check(problems.length === 0, `no errors on the page${problems.length ? ': ' + problems.join('; ') : ''}`);
} finally {
  await browser.close();
  server.close();
}
if (failures) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
