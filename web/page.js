// The fitting page's script, run after the module's loader in kelvra.js.
//
// The form is the state: shared client fields and test signals, and one panel
// per ear (right on the left of the screen, as an audiogram form is read facing
// the client). Every edit turns each ear into a kelvra-fit client document and
// hands its text to the module, whose reader (kelvra-fit's own) validates it:
// an error comes back with its JSON pointer and is shown beside the field that
// made that part of the document, while the ear's last valid fitting stays on
// screen, marked stale. The fitting's numbers come back as JavaScript values
// (typed arrays of levels), not as a JSON text to parse. The page holds no
// rule of its own about what is valid, beyond how it reads its own fields.
if (typeof document !== 'undefined') {
  const $ = (id) => document.getElementById(id);
  // The last refits' times in ms, whole and the module's part (reading the
  // file, fitting, the view), for the benchmark; the last 1000 are kept.
  const timings = (window.kelvraTimings = { refits: [], module: [] });
  const record = (list, ms) => {
    if (list.length >= 1000) list.shift();
    list.push(ms);
  };
  let kelvra = null;
  let vocabulary = null;
  let defaultId = 'client';
  let dataFacts = '';

  // ---------- small helpers ----------
  const el = (tag, attrs = {}, ...children) => {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs)) {
      if (k === 'class') e.className = v;
      else if (k in e && typeof v !== 'string') e[k] = v;
      else e.setAttribute(k, v);
    }
    e.append(...children);
    return e;
  };
  const escapeHtml = (t) => String(t).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
  let uid = 0;
  const nextId = (stem) => `${stem}-${++uid}`;

  // A typed number goes into the document as a number; anything else as the
  // text itself, for the reader to reject with its own message.
  function value(text) {
    const t = text.trim();
    if (/^-?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t) && Number.isFinite(Number(t))) return Number(t);
    return t;
  }
  const levelText = (v) => (v === undefined || v === null ? '' : String(v));
  const pointerToken = (key) => key.replace(/~/g, '~0').replace(/\//g, '~1');

  function fillSelect(select) {
    const what = select.dataset.vocabulary;
    select.replaceChildren();
    if (select.dataset.default) select.append(el('option', { value: '' }, 'default'));
    for (const w of vocabulary[what]) {
      const text = what === 'vocal effort' ? `${w.word} (${w.value} dB)` : w.word;
      select.append(el('option', { value: w.word }, text));
    }
  }
  const setDefaultLabel = (select, word) => {
    const label = word ? `default (${word})` : 'default';
    if (select.options[0]?.value === '' && select.options[0].textContent !== label) select.options[0].textContent = label;
  };

  // ---------- the test signals (shared by both ears) ----------
  const signalBody = $('signals').tBodies[0];
  function addSignalRow(signal = {}) {
    const row = el('tr', { class: 'signal-row' });
    const msgRow = el('tr', { class: 'msg-row' }, el('td', { colspan: '5', class: 'msg' }));
    const type = el('select', { class: 'sig-type', 'data-vocabulary': 'signal type' });
    const effort = el('select', { class: 'sig-effort', 'data-vocabulary': 'vocal effort' });
    fillSelect(type);
    fillSelect(effort);
    effort.prepend(el('option', { value: '' }, 'none (a level)'));
    const level = el('input', { type: 'text', inputmode: 'decimal', class: 'sig-level' });
    const label = el('input', { type: 'text', class: 'sig-label' });
    const remove = el('button', { type: 'button', class: 'remove' }, '×');
    type.value = signal.type ?? 'speech';
    effort.value = signal.effort ?? '';
    level.value = levelText(signal.level);
    label.value = signal.label ?? '';
    row.append(el('td', {}, type), el('td', {}, effort), el('td', {}, level), el('td', {}, label), el('td', {}, remove));
    const n = () => signalRows().indexOf(row) + 1;
    row.relabel = () => {
      type.setAttribute('aria-label', `Signal ${n()}: type`);
      effort.setAttribute('aria-label', `Signal ${n()}: vocal effort`);
      level.setAttribute('aria-label', `Signal ${n()}: level (dB)`);
      label.setAttribute('aria-label', `Signal ${n()}: label`);
      remove.setAttribute('aria-label', `Remove signal ${n()}`);
    };
    Object.assign(row, { msgRow, type, effort, level, label });
    remove.addEventListener('click', () => {
      row.remove();
      msgRow.remove();
      signalRows().forEach((r) => r.relabel());
      refit();
      $('add-signal').focus();
    });
    signalBody.append(row, msgRow);
    row.relabel();
    return row;
  }
  const signalRows = () => [...signalBody.querySelectorAll('tr.signal-row')];

  // ---------- measured responses ----------
  // Levels typed as "frequency level" pairs separated by commas, semicolons or
  // new lines: {levels, problem}. A pair of two words goes to the reader as it
  // is (it names a value that is not a number); a piece of one word or of
  // three is refused here, as "500 5,5" (a decimal comma) gives "500 5" and
  // "5" and must not pass as a level of 5.
  function parsePairs(text) {
    const levels = [];
    let problem = '';
    text.split(/[,;\n]+/).map((p) => p.trim()).filter(Boolean).forEach((p, i) => {
      const words = p.split(/[\s:=]+/);
      if (words.length === 2) levels.push({ frequency: value(words[0]), level: value(words[1]) });
      else if (problem === '') problem = `pair ${i + 1} ("${p}"): expected a frequency and a level; commas separate pairs, decimals take a point (500 5.5)`;
    });
    return { levels, problem };
  }
  const pairsText = (levels) => (levels ?? []).map((e) => `${e.frequency} ${e.level}`).join(', ');

  // A file of lines "frequency,level" or "frequency level"; a line separated by
  // semicolons or tabs ("500;12,5", as spreadsheets with decimal commas write)
  // reads its commas as decimal points. Lines that do not start with a digit
  // (a header) are skipped; any other line must hold exactly two numbers.
  function filePairs(text) {
    const pairs = [];
    const lineOf = new Map();
    const lines = text.split(/\r?\n/);
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i].trim();
      if (!/^\d/.test(line)) continue;
      const cells = /[;\t]/.test(line)
        ? line.split(/\s*[;\t]\s*/).map((c) => c.replace(',', '.'))
        : line.split(/\s*,\s*|\s+/);
      const numbers = cells.filter((c) => c !== '');
      if (numbers.length !== 2 || !numbers.every((c) => /^-?(\d+\.?\d*|\.\d+)$/.test(c)))
        throw new Error(`line ${i + 1}: expected a frequency and a level, got "${line}"`);
      // A frequency measured twice: which level is meant is not for the page to guess.
      const frequency = Number(numbers[0]);
      if (lineOf.has(frequency)) throw new Error(`line ${i + 1}: frequency ${numbers[0]} given twice (also on line ${lineOf.get(frequency)})`);
      lineOf.set(frequency, i + 1);
      pairs.push(`${numbers[0]} ${numbers[1]}`);
    }
    if (pairs.length === 0) throw new Error('no line holds a frequency and a level');
    return pairs.join(', ');
  }

  // ---------- one ear ----------
  const EARS = ['right', 'left'];
  const TITLES = { right: 'Right ear', left: 'Left ear' };
  const LEVEL_COLUMNS = [
    ['thresholds', 'Threshold'], ['ucl', 'UCL'], ['bone_conduction', 'Bone conduction'],
    ['abr_correction', 'ABR correction'], ['vent', 'Vent correction'],
  ];
  const ears = {};

  function makeEar(name) {
    const html = $('ear-template').innerHTML.replace(/EAR/g, name).replace(/TITLE/g, TITLES[name]);
    const holder = document.createElement('template');
    holder.innerHTML = html;
    const section = holder.content.firstElementChild;
    $('ears').append(section);
    const q = (selector) => section.querySelector(selector);
    const ear = {
      name, section, title: TITLES[name],
      chart: q('.chart'), chartWhere: q('.chart-where'), gridUnit: q('.grid-unit'),
      gridBody: q('table.levels').tBodies[0], gridTable: q('table.levels'), gridMsg: q('.grid-msg'),
      transducer: q('.transducer'), unit: q('.unit'), style: q('.style'), circuit: q('.circuit'),
      channels: q('.channels'), vent: q('.vent'), program: q('.program'),
      measuredBody: q('table.measured').tBodies[0], extra: q('.extra'), extraMsg: q('.extra-msg'), earMsg: q('.ear-msg'),
      results: q('.results'), staleNote: q('.stale-note'), splogram: q('.splogram'), warnings: q('.fit-warnings'),
      targets: q('table.targets:not(.verification)'), verification: q('table.verification'),
      audiogramPrint: q('.audiogram-print'), aidPrint: q('.aid-print'),
      addRow: q('.add-row'), addMeasured: q('.add-measured'), dlSvg: q('.dl-svg'),
      lastKey: null, lastGood: null, present: false, ok: false, cursor: 4, drag: null,
    };
    ear.mode = () => section.querySelector(`input[name=${name}-mode]:checked`).value;
    ear.addRow.addEventListener('click', () => {
      addGridRow(ear).freq.focus();
      relabelRows(ear);
    });
    ear.addMeasured.addEventListener('click', () => addMeasuredRow(ear).signal.focus());
    ear.dlSvg.addEventListener('click', () =>
      download(`${fileStem(ear.lastGood.id)}-${name}-splogram.svg`, 'image/svg+xml', ear.lastGood.view.svg));
    ear.transducer.addEventListener('change', () => {
      // The unit follows the transducer: its default is the transducer's unit.
      ear.unit.value = '';
      setDefaultLabel(ear.unit, kelvra.defaultUnit(ear.transducer.value));
      drawChart(ear);
    });
    setUpChart(ear);
    return ear;
  }

  // ---------- the audiogram grid ----------
  function addGridRow(ear, frequency = '', levels = {}, before = null) {
    const row = el('tr', { class: 'level-row' });
    const msgRow = el('tr', { class: 'msg-row' }, el('td', { colspan: '7', class: 'msg' }));
    const freq = el('input', { type: 'text', inputmode: 'numeric', class: 'freq', value: String(frequency) });
    row.append(el('td', {}, freq));
    const cells = {};
    for (const [key] of LEVEL_COLUMNS) {
      const input = el('input', { type: 'text', inputmode: 'decimal', class: `level ${key}`, value: levelText(levels[key]) });
      cells[key] = input;
      const td = el('td', {}, input);
      if (key === 'abr_correction') td.dataset.column = 'abr';
      if (key === 'vent') td.dataset.column = 'vent';
      row.append(td);
    }
    const remove = el('button', { type: 'button', class: 'remove' }, '×');
    row.append(el('td', {}, remove));
    const label = () => {
      const hz = freq.value.trim() || '?';
      freq.setAttribute('aria-label', `${ear.title}: frequency (Hz), row ${gridRows(ear).indexOf(row) + 1}`);
      for (const [key, title] of LEVEL_COLUMNS) cells[key].setAttribute('aria-label', `${ear.title}: ${title} at ${hz} Hz (dB)`);
      remove.setAttribute('aria-label', `${ear.title}: remove ${hz} Hz`);
    };
    Object.assign(row, { msgRow, freq, levelInputs: cells, relabel: label });
    freq.addEventListener('input', label);
    remove.addEventListener('click', () => {
      const next = msgRow.nextElementSibling || row.previousElementSibling;
      row.remove();
      msgRow.remove();
      ear.rowCache = null;
      relabelRows(ear);
      refit();
      (next?.querySelector('input') || ear.addRow).focus();
    });
    if (before) ear.gridBody.insertBefore(row, before);
    else ear.gridBody.append(row);
    ear.rowCache = null;
    row.after(msgRow);
    label();
    return row;
  }
  // The grid's rows, kept until a row is added or removed.
  const gridRows = (ear) => (ear.rowCache ??= [...ear.gridBody.querySelectorAll('tr.level-row')]);
  const relabelRows = (ear) => gridRows(ear).forEach((r) => r.relabel());

  function showColumns(ear) {
    const rows = gridRows(ear);
    const abr = ear.transducer.value.startsWith('abr-') || rows.some((r) => r.levelInputs.abr_correction.value.trim());
    const ventLevels = ['custom', 'open'].includes(ear.vent.value) || rows.some((r) => r.levelInputs.vent.value.trim());
    if (ear.columns === `${abr} ${ventLevels} ${rows.length}`) return;
    ear.columns = `${abr} ${ventLevels} ${rows.length}`;
    for (const cell of ear.gridTable.querySelectorAll('[data-column=abr]')) cell.hidden = !abr;
    for (const cell of ear.gridTable.querySelectorAll('[data-column=vent]')) cell.hidden = !ventLevels;
  }

  // The grid's levels of one column by frequency, for the chart: only cells
  // that read as numbers.
  function gridLevels(ear, key) {
    const out = [];
    for (const row of gridRows(ear)) {
      const f = value(row.freq.value), level = value(row.levelInputs[key].value);
      if (typeof f === 'number' && typeof level === 'number') out.push([f, level]);
    }
    return out.sort((a, b) => a[0] - b[0]);
  }

  // The chart writes into the grid: the row of that frequency (made, in
  // frequency order, when there is none), emptied when `level` is null.
  function setGridLevel(ear, key, frequency, level) {
    let row = gridRows(ear).find((r) => value(r.freq.value) === frequency);
    if (!row && level === null) return;
    if (!row) {
      const after = gridRows(ear).find((r) => typeof value(r.freq.value) === 'number' && value(r.freq.value) > frequency);
      row = addGridRow(ear, frequency, {}, after ?? null);
      relabelRows(ear);
    }
    row.levelInputs[key].value = level === null ? '' : String(level);
    if (level === null && LEVEL_COLUMNS.every(([k]) => row.levelInputs[k].value.trim() === '')) {
      row.msgRow.remove();
      row.remove();
      ear.rowCache = null;
      relabelRows(ear);
    }
  }

  // ---------- the audiogram chart ----------
  // Frequency on a log axis (125-8000 Hz), level downwards (-10-120 dB), the
  // usual audiogram symbols: air conduction right O red, left X blue; bone
  // conduction right <, left >; UCL a U. The client format records no
  // masking, so the masked forms never appear.
  const CHART_FREQUENCIES = [125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000];
  const CH = { w: 400, h: 340, x0: 46, x1: 384, y0: 30, y1: 304, lo: -10, hi: 120 };
  const xOf = (f) => CH.x0 + (Math.log2(f / 125) / 6) * (CH.x1 - CH.x0);
  const yOf = (level) => CH.y0 + ((level - CH.lo) / (CH.hi - CH.lo)) * (CH.y1 - CH.y0);
  const levelAt = (y) => Math.max(CH.lo, Math.min(CH.hi, Math.round((CH.lo + ((y - CH.y0) / (CH.y1 - CH.y0)) * (CH.hi - CH.lo)) / 5) * 5));
  const nearestIndex = (x) => {
    let best = 0;
    CHART_FREQUENCIES.forEach((f, i) => {
      if (Math.abs(xOf(f) - x) < Math.abs(xOf(CHART_FREQUENCIES[best]) - x)) best = i;
    });
    return best;
  };
  const MODE_WORDS = { thresholds: 'air conduction', bone_conduction: 'bone conduction', ucl: 'UCL' };

  function unitWord(ear) {
    return ear.unit.value || kelvra?.defaultUnit(ear.transducer.value) || 'HL';
  }

  function symbol(ear, key, x, y) {
    const c = ear.name;
    if (key === 'thresholds') {
      return ear.name === 'right'
        ? `<circle class="${c}" cx="${x}" cy="${y}" r="5.5"/>`
        : `<path class="${c}" d="M${x - 5} ${y - 5}L${x + 5} ${y + 5}M${x - 5} ${y + 5}L${x + 5} ${y - 5}"/>`;
    }
    if (key === 'bone_conduction') {
      return ear.name === 'right'
        ? `<path class="${c}" d="M${x - 6} ${y - 6}L${x - 12} ${y}L${x - 6} ${y + 6}"/>`
        : `<path class="${c}" d="M${x + 6} ${y - 6}L${x + 12} ${y}L${x + 6} ${y + 6}"/>`;
    }
    return `<text class="${c}" x="${x}" y="${y + 4}" text-anchor="middle">U</text>`;
  }

  // The chart's frame (grid, axes, labels, legend), drawn again only when
  // the unit changes; the marks (cursor, air conduction line, symbols) follow
  // every edit in a group of their own.
  function chartFrame(ear, unit) {
    const parts = [`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${CH.w} ${CH.h}" aria-hidden="true" focusable="false">`];
    for (let level = CH.lo; level <= CH.hi; level += 10) {
      parts.push(`<line class="${level === 0 ? 'axis' : 'minor'}" x1="${CH.x0}" x2="${CH.x1}" y1="${yOf(level)}" y2="${yOf(level)}"/>`,
        `<text x="${CH.x0 - 6}" y="${yOf(level) + 4}" text-anchor="end">${level}</text>`);
    }
    for (const f of CHART_FREQUENCIES) {
      const x = xOf(f);
      parts.push(`<line class="minor" x1="${x}" x2="${x}" y1="${CH.y0}" y2="${CH.y1}"/>`);
      if (![750, 1500, 3000, 6000].includes(f)) parts.push(`<text x="${x}" y="${CH.y0 - 8}" text-anchor="middle">${f >= 1000 ? `${f / 1000}k` : f}</text>`);
    }
    parts.push(`<rect class="axis" fill="none" x="${CH.x0}" y="${CH.y0}" width="${CH.x1 - CH.x0}" height="${CH.y1 - CH.y0}"/>`,
      `<text x="12" y="${(CH.y0 + CH.y1) / 2}" text-anchor="middle" transform="rotate(-90 12 ${(CH.y0 + CH.y1) / 2})">dB ${escapeHtml(unit)}</text>`,
      `<text x="${CH.x1 + 4}" y="${CH.y1 + 14}" text-anchor="end">Hz</text>`);
    // The legend: this ear's symbols.
    [['thresholds', 'air conduction', 0], ['bone_conduction', 'bone conduction', 120], ['ucl', 'UCL', 262]].forEach(([key, word, dx]) => {
      const x = CH.x0 + 12 + dx, y = CH.h - 12;
      parts.push(symbol(ear, key, key === 'bone_conduction' ? x + (ear.name === 'right' ? 9 : -9) : x, y));
      parts.push(`<text x="${x + 16}" y="${y + 4}">${word}</text>`);
    });
    parts.push('<g class="marks"></g></svg>');
    return parts.join('');
  }

  function drawChart(ear) {
    const unit = unitWord(ear);
    const levels = { thresholds: gridLevels(ear, 'thresholds'), bone_conduction: gridLevels(ear, 'bone_conduction'), ucl: gridLevels(ear, 'ucl') };
    const key = `${unit} ${ear.cursor} ${Object.values(levels).map((l) => l.join(' ')).join('|')}`;
    if (key === ear.chartKey) return;
    ear.chartKey = key;
    if (ear.gridUnit.textContent !== `dB ${unit}`) ear.gridUnit.textContent = `dB ${unit}`;
    if (ear.chartUnit !== unit) {
      ear.chart.innerHTML = chartFrame(ear, unit);
      ear.chartUnit = unit;
      ear.chartMarks = ear.chart.querySelector('g.marks');
    }
    const cursorF = CHART_FREQUENCIES[ear.cursor];
    const parts = [`<line class="cursor" x1="${xOf(cursorF)}" x2="${xOf(cursorF)}" y1="${CH.y0}" y2="${CH.y1}"/>`];
    const visible = (f) => f >= 125 && f <= 8000;
    const air = levels.thresholds.filter(([f]) => visible(f));
    if (air.length > 1) parts.push(`<path class="${ear.name}" d="${air.map(([f, l], i) => `${i ? 'L' : 'M'}${xOf(f)} ${yOf(Math.max(CH.lo, Math.min(CH.hi, l)))}`).join('')}"/>`);
    for (const key of ['thresholds', 'bone_conduction', 'ucl']) {
      for (const [f, level] of levels[key]) {
        if (visible(f)) parts.push(symbol(ear, key, xOf(f), yOf(Math.max(CH.lo, Math.min(CH.hi, level)))));
      }
    }
    patchSvg(ear.chartMarks, parts.join(''));
  }

  function announceCursor(ear) {
    const f = CHART_FREQUENCIES[ear.cursor], key = ear.mode();
    const at = gridLevels(ear, key).find(([x]) => x === f);
    ear.chartWhere.textContent = `${f} Hz, ${MODE_WORDS[key]}: ${at ? `${at[1]} dB ${unitWord(ear)}` : 'none'}`;
  }

  function setUpChart(ear) {
    const point = (e) => {
      const box = ear.chart.getBoundingClientRect();
      return [((e.clientX - box.left) / box.width) * CH.w, ((e.clientY - box.top) / box.height) * CH.h];
    };
    ear.chart.addEventListener('pointerdown', (e) => {
      if (!kelvra || e.button !== 0) return;
      const [x, y] = point(e);
      ear.cursor = nearestIndex(x);
      ear.drag = CHART_FREQUENCIES[ear.cursor];
      ear.chart.setPointerCapture?.(e.pointerId);
      ear.chart.focus({ preventScroll: true });
      setGridLevel(ear, ear.mode(), ear.drag, levelAt(y));
      refit();
      e.preventDefault();
    });
    ear.chart.addEventListener('pointermove', (e) => {
      if (ear.drag === null) return;
      const [, y] = point(e);
      const level = levelAt(y);
      const now = gridLevels(ear, ear.mode()).find(([f]) => f === ear.drag);
      if (now && now[1] === level) return;
      setGridLevel(ear, ear.mode(), ear.drag, level);
      refit();
    });
    const end = () => {
      if (ear.drag !== null) announceCursor(ear);
      ear.drag = null;
    };
    ear.chart.addEventListener('pointerup', end);
    ear.chart.addEventListener('pointercancel', end);
    ear.chart.addEventListener('keydown', (e) => {
      if (!kelvra) return;
      const key = ear.mode(), f = CHART_FREQUENCIES[ear.cursor];
      const at = gridLevels(ear, key).find(([x]) => x === f);
      let moved = true;
      if (e.key === 'ArrowLeft') ear.cursor = Math.max(0, ear.cursor - 1);
      else if (e.key === 'ArrowRight') ear.cursor = Math.min(CHART_FREQUENCIES.length - 1, ear.cursor + 1);
      else if (e.key === 'Home') ear.cursor = 0;
      else if (e.key === 'End') ear.cursor = CHART_FREQUENCIES.length - 1;
      else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
        const step = e.key === 'ArrowUp' ? -5 : 5; // up on the chart is a lower level
        const start = at ? at[1] : 20;
        setGridLevel(ear, key, f, at ? Math.max(CH.lo, Math.min(CH.hi, start + step)) : start);
        refit();
      } else if (e.key === 'Delete' || e.key === 'Backspace') {
        setGridLevel(ear, key, f, null);
        refit();
      } else moved = false;
      if (!moved) return;
      e.preventDefault();
      drawChart(ear);
      announceCursor(ear);
    });
    ear.chart.addEventListener('focus', () => drawChart(ear));
    ear.section.addEventListener('change', (e) => {
      if (e.target.name === `${ear.name}-mode`) announceCursor(ear);
    });
  }

  // ---------- measured rows ----------
  function addMeasuredRow(ear, name = '', levels = []) {
    const row = el('tr', { class: 'measured-row' });
    const msgRow = el('tr', { class: 'msg-row' }, el('td', { colspan: '4', class: 'msg' }));
    const signal = el('input', { type: 'text', class: 'meas-signal', list: 'signal-names', value: name });
    const pairs = el('input', { type: 'text', class: 'meas-levels', value: pairsText(levels) });
    const file = el('input', { type: 'file', class: 'meas-file', accept: '.csv,.txt,text/plain,text/csv' });
    const remove = el('button', { type: 'button', class: 'remove' }, '×');
    row.append(el('td', {}, signal), el('td', {}, pairs), el('td', {}, file), el('td', {}, remove));
    const n = () => measuredRows(ear).indexOf(row) + 1;
    row.relabel = () => {
      signal.setAttribute('aria-label', `${ear.title}: measured response ${n()}: signal`);
      pairs.setAttribute('aria-label', `${ear.title}: measured response ${n()}: levels`);
      file.setAttribute('aria-label', `${ear.title}: measured response ${n()}: load from a file`);
      remove.setAttribute('aria-label', `${ear.title}: remove measured response ${n()}`);
    };
    Object.assign(row, { msgRow, signal, pairs, fileProblem: '' });
    pairs.addEventListener('input', () => { row.fileProblem = ''; });
    file.addEventListener('change', async () => {
      if (!file.files[0]) return;
      const f = file.files[0];
      try {
        pairs.value = filePairs(await f.text());
        row.fileProblem = '';
      } catch (e) {
        // The levels field keeps what it held; the file's problem stays beside it.
        row.fileProblem = `${f.name}: ${e.message}`;
      }
      refit();
    });
    remove.addEventListener('click', () => {
      row.remove();
      msgRow.remove();
      measuredRows(ear).forEach((r) => r.relabel());
      refit();
      ear.addMeasured.focus();
    });
    ear.measuredBody.append(row, msgRow);
    row.relabel();
    return row;
  }
  const measuredRows = (ear) => [...ear.measuredBody.querySelectorAll('tr.measured-row')];

  // ---------- form -> client documents ----------
  const text = (c) => c.value.trim();
  const optional = (c) => (text(c) === '' ? undefined : text(c));

  // The fields both ears share, and the controls behind their JSON pointers.
  function sharedFields() {
    const doc = {};
    const at = new Map();
    const set = (key, v, control) => {
      if (v !== undefined) doc[key] = v;
      at.set(`/${key}`, control);
    };
    set('id', optional($('f-id')), $('f-id'));
    set('age_months', text($('f-age')) === '' ? undefined : value($('f-age').value), $('f-age'));
    set('client_type', optional($('f-client-type')), $('f-client-type'));
    const signals = [];
    at.set('/signal', $('add-signal'));
    signalRows().forEach((row, i) => {
      const s = { type: row.type.value };
      const path = `/signal/${i}`;
      if (row.effort.value) s.effort = row.effort.value;
      if (row.level.value.trim() !== '') s.level = value(row.level.value);
      if (row.label.value !== '') s.label = row.label.value;
      for (const [tail, control] of [['', row.type], ['/type', row.type], ['/effort', row.effort], ['/level', row.level], ['/label', row.label]])
        at.set(`${path}${tail}`, control);
      signals.push(s);
    });
    set('signal', signals.length > 0 ? signals : undefined, $('add-signal'));
    set('format', optional($('f-format')), $('f-format'));
    at.set('/binaural', $('f-binaural'));
    return { doc, at };
  }

  // True when the ear's panel holds anything: an ear left empty is not fitted.
  const earEntered = (ear) => gridRows(ear).some((r) => text(r.freq) !== '' || LEVEL_COLUMNS.some(([k]) => text(r.levelInputs[k]) !== '')) ||
    measuredRows(ear).some((r) => text(r.signal) !== '' || text(r.pairs) !== '') || text(ear.extra) !== '';

  // The ear's part of a client document (assessment, hearing aid, measured
  // responses, its extra fields), the controls behind its pointers, and any
  // problem the page finds in reading its own fields.
  function earFields(ear) {
    const doc = {};
    const at = new Map();
    const problems = [];
    const set = (obj, key, v, path, control) => {
      if (v !== undefined) obj[key] = v;
      at.set(path, control);
    };
    const assessment = {};
    set(doc, 'assessment', assessment, '/assessment', ear.transducer);
    set(assessment, 'transducer', optional(ear.transducer), '/assessment/transducer', ear.transducer);
    set(assessment, 'unit', optional(ear.unit), '/assessment/unit', ear.unit);
    const lists = {};
    for (const [key] of LEVEL_COLUMNS) {
      const list = [];
      const base = key === 'vent' ? '/hearing_aid/vent/levels' : `/assessment/${key}`;
      at.set(base, ear.gridMsg);
      for (const row of gridRows(ear)) {
        const cell = row.levelInputs[key];
        if (cell.value.trim() === '') continue;
        const i = list.length;
        list.push({ frequency: value(row.freq.value), level: value(cell.value) });
        at.set(`${base}/${i}`, cell);
        at.set(`${base}/${i}/frequency`, row.freq);
        at.set(`${base}/${i}/level`, cell);
      }
      lists[key] = list;
    }
    // Thresholds are required: the reader says so when there are none.
    if (lists.thresholds.length > 0) assessment.thresholds = lists.thresholds;
    for (const key of ['ucl', 'bone_conduction', 'abr_correction']) if (lists[key].length > 0) assessment[key] = lists[key];

    const aid = {};
    at.set('/hearing_aid', ear.style);
    set(aid, 'style', optional(ear.style), '/hearing_aid/style', ear.style);
    set(aid, 'circuit', optional(ear.circuit), '/hearing_aid/circuit', ear.circuit);
    const channels = text(ear.channels);
    at.set('/hearing_aid/channels', ear.channels);
    if (channels !== '') {
      const parts = channels.split(/[\s,;]+/).filter(Boolean);
      aid.channels = parts.length === 1 && !/[,;]/.test(channels) ? value(parts[0]) : parts.map(value);
      if (Array.isArray(aid.channels)) aid.channels.forEach((_, i) => at.set(`/hearing_aid/channels/${i}`, ear.channels));
    }
    const vent = optional(ear.vent);
    at.set('/hearing_aid/vent', ear.vent);
    at.set('/hearing_aid/vent/type', ear.vent);
    if (vent !== undefined) {
      aid.vent = ['custom', 'open'].includes(vent) || lists.vent.length > 0
        ? { type: vent, ...(lists.vent.length > 0 ? { levels: lists.vent } : {}) }
        : vent;
    }
    set(aid, 'program', optional(ear.program), '/hearing_aid/program', ear.program);
    doc.hearing_aid = aid;

    const measured = {};
    at.set('/measured', ear.addMeasured);
    const firstRow = new Map();
    measuredRows(ear).forEach((row, n) => {
      if (row.fileProblem) problems.push([row.pairs, row.fileProblem]);
      const name = row.signal.value;
      if (name.trim() === '' && row.pairs.value.trim() === '') return;
      // Two rows for one signal cannot both go into the document: refused, not merged.
      if (firstRow.has(name)) {
        problems.push([row.signal, `"${name}" is measured in response ${firstRow.get(name) + 1} already`]);
        return;
      }
      firstRow.set(name, n);
      const path = `/measured/${pointerToken(name)}`;
      const { levels, problem } = parsePairs(row.pairs.value);
      if (problem) problems.push([row.pairs, problem]);
      measured[name] = levels;
      at.set(path, row.signal);
      measured[name].forEach((_, i) => {
        for (const tail of ['', '/frequency', '/level']) at.set(`${path}/${i}${tail}`, row.pairs);
      });
    });
    if (Object.keys(measured).length > 0) doc.measured = measured;

    // The fields the form does not show, merged in as they are.
    const extra = text(ear.extra);
    if (extra !== '') {
      let fields = null;
      try {
        fields = JSON.parse(extra);
      } catch (e) {
        problems.push([ear.extra, `not JSON: ${e.message}`]);
      }
      if (fields !== null && (typeof fields !== 'object' || Array.isArray(fields))) problems.push([ear.extra, 'expected one JSON object']);
      else if (fields !== null) {
        for (const [key, v] of Object.entries(fields)) {
          if (key in doc) {
            problems.push([ear.extra, `"${key}" is set in the form above`]);
            break;
          }
          doc[key] = v;
          at.set(`/${key}`, ear.extra);
        }
      }
    }
    return { doc, at, problems };
  }

  // The two-ear client file: shared fields at the top, each ear's under "ears"
  // (what refit gives kelvra-fit's reader, and what the page downloads).
  function sessionDocument() {
    const shared = sharedFields();
    const doc = { ...shared.doc };
    if ($('f-binaural').value !== '') doc.binaural = $('f-binaural').value === 'yes';
    doc.ears = {};
    for (const name of EARS) if (earEntered(ears[name])) doc.ears[name] = earFields(ears[name]).doc;
    return doc;
  }

  // ---------- messages ----------
  // The slots and controls the last refit marked, so that clearing them does
  // not walk the whole form on every keystroke.
  let marked = [];
  function clearMessages() {
    for (const m of marked) {
      if (m.matches('.msg')) m.textContent = '';
      if (m.getAttribute('aria-invalid') === 'true') m.removeAttribute('aria-invalid');
      if (m.dataset.errorDescribed !== undefined) {
        m.setAttribute('aria-describedby', m.dataset.errorDescribed);
        delete m.dataset.errorDescribed;
      }
    }
    marked = [];
  }

  // The message slot beside a control: its row's message row in a table, else
  // the .msg of its field (made when missing).
  function slotOf(control) {
    const row = control.closest('tr.level-row, tr.signal-row, tr.measured-row');
    if (row) return row.msgRow.querySelector('.msg');
    if (control.classList.contains('grid-msg')) return control;
    if (control.classList.contains('extra')) return control.parentElement.querySelector('.extra-msg');
    const field = control.closest('.field') || control.parentElement;
    let slot = field.querySelector(':scope > .msg');
    if (!slot) {
      slot = el('span', { class: 'msg' });
      field.append(slot);
    }
    return slot;
  }

  function showMessage(control, message) {
    const slot = slotOf(control);
    if (!slot.id) slot.id = nextId('msg');
    if (slot.textContent.includes(message)) return; // a shared field's error, from both ears
    marked.push(slot, control);
    slot.textContent = slot.textContent ? `${slot.textContent} ${message}` : message;
    if (control.matches('input, select, textarea')) {
      control.setAttribute('aria-invalid', 'true');
      if (control.dataset.errorDescribed === undefined) {
        control.dataset.errorDescribed = control.getAttribute('aria-describedby') ?? '';
        control.setAttribute('aria-describedby', `${control.dataset.errorDescribed} ${slot.id}`.trim());
      }
    }
  }

  // The control for a JSON pointer: the pointer's own, else its nearest parent's.
  function controlFor(at, path) {
    for (let p = path; p !== ''; p = p.slice(0, p.lastIndexOf('/'))) {
      if (at.has(p)) return at.get(p);
    }
    return null;
  }

  // The status line is a live region: it is written only when what it says
  // changes, so a screen reader hears a change of state, not every keystroke.
  const status = (message, bad = false) => {
    if ($('status').textContent !== message) $('status').textContent = message;
    $('status').classList.toggle('bad', bad);
  };

  // ---------- fitting ----------
  // The form as a two-ear client file goes to kelvra-fit's reader whole; the
  // ears whose part of it changed (or that failed last time) are fitted again.
  let lastSession = null; // the text of the last session every ear fitted from
  function refit() {
    if (!kelvra) return;
    const start = performance.now();
    clearMessages();
    const shared = sharedFields();
    const present = EARS.filter((n) => earEntered(ears[n]));
    const doc = { ...shared.doc };
    if ($('f-binaural').value !== '') doc.binaural = $('f-binaural').value === 'yes';
    doc.ears = {};
    const at = new Map(shared.at);
    const parts = {};
    for (const name of EARS) {
      const ear = ears[name];
      showColumns(ear);
      ear.present = present.includes(name);
      ear.section.classList.toggle('empty', !ear.present && ear.lastGood === null);
      drawChart(ear);
      if (!ear.present) continue;
      parts[name] = earFields(ear);
      doc.ears[name] = parts[name].doc;
      for (const [path, control] of parts[name].at) at.set(`/ears/${name}${path}`, control);
    }
    const showError = (e, ear) => {
      const control = controlFor(at, e.path);
      if (control) showMessage(control, e.message);
      else {
        const slot = ear?.earMsg ?? $('f-load-msg');
        slot.textContent = e.path ? `${e.path}: ${e.message}` : e.message;
        marked.push(slot);
      }
    };
    // What each ear is fitted from: the shared fields, the binaural choice,
    // which ears there are (the default binaural decision) and its own part.
    const sharedKey = JSON.stringify([shared.doc, doc.binaural, present]);
    const refitting = [];
    for (const name of present) {
      const ear = ears[name];
      const key = sharedKey + JSON.stringify(parts[name].doc);
      if (parts[name].problems.length > 0) {
        for (const [control, message] of parts[name].problems) showMessage(control, message);
        ear.lastKey = null;
        ear.ok = false;
      } else if (key !== ear.lastKey || !ear.ok) {
        ear.lastKey = key;
        refitting.push(name);
      }
    }
    for (const name of EARS) if (!present.includes(name)) Object.assign(ears[name], { lastKey: null, ok: false });
    const text = JSON.stringify(doc);
    let binaural = null;
    let moduleMs = 0;
    if (present.length > 0 && (refitting.length > 0 || present.some((n) => !ears[n].ok))) {
      const moduleStart = performance.now();
      const r = kelvra.fitFileView(text, defaultId, refitting.join(','));
      moduleMs = performance.now() - moduleStart;
      if (!r.ok) {
        // The file as a whole is wrong: no ear is fitted from it.
        for (const e of r.errors) showError(e, EARS.map((n) => ears[n]).find((ear) => e.path.startsWith(`/ears/${ear.name}`)));
        for (const name of present) Object.assign(ears[name], { lastKey: null, ok: false });
      } else {
        binaural = r.binaural;
        for (const name of refitting) {
          const ear = ears[name], view = r[name];
          if (!view.ok) {
            for (const e of view.errors) showError(e, ear);
            ear.ok = false;
            continue;
          }
          ear.ok = true;
          ear.lastGood = { id: doc.id ?? defaultId, view: unpackView(view) };
          // A forced toggle writes the class only when it changes (remove() writes it always).
          ear.section.classList.toggle('empty', false);
          render(ear);
        }
      }
    }
    for (const name of EARS) {
      const ear = ears[name];
      markStale(ear, ear.lastGood !== null && !ear.ok);
      if (ear.ok) binaural ??= ear.lastGood.view.client.binaural;
    }
    const fitted = EARS.filter((n) => ears[n].ok);
    const bad = present.some((n) => !ears[n].ok);
    lastSession = bad || fitted.length === 0 ? null : text;
    setDefaultLabel($('f-binaural'), binaural === null ? '' : binaural ? 'yes' : 'no');
    for (const b of ['dl-json', 'dl-csv']) $(b).disabled = lastSession === null;
    $('print').disabled = EARS.every((n) => ears[n].lastGood === null);
    if (present.length === 0) status('Enter thresholds for an ear on its chart or in its grid, or load the example client.');
    else if (bad) status('Correct the marked fields: results marked stale are from the last valid entries.', true);
    else status(`Fitted: ${fitted.map((n) => TITLES[n].toLowerCase()).join(' and ')}${binaural ? ', binaural' : ''}.`);
    const ms = performance.now() - start;
    record(timings.refits, ms);
    record(timings.module, moduleMs);
    if (fitted.length > 0 && timings.firstSplogram === undefined) timings.firstSplogram = performance.now();
  }

  // Every result an ear still shows from its last valid entries is marked alike.
  function markStale(ear, stale) {
    // Written only when it changes: an attribute set again, even to its value, costs a style check.
    if (ear.staleNote.hidden === stale) {
      ear.results.classList.toggle('stale', stale);
      ear.staleNote.hidden = !stale;
    }
    ear.dlSvg.disabled = stale;
  }

  // ---------- drawing a fitting ----------
  // The module's flat fitting (see fit_view in binding.cpp) as the objects the
  // page draws: {client, format, svg, assessment: [quantity], signals: [{label,
  // quantities: [quantity], values: [{name, unit, value, frequency}]}]}, a
  // quantity being {name, unit, frequencies, levels}, views of the typed arrays.
  function unpackView(flat) {
    const names = flat.names.split('\n');
    let q = 0, start = 0;
    const quantities = (count) => {
      const out = [];
      for (let i = 0; i < count; i++, q++) {
        const [name, unit] = names[q].split('\t');
        const end = start + flat.lengths[q];
        out.push({ name, unit, frequencies: flat.frequencies.subarray(start, end), levels: flat.levels.subarray(start, end) });
        start = end;
      }
      return out;
    };
    const assessment = quantities(flat.counts[0]);
    const valueNames = flat.values.split('\n');
    let v = 0;
    const signals = flat.labels.split('\n').slice(0, -1).map((label, s) => {
      const signal = { label, quantities: quantities(flat.counts[s + 1]), values: [] };
      for (let i = 0; i < flat.valueCounts[s]; i++, v++) {
        const [name, unit] = valueNames[v].split('\t');
        signal.values.push({ name, unit, value: flat.valueNumbers[v], frequency: flat.valueFrequencies[v] });
      }
      return signal;
    });
    return { client: flat.client, format: flat.format, warnings: flat.warnings, svg: flat.svg, assessment, signals };
  }

  const find = (list, name) => list.find((q) => q.name === name);

  function render(ear) {
    const { view } = ear.lastGood;
    const client = view.client;
    patchSvg(ear.splogram, view.svg.replace(/^<\?xml[^>]*>\s*/, ''));
    markStale(ear, false);
    // The defaults the reader chose, named in each select's "default" entry.
    for (const [select, word] of [[ear.unit, client.unit], [ear.style, client.style], [ear.circuit, client.circuit],
      [ear.vent, client.vent], [ear.program, client.program], [$('f-client-type'), client.client_type], [$('f-format'), client.format]]) {
      setDefaultLabel(select, word);
    }
    const age = client.age_months;
    const hint = `${Math.floor(age / 12)} years ${age % 12} months`;
    if ($('f-age-hint').textContent !== hint) $('f-age-hint').textContent = hint;
    renderWarnings(ear, view.warnings);
    renderTargets(ear, view);
    renderVerification(ear, view);
    const names = client.signals.join('\n');
    if ($('signal-names').dataset.names !== names) {
      $('signal-names').dataset.names = names;
      $('signal-names').replaceChildren(...client.signals.map((label) => el('option', { value: label })));
    }
  }

  // ---------- redrawing without rebuilding ----------
  // An edit mostly moves levels: the SPLogram keeps its elements and the
  // tables their rows and columns. Then only what changed is written into the
  // elements on screen; anything else is parsed anew.
  const unescapeXml = (t) => t.replace(/&(amp|lt|gt|quot|apos|#\d+);/g, (_, e) =>
    ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })[e] ?? String.fromCharCode(Number(e.slice(1))));

  // An SVG text split at its quotes: every odd piece is an attribute's value
  // (a quote in a value or a text is written as an entity). Two texts whose
  // even pieces are the same differ in attribute values only.
  function svgTargets(box, pieces) {
    const elements = box.querySelectorAll('*'); // in the order of their start tags
    const targets = [];
    let element = -1;
    for (let i = 0; i < pieces.length; i++) {
      const piece = pieces[i];
      if (i % 2 === 0) {
        for (let j = piece.indexOf('<'); j >= 0; j = piece.indexOf('<', j + 1)) {
          if (!'/?!'.includes(piece[j + 1])) element++;
        }
      } else {
        const before = pieces[i - 1];
        targets[i] = [elements[element], before.slice(before.search(/[\w:-]+=$/), -1)];
      }
    }
    return targets;
  }

  function patchSvg(box, svg) {
    if (box.svgText === svg) return;
    const pieces = svg.split('"');
    const last = box.svgPieces;
    let same = last !== undefined && last.length === pieces.length;
    for (let i = 0; same && i < pieces.length; i += 2) same = pieces[i] === last[i];
    if (!same) {
      box.innerHTML = svg;
      box.svgTargets = svgTargets(box, pieces);
    } else {
      for (let i = 1; i < pieces.length; i += 2) {
        if (pieces[i] !== last[i]) box.svgTargets[i][0].setAttribute(box.svgTargets[i][1], unescapeXml(pieces[i]));
      }
    }
    box.svgText = svg;
    box.svgPieces = pieces;
  }

  // A table written whole, as HTML, when its shape (`key`) changed; else its
  // cells' texts set in place. Each cell's number, unrounded, is its `level`
  // property (undefined for "-"): a property, as an attribute written on
  // every edit costs more than the text itself.
  function writeTable(table, key, build, cells) {
    if (table.shapeKey !== key) {
      table.innerHTML = build();
      table.shapeKey = key;
      table.cellTexts = [...table.querySelectorAll('td')].map((td) => td.firstChild);
      cells.forEach(([, level], i) => { table.cellTexts[i].parentNode.level = level; });
      table.cellValues = cells;
      return;
    }
    const before = table.cellValues;
    cells.forEach(([text, level], i) => {
      const [oldText, oldLevel] = before[i];
      if (text !== oldText) table.cellTexts[i].data = text;
      if (level !== oldLevel) table.cellTexts[i].parentNode.level = level;
    });
    table.cellValues = cells;
  }

  // kelvra-fit's warnings on the fitting (levels the library caps, targets
  // missing at some frequencies and why, inputs that play no part), above
  // the targets; hidden when there are none.
  function renderWarnings(ear, warnings) {
    const key = warnings.join('\n');
    if (ear.warnings.dataset.key === key) return;
    ear.warnings.dataset.key = key;
    ear.warnings.hidden = warnings.length === 0;
    ear.warnings.querySelector('ul').replaceChildren(...warnings.map((w) => el('li', {}, w)));
  }

  // The targets table: the columns of kelvra-fit's table.
  function renderTargets(ear, view) {
    const ref = view.signals[view.client.reference_signal];
    const columns = [
      ['Threshold', find(view.assessment, 'threshold'), 'threshold'],
      ['UCL', find(view.assessment, 'ucl_spl'), 'ucl_spl'],
    ].map(([title, q, key]) => [title, q?.unit ?? '', q, key]);
    for (const s of view.signals) {
      const t = find(s.quantities, 'targets');
      columns.push([s.label, t?.unit ?? '', t, `targets@${s.label}`]);
    }
    for (const s of view.signals) {
      const d = find(s.quantities, 'deviation');
      if (d) columns.push([`${s.label}, measured − target`, d.unit, d, `deviation@${s.label}`]);
    }
    if (ref) {
      for (const [title, key] of [['BOLT', 'bolt'], ['CT', 'compression_threshold'], ['ET', 'expansion_threshold'], ['CR', 'compression_ratio']]) {
        const q = find(ref.quantities, key);
        columns.push([title, q?.unit ?? '', q, `${key}@${ref.label}`]);
      }
    }
    const frequencies = new Set();
    for (const [, , q] of columns) if (q) for (const f of q.frequencies) frequencies.add(f);
    const sorted = [...frequencies].sort((x, y) => x - y);
    const caption = `${ear.title}: targets as ${view.format}` +
      (ref ? `; BOLT, CT (compression threshold), ET (expansion threshold) in dB SPL and CR (compression ratio) for ${ref.label}.` : '.');
    const key = `${caption}\n${columns.map(([title, unit, , name]) => `${title}|${unit}|${name}`).join('\n')}\n${sorted.join(' ')}`;
    // Each quantity's level by frequency, found by walking its levels in order;
    // a cell whose level is the one it shows keeps its text.
    const before = ear.targets.shapeKey === key ? ear.targets.cellValues : null;
    const cells = [];
    const cursors = columns.map(() => 0);
    for (const f of sorted) {
      columns.forEach(([, , q], c) => {
        let i = cursors[c];
        if (q && i < q.frequencies.length && q.frequencies[i] !== f) i = q.frequencies.indexOf(f);
        if (q && i >= 0 && q.frequencies[i] === f) {
          cursors[c] = i + 1;
          const level = q.levels[i], shown = before?.[cells.length];
          cells.push(shown?.[1] === level ? shown : [level.toFixed(1), level]);
        } else cells.push(['-', undefined]);
      });
    }
    writeTable(ear.targets, key, () => {
      const html = [`<caption>${escapeHtml(caption)}</caption><thead><tr><th scope="col">Hz</th>`];
      for (const [title, unit] of columns) html.push(`<th scope="col">${escapeHtml(title)}<br><span class="note">${escapeHtml(unit)}</span></th>`);
      html.push('</tr></thead><tbody>');
      let n = 0;
      for (const f of sorted) {
        html.push(`<tr><th scope="row">${f}</th>`);
        for (const [, , , name] of columns) {
          html.push(`<td data-quantity="${escapeHtml(name)}" data-frequency="${f}">${cells[n++][0]}</td>`);
        }
        html.push('</tr>');
      }
      html.push('</tbody>');
      return html.join('');
    }, cells);
  }

  // The SII of every signal and, for a measured response, its deviation
  // summary: the values kelvra-fit's table shows under the targets.
  function renderVerification(ear, view) {
    const columns = [
      ['SII unaided', 'sii_unaided', 3], ['SII aided', 'sii_aided', 3], ['SII measured', 'sii_measured', 3],
      ['RMS deviation', 'deviation_rms', 1], ['Largest deviation', 'deviation_largest', 1],
      ['Within 5 dB', 'deviation_within_5db', 0], ['Bands', 'deviation_bands', 0],
    ];
    const caption = `${ear.title}: ANSI S3.5-1997, band importance of average speech, in quiet: unaided the signal in the ` +
      'sound field, aided raised by the insertion-gain targets, measured by the gain a measured response gives. ' +
      'Deviations (measured minus target, dB) over 500-4000 Hz; by frequency in the targets table.';
    const cells = [];
    for (const s of view.signals) {
      for (const [, key, decimals] of columns) {
        const v = find(s.values, key);
        cells.push(v ? [`${v.value.toFixed(decimals)}${v.frequency ? ` at ${v.frequency} Hz` : ''}`, v.value] : ['-', undefined]);
      }
    }
    const key = `${caption}\n${view.signals.map((s) => s.label).join('\n')}`;
    writeTable(ear.verification, key, () => {
      const html = [`<caption>${escapeHtml(caption)}</caption><thead><tr><th scope="col">Signal</th>`];
      for (const [title] of columns) html.push(`<th scope="col">${title}</th>`);
      html.push('</tr></thead><tbody>');
      let n = 0;
      for (const s of view.signals) {
        html.push(`<tr><th scope="row">${escapeHtml(s.label)}</th>`);
        for (const [, key] of columns) {
          html.push(`<td data-quantity="${escapeHtml(`${key}@${s.label}`)}">${cells[n++][0]}</td>`);
        }
        html.push('</tr>');
      }
      html.push('</tbody>');
      return html.join('');
    }, cells);
  }

  // ---------- the report ----------
  // What print adds to the screen's results: the client, the date, the data
  // file, each ear's audiogram as a table and its hearing aid in words.
  function prepareReport() {
    const shared = sharedFields().doc;
    const fitted = EARS.filter((n) => ears[n].lastGood);
    const first = fitted.length ? ears[fitted[0]].lastGood.view.client : null;
    const facts = [
      ['Client', shared.id ?? defaultId],
      ['Date', new Date().toISOString().slice(0, 10)],
      ['Age', first ? `${first.age_months} months (${Math.floor(first.age_months / 12)} years), ${first.client_type}` : '-'],
      ['Fitting', first ? `${first.binaural ? 'binaural' : 'monaural'}; verification as ${first.format}; signals: ${first.signals.join(', ')}` : '-'],
      ['Ears', fitted.length ? fitted.map((n) => TITLES[n] + (ears[n].ok ? '' : ' (results of the last valid entries)')).join(', ') : 'none fitted'],
      ['Software', dataFacts],
    ];
    $('report-facts').replaceChildren(...facts.flatMap(([k, v]) => [el('dt', {}, k), el('dd', {}, v)]));
    for (const name of EARS) {
      const ear = ears[name];
      const c = ear.lastGood?.view.client;
      ear.aidPrint.textContent = c
        ? `${c.style}, ${c.circuit}, ${text(ear.channels) ? `channels ${text(ear.channels)}` : 'no channels given'}, vent ${c.vent}, program ${c.program}.`
        : '';
      const keys = LEVEL_COLUMNS.filter(([key]) => gridLevels(ear, key).length > 0);
      const rows = new Map();
      for (const [key] of keys) for (const [f, level] of gridLevels(ear, key)) (rows.get(f) ?? rows.set(f, {}).get(f))[key] = level;
      const table = el('table', { class: 'print-table' },
        el('caption', {}, `${ear.title} audiogram, dB ${unitWord(ear)} (${c?.transducer ?? (ear.transducer.value || 'default transducer')})`),
        el('thead', {}, el('tr', {}, el('th', { scope: 'col' }, 'Hz'), ...keys.map(([, title]) => el('th', { scope: 'col' }, title)))),
        el('tbody', {}, ...[...rows.keys()].sort((a, b) => a - b).map((f) =>
          el('tr', {}, el('th', { scope: 'row' }, String(f)), ...keys.map(([key]) => el('td', {}, levelText(rows.get(f)[key]) || '-'))))));
      ear.audiogramPrint.replaceChildren(table);
    }
  }
  window.addEventListener('beforeprint', prepareReport);

  // ---------- downloads ----------
  function download(name, type, content) {
    const url = URL.createObjectURL(new Blob([content], { type }));
    const a = el('a', { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
  const fileStem = (id) => id.replace(/[^\w.-]+/g, '_') || 'client';
  const fittedEars = () => EARS.filter((n) => ears[n].ok);

  // ---------- client document -> form ----------
  function fillShared(doc, id) {
    $('f-id').value = doc.id ?? id;
    $('f-age').value = levelText(doc.age_months);
    $('f-client-type').value = doc.client_type ?? '';
    $('f-binaural').value = doc.binaural === true ? 'yes' : doc.binaural === false ? 'no' : '';
    signalBody.replaceChildren();
    const signals = doc.signal === undefined ? [] : Array.isArray(doc.signal) ? doc.signal : [doc.signal];
    for (const s of signals) addSignalRow(s);
    $('f-format').value = doc.format ?? '';
  }

  function fillEar(ear, part) {
    const a = part?.assessment ?? {};
    ear.transducer.value = a.transducer ?? vocabulary.transducer[0].word;
    ear.unit.value = a.unit ?? '';
    setDefaultLabel(ear.unit, kelvra.defaultUnit(ear.transducer.value));
    const aid = part?.hearing_aid ?? {};
    const vent = aid.vent ?? '';
    const byFrequency = new Map();
    const lists = { thresholds: a.thresholds, ucl: a.ucl, bone_conduction: a.bone_conduction,
      abr_correction: a.abr_correction, vent: typeof vent === 'object' ? vent.levels : undefined };
    for (const [key, list] of Object.entries(lists)) {
      for (const e of list ?? []) {
        if (!byFrequency.has(e.frequency)) byFrequency.set(e.frequency, {});
        byFrequency.get(e.frequency)[key] = e.level;
      }
    }
    ear.gridBody.replaceChildren();
    ear.rowCache = null;
    for (const f of [...byFrequency.keys()].sort((x, y) => x - y)) addGridRow(ear, f, byFrequency.get(f));
    ear.style.value = aid.style ?? '';
    ear.circuit.value = aid.circuit ?? '';
    ear.channels.value = Array.isArray(aid.channels) ? aid.channels.join(', ') : levelText(aid.channels);
    ear.vent.value = typeof vent === 'object' ? vent.type : vent;
    ear.program.value = aid.program ?? '';
    ear.measuredBody.replaceChildren();
    const measured = part?.measured !== null && typeof part?.measured === 'object' ? part.measured : {};
    for (const [name, levels] of Object.entries(measured)) addMeasuredRow(ear, name, levels);
    const shown = new Set(['assessment', 'hearing_aid', 'measured']);
    const rest = Object.fromEntries(Object.entries(part ?? {}).filter(([k]) => !shown.has(k)));
    ear.extra.value = Object.keys(rest).length > 0 ? JSON.stringify(rest, null, 2) : '';
    ear.lastGood = null;
    ear.lastKey = null;
    ear.ok = false;
    drawChart(ear);
    markStale(ear, false);
    ear.splogram.replaceChildren();
    ear.targets.replaceChildren();
    ear.verification.replaceChildren();
    renderWarnings(ear, []);
    ear.splogram.svgText = ear.splogram.svgPieces = ear.targets.shapeKey = ear.verification.shapeKey = undefined;
  }

  const ONE_EAR_FIELDS = ['assessment', 'transforms', 'hearing_aid', 'overrides', 'measured'];
  // A client file in the form: a two-ear file's ears in their panels, a
  // one-ear file's ear in the right ear's panel (it names no side).
  function fillForm(doc, id) {
    fillShared(doc, id);
    const split = splitClient(doc);
    for (const name of EARS) fillEar(ears[name], split.ears[name]);
  }

  // {shared fields, ears: {right, left}} of a client document of either form.
  function splitClient(doc) {
    const shared = {};
    const out = { right: null, left: null };
    for (const [k, v] of Object.entries(doc)) if (k !== 'ears' && !ONE_EAR_FIELDS.includes(k)) shared[k] = v;
    if (doc.ears && typeof doc.ears === 'object') {
      for (const name of EARS) if (doc.ears[name]) out[name] = doc.ears[name];
    } else {
      out.right = Object.fromEntries(Object.entries(doc).filter(([k]) => ONE_EAR_FIELDS.includes(k)));
    }
    return { shared, ears: out };
  }

  // A loaded file's first problem, as kelvra-fit names it, or null.
  function clientProblem(fileText, stem) {
    const r = kelvra.fitFileView(fileText, stem, 'right,left');
    if (!r.ok) return r.errors[0];
    for (const view of [r.client, r.right, r.left]) if (view && !view.ok) return view.errors[0];
    return null;
  }

  // ---------- start ----------
  const EXAMPLE = {
    id: 'adult-sloping-bte', age_months: 720, format: 'real-ear-spl',
    ears: {
      right: {
        assessment: { transducer: 'insert-foamtip', unit: 'HL', thresholds: [
          { frequency: 250, level: 20 }, { frequency: 500, level: 25 }, { frequency: 1000, level: 35 },
          { frequency: 2000, level: 50 }, { frequency: 3000, level: 60 }, { frequency: 4000, level: 65 },
          { frequency: 6000, level: 70 }],
        bone_conduction: [{ frequency: 500, level: 20 }, { frequency: 1000, level: 30 }, { frequency: 2000, level: 45 }] },
        hearing_aid: { style: 'bte', circuit: 'compression', channels: 4, vent: '2mm', program: 'standard' },
      },
      left: {
        assessment: { transducer: 'insert-foamtip', unit: 'HL', thresholds: [
          { frequency: 250, level: 25 }, { frequency: 500, level: 30 }, { frequency: 1000, level: 40 },
          { frequency: 2000, level: 55 }, { frequency: 3000, level: 65 }, { frequency: 4000, level: 70 },
          { frequency: 6000, level: 75 }],
        bone_conduction: [{ frequency: 500, level: 25 }, { frequency: 1000, level: 35 }, { frequency: 2000, level: 50 }] },
        hearing_aid: { style: 'bte', circuit: 'compression', channels: 4, vent: '2mm', program: 'standard' },
      },
    },
  };

  async function hexDigest(bytes) {
    if (!window.crypto?.subtle) return null;
    const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return [...d].map((b) => b.toString(16).padStart(2, '0')).join('');
  }

  function clearForm() {
    defaultId = 'client';
    fillShared({}, '');
    $('f-binaural').value = '';
    for (const name of EARS) fillEar(ears[name], null);
    refit();
  }

  async function start() {
    try {
      const [module, data] = await Promise.all([createKelvra(), fetch('kelvra.dat')]);
      if (!data.ok) throw new Error(`kelvra.dat: ${data.status} ${data.statusText}`);
      const bytes = new Uint8Array(await data.arrayBuffer());
      module.FS.mkdir('/data');
      module.FS.writeFile('/data/kelvra.dat', bytes);
      const problem = module.loadData('/data');
      if (problem) throw new Error(problem);
      kelvra = module;
      vocabulary = JSON.parse(kelvra.vocabulary());
      for (const name of EARS) ears[name] = makeEar(name);
      for (const s of document.querySelectorAll('main select[data-vocabulary]')) fillSelect(s);
      for (const id of ['example', 'f-load', 'f-fhir', 'clear']) $(id).disabled = false;
      clearForm();
      const digest = await hexDigest(bytes);
      dataFacts = `Kelvra ${kelvra.version()} (API level ${kelvra.apiLevel()}), data file kelvra.dat: ` +
        `${bytes.length.toLocaleString('en')} bytes` + (digest ? `, SHA-256 ${digest}` : '');
      $('about').textContent = `${dataFacts}.`;
    } catch (e) {
      const local = location.protocol === 'file:'
        ? ' Opened as a file, the page cannot read its kelvra.wasm and kelvra.dat: serve the folder (for example python3 -m http.server) and open it over http://127.0.0.1.'
        : '';
      $('about').textContent = `The page could not start: ${e.message ?? e}.${local}`;
      console.error(e.stack ?? e);
      status('Not ready.', true);
    }
  }

  $('main').addEventListener('input', (e) => {
    if (!e.target.classList.contains('meas-file') && e.target.type !== 'radio') refit();
  });
  $('example').addEventListener('click', () => {
    defaultId = 'client';
    fillForm(EXAMPLE, EXAMPLE.id);
    refit();
  });
  $('clear').addEventListener('click', clearForm);
  $('print').addEventListener('click', () => {
    prepareReport();
    window.print();
  });
  $('add-signal').addEventListener('click', () => {
    addSignalRow().type.focus();
    refit();
  });
  $('f-load').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file || !kelvra) return;
    const fileText = await file.text();
    const stem = file.name.replace(/\.[^.]*$/, '');
    $('f-load-msg').textContent = '';
    const problem = clientProblem(fileText, stem);
    if (problem) {
      // The form keeps what it holds; the file's problem is named.
      $('f-load-msg').textContent = `${file.name}: ${problem.path ? `${problem.path}: ` : ''}${problem.message}`;
      status(`${file.name} was not loaded.`, true);
      return;
    }
    defaultId = stem;
    const doc = JSON.parse(fileText);
    fillForm(doc, stem);
    refit();
    status(`Loaded ${file.name}${doc.ears ? '' : ' (a one-ear file: shown as the right ear)'}.`);
  });
  // A health record's audiogram: each ear it holds gets the record's
  // thresholds (dB HL) in place of the ones entered; the rest stays.
  $('f-fhir').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file || !kelvra) return;
    const r = kelvra.fhirAudiogram(await file.text());
    $('f-load-msg').textContent = '';
    if (!r.ok) {
      const p = r.errors[0];
      $('f-load-msg').textContent = `${file.name}: ${p.path ? `${p.path}: ` : ''}${p.message}`;
      status(`${file.name} was not loaded.`, true);
      return;
    }
    const loaded = EARS.filter((name) => r[name].length > 0);
    for (const name of loaded) {
      const ear = ears[name];
      for (const [f] of gridLevels(ear, 'thresholds')) setGridLevel(ear, 'thresholds', f, null);
      for (const [f, level] of r[name]) setGridLevel(ear, 'thresholds', f, level);
      if (unitWord(ear) !== 'HL') ear.unit.value = 'HL';
    }
    refit();
    status(`Loaded the audiogram of ${file.name} (${loaded.join(' and ')} ear${loaded.length > 1 ? 's' : ''}).`);
  });
  $('dl-client').addEventListener('click', () => {
    const doc = sessionDocument();
    download(`${fileStem(doc.id ?? defaultId)}.json`, 'application/json', JSON.stringify(doc, null, 2) + '\n');
  });
  // The results as kelvra-fit gives them for the client file the page downloads.
  const resultsStem = () => fileStem(JSON.parse(lastSession).id ?? defaultId);
  $('dl-json').addEventListener('click', () =>
    download(`${resultsStem()}-results.json`, 'application/json', kelvra.fit(lastSession, defaultId, false).reports));
  $('dl-csv').addEventListener('click', () =>
    download(`${resultsStem()}-results.csv`, 'text/csv', kelvra.fit(lastSession, defaultId, true).csv));

  start();
}
