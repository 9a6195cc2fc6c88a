// The page's module gives kelvra-fit's numbers: every example client and every
// standard audiogram is fitted by the WebAssembly module under Node and by the
// native kelvra-fit; the JSON of every report, the CSV rows and the SPLogram
// must match (see sameWithin), and bad clients must get kelvra-fit's message
// at kelvra-fit's JSON pointer.
//
// node same_numbers.mjs PAGE_DIR KELVRA_FIT SOURCE_DIR
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { loadModule } from './load_module.mjs';

const [pageDir, kelvraFit, sourceDir] = process.argv.slice(2);
if (!sourceDir) {
  console.error('usage: node same_numbers.mjs PAGE_DIR KELVRA_FIT SOURCE_DIR');
  process.exit(2);
}

const kelvra = await loadModule(pageDir);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-web-'));
let failures = 0;
const fail = (name, what) => {
  failures++;
  console.error(`FAIL ${name}: ${what}`);
};

// The module and kelvra-fit run the same code, but emscripten's C library
// computes log10, pow and exp with other last-bit roundings than the host's,
// so a level can differ in its last digit or two (about 1e-14 dB). Outputs are
// compared as text with the numbers taken out: the text between numbers must
// be identical, each number within `tolerance` of kelvra-fit's.
const NUMBER = /-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/g;
const statsOf = {};
function sameWithin(what, mine, theirs, tolerance) {
  const stats = (statsOf[what] ??= { numbers: 0, identical: 0, maxDifference: 0 });
  const a = mine.split('\n'), b = theirs.split('\n');
  if (a.length !== b.length) return `${a.length} lines, kelvra-fit ${b.length}`;
  for (let i = 0; i < a.length; i++) {
    if (a[i].replace(NUMBER, '#') !== b[i].replace(NUMBER, '#'))
      return `line ${i + 1}: module ${JSON.stringify(a[i])} vs kelvra-fit ${JSON.stringify(b[i])}`;
    const x = a[i].match(NUMBER) || [], y = b[i].match(NUMBER) || [];
    for (let j = 0; j < x.length; j++) {
      const d = Math.abs(Number(x[j]) - Number(y[j]));
      stats.numbers++;
      if (x[j] === y[j]) stats.identical++;
      stats.maxDifference = Math.max(stats.maxDifference, d);
      if (!(d <= tolerance)) return `line ${i + 1}: module ${x[j]} vs kelvra-fit ${y[j]}`;
    }
  }
  return null;
}
// Levels: far below anything audible and the data's own 1e-6 dB, far above
// the last-bit noise. SVG coordinates are printed to 0.01: one step either way.
const LEVEL_TOLERANCE = 1e-9;
const SVG_TOLERANCE = 0.0100001;

function native(file, ...args) {
  return execFileSync(kelvraFit, [file, ...args], { encoding: 'utf8', maxBuffer: 64 << 20 });
}

// One client: the module's three outputs against kelvra-fit's.
function compare(name, text) {
  const file = path.join(work, `${name}.json`);
  fs.writeFileSync(file, text);
  const r = kelvra.fit(text, name, true);
  if (!r.ok) return fail(name, `the module rejected the client: ${r.errors}`);
  const plot = path.join(work, `${name}.svg`);
  const outputs = [
    ['json', r.reports, native(file, '--format', 'json', '--plot', plot)],
    ['csv', r.csv, native(file, '--format', 'csv')],
  ];
  outputs.push(['svg', r.svg, fs.readFileSync(plot, 'utf8')]);
  for (const [what, mine, theirs] of outputs) {
    const problem = sameWithin(what, mine, theirs, what === 'svg' ? SVG_TOLERANCE : LEVEL_TOLERANCE);
    if (problem) fail(name, `${what} differs, ${problem}`);
  }
  // The page's view of each ear against kelvra-fit's JSON of it.
  const view = kelvra.fitFileView(text, name, 'right,left');
  const doc = JSON.parse(outputs[0][2]);
  const views = view.form === 'session' ? Object.keys(doc.ears).map((ear) => [ear, view[ear], doc.ears[ear]]) : [['', view.client, doc]];
  for (const [ear, v, expected] of views) {
    const problem = v ? sameView(v, expected) : 'no view';
    if (problem) fail(name, `the page's view${ear ? ` of the ${ear} ear` : ''} differs from kelvra-fit's JSON: ${problem}`);
  }
  return JSON.parse(r.reports);
}

