// The page's refit time in headless Chromium: the example client (two ears,
// the three default speech signals) loaded, then one threshold of the right
// ear edited EDITS times; each edit fits that ear again and updates its
// targets, SII and warnings tables and its SPLogram, synchronously in the
// input handler. Printed: the median, quartiles and range of the handler's
// time, of the module's part of it (reading the file, fitting, the view), and
// of the handler with the browser's style and layout after it; with the
// machine's load average, since the times are absolute. Measured twice: with
// the page as it opens (the audiogram chart in view, the results below it,
// where the browser skips their layout) and scrolled to the right ear's
// targets table (the SPLogram and the tables in view, laid out every edit).
//
// The page is served cross-origin isolated, so that performance.now() counts
// in microseconds rather than the 0.1 ms it is rounded to otherwise.
//
// node refit.mjs PAGE_DIR [EDITS]
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const [pageArg, editsArg = '1000'] = process.argv.slice(2);
if (!pageArg) {
  console.error('usage: node refit.mjs PAGE_DIR [EDITS]');
  process.exit(2);
}
const pageDir = path.resolve(pageArg);
const edits = Number(editsArg);
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  const file = path.join(pageDir, name === '/' ? 'index.html' : name);
  if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, {
    'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-bench-'));
const browser = await puppeteer.launch({
  executablePath: process.env.KELVRA_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--no-sandbox'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => !document.getElementById('example').disabled && window.kelvraTimings.refits.length > 0, { timeout: 30000 });
  await page.click('#example');
  const measure = (inView) => page.evaluate(async (edits, inView) => {
    if (inView) document.querySelector('.ear[data-ear=right] table.targets').scrollIntoView();
    else window.scrollTo(0, 0);
    // What is in view is known to the browser after a frame.
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const cell = document.querySelector('.ear[data-ear=right] tr.level-row input.thresholds');
    const edit = (i) => {
      cell.value = String(40 + (i % 5));
      cell.dispatchEvent(new Event('input', { bubbles: true }));
    };
    const handler = [], module = [], layout = [], laidOut = [];
    for (let i = 0; i < edits + 100; i++) {
      const t0 = performance.now();
      edit(i);
      const t1 = performance.now();
      void document.body.offsetHeight; // style and layout now
      const t2 = performance.now();
      if (i < 100) continue; // the engine warmed up first
      handler.push(t1 - t0);
      module.push(window.kelvraTimings.module.at(-1));
      layout.push(t2 - t1);
      laidOut.push(t2 - t0);
    }
    const results = document.querySelector('.ear[data-ear=right] .results');
    const stale = results.classList.contains('stale');
    const shown = results.querySelector('td').checkVisibility({ contentVisibilityAuto: true });
    return { isolated: window.crossOriginIsolated, stale, shown, handler, module, layout, laidOut };
  }, edits, inView);
  const runs = [[false, await measure(false)], [true, await measure(true)]];
  for (const [inView, r] of runs) {
    if (r.stale) throw new Error('the edits did not fit');
    if (r.shown !== inView) throw new Error(`the targets table was ${r.shown ? '' : 'not '}drawn`);
  }
  const summary = (list) => {
    const s = [...list].sort((a, b) => a - b);
    const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(3);
    return `median ${q(0.5)} ms, quartiles ${q(0.25)}-${q(0.75)}, range ${q(0)}-${q(1)}`;
  };
  const load = os.loadavg().map((l) => l.toFixed(1)).join(' ');
  console.log(`page refit, one ear of two, three signals, ${edits} edits (${runs[0][1].isolated ? 'timer in microseconds' : 'timer rounded to 0.1 ms'}; ` +
    `load average ${load} on ${os.cpus().length} cores):`);
  const line = (label, list) => console.log(`  ${label.padEnd(42)}${summary(list)}`);
  for (const [inView, r] of runs) {
    console.log(inView ? ' the results in view:' : ' as the page opens (the chart in view, the results below):');
    line('input handler (fit, tables, SPLogram):', r.handler);
    line('of which the module:', r.module);
    line("the browser's style and layout after it:", r.layout);
    line('the two together:', r.laidOut);
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
