// The fitting page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, the page served from 127.0.0.1. An audiogram is entered by
// keyboard, the vent and the format are changed, a client file is loaded and
// a bad value is typed, measured responses are loaded and typed; after each step the SPLogram's curves and the targets
// table must equal what the native kelvra-fit gives for the same client. Also
// checked: no request leaves 127.0.0.1, every control has a name, nothing
// overflows at phone width. Prints the time to the first SPLogram and the
// refit time after an edit, and keeps screenshots in the page's folder.
//
// node browser.mjs PAGE_DIR KELVRA_FIT SOURCE_DIR
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const [pageArg, kelvraFit, sourceDir] = process.argv.slice(2);
if (!sourceDir) {
  console.error('usage: node browser.mjs PAGE_DIR KELVRA_FIT SOURCE_DIR');
  process.exit(2);
}
const pageDir = path.resolve(pageArg);
const CHROMIUM = process.env.KELVRA_CHROMIUM || '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-browser-'));

let failures = 0;
function check(condition, what) {
  if (!condition) {
    failures++;
    console.error(`FAIL ${what}`);
  }
  return condition;
}

// ---------- a static file server on 127.0.0.1 ----------
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm', '.dat': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(pageDir, name === '/' ? 'index.html' : name);
  if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---------- kelvra-fit, the reference ----------