// The page's view of a fitting (fitFileView: flat typed arrays, see
// binding.cpp) against kelvra-fit's JSON of the same client: every quantity,
// level, unit and value.
function sameView(v, doc) {
  if (!v.ok) return `rejected: ${JSON.stringify(v.errors)}`;
  const stats = (statsOf.view ??= { numbers: 0, identical: 0, maxDifference: 0 });
  const names = v.names.split('\n');
  let q = 0, level = 0, value = 0;
  const sameLevel = (a, b) => {
    stats.numbers++;
    if (a === b) stats.identical++;
    stats.maxDifference = Math.max(stats.maxDifference, Math.abs(a - b));
    return Math.abs(a - b) <= LEVEL_TOLERANCE;
  };
  // One group (the assessment's or a signal's): the view's quantities in its
  // order, kelvra-fit's by name (its JSON objects sort their keys).
  const quantities = (reports, count, where) => {
    if (count !== Object.keys(reports).length) return `${where}: ${count} quantities, kelvra-fit ${Object.keys(reports).length}`;
    for (let n = 0; n < count; n++, q++) {
      const [name, unit] = names[q].split('\t');
      const e = reports[name];
      if (!e || e.unit !== unit) return `${where}: quantity "${names[q]}" is not kelvra-fit's (${e?.unit})`;
      if (v.lengths[q] !== e.levels.length) return `${where}/${name}: ${v.lengths[q]} levels, kelvra-fit ${e.levels.length}`;
      for (const x of e.levels) {
        if (v.frequencies[level] !== x.frequency || !sameLevel(v.levels[level], x.level))
          return `${where}/${name}: ${v.frequencies[level]} Hz ${v.levels[level]}, kelvra-fit ${x.frequency} Hz ${x.level}`;
        level++;
      }
    }
    return null;
  };
  let problem = quantities(doc.assessment, v.counts[0], 'assessment');
  if (problem) return problem;
  const labels = v.labels.split('\n').slice(0, -1);
  if (labels.join() !== doc.signals.map((s) => s.signal).join()) return `signals ${labels}, kelvra-fit ${doc.signals.map((s) => s.signal)}`;
  const valueNames = v.values.split('\n');
  for (const [i, s] of doc.signals.entries()) {
    problem = quantities(s.reports, v.counts[i + 1], s.signal);
    if (problem) return problem;
    const expected = Object.keys(s).filter((k) => k !== 'signal' && k !== 'reports');
    if (v.valueCounts[i] !== expected.length) return `${s.signal}: ${v.valueCounts[i]} values, kelvra-fit ${expected.length}`;
    for (let n = 0; n < expected.length; n++, value++) {
      const [name] = valueNames[value].split('\t');
      const e = s[name];
      const want = typeof e === 'object' && e !== null ? e : { level: e, frequency: 0 };
      if (e === undefined || v.valueFrequencies[value] !== want.frequency || !sameLevel(v.valueNumbers[value], want.level))
        return `${s.signal}: value "${valueNames[value]}" ${v.valueNumbers[value]}, kelvra-fit ${JSON.stringify(e)}`;
    }
  }
  if (level !== v.levels.length || value !== v.valueNumbers.length) return `${v.levels.length - level} levels and ${v.valueNumbers.length - value} values more than kelvra-fit's`;
  return null;
}

// The example clients.
// Client files of both forms: one ear, and sessions of both.
const examples = fs.readdirSync(path.join(sourceDir, 'examples')).filter((f) => f.endsWith('.json')).sort();
for (const f of examples) {
  compare(path.basename(f, '.json'), fs.readFileSync(path.join(sourceDir, 'examples', f), 'utf8'));
}

// The standard audiograms, as an adult's binaural BTE fitting, in two formats.
const rows = fs.readFileSync(path.join(sourceDir, 'tests/fitting/standard-audiograms.csv'), 'utf8')
  .trim().split('\n').slice(1).map((line) => line.split(','));
