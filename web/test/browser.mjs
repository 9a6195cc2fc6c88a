// The fitting page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, the page served from 127.0.0.1. The page opens empty; the
// example is loaded, an audiogram is typed into one ear's grid, levels are set
// on its chart with the keyboard and the mouse, the vent, the format and the
// transducer are changed, client files are loaded and bad values typed, measured
// responses loaded and typed; after each step each ear's SPLogram curves and
// targets table must equal what the native kelvra-fit gives for that ear as a
// client of its own. Also checked: the printed report (PDF text, A4 and Letter,
// portrait and landscape), axe-core's accessibility rules in the empty, fitted
// and error states at desktop and phone width, the Content-Security-Policy, no
// request leaving 127.0.0.1, a status line that is not rewritten on every edit.
// Prints the refit time after an edit (median and spread) and keeps
// screenshots in the page's folder.
//
// node browser.mjs PAGE_DIR KELVRA_FIT SOURCE_DIR KELVRA_PACK
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const [pageArg, kelvraFit, sourceDir, kelvraPack] = process.argv.slice(2);
if (!kelvraPack) {
  console.error('usage: node browser.mjs PAGE_DIR KELVRA_FIT SOURCE_DIR KELVRA_PACK');
  process.exit(2);
}
const pageDir = path.resolve(pageArg);
const CHROMIUM = process.env.KELVRA_CHROMIUM || '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-browser-'));
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const csvHeader = (text) => (text ?? '').split('\n')[0];
let failures = 0;
function check(condition, what) {
  if (!condition) {
    failures++;
    console.error(`FAIL ${what}`);
  }
  return condition;
}

// ---------- a static file server on 127.0.0.1 ----------
// It serves the page's folder and, for the accessibility check only, axe-core
// under /axe.js (from the page's own origin, so the page's policy allows it);
// under /damaged/NAME/ the same page with the damaged data file NAME.
const dataBytes = fs.readFileSync(path.join(pageDir, 'kelvra.dat'));
const tableSources = fs.readdirSync(path.join(sourceDir, 'data/tables')).filter((f) => f.endsWith('.table'))
  .map((f) => path.join(sourceDir, 'data/tables', f));