function native(client) {
  const file = path.join(work, 'client.json');
  const plot = path.join(work, 'client.svg');
  fs.writeFileSync(file, JSON.stringify(client));
  const reports = JSON.parse(execFileSync(kelvraFit, [file, '--output', 'json', '--plot', plot], { encoding: 'utf8' }));
  return { reports, svg: fs.readFileSync(plot, 'utf8') };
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

  await page.goto(`${origin}/`);
  try {
    await page.waitForFunction(() => window.kelvraTimings?.firstSplogram !== undefined, { timeout: 20000 });
  } catch (e) {
    const about = await page.evaluate(() => document.getElementById('about').textContent);
    throw new Error(`no SPLogram: "${about}"; ${pageErrors.join('; ')}; outside requests: ${outside.join(', ')}`);
  }
  const firstSplogram = await page.evaluate(() => window.kelvraTimings.firstSplogram);

  // What the page shows, in the shape the comparison needs.
  const shown = () => page.evaluate(() => ({
    curves: [...document.querySelectorAll('#splogram path.curve')].map((p) => `${p.dataset.quantity}|${p.dataset.label}|${p.getAttribute('d')}`),
    cells: [...document.querySelectorAll('#targets td[data-level]')].map((td) => [td.dataset.quantity, Number(td.dataset.frequency), Number(td.dataset.level)]),
    stale: document.getElementById('splogram').classList.contains('stale'),
    status: document.getElementById('status').textContent,
  }));

  // The page's table and SPLogram against kelvra-fit's for this client.
  function compareWith(step, view, client) {
    const { reports, svg } = native(client);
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

  // 1. An audiogram entered by keyboard: the grid emptied, four rows added.
  const initial = await shown();
  await page.evaluate(() => {
    for (const b of [...document.querySelectorAll('#grid button.remove')]) b.click();
  });
  const audiogram = [[500, 30], [1000, 40], [2000, 55], [4000, 70]];
  for (const [f, level] of audiogram) {
    await page.click('#add-row');
    await page.keyboard.type(String(f));
    await page.keyboard.press('Tab');
    await page.keyboard.type(String(level));
  }
  await page.click('#f-age', { clickCount: 3 });
  await page.keyboard.type('600');
  const client = {
    id: 'adult-sloping-bte', age_months: 600, binaural: true,
    assessment: { transducer: 'insert-foamtip', unit: 'HL', thresholds: audiogram.map(([frequency, level]) => ({ frequency, level })) },
    hearing_aid: { style: 'bte', circuit: 'compression', channels: 4, vent: '2mm', program: 'standard' },
    format: 'real-ear-spl',
  };
  const entered = await shown();
  check(JSON.stringify(entered.curves) !== JSON.stringify(initial.curves), 'audiogram entered: the SPLogram did not change');
  compareWith('audiogram entered', entered, client);

  // 2. The format: the table's targets change; the SPLogram stays in SPL.
  await page.select('#f-format', 'coupler-gain');
  client.format = 'coupler-gain';
  const coupler = await shown();
  check(JSON.stringify(coupler.cells) !== JSON.stringify(entered.cells), 'format changed: the table did not change');
  check(JSON.stringify(coupler.curves) === JSON.stringify(entered.curves), 'format changed: the SPLogram (ear-canal SPL) changed');
  compareWith('coupler gain', coupler, client);

  // 3. The vent: the coupler targets change. The ear-canal targets, and so
  // the SPLogram, do not depend on the vent; both equal kelvra-fit's.
  await page.select('#f-vent', '3.5mm');
  client.hearing_aid.vent = '3.5mm';
  const vented = await shown();
  check(JSON.stringify(vented.cells) !== JSON.stringify(coupler.cells), 'vent changed: the table did not change');
  compareWith('vent 3.5mm', vented, client);
  const gain = vented;

  // 4. The client as downloaded gives kelvra-fit the same fitting.
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#dl-client');
  const downloaded = path.join(downloads, 'adult-sloping-bte.json');
  for (let i = 0; i < 100 && !fs.existsSync(downloaded); i++) await new Promise((r) => setTimeout(r, 50));
  if (check(fs.existsSync(downloaded), 'client JSON was not downloaded')) {
    compareWith('downloaded client', gain, JSON.parse(fs.readFileSync(downloaded, 'utf8')));
    // The results as CSV: kelvra-fit's rows, levels to within the last-bit
    // differences of the two C libraries (see same_numbers.mjs).
    await page.click('#dl-csv');
    const csv = path.join(downloads, 'adult-sloping-bte-results.csv');
    for (let i = 0; i < 100 && !fs.existsSync(csv); i++) await new Promise((r) => setTimeout(r, 50));
    const mine = fs.existsSync(csv) ? fs.readFileSync(csv, 'utf8').trim().split('\n') : [];
    const theirs = execFileSync(kelvraFit, [downloaded, '--output', 'csv'], { encoding: 'utf8' }).trim().split('\n');
    const rowsDiffer = mine.length !== theirs.length || mine.some((line, i) => {
      const a = line.split(','), b = theirs[i].split(',');
      return a.length !== b.length || a.some((x, j) => x !== b[j] && !(j === 3 && Math.abs(Number(x) - Number(b[j])) <= 1e-9));
    });
    check(theirs.length > 100 && !rowsDiffer, `results CSV: ${mine.length} rows differ from kelvra-fit's ${theirs.length}`);
  }

  // 5. Refit time after an edit: a threshold changed, the fitting and the
  // drawing done synchronously in the input handler.
  const refit = await page.evaluate(() => {
    const cell = document.querySelector('#grid tr.level-row input.thresholds');
    const times = [];
    for (let i = 0; i < 20; i++) {
      const t0 = performance.now();
      cell.value = String(40 + (i % 5));
      cell.dispatchEvent(new Event('input', { bubbles: true }));
      times.push(performance.now() - t0);
    }
    cell.value = '30';
    cell.dispatchEvent(new Event('input', { bubbles: true }));
    return times.sort((a, b) => a - b);
  });

  // 6. A client file loaded fills the form: the page then shows that client's fitting.
  const example = path.join(sourceDir, 'examples/school-child-insert-binaural.json');
  await (await page.$('#f-load')).uploadFile(example);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded'), { timeout: 5000 });
  const loaded = await shown();
  compareWith('loaded example', loaded, JSON.parse(fs.readFileSync(example, 'utf8')));

  // 7. A bad value: kelvra-fit's message beside the field, the last fitting kept.
  const bad = await page.evaluate(() => {
    const row = document.querySelectorAll('#grid tr.level-row')[1];
    const freq = row.querySelector('input.freq');
    const first = document.querySelector('#grid tr.level-row input.freq').value;
    freq.value = first; // the first row's frequency again
    freq.dispatchEvent(new Event('input', { bubbles: true }));
    return {
      first,
      message: row.msgRow.textContent,
      invalid: freq.getAttribute('aria-invalid'),
      describedBy: (freq.getAttribute('aria-describedby') ?? '').split(' ').map((id) => document.getElementById(id)?.textContent ?? ''),
      kept: freq.value,
    };
  });
  const afterBad = await shown();
  // kelvra-fit's verdict on the same document, downloaded from the page as it stands.
  await page.click('#dl-client');
  const badFile = path.join(downloads, 'school-child-insert-binaural.json');
  for (let i = 0; i < 100 && !fs.existsSync(badFile); i++) await new Promise((r) => setTimeout(r, 50));
  const verdict = spawnSync(kelvraFit, [badFile], { encoding: 'utf8' });
  const [, pointer, message] = verdict.stderr.trim().match(/^kelvra-fit: [^:]*: (\/[^:]*): (.*)$/) ?? [];
  check(verdict.status === 2 && pointer === '/assessment/thresholds/1/frequency', `bad frequency: kelvra-fit says "${verdict.stderr.trim()}"`);
  check(bad.message === message, `bad frequency: the page says "${bad.message}", kelvra-fit "${message}"`);
  check(bad.invalid === 'true' && bad.describedBy.includes(bad.message), 'bad frequency: the field is not marked invalid and described by its message');
  check(bad.kept === bad.first, 'bad frequency: the typed value was not kept');
  check(afterBad.stale && JSON.stringify(afterBad.curves) === JSON.stringify(loaded.curves), 'bad frequency: the last SPLogram was not kept');
  await page.screenshot({ path: path.join(pageDir, 'screenshot-error.png'), fullPage: true });

  // 8. Measured responses: a client file that has them is loaded, one more is
  // typed; the SII of every signal, the deviations and the measured points
  // equal kelvra-fit's.
  const measuredFile = path.join(sourceDir, 'examples/adult-verification-measured.json');
  await (await page.$('#f-load')).uploadFile(measuredFile);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded adult-verification'), { timeout: 5000 });
  await page.click('#add-measured');
  await page.keyboard.type('loud speech');
  await page.keyboard.press('Tab');
  await page.keyboard.type('1000 5, 2000 12');
  const measuredClient = JSON.parse(fs.readFileSync(measuredFile, 'utf8'));
  measuredClient.measured['loud speech'] = [{ frequency: 1000, level: 5 }, { frequency: 2000, level: 12 }];
  const measuredView = await shown();
  check(!measuredView.stale, `measured typed: the page shows "${measuredView.status}"`);
  compareWith('measured responses', measuredView, measuredClient);
  const measuredPage = await page.evaluate(() => ({
    values: [...document.querySelectorAll('#verification td[data-level]')].map((td) => [td.dataset.quantity, Number(td.dataset.level)]),
    deviations: [...document.querySelectorAll('#targets td[data-level]')].filter((td) => td.dataset.quantity.startsWith('deviation@'))
      .map((td) => [td.dataset.quantity, Number(td.dataset.frequency), Number(td.dataset.level)]),
    points: document.querySelectorAll('#splogram g.points[data-quantity=measured] path').length,
  }));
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

  // 9. Every control has a name a screen reader can read.
  const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea, button')]
    .filter((c) => !(c.labels?.length || c.getAttribute('aria-label') || c.getAttribute('aria-labelledby') || c.textContent.trim()))
    .map((c) => c.id || c.className));
  check(unnamed.length === 0, `controls without a name: ${unnamed.join(', ')}`);

  // 10. Phone width: nothing wider than the screen; screenshots kept.
  await page.evaluate(() => {
    const row = document.querySelectorAll('#grid tr.level-row')[1];
    row.querySelector('input.freq').value = '750';
    row.querySelector('input.freq').dispatchEvent(new Event('input', { bubbles: true }));
  });
  await page.screenshot({ path: path.join(pageDir, 'screenshot.png'), fullPage: true });
  await page.setViewport({ width: 390, height: 844 });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  check(overflow <= 0, `phone width: the page is ${overflow} px wider than the screen`);
  await page.screenshot({ path: path.join(pageDir, 'screenshot-phone.png'), fullPage: true });

  check(outside.length === 0, `requests left 127.0.0.1: ${outside.join(', ')}`);
  check(pageErrors.length === 0, `errors in the page: ${pageErrors.join('; ')}`);

  const median = refit[Math.floor(refit.length / 2)];
  console.log(`browser: time to first SPLogram ${firstSplogram.toFixed(0)} ms after navigation start; ` +
    `refit after an edit ${median.toFixed(1)} ms median, ${refit[refit.length - 1].toFixed(1)} ms worst of ${refit.length}`);
  exitCode = failures > 0 ? 1 : 0;
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures > 0) console.error(`${failures} failures`);
else console.log(`browser: every step equals kelvra-fit; screenshots in ${pageDir}`);
process.exit(exitCode);