const audiograms = new Map();
for (const [name, frequency, level] of rows) {
  if (!audiograms.has(name)) audiograms.set(name, []);
  audiograms.get(name).push({ frequency: Number(frequency), level: Number(level) });
}
let targetsSeen = 0;
for (const [name, thresholds] of audiograms) {
  for (const format of ['real-ear-spl', 'real-ear-insertion-gain']) {
    const client = {
      id: name, age_months: 600, binaural: true,
      assessment: { transducer: 'insert-foamtip', thresholds },
      hearing_aid: { style: 'bte', circuit: 'compression' },
      format,
    };
    const doc = compare(`${name}-${format}`, JSON.stringify(client));
    if (doc) targetsSeen += doc.signals.filter((s) => s.reports.targets.levels.length > 0).length;
  }
}
// A fitting that reported nothing would compare equal too: the targets must be there.
if (targetsSeen !== audiograms.size * 2 * 3) fail('standard audiograms', `${targetsSeen} signals with targets, expected ${audiograms.size * 2 * 3}`);

// Bad clients: the module's error is kelvra-fit's, at the same JSON pointer.
const base = JSON.parse(fs.readFileSync(path.join(sourceDir, 'examples/adult-sloping-bte.json'), 'utf8'));
const bad = [
  ['frequency out of range', (c) => { c.assessment.thresholds[3].frequency = 0; }, '/assessment/thresholds/3/frequency'],
  ['frequency twice', (c) => { c.assessment.thresholds[1].frequency = 250; }, '/assessment/thresholds/1/frequency'],
  ['unknown vent', (c) => { c.hearing_aid.vent = '5mm'; }, '/hearing_aid/vent'],
  ['level a string', (c) => { c.assessment.thresholds[0].level = '20'; }, '/assessment/thresholds/0/level'],
  ['unknown field', (c) => { c.hearing_aid.colour = 'beige'; }, '/hearing_aid/colour'],
  ['age missing', (c) => { delete c.age_months; }, '/age_months'],
  ['cut-offs descend', (c) => { c.hearing_aid.channels = [1000, 500]; }, '/hearing_aid/channels/1'],
  ['no targets: UCL below threshold', (c) => {
    c.assessment.ucl = c.assessment.thresholds.map(({ frequency, level }) => ({ frequency, level: level - 20 }));
  }, ''],
];
// A session's errors name the ear.
const session = JSON.parse(fs.readFileSync(path.join(sourceDir, 'examples/session-adult-two-aids.json'), 'utf8'));
bad.push(
  ['session: a level a string', (c) => { c.ears.left.assessment.thresholds[2].level = '20'; }, '/ears/left/assessment/thresholds/2/level', session],
  ['session: a shared field under an ear', (c) => { c.ears.right.age_months = 600; }, '/ears/right/age_months', session],
  ['session: no targets in one ear', (c) => {
    c.ears.right.assessment.ucl = c.ears.right.assessment.thresholds.map(({ frequency, level }) => ({ frequency, level: level - 20 }));
    delete c.ears.right.measured;
  }, '', session],
);
for (const [name, edit, pointer, from = base] of bad) {
  const client = structuredClone(from);
  edit(client);
  const text = JSON.stringify(client);
  const file = path.join(work, 'bad.json');
  fs.writeFileSync(file, text);
  const r = kelvra.fit(text, 'bad', false);
  const run = spawnSync(kelvraFit, [file], { encoding: 'utf8' });
  const expected = run.stderr.trim(); // kelvra-fit: FILE: POINTER: MESSAGE (no pointer for the whole client)
  if (r.ok || run.status !== 2) { fail(name, `accepted (module ok ${r.ok}, kelvra-fit exit ${run.status})`); continue; }
  const [error] = JSON.parse(r.errors);
  if (error.path !== pointer) fail(name, `pointer ${error.path}, expected ${pointer}`);
  const mine = `kelvra-fit: ${file}: ${error.path ? `${error.path}: ` : ''}${error.message}`;
  if (mine !== expected) fail(name, `module says "${mine}", kelvra-fit "${expected}"`);
}

fs.rmSync(work, { recursive: true, force: true });
const clients = examples.length + audiograms.size * 2;
if (failures > 0) {
  console.error(`${failures} failures`);
  process.exit(1);
}
console.log(`same numbers: ${clients} clients (${examples.length} examples, ${audiograms.size} standard audiograms in 2 formats) as kelvra-fit in JSON, CSV and SVG: ` +
  Object.entries(statsOf).map(([what, s]) =>
    `${what} ${s.identical} of ${s.numbers} numbers identical (largest difference ${s.maxDifference.toExponential(1)})`).join(', ') + '; ' +
  `${bad.length} bad clients get kelvra-fit's errors`);