const lackingFile = path.join(work, 'lacking.dat');
execFileSync(kelvraPack, ['build', ...tableSources.filter((f) => !f.endsWith('/BTE_MLE.table')), '-o', lackingFile], { stdio: 'ignore' });
const damagedFiles = {
  half: dataBytes.subarray(0, dataBytes.length >> 1), // its digest no longer matches
  lacking: fs.readFileSync(lackingFile), // packed whole, less one table
  empty: Buffer.alloc(0),
};
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.dat': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const damaged = name.match(/^\/damaged\/(\w+)(\/.*)$/);
  if (damaged) name = damaged[2];
  const file = name === '/axe.js' ? axeSource : path.join(pageDir, name === '/' ? 'index.html' : name);
  if ((file !== axeSource && !file.startsWith(pageDir + path.sep)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
  if (damaged && name === '/kelvra.dat') res.end(damagedFiles[damaged[1]]);
  else fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---------- kelvra-fit, the reference ----------
// A client file of either form: kelvra-fit's JSON and SPLogram; for a session
// each ear's (its JSON under "ears", its panel of the SPLogram).
function native(client) {
  const file = path.join(work, 'client.json');
  const plot = path.join(work, 'client.svg');
  fs.writeFileSync(file, JSON.stringify(client));
  const reports = JSON.parse(execFileSync(kelvraFit, [file, '--format', 'json', '--plot', plot], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
  const svg = fs.readFileSync(plot, 'utf8');
  if (!client.ears) return { reports, svg };
  const ears = {};
  for (const ear of Object.keys(client.ears)) {
    const panel = svg.match(new RegExp(`<svg class="ear" data-ear="${ear}"[^>]*>([\\s\\S]*?)</svg>`));
    ears[ear] = { reports: reports.ears[ear], svg: panel?.[1] ?? '' };
  }
  return { ears };
}
const curvesOf = (svg) => [...svg.matchAll(/<path class="curve" data-quantity="([^"]*)" data-label="([^"]*)" d="([^"]*)"/g)]
  .map((m) => `${m[1]}|${m[2]}|${m[3]}`);

// ---------- the browser ----------
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-chromium-'));
const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
let exitCode = 1;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  const outside = [];
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') pageErrors.push(`console: ${m.text()} ${m.stackTrace().map((f) => `${f.lineNumber}:${f.columnNumber}`).join(' ')}`);
  });
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url().startsWith(`${origin}/`) || r.url().startsWith('blob:') || r.url().startsWith('data:')) r.continue();
    else {
      outside.push(r.url());
      r.abort();
    }
  });
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));

  await page.goto(`${origin}/`);
  try {
    await page.waitForFunction(() => !document.getElementById('example').disabled && window.kelvraTimings.refits.length > 0, { timeout: 20000 });
  } catch (e) {
    const about = await page.evaluate(() => document.getElementById('about').textContent);
    throw new Error(`the page did not start: "${about}"; ${pageErrors.join('; ')}; outside requests: ${outside.join(', ')}`);
  }
  // Policy violations reported by the browser, from here on.
  await page.evaluate(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.policyViolations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });

  // A picture of the whole page as a reader scrolling through it sees it:
  // the results the browser skips while out of view are drawn a frame after
  // they come into it, so the view is made as tall as the page first (again
  // when the drawn results change its height).
  const screenshot = async (name) => {
    const view = page.viewport();
    for (let i = 0, height = 0; i < 4; i++) {
      const now = await page.evaluate(() => document.documentElement.scrollHeight);
      if (now === height) break;
      height = now;
      await page.setViewport({ ...view, height });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    }
    await page.screenshot({ path: path.join(pageDir, name), fullPage: true });
    await page.setViewport(view);
  };

  // What the page shows of one ear, in the shape the comparison needs.
  const shown = (ear) => page.evaluate((ear) => {
    const s = document.querySelector(`.ear[data-ear=${ear}]`);
    return {
      curves: [...s.querySelectorAll('.splogram path.curve')].map((p) => `${p.dataset.quantity}|${p.dataset.label}|${p.getAttribute('d')}`),
      cells: [...s.querySelectorAll('table.targets:not(.verification) td')].filter((td) => td.level !== undefined)
        .map((td) => [td.dataset.quantity, Number(td.dataset.frequency), td.level]),
      // Each result's marking: the SPLogram, both tables and the warnings
      // (when there are any) outlined, tinted and faded alike.
      stale: (() => {
        const looks = ['.splogram', 'table.targets:not(.verification)', 'table.verification', '.fit-warnings:not([hidden])']
          .map((q) => s.querySelector(q)).filter(Boolean).map((e) => {
            const box = e.closest('.results > *'), outer = getComputedStyle(box), inner = getComputedStyle(box.firstElementChild ?? box);
            return `${outer.outlineStyle} ${outer.outlineColor} ${outer.backgroundColor} ${outer.opacity} ${inner.opacity}`;
          });
        return looks.map((look) => look.startsWith('dashed ') && look === looks[0]);
      })(),
      warnings: [...s.querySelectorAll('.fit-warnings:not([hidden]) li')].map((li) => li.textContent),
      staleNote: !s.querySelector('.stale-note').hidden,
      empty: s.classList.contains('empty'),
      status: document.getElementById('status').textContent,
    };
  }, ear);

  // An ear's table and SPLogram against kelvra-fit's for a one-ear client
  // (or one ear's of a session: `expected` native(session).ears[ear]).
  function compareWith(step, view, client, stale = false, reference = native(client)) {
    check(view.stale.every((x) => x === stale), `${step}: the results are ${stale ? 'not ' : ''}marked stale`);
    const { reports, svg } = reference;
    const expected = curvesOf(svg);
    check(expected.length > 0 && JSON.stringify(view.curves) === JSON.stringify(expected),
      `${step}: SPLogram curves differ from kelvra-fit --plot (${view.curves.length} vs ${expected.length} curves)`);
    let targetCells = 0;
    for (const s of reports.signals) {
      for (const e of s.reports.targets.levels) {
        const cell = view.cells.find(([q, f]) => q === `targets@${s.signal}` && f === e.frequency);
        if (!check(cell && Math.abs(cell[2] - e.level) <= 1e-9, `${step}: targets@${s.signal} at ${e.frequency} Hz: page ${cell?.[2]}, kelvra-fit ${e.level}`)) return;
        targetCells++;
      }
    }
    check(targetCells >= 3 * 8, `${step}: only ${targetCells} target cells compared`);
    for (const e of reports.assessment.threshold.levels) {
      const cell = view.cells.find(([q, f]) => q === 'threshold' && f === e.frequency);
      check(cell && Math.abs(cell[2] - e.level) <= 1e-9, `${step}: threshold at ${e.frequency} Hz`);
    }
  }
  // Both ears against kelvra-fit's fitting of the session file.
  const compareEars = async (step, session) => {
    const expected = native(session);
    for (const ear of Object.keys(session.ears)) compareWith(`${step}, ${ear} ear`, await shown(ear), null, false, expected.ears[ear]);
  };

  // axe-core's rules on the page as it stands: no violation of serious or
  // critical impact.
  await page.addScriptTag({ url: `${origin}/axe.js` });
  async function accessible(state) {
    for (const [width, height] of [[1280, 900], [390, 844]]) {
      await page.setViewport({ width, height });
      const found = await page.evaluate(async () => {
        const r = await window.axe.run(document, { resultTypes: ['violations'] });
        return r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join('; ')}`);
      });
      check(found.length === 0, `accessibility, ${state} at ${width} px: ${found.join(' | ')}`);
    }
    await page.setViewport({ width: 1280, height: 900 });
  }

  // 0. A damaged data file: the page refuses it with kelvra-fit's reason for
  // the same file (a lacking table named) and offers nothing to fit.
  for (const [name, want] of [['half', 'damaged'], ['lacking', 'lacks the table "BTE_MLE"'], ['empty', 'cannot read']]) {
    const folder = path.join(work, `damaged-${name}`);
    fs.mkdirSync(folder);
    fs.writeFileSync(path.join(folder, 'kelvra.dat'), damagedFiles[name]);
    const verdict = spawnSync(kelvraFit, [path.join(sourceDir, 'examples/adult-sloping-bte.json'), '--data', folder], { encoding: 'utf8' });
    const reason = verdict.stderr.trim().match(/kelvra\.dat: (.*)$/)?.[1];
    const damaged = await browser.newPage();
    await damaged.goto(`${origin}/damaged/${name}/`);
    await damaged.waitForFunction(() => document.getElementById('about').textContent.startsWith('The page could not start'), { timeout: 20000 })
      .catch(() => {});
    const refused = await damaged.evaluate(() => ({ about: document.getElementById('about').textContent, example: document.getElementById('example').disabled }));
    check(verdict.status === 2 && reason?.includes(want) && refused.about === `The page could not start: /data/kelvra.dat: ${reason}.` && refused.example,
      `damaged data file (${name}): the page says "${refused.about}" (example disabled ${refused.example}), kelvra-fit "${verdict.stderr.trim()}"`);
    await damaged.close();
  }

  // 1. The page opens empty: no ear fitted, nothing shown as a result.
  const opened = await page.evaluate(() => ({
    rows: document.querySelectorAll('tr.level-row').length,
    empty: [...document.querySelectorAll('.ear')].every((e) => e.classList.contains('empty')),
    status: document.getElementById('status').textContent,
    print: document.getElementById('print').disabled,
  }));
  check(opened.rows === 0 && opened.empty && opened.print && /load the example/.test(opened.status),
    `opened: ${JSON.stringify(opened)}`);
  await accessible('empty');
  await screenshot('screenshot-empty.png');

  // 2. The example, one click away: both ears fitted, binaural by default.
  await page.click('#example');
  const example = {
    id: 'adult-sloping-bte', age_months: 720, format: 'real-ear-spl',
    ears: Object.fromEntries(await page.evaluate(() => ['right', 'left'].map((ear) => {
      const rows = [...document.querySelectorAll(`.ear[data-ear=${ear}] tr.level-row`)];
      const list = (cls) => rows.filter((r) => r.querySelector(`input.${cls}`).value !== '')
        .map((r) => ({ frequency: Number(r.querySelector('input.freq').value), level: Number(r.querySelector(`input.${cls}`).value) }));
      return [ear, { assessment: { transducer: 'insert-foamtip', unit: 'HL', thresholds: list('thresholds'), bone_conduction: list('bone_conduction') },
        hearing_aid: { style: 'bte', circuit: 'compression', channels: 4, vent: '2mm', program: 'standard' } }];
    }))),
  };
  check(example.ears.right.assessment.thresholds.length === 7 && example.ears.left.assessment.thresholds.length === 7,
    'example: seven thresholds in each ear');
  check((await shown('right')).status === 'Fitted: right ear and left ear, binaural.', `example: status "${(await shown('right')).status}"`);
  await compareEars('example', example);
  await accessible('fitted');

  // 3. The status line is a live region: edits that fit as before do not rewrite it.
  const rewrites = await page.evaluate(async () => {
    let n = 0;
    const observer = new MutationObserver((m) => { n += m.length; });
    observer.observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
    const cell = document.querySelector('.ear[data-ear=right] tr.level-row input.thresholds');
    for (const v of ['25', '30', '20']) {
      cell.value = v;
      cell.dispatchEvent(new Event('input', { bubbles: true }));
    }
    await new Promise((r) => setTimeout(r, 0));
    observer.disconnect();
    return n;
  });
  check(rewrites === 0, `status line rewritten ${rewrites} times by three edits that fitted`);

  // 4. The right ear's audiogram typed into its grid: emptied, four rows added.
  await page.evaluate(() => {
    for (const b of [...document.querySelectorAll('.ear[data-ear=right] table.levels button.remove')]) b.click();
  });
  const audiogram = [[500, 30], [1000, 40], [2000, 55], [4000, 70]];
  for (const [f, level] of audiogram) {
    await page.click('.ear[data-ear=right] .add-row');
    await page.keyboard.type(String(f));
    await page.keyboard.press('Tab');
    await page.keyboard.type(String(level));
  }
  await page.click('#f-age', { clickCount: 3 });
  await page.keyboard.type('600');
  const session = structuredClone(example);
  session.age_months = 600;
  session.ears.right.assessment.thresholds = audiogram.map(([frequency, level]) => ({ frequency, level }));
  delete session.ears.right.assessment.bone_conduction;
  await compareEars('audiogram typed', session);

  // 5. The chart by keyboard: focused, the cursor moved to 3000 Hz (three steps
  // right of 1000 Hz), air conduction set there (20 dB, then 8 steps down = 60).
  await page.focus('#right-chart');
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
  for (let i = 0; i < 9; i++) await page.keyboard.press('ArrowDown');
  const keyed = await page.evaluate(() => ({
    rows: [...document.querySelectorAll('.ear[data-ear=right] tr.level-row')].map((r) => [r.querySelector('input.freq').value, r.querySelector('input.thresholds').value]),
    where: document.getElementById('right-chart-where').textContent,
    circles: document.querySelectorAll('#right-chart svg circle.right').length,
  }));
  check(JSON.stringify(keyed.rows) === JSON.stringify([['500', '30'], ['1000', '40'], ['2000', '55'], ['3000', '60'], ['4000', '70']]),
    `chart by keyboard: grid ${JSON.stringify(keyed.rows)}`);
  check(keyed.where === '3000 Hz, air conduction: 60 dB HL', `chart by keyboard: announced "${keyed.where}"`);
  check(keyed.circles === 5 + 1, `chart by keyboard: ${keyed.circles} circles (five thresholds and the legend's)`);
  session.ears.right.assessment.thresholds.splice(3, 0, { frequency: 3000, level: 60 });
  await compareEars('chart by keyboard', session);
  // Delete takes the level out again.
  await page.keyboard.press('Delete');
  check(await page.evaluate(() => document.querySelectorAll('.ear[data-ear=right] tr.level-row').length) === 4, 'chart by keyboard: Delete left the 3000 Hz row');
  session.ears.right.assessment.thresholds.splice(3, 1);

  // 6. The chart by mouse: bone conduction chosen, a click at 1000 Hz and 30 dB,
  // then a drag down to 35 dB; the grid follows.
  await page.click('.ear[data-ear=right] input[name=right-mode][value=bone_conduction]');
  const at = await page.evaluate(() => {
    const box = document.getElementById('right-chart').getBoundingClientRect();
    const svg = document.querySelector('#right-chart svg').viewBox.baseVal;
    const x = (f) => box.left + ((46 + (Math.log2(f / 125) / 6) * 338) / svg.width) * box.width;
    const y = (l) => box.top + ((30 + ((l + 10) / 130) * 274) / svg.height) * box.height;
    return { x: x(1000), y20: y(20), y35: y(35) };
  });
  await page.mouse.move(at.x, at.y20);
  await page.mouse.down();
  const clicked = await page.evaluate(() => document.querySelectorAll('.ear[data-ear=right] tr.level-row')[1].querySelector('input.bone_conduction').value);
  await page.mouse.move(at.x, at.y35, { steps: 4 });
  await page.mouse.up();
  const dragged = await page.evaluate(() => document.querySelectorAll('.ear[data-ear=right] tr.level-row')[1].querySelector('input.bone_conduction').value);
  check(clicked === '20' && dragged === '35', `chart by mouse: bone conduction ${clicked} on the click, ${dragged} after the drag`);
  session.ears.right.assessment.bone_conduction = [{ frequency: 1000, level: 35 }];
  await compareEars('chart by mouse', session);

  // 7. The format (both ears) and the left ear's vent: the tables change; the
  // SPLogram stays in ear-canal SPL.
  const before = await shown('left');
  await page.select('#f-format', 'coupler-gain');
  session.format = 'coupler-gain';
  const coupler = await shown('left');
  check(JSON.stringify(coupler.cells) !== JSON.stringify(before.cells), 'format changed: the table did not change');
  check(JSON.stringify(coupler.curves) === JSON.stringify(before.curves), 'format changed: the SPLogram (ear-canal SPL) changed');
  await page.select('#left-vent', '3.5mm');
  session.ears.left.hearing_aid.vent = '3.5mm';
  const vented = await shown('left');
  check(JSON.stringify(vented.cells) !== JSON.stringify(coupler.cells), 'vent changed: the table did not change');
  await compareEars('coupler gain, left vent 3.5mm', session);

  // 8. Binaural set to "no": both ears fitted monaurally.
  await page.select('#f-binaural', 'no');
  session.binaural = false;
  await compareEars('monaural', session);
  await page.select('#f-binaural', '');
  delete session.binaural;

  // 8b. Warnings beside the targets: a measured UCL in the right ear, which
  // has bone conduction, gives kelvra-fit's warnings for that ear (the bone
  // conduction plays no part), the left none; after an input error they are
  // marked stale like the rest.
  await page.evaluate(() => {
    for (const [row, level] of [[0, '100'], [1, '100'], [2, '105'], [3, '110']]) {
      const cell = document.querySelectorAll('.ear[data-ear=right] tr.level-row')[row].querySelector('input.ucl');
      cell.value = level;
      cell.dispatchEvent(new Event('input', { bubbles: true }));
    }
  });
  const warned = structuredClone(session);
  warned.ears.right.assessment.ucl = [{ frequency: 500, level: 100 }, { frequency: 1000, level: 100 }, { frequency: 2000, level: 105 }, { frequency: 4000, level: 110 }];
  await compareEars('measured UCL beside bone conduction', warned);
  const warnedRight = await shown('right'), warnedLeft = await shown('left');
  const nativeWarnings = native(warned).ears.right.reports.warnings ?? [];
  check(nativeWarnings.some((w) => w.startsWith('bone_conduction: plays no part')) &&
    JSON.stringify(warnedRight.warnings) === JSON.stringify(nativeWarnings) && warnedLeft.warnings.length === 0,
    `warnings: the page shows ${JSON.stringify(warnedRight.warnings)} and ${JSON.stringify(warnedLeft.warnings)}, kelvra-fit ${JSON.stringify(nativeWarnings)}`);
  await page.click('#f-age', { clickCount: 3 });
  await page.keyboard.type('6oo');
  const warnedStale = await shown('right');
  check(warnedStale.stale.length === 4 && warnedStale.stale.every(Boolean) && warnedStale.warnings.length === nativeWarnings.length,
    `warnings after an input error: stale ${warnedStale.stale}, warnings ${warnedStale.warnings.length}`);
  await accessible('warnings, stale');
  await page.click('#f-age', { clickCount: 3 });
  await page.keyboard.type('600');
  await page.evaluate(() => {
    for (const row of [0, 1, 2, 3]) {
      const cell = document.querySelectorAll('.ear[data-ear=right] tr.level-row')[row].querySelector('input.ucl');
      cell.value = '';
      cell.dispatchEvent(new Event('input', { bubbles: true }));
    }
  });
  check((await shown('right')).warnings.length === 0, 'warnings: still shown after the UCL was taken out');

  // 9. Downloads: the client as a two-ear file, and the results' CSV rows,
  // kelvra-fit's for each ear with the ear's side.
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const downloaded = async (button, name) => {
    const file = path.join(downloads, name);
    fs.rmSync(file, { force: true });
    await page.click(button);
    for (let i = 0; i < 100 && !fs.existsSync(file); i++) await wait(50);
    await wait(50);
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null;
  };
  const clientText = await downloaded('#dl-client', 'adult-sloping-bte.json');
  if (check(clientText !== null, 'client JSON was not downloaded')) {
    const file = JSON.parse(clientText);
    check(Object.keys(file.ears).join() === 'right,left' && file.binaural === undefined, `downloaded client: ears ${Object.keys(file.ears)}, binaural ${file.binaural}`);
    await compareEars('downloaded client', file);
  }
  // The results as kelvra-fit gives them for that file: JSON and CSV the same
  // text but for the last-bit differences of the two C libraries (see same_numbers.mjs).
  const sessionFile = path.join(work, 'session.json');
  fs.writeFileSync(sessionFile, clientText ?? '{}');
  const NUMBER = /-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/g;
  const sameText = (a, b) => {
    const x = a.split('\n'), y = b.split('\n');
    return x.length === y.length && x.every((line, i) => {
      if (line.replace(NUMBER, '#') !== y[i].replace(NUMBER, '#')) return false;
      const m = line.match(NUMBER) ?? [], n = y[i].match(NUMBER) ?? [];
      return m.every((v, j) => Math.abs(Number(v) - Number(n[j])) <= 1e-9);
    });
  };
  for (const [button, name, format, lines] of [['#dl-json', 'adult-sloping-bte-results.json', 'json', 1000], ['#dl-csv', 'adult-sloping-bte-results.csv', 'csv', 200]]) {
    const mine = await downloaded(button, name);
    const theirs = execFileSync(kelvraFit, [sessionFile, '--format', format], { encoding: 'utf8' });
    check(mine !== null && theirs.split('\n').length > lines && sameText(mine, theirs),
      `results ${format}: ${mine?.split('\n').length} lines differ from kelvra-fit's ${theirs.split('\n').length}`);
  }
  check(csvHeader(await downloaded('#dl-csv', 'adult-sloping-bte-results.csv')) === 'client,ear,quantity,frequency,level,unit', 'results CSV: not the ear columns');

  // 10. Refit time after an edit: a threshold of one ear changed, that ear
  // fitted again and its tables and SPLogram redrawn, synchronously in the
  // input handler. Three signals (the default ones).
  const refit = await page.evaluate(() => {
    const cell = document.querySelector('.ear[data-ear=right] tr.level-row input.thresholds');
    const times = [];
    for (let i = 0; i < 140; i++) {
      const t0 = performance.now();
      cell.value = String(40 + (i % 5));
      cell.dispatchEvent(new Event('input', { bubbles: true }));
      times.push(performance.now() - t0);
    }
    cell.value = '30';
    cell.dispatchEvent(new Event('input', { bubbles: true }));
    return times.slice(40).sort((a, b) => a - b); // after 40 edits to warm the engine up
  });

  // 11. A one-ear client file loaded: shown as the right ear, the left emptied.
  const oneEar = path.join(sourceDir, 'examples/school-child-insert-binaural.json');
  await (await page.$('#f-load')).uploadFile(oneEar);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded'), { timeout: 5000 });
  const oneEarClient = JSON.parse(fs.readFileSync(oneEar, 'utf8'));
  compareWith('one-ear file', await shown('right'), oneEarClient);
  check((await shown('left')).empty, 'one-ear file: the left ear is not empty');

  // 12. A bad value: kelvra-fit's message beside the field; every result of
  // the ear's last fitting kept and marked stale alike.
  const bad = await page.evaluate(() => {
    const rows = document.querySelectorAll('.ear[data-ear=right] tr.level-row');
    const freq = rows[1].querySelector('input.freq');
    const first = rows[0].querySelector('input.freq').value;
    freq.value = first; // the first row's frequency again
    freq.dispatchEvent(new Event('input', { bubbles: true }));
    return {
      first,
      message: rows[1].msgRow.textContent,
      invalid: freq.getAttribute('aria-invalid'),
      describedBy: (freq.getAttribute('aria-describedby') ?? '').split(' ').map((id) => document.getElementById(id)?.textContent ?? ''),
      kept: freq.value,
    };
  });
  const afterBad = await shown('right');
  const badClient = structuredClone(oneEarClient);
  badClient.assessment.thresholds[1].frequency = Number(bad.first);
  const badFile = path.join(work, 'bad.json');
  fs.writeFileSync(badFile, JSON.stringify(badClient));
  const verdict = spawnSync(kelvraFit, [badFile], { encoding: 'utf8' });
  const [, pointer, message] = verdict.stderr.trim().match(/^kelvra-fit: [^:]*: (\/[^:]*): (.*)$/) ?? [];
  check(verdict.status === 2 && pointer === '/assessment/thresholds/1/frequency', `bad frequency: kelvra-fit says "${verdict.stderr.trim()}"`);
  check(bad.message === message, `bad frequency: the page says "${bad.message}", kelvra-fit "${message}"`);
  check(bad.invalid === 'true' && bad.describedBy.includes(bad.message), 'bad frequency: the field is not marked invalid and described by its message');
  check(bad.kept === bad.first, 'bad frequency: the typed value was not kept');
  check(afterBad.stale.every(Boolean) && afterBad.staleNote, `bad frequency: SPLogram, targets, SII stale ${afterBad.stale}, note ${afterBad.staleNote}`);
  compareWith('bad frequency: the last fitting kept', afterBad, oneEarClient, true);
  await accessible('error');
  await screenshot('screenshot-error.png');

  // 13. Measured responses: a client file that has them is loaded, one more
  // is typed; the SII of every signal, the deviations and the measured points
  // equal kelvra-fit's.
  const measuredFile = path.join(sourceDir, 'examples/adult-verification-measured.json');
  await (await page.$('#f-load')).uploadFile(measuredFile);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded adult-verification'), { timeout: 5000 });
  await page.click('.ear[data-ear=right] .add-measured');
  await page.keyboard.type('loud speech');
  await page.keyboard.press('Tab');
  await page.keyboard.type('1000 5, 2000 12');
  const measuredClient = JSON.parse(fs.readFileSync(measuredFile, 'utf8'));
  measuredClient.measured['loud speech'] = [{ frequency: 1000, level: 5 }, { frequency: 2000, level: 12 }];
  const measuredView = await shown('right');
  check(!measuredView.stale.some(Boolean), `measured typed: the page shows "${measuredView.status}"`);
  compareWith('measured responses', measuredView, measuredClient);
  const measuredPage = await page.evaluate(() => {
    const s = document.querySelector('.ear[data-ear=right]');
    return {
      values: [...s.querySelectorAll('table.verification td')].filter((td) => td.level !== undefined).map((td) => [td.dataset.quantity, td.level]),
      deviations: [...s.querySelectorAll('table.targets td')].filter((td) => td.level !== undefined && td.dataset.quantity.startsWith('deviation@'))
        .map((td) => [td.dataset.quantity, Number(td.dataset.frequency), td.level]),
      points: s.querySelectorAll('.splogram g.points[data-quantity=measured] path').length,
    };
  });
  const { reports: measuredReports, svg: measuredSvg } = native(measuredClient);
  let values = 0, deviations = 0;
  for (const s of measuredReports.signals) {
    for (const key of ['sii_unaided', 'sii_aided', 'sii_measured', 'deviation_rms', 'deviation_largest', 'deviation_within_5db', 'deviation_bands']) {
      if (s[key] === undefined) continue;
      const want = typeof s[key] === 'object' ? s[key].level : s[key];
      const got = measuredPage.values.find(([q]) => q === `${key}@${s.signal}`);
      check(got && Math.abs(got[1] - want) <= 1e-9, `${key}@${s.signal}: page ${got?.[1]}, kelvra-fit ${want}`);
      values++;
    }
    for (const e of s.reports.deviation?.levels ?? []) {
      const got = measuredPage.deviations.find(([q, f]) => q === `deviation@${s.signal}` && f === e.frequency);
      check(got && Math.abs(got[2] - e.level) <= 1e-9, `deviation@${s.signal} at ${e.frequency} Hz`);
      deviations++;
    }
  }
  check(values === 3 * 2 + 3 * 5 && deviations === 5 + 9 + 2, `measured responses: ${values} values and ${deviations} deviations compared`);
  const nativePoints = (measuredSvg.match(/<g class="points"[^>]*>\n((?:<path[^\n]*\n)*)<\/g>/g) ?? []).join('').split('<path').length - 1;
  check(measuredPage.points === 5 + 9 + 2 && measuredPage.points === nativePoints,
    `measured points: page ${measuredPage.points}, kelvra-fit ${nativePoints}`);

  // 14. Measured files and rows the page refuses or reads, by the field: a
  // decimal comma after a semicolon is read as a decimal point; a line of
  // three numbers and a second row for one signal are refused by name.
  const measuredCases = [
    ['decimal commas', 'Hz;dB\n500;5,5\n1000;7,25\n', null, '500 5.5, 1000 7.25'],
    ['tabs', '500\t6\n1000\t8.5\n', null, '500 6, 1000 8.5'],
    ['comma pairs', '500,6.5\n1000,9\n', null, '500 6.5, 1000 9'],
    ['decimal comma after a comma', '500,5,5\n', 'decimal-comma-after-a-comma.txt: line 1: expected a frequency and a level, got "500,5,5"', null],
    ['repeated frequency', 'Hz;dB\n500;5,5\n1000;7\n500;6\n', 'repeated-frequency.txt: line 4: frequency 500 given twice (also on line 2)', null],
  ];
  for (const [name, content, problem, pairs] of measuredCases) {
    const file = path.join(work, `${name.replace(/ /g, '-')}.txt`);
    fs.writeFileSync(file, content);
    const rows = await page.$$('.ear[data-ear=right] tr.measured-row');
    const last = rows[rows.length - 1];
    await page.evaluate((r) => { r.querySelector('input.meas-levels').value = '1000 5, 2000 12'; }, last);
    await (await last.$('input.meas-file')).uploadFile(file);
    await wait(150);
    const got = await page.evaluate((r) => ({ pairs: r.querySelector('input.meas-levels').value, message: r.msgRow.textContent }), last);
    if (problem === null) check(got.pairs === pairs && got.message === '', `measured file, ${name}: "${got.pairs}", message "${got.message}"`);
    else check(got.pairs === '1000 5, 2000 12' && got.message === problem, `measured file, ${name}: "${got.pairs}", message "${got.message}"`);
    if (problem !== null) check((await shown('right')).stale.every(Boolean), `measured file, ${name}: results not stale`);
  }
  await page.evaluate(() => {
    const rows = document.querySelectorAll('.ear[data-ear=right] tr.measured-row');
    const last = rows[rows.length - 1];
    last.querySelector('input.meas-signal').value = 'average speech';
    last.querySelector('input.meas-signal').dispatchEvent(new Event('input', { bubbles: true }));
  });
  const twice = await page.evaluate(() => {
    const rows = document.querySelectorAll('.ear[data-ear=right] tr.measured-row');
    return rows[rows.length - 1].msgRow.textContent;
  });
  check(twice.endsWith('"average speech" is measured in response 2 already'), `measured twice: "${twice}"`);

  // Typed levels the page refuses by the field, the results marked stale: a
  // frequency given twice (kelvra-fit's message for the same list) and a
  // decimal comma, which would read "500 5,5" as 500 Hz at 5 dB.
  const lastMeasured = () => page.evaluateHandle(() => [...document.querySelectorAll('.ear[data-ear=right] tr.measured-row')].at(-1).querySelector('input.meas-levels'));
  const repeated = structuredClone(measuredClient);
  repeated.measured['loud speech'] = [{ frequency: 1000, level: 5 }, { frequency: 1000, level: 7 }];
  const repeatedFile = path.join(work, 'repeated.json');
  fs.writeFileSync(repeatedFile, JSON.stringify(repeated));
  const repeatedVerdict = spawnSync(kelvraFit, [repeatedFile], { encoding: 'utf8' }).stderr.trim();
  const repeatedMessage = repeatedVerdict.match(/\/measured\/loud speech\/1\/frequency: (frequency 1000 given twice) /)?.[1];
  check(repeatedMessage !== undefined, `repeated frequency: kelvra-fit says "${repeatedVerdict}"`);
  for (const [what, typed, want] of [
    ['a frequency given twice', '1000 5, 1000 7', repeatedMessage],
    ['a decimal comma', '500 5,5, 1000 7', 'pair 2 ("5"): expected a frequency and a level; commas separate pairs, decimals take a point (500 5.5)'],
  ]) {
    await page.evaluate(() => {
      const rows = document.querySelectorAll('.ear[data-ear=right] tr.measured-row');
      const last = rows[rows.length - 1];
      last.querySelector('input.meas-signal').value = 'loud speech';
      last.querySelector('input.meas-signal').dispatchEvent(new Event('input', { bubbles: true }));
    });
    const field = await lastMeasured();
    await page.evaluate((f, t) => { f.value = t; f.dispatchEvent(new Event('input', { bubbles: true })); }, field, typed);
    const got = await page.evaluate((f) => ({ message: f.closest('tr').msgRow.textContent, invalid: f.getAttribute('aria-invalid') }), field);
    check(want !== undefined && got.message.includes(want) && got.invalid === 'true', `measured levels, ${what}: "${got.message}"`);
    check((await shown('right')).stale.every(Boolean), `measured levels, ${what}: results not stale`);
    check(!(await page.evaluate(() => document.getElementById('dl-json').disabled === false)), `measured levels, ${what}: results download offered`);
  }

  // 15. The unit follows the transducer: an ABR transducer's default is nHL,
  // on the unit's default entry and on the chart's axis.
  await page.click('#clear');
  await page.select('#right-transducer', 'abr-foamtip');
  const abr = await page.evaluate(() => ({
    unit: document.getElementById('right-unit').selectedOptions[0].textContent,
    axis: [...document.querySelectorAll('#right-chart svg text')].map((t) => t.textContent).find((t) => t.startsWith('dB ')),
    grid: document.getElementById('right-grid-note').textContent,
  }));
  check(abr.unit === 'default (nHL)' && abr.axis === 'dB nHL' && abr.grid.startsWith('Levels in dB nHL by frequency'),
    `ABR transducer: unit "${abr.unit}", axis "${abr.axis}", grid "${abr.grid}"`);

  // 15b. A health record's audiogram onto the example: each ear's thresholds
  // become the record's, everything else stays; the numbers are kelvra-fit's
  // for the example with those thresholds, and a bad record is refused by
  // its entry.
  await page.click('#example');
  const fhirFile = path.join(sourceDir, 'examples/fhir/panel-audiogram.json');
  await (await page.$('#f-fhir')).uploadFile(fhirFile);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded the audiogram'), { timeout: 5000 });
  const fhirExample = structuredClone(example);
  const fhirDoc = JSON.parse(fs.readFileSync(fhirFile, 'utf8'));
  const codeEar = { '89024-4': 'left', '89016-0': 'left', '89018-6': 'left', '89020-2': 'left', '89022-8': 'left', '89026-9': 'left', '89028-5': 'left' };
  const codeFrequency = { '89024-4': 500, '89025-1': 500, '89016-0': 1000, '89017-8': 1000, '89018-6': 2000, '89019-4': 2000,
    '89020-2': 3000, '89021-0': 3000, '89022-8': 4000, '89023-6': 4000, '89026-9': 6000, '89027-7': 6000, '89028-5': 8000, '89029-3': 8000 };
  for (const ear of ['right', 'left']) fhirExample.ears[ear].assessment.thresholds = [];
  for (const c of fhirDoc.component) {
    const code = c.code.coding[0].code;
    fhirExample.ears[codeEar[code] ?? 'right'].assessment.thresholds.push({ frequency: codeFrequency[code], level: c.valueQuantity.value });
  }
  await compareEars('FHIR audiogram', fhirExample);
  const badRecord = path.join(work, 'preliminary.json');
  fs.writeFileSync(badRecord, JSON.stringify({ ...fhirDoc, status: 'preliminary' }));
  await (await page.$('#f-fhir')).uploadFile(badRecord);
  await page.waitForFunction(() => document.getElementById('f-load-msg').textContent !== '', { timeout: 5000 });
  const fhirMessage = await page.evaluate(() => document.getElementById('f-load-msg').textContent);
  check(fhirMessage === 'preliminary.json: /status: status preliminary: only final, amended or corrected results are read',
    `bad FHIR record: "${fhirMessage}"`);

  // 16. The printed report: the example again, printed to PDF on A4 and
  // Letter in both orientations; its text holds the client, the date, both
  // ears' audiograms, SPLograms, targets (to the last column and row), SII
  // tables, the hearing aids and the data file's checksum, and no control.
  await page.click('#example');
  await page.evaluate(() => { window.print = () => {}; document.getElementById('print').click(); });
  const facts = await page.evaluate(() => ({
    about: document.getElementById('about').textContent,
    lastCR: [...document.querySelectorAll('.ear[data-ear=left] td[data-quantity^="compression_ratio@"]')].at(-1).textContent,
  }));
  const digest = facts.about.match(/SHA-256 ([0-9a-f]{64})/)?.[1];
  check(digest !== undefined, `the data file's checksum is not on the page: "${facts.about}"`);
  const today = new Date().toISOString().slice(0, 10);
  for (const [format, landscape] of [['A4', false], ['A4', true], ['Letter', false], ['Letter', true]]) {
    const what = `report, ${format} ${landscape ? 'landscape' : 'portrait'}`;
    const pdf = path.join(work, 'report.pdf');
    await page.pdf({ path: pdf, format, landscape, printBackground: false });
    const txt = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    const pages = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/Pages:\s+(\d+)/)[1];
    for (const want of ['Fitting report', 'adult-sloping-bte', today, digest, 'Right ear', 'Left ear', 'Right ear audiogram, dB HL',
      'Left ear audiogram, dB HL', 'Right ear: adult-sloping-bte', 'Left ear: adult-sloping-bte', 'Speech Intelligibility Index', 'SII aided', 'BOLT', 'CR',
      'bte, compression, channels 4, vent 2mm, program standard', '8000']) {
      check(txt.includes(want), `${what}: "${want}" not in the PDF's text`);
    }
    for (const unwanted of ['Print report', 'Download client JSON', 'Add a frequency', 'Load the example', 'The chart sets']) {
      check(!txt.includes(unwanted), `${what}: "${unwanted}" printed`);
    }
    check(Number(pages) >= 2 && Number(pages) <= 8, `${what}: ${pages} pages`);
    // The targets table's last column (CR) is printed to its last row.
    const crRow = txt.split('\n').filter((l) => /^\s*8000\s/.test(l)).at(-1) ?? '';
    check(crRow.trim().endsWith(facts.lastCR), `${what}: the left ear's 8000 Hz row ends "${crRow.trim().slice(-20)}", not the CR ${facts.lastCR}`);
    if (format === 'A4' && !landscape) fs.copyFileSync(pdf, path.join(pageDir, 'report.pdf'));
  }
  // No table wider than its page: print media at the printable width of A4
  // portrait (210 mm less 2 x 12 mm) and of Letter landscape.
  await page.emulateMediaType('print');
  for (const [width, what] of [[703, 'A4 portrait'], [965, 'Letter landscape']]) {
    await page.setViewport({ width, height: 1000 });
    const wide = await page.evaluate(() => [...document.querySelectorAll('table')].filter((t) => t.offsetParent !== null)
      .filter((t) => t.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5).map((t) => t.className || t.id));
    check(wide.length === 0, `print, ${what}: tables wider than the page: ${wide.join(', ')}`);
  }
  await page.emulateMediaType(null);
  await page.setViewport({ width: 1280, height: 900 });

  // 17. The policy holds: an inline script does not run, and nothing the page
  // did violated it.
  const policy = await page.evaluate(async () => {
    const s = document.createElement('script');
    s.textContent = 'window.inlineRan = true;';
    document.body.append(s);
    await new Promise((r) => setTimeout(r, 50));
    return { inlineRan: window.inlineRan === true, violations: window.policyViolations };
  });
  check(!policy.inlineRan, 'policy: an inline script ran');
  const blocked = pageErrors.findIndex((e) => e.includes('inline script') && e.includes('Content Security Policy'));
  if (blocked >= 0) pageErrors.splice(blocked, 1);
  check(policy.violations.length === 1 && policy.violations[0].startsWith('script-src'),
    `policy: violations ${JSON.stringify(policy.violations)} (expected the inline script's only)`);

  // 18. Every control has a name; phone width: nothing wider than the screen.
  const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea, button')]
    .filter((c) => !(c.labels?.length || c.getAttribute('aria-label') || c.getAttribute('aria-labelledby') || c.textContent.trim()))
    .map((c) => c.id || c.className));
  check(unnamed.length === 0, `controls without a name: ${unnamed.join(', ')}`);
  await screenshot('screenshot.png');
  await page.setViewport({ width: 390, height: 844 });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  check(overflow <= 0, `phone width: the page is ${overflow} px wider than the screen`);
  await screenshot('screenshot-phone.png');

  check(outside.length === 0, `requests left 127.0.0.1: ${outside.join(', ')}`);
  check(pageErrors.length === 0, `errors in the page: ${pageErrors.join('; ')}`);

  const q = (p) => refit[Math.min(refit.length - 1, Math.floor(p * refit.length))];
  console.log(`browser: refit after an edit (one ear, three signals, tables and SPLogram) median ${q(0.5).toFixed(2)} ms, ` +
    `quartiles ${q(0.25).toFixed(2)}-${q(0.75).toFixed(2)} ms, range ${refit[0].toFixed(2)}-${refit[refit.length - 1].toFixed(2)} ms over ${refit.length} edits`);
  exitCode = failures > 0 ? 1 : 0;
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures > 0) console.error(`${failures} failures`);
else console.log(`browser: every step equals kelvra-fit; screenshots and report.pdf in ${pageDir}`);
process.exit(exitCode);
