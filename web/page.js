// The fitting page's script, run after the module's loader in kelvra.js.
//
// The form is the state. Every edit turns it into a kelvra-fit client document
// and hands its text to the module, whose reader (kelvra-fit's own) validates
// it: an error comes back with its JSON pointer and is shown beside the field
// that made that part of the document, while the last valid fitting stays on
// screen. The page holds no rule of its own about what is valid.
if (typeof document !== 'undefined') {
  const $ = (id) => document.getElementById(id);
  const timings = (window.kelvraTimings = { refits: [] });
  let kelvra = null;
  let vocabulary = null;
  let lastGood = null; // {text, id, result, client, reports}
  let defaultId = 'client';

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

  function fillSelect(select) {
    const what = select.dataset.vocabulary;
    select.replaceChildren();
    if (select.dataset.default) select.append(el('option', { value: '' }, 'default'));
    for (const w of vocabulary[what]) {
      const text = what === 'vocal effort' ? `${w.word} (${w.value} dB)` : w.word;
      select.append(el('option', { value: w.word }, text));
    }
  }

  // ---------- the audiogram grid ----------
  const LEVEL_COLUMNS = [
    ['thresholds', 'Threshold'], ['ucl', 'UCL'], ['bone_conduction', 'Bone conduction'],
    ['abr_correction', 'ABR correction'], ['vent', 'Vent correction'],
  ];
  const gridBody = $('grid').tBodies[0];

  function addGridRow(frequency = '', levels = {}) {
    const row = el('tr', { class: 'level-row' });
    const msgRow = el('tr', { class: 'msg-row' }, el('td', { colspan: '7', class: 'msg' }));
    const freq = el('input', { type: 'text', inputmode: 'numeric', class: 'freq', value: String(frequency) });
    row.append(el('td', {}, freq));
    const cells = {};
    for (const [key, name] of LEVEL_COLUMNS) {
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
      freq.setAttribute('aria-label', `Frequency (Hz), row ${[...gridBody.querySelectorAll('tr.level-row')].indexOf(row) + 1}`);
      for (const [key, name] of LEVEL_COLUMNS) cells[key].setAttribute('aria-label', `${name} at ${hz} Hz (dB)`);
      remove.setAttribute('aria-label', `Remove ${hz} Hz`);
    };
    row.msgRow = msgRow;
    row.freq = freq;
    row.levelInputs = cells;
    row.relabel = label;
    freq.addEventListener('input', label);
    remove.addEventListener('click', () => {
      const next = msgRow.nextElementSibling || row.previousElementSibling;
      row.remove();
      msgRow.remove();
      relabelRows();
      refit();
      (next?.querySelector('input') || $('add-row')).focus();
    });
    gridBody.append(row, msgRow);
    label();
    return row;
  }
  const gridRows = () => [...gridBody.querySelectorAll('tr.level-row')];
  const relabelRows = () => gridRows().forEach((r) => r.relabel());

  function showColumns() {
    const transducer = $('f-transducer').value;
    const rows = gridRows();
    const abr = transducer.startsWith('abr-') || rows.some((r) => r.levelInputs.abr_correction.value.trim());
    const ventLevels = ['custom', 'open'].includes($('f-vent').value) || rows.some((r) => r.levelInputs.vent.value.trim());
    for (const cell of document.querySelectorAll('#grid [data-column=abr]')) cell.hidden = !abr;
    for (const cell of document.querySelectorAll('#grid [data-column=vent]')) cell.hidden = !ventLevels;
  }

  // ---------- the test signals ----------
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
    const n = () => [...signalBody.querySelectorAll('tr.signal-row')].indexOf(row) + 1;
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
  // new lines; a pair that is not two numbers goes to the reader as it is.
  function parsePairs(text) {
    return text.split(/[,;\n]+/).map((p) => p.trim()).filter(Boolean).map((p) => {
      const [f, level, ...rest] = p.split(/[\s:=]+/);
      return rest.length === 0 && level !== undefined ? { frequency: value(f), level: value(level) } : { frequency: value(p), level: '' };
    });
  }
  const pairsText = (levels) => (levels ?? []).map((e) => `${e.frequency} ${e.level}`).join(', ');
  // A file of lines "frequency,level" (or separated by spaces, tabs or
  // semicolons); lines that do not start with a number (a header) are skipped.
  const filePairs = (text) => text.split(/\r?\n/).map((l) => l.trim().split(/[\s,;\t]+/))
    .filter((cells) => cells.length >= 2 && /^\d/.test(cells[0])).map((cells) => `${cells[0]} ${cells[1]}`).join(', ');

  const measuredBody = $('measured').tBodies[0];
  function addMeasuredRow(name = '', levels = []) {
    const row = el('tr', { class: 'measured-row' });
    const msgRow = el('tr', { class: 'msg-row' }, el('td', { colspan: '4', class: 'msg' }));
    const signal = el('input', { type: 'text', class: 'meas-signal', list: 'signal-names', value: name });
    const pairs = el('input', { type: 'text', class: 'meas-levels', value: pairsText(levels) });
    const file = el('input', { type: 'file', class: 'meas-file', accept: '.csv,.txt,text/plain,text/csv' });
    const remove = el('button', { type: 'button', class: 'remove' }, '×');
    row.append(el('td', {}, signal), el('td', {}, pairs), el('td', {}, file), el('td', {}, remove));
    const n = () => [...measuredBody.querySelectorAll('tr.measured-row')].indexOf(row) + 1;
    row.relabel = () => {
      signal.setAttribute('aria-label', `Measured response ${n()}: signal`);
      pairs.setAttribute('aria-label', `Measured response ${n()}: levels`);
      file.setAttribute('aria-label', `Measured response ${n()}: load from a file`);
      remove.setAttribute('aria-label', `Remove measured response ${n()}`);
    };
    Object.assign(row, { msgRow, signal, pairs });
    file.addEventListener('change', async () => {
      if (!file.files[0]) return;
      pairs.value = filePairs(await file.files[0].text());
      refit();
    });
    remove.addEventListener('click', () => {
      row.remove();
      msgRow.remove();
      measuredRows().forEach((r) => r.relabel());
      refit();
      $('add-measured').focus();
    });
    measuredBody.append(row, msgRow);
    row.relabel();
    return row;
  }
  const measuredRows = () => [...measuredBody.querySelectorAll('tr.measured-row')];
  const pointerToken = (key) => key.replace(/~/g, '~0').replace(/\//g, '~1');

  // ---------- form -> client document ----------
  // Returns the document and, for every JSON pointer it holds (and those the
  // reader may name when a value is missing), the control that made it.
  function clientDocument() {
    const doc = {};
    const at = new Map();
    const set = (obj, key, v, path, control) => {
      if (v !== undefined) obj[key] = v;
      at.set(path, control);
    };
    const text = (id) => $(id).value.trim();
    const optional = (id) => (text(id) === '' ? undefined : text(id));

    set(doc, 'id', optional('f-id'), '/id', $('f-id'));
    set(doc, 'age_months', text('f-age') === '' ? undefined : value($('f-age').value), '/age_months', $('f-age'));
    set(doc, 'client_type', optional('f-client-type'), '/client_type', $('f-client-type'));
    if ($('f-binaural').checked) set(doc, 'binaural', true, '/binaural', $('f-binaural'));

    const assessment = {};
    set(doc, 'assessment', assessment, '/assessment', $('f-transducer'));
    set(assessment, 'transducer', optional('f-transducer'), '/assessment/transducer', $('f-transducer'));
    set(assessment, 'unit', optional('f-unit'), '/assessment/unit', $('f-unit'));
    const levelLists = {};
    for (const [key] of LEVEL_COLUMNS) {
      const list = [];
      const base = key === 'vent' ? '/hearing_aid/vent/levels' : `/assessment/${key}`;
      at.set(base, $('grid-msg'));
      for (const row of gridRows()) {
        const cell = row.levelInputs[key];
        if (cell.value.trim() === '') continue;
        const i = list.length;
        list.push({ frequency: value(row.freq.value), level: value(cell.value) });
        at.set(`${base}/${i}`, cell);
        at.set(`${base}/${i}/frequency`, row.freq);
        at.set(`${base}/${i}/level`, cell);
      }
      levelLists[key] = list;
    }
    // Thresholds are required: the reader says so when there are none.
    if (levelLists.thresholds.length > 0) assessment.thresholds = levelLists.thresholds;
    for (const key of ['ucl', 'bone_conduction', 'abr_correction']) {
      if (levelLists[key].length > 0) assessment[key] = levelLists[key];
    }

    const aid = {};
    at.set('/hearing_aid', $('f-style'));
    set(aid, 'style', optional('f-style'), '/hearing_aid/style', $('f-style'));
    set(aid, 'circuit', optional('f-circuit'), '/hearing_aid/circuit', $('f-circuit'));
    const channels = text('f-channels');
    at.set('/hearing_aid/channels', $('f-channels'));
    if (channels !== '') {
      const parts = channels.split(/[\s,;]+/).filter(Boolean);
      aid.channels = parts.length === 1 && !/[,;]/.test(channels) ? value(parts[0]) : parts.map(value);
      if (Array.isArray(aid.channels)) aid.channels.forEach((_, i) => at.set(`/hearing_aid/channels/${i}`, $('f-channels')));
    }
    const vent = optional('f-vent');
    at.set('/hearing_aid/vent', $('f-vent'));
    at.set('/hearing_aid/vent/type', $('f-vent'));
    if (vent !== undefined) {
      aid.vent = ['custom', 'open'].includes(vent) || levelLists.vent.length > 0
        ? { type: vent, ...(levelLists.vent.length > 0 ? { levels: levelLists.vent } : {}) }
        : vent;
    }
    set(aid, 'program', optional('f-program'), '/hearing_aid/program', $('f-program'));
    if (Object.keys(aid).length > 0) doc.hearing_aid = aid;

    const signals = [];
    at.set('/signal', $('add-signal'));
    signalRows().forEach((row, i) => {
      const s = { type: row.type.value };
      const path = `/signal/${i}`;
      if (row.effort.value) s.effort = row.effort.value;
      if (row.level.value.trim() !== '') s.level = value(row.level.value);
      if (row.label.value !== '') s.label = row.label.value;
      at.set(path, row.type);
      at.set(`${path}/type`, row.type);
      at.set(`${path}/effort`, row.effort);
      at.set(`${path}/level`, row.level);
      at.set(`${path}/label`, row.label);
      signals.push(s);
    });
    if (signals.length > 0) doc.signal = signals;
    set(doc, 'format', optional('f-format'), '/format', $('f-format'));

    const measured = {};
    at.set('/measured', $('add-measured'));
    for (const row of measuredRows()) {
      const name = row.signal.value;
      if (name.trim() === '' && row.pairs.value.trim() === '') continue;
      const path = `/measured/${pointerToken(name)}`;
      measured[name] = parsePairs(row.pairs.value);
      at.set(path, row.signal);
      measured[name].forEach((_, i) => {
        for (const tail of ['', '/frequency', '/level']) at.set(`${path}/${i}${tail}`, row.pairs);
      });
    }
    if (Object.keys(measured).length > 0) doc.measured = measured;

    // The fields the form does not show, merged in as they are.
    let extraProblem = null;
    const extra = $('f-extra').value.trim();
    if (extra !== '') {
      let fields = null;
      try {
        fields = JSON.parse(extra);
      } catch (e) {
        extraProblem = `not JSON: ${e.message}`;
      }
      if (fields !== null && (typeof fields !== 'object' || Array.isArray(fields))) extraProblem = 'expected one JSON object';
      else if (fields !== null) {
        for (const [key, v] of Object.entries(fields)) {
          if (key in doc) {
            extraProblem = `"${key}" is set in the form above`;
            break;
          }
          doc[key] = v;
          at.set(`/${key}`, $('f-extra'));
        }
      }
    }
    return { doc, at, extraProblem };
  }

  // ---------- client document -> form ----------
  function fillForm(doc, id) {
    $('f-id').value = doc.id ?? id;
    $('f-age').value = levelText(doc.age_months);
    $('f-client-type').value = doc.client_type ?? '';
    $('f-binaural').checked = doc.binaural === true;
    const a = doc.assessment ?? {};
    $('f-transducer').value = a.transducer ?? '';
    $('f-unit').value = a.unit ?? '';
    const aid = doc.hearing_aid ?? {};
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
    gridBody.replaceChildren();
    for (const f of [...byFrequency.keys()].sort((x, y) => x - y)) addGridRow(f, byFrequency.get(f));
    $('f-style').value = aid.style ?? '';
    $('f-circuit').value = aid.circuit ?? '';
    $('f-channels').value = Array.isArray(aid.channels) ? aid.channels.join(', ') : levelText(aid.channels);
    $('f-vent').value = typeof vent === 'object' ? vent.type : vent;
    $('f-program').value = aid.program ?? '';
    signalBody.replaceChildren();
    const signals = doc.signal === undefined ? [] : Array.isArray(doc.signal) ? doc.signal : [doc.signal];
    for (const s of signals) addSignalRow(s);
    $('f-format').value = doc.format ?? '';
    measuredBody.replaceChildren();
    const measured = doc.measured !== null && typeof doc.measured === 'object' ? doc.measured : {};
    for (const [name, levels] of Object.entries(measured)) addMeasuredRow(name, levels);
    const shown = new Set(['id', 'age_months', 'client_type', 'binaural', 'assessment', 'hearing_aid', 'signal', 'format', 'measured']);
    const rest = Object.fromEntries(Object.entries(doc).filter(([k]) => !shown.has(k)));
    $('f-extra').value = Object.keys(rest).length > 0 ? JSON.stringify(rest, null, 2) : '';
    showColumns();
  }

  // ---------- messages ----------
  function clearMessages() {
    for (const c of document.querySelectorAll('[aria-invalid=true]')) c.removeAttribute('aria-invalid');
    for (const m of document.querySelectorAll('#form .msg')) m.textContent = '';
    for (const c of document.querySelectorAll('[data-error-described]')) {
      c.setAttribute('aria-describedby', c.dataset.errorDescribed);
      delete c.dataset.errorDescribed;
    }
  }

  // The message slot beside a control: its row's message row in a table, else
  // the .msg of its field (made when missing).
  function slotOf(control) {
    const row = control.closest('tr.level-row, tr.signal-row, tr.measured-row');
    if (row) return row.msgRow.querySelector('.msg');
    if (control.id === 'grid-msg' || control.id === 'f-extra' || control.id === 'f-load') return $(`${control.id === 'grid-msg' ? 'grid' : control.id}-msg`);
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

  const status = (text, bad = false) => {
    $('status').textContent = text;
    $('status').classList.toggle('bad', bad);
  };

  // ---------- fitting ----------
  function refit() {
    if (!kelvra) return;
    const start = performance.now();
    showColumns();
    clearMessages();
    const { doc, at, extraProblem } = clientDocument();
    if (extraProblem) {
      showMessage($('f-extra'), extraProblem);
      return stale();
    }
    const text = JSON.stringify(doc, null, 2) + '\n';
    const id = doc.id ?? defaultId;
    const r = kelvra.fit(text, defaultId, false);
    if (!r.ok) {
      for (const e of JSON.parse(r.errors)) {
        const control = controlFor(at, e.path);
        if (control) showMessage(control, e.message);
        else $('form-msg').textContent = e.path ? `${e.path}: ${e.message}` : e.message;
      }
      return stale();
    }
    lastGood = { text, id, result: r, client: JSON.parse(r.client), reports: JSON.parse(r.reports) };
    render();
    const ms = performance.now() - start;
    timings.refits.push(ms);
    if (timings.firstSplogram === undefined) timings.firstSplogram = performance.now();
    status(`Fitted in ${ms.toFixed(1)} ms.`);
  }

  function stale() {
    $('splogram').classList.toggle('stale', lastGood !== null);
    $('targets').classList.toggle('stale', lastGood !== null);
    for (const b of ['dl-json', 'dl-csv', 'dl-svg']) $(b).disabled = true;
    status(lastGood ? 'Correct the marked field: the SPLogram and the table show the last valid client.' : 'Correct the marked field.', true);
  }

  function render() {
    const { result, client, reports } = lastGood;
    $('splogram').innerHTML = result.svg.replace(/^<\?xml[^>]*>\s*/, '');
    $('splogram').classList.remove('stale');
    $('targets').classList.remove('stale');
    for (const b of ['dl-json', 'dl-csv', 'dl-svg']) $(b).disabled = false;
    // The defaults the reader chose, named in each select's "default" entry.
    for (const select of document.querySelectorAll('select[data-default]')) {
      const word = client[select.dataset.default];
      select.options[0].textContent = word ? `default (${word})` : 'default';
    }
    const age = client.age_months;
    $('f-age-hint').textContent = `${Math.floor(age / 12)} years ${age % 12} months`;
    renderTable(reports, client);
    renderVerification(reports);
    $('signal-names').replaceChildren(...client.signals.map((label) => el('option', { value: label })));
  }

  // The SII of every signal and, for a measured response, its deviation
  // summary: the values kelvra-fit's table shows under the targets.
  function renderVerification(reports) {
    const columns = [
      ['SII unaided', 'sii_unaided', 3], ['SII aided', 'sii_aided', 3], ['SII measured', 'sii_measured', 3],
      ['RMS deviation', 'deviation_rms', 1], ['Largest deviation', 'deviation_largest', 1],
      ['Within 5 dB', 'deviation_within_5db', 0], ['Bands', 'deviation_bands', 0],
    ];
    const table = $('verification');
    table.replaceChildren();
    const head = el('tr', {}, el('th', { scope: 'col' }, 'Signal'));
    for (const [title] of columns) head.append(el('th', { scope: 'col' }, title));
    table.append(el('thead', {}, head));
    const body = el('tbody');
    for (const s of reports.signals) {
      const tr = el('tr', {}, el('th', { scope: 'row' }, s.signal));
      for (const [, key, decimals] of columns) {
        const v = s[key];
        const level = typeof v === 'object' && v !== null ? v.level : v;
        const text = level === undefined ? '-' : level.toFixed(decimals) + (typeof v === 'object' ? ` at ${v.frequency} Hz` : '');
        const td = el('td', { 'data-quantity': `${key}@${s.signal}` }, text);
        if (level !== undefined) td.dataset.level = String(level);
        tr.append(td);
      }
      body.append(tr);
    }
    table.append(body);
    table.append(el('caption', {}, 'ANSI S3.5-1997, band importance of average speech, in quiet: unaided the signal in the ' +
      'sound field, aided raised by the insertion-gain targets, measured by the gain a measured response gives. ' +
      'Deviations (measured minus target, dB) over 500-4000 Hz; by frequency in the targets table.'));
  }

  // The targets table: the columns of kelvra-fit's table.
  function renderTable(reports, client) {
    const ref = reports.signals[client.reference_signal];
    const columns = [
      ['Threshold', 'dB SPL', reports.assessment.threshold, 'threshold'],
      ['UCL', 'dB SPL', reports.assessment.ucl_spl, 'ucl_spl'],
      ...reports.signals.map((s) => [s.signal, s.reports.targets?.unit ?? '', s.reports.targets, `targets@${s.signal}`]),
      ...reports.signals.filter((s) => s.reports.deviation)
        .map((s) => [`${s.signal}, measured − target`, 'dB', s.reports.deviation, `deviation@${s.signal}`]),
    ];
    if (ref) {
      for (const [title, key] of [['BOLT', 'bolt'], ['CT', 'compression_threshold'], ['ET', 'expansion_threshold'], ['CR', 'compression_ratio']])
        columns.push([title, ref.reports[key]?.unit ?? '', ref.reports[key], `${key}@${ref.signal}`]);
    }
    const frequencies = new Set();
    for (const [, , q] of columns) for (const e of q?.levels ?? []) frequencies.add(e.frequency);
    const table = $('targets');
    table.replaceChildren();
    const head = el('tr', {}, el('th', { scope: 'col' }, 'Hz'));
    for (const [title, unit] of columns) head.append(el('th', { scope: 'col' }, title, el('br'), el('span', { class: 'note' }, unit)));
    table.append(el('thead', {}, head));
    const body = el('tbody');
    for (const f of [...frequencies].sort((x, y) => x - y)) {
      const tr = el('tr', {}, el('th', { scope: 'row' }, String(f)));
      for (const [, , q, name] of columns) {
        const e = q?.levels.find((x) => x.frequency === f);
        const td = el('td', { 'data-quantity': name, 'data-frequency': String(f) }, e ? e.level.toFixed(1) : '-');
        if (e) td.dataset.level = String(e.level);
        tr.append(td);
      }
      body.append(tr);
    }
    table.append(body);
    table.append(el('caption', {}, `Targets as ${reports.format}` +
      (ref ? `; BOLT, CT (compression threshold), ET (expansion threshold) in dB SPL and CR (compression ratio) for ${ref.signal}.` : '.')));
  }

  // ---------- downloads ----------
  function download(name, type, text) {
    const url = URL.createObjectURL(new Blob([text], { type }));
    const a = el('a', { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
  const fileStem = (id) => id.replace(/[^\w.-]+/g, '_') || 'client';

  // ---------- start ----------
  const EXAMPLE = {
    id: 'adult-sloping-bte', age_months: 720, binaural: true,
    assessment: { transducer: 'insert-foamtip', unit: 'HL', thresholds: [
      { frequency: 250, level: 20 }, { frequency: 500, level: 25 }, { frequency: 1000, level: 35 },
      { frequency: 2000, level: 50 }, { frequency: 3000, level: 60 }, { frequency: 4000, level: 65 },
      { frequency: 6000, level: 70 }] },
    hearing_aid: { style: 'bte', circuit: 'compression', channels: 4, vent: '2mm', program: 'standard' },
    format: 'real-ear-spl',
  };

  async function hexDigest(bytes) {
    if (!window.crypto?.subtle) return null;
    const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return [...d].map((b) => b.toString(16).padStart(2, '0')).join('');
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
      for (const s of document.querySelectorAll('#form select[data-vocabulary]')) fillSelect(s);
      fillForm(EXAMPLE, EXAMPLE.id);
      refit();
      const digest = await hexDigest(bytes);
      $('about').textContent = `Kelvra ${kelvra.version()} (API level ${kelvra.apiLevel()}), data file kelvra.dat: ` +
        `${bytes.length.toLocaleString('en')} bytes` + (digest ? `, SHA-256 ${digest}` : '') + '.';
    } catch (e) {
      const local = location.protocol === 'file:'
        ? ' Opened as a file, the page cannot read its kelvra.wasm and kelvra.dat: serve the folder (for example python3 -m http.server) and open it over http://127.0.0.1.'
        : '';
      $('about').textContent = `The page could not start: ${e.message ?? e}.${local}`;
      console.error(e.stack ?? e);
      status('Not ready.', true);
    }
  }

  $('form').addEventListener('input', (e) => {
    if (e.target.id !== 'f-load' && !e.target.classList.contains('meas-file')) refit();
  });
  $('form').addEventListener('submit', (e) => e.preventDefault());
  $('add-row').addEventListener('click', () => {
    addGridRow().freq.focus();
    relabelRows();
  });
  $('add-signal').addEventListener('click', () => {
    addSignalRow().type.focus();
    refit();
  });
  $('add-measured').addEventListener('click', () => {
    addMeasuredRow().signal.focus();
  });
  $('f-load').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file || !kelvra) return;
    const text = await file.text();
    const stem = file.name.replace(/\.[^.]*$/, '');
    const r = kelvra.fit(text, stem, false);
    $('f-load-msg').textContent = '';
    if (!r.ok) {
      // The form keeps what it holds; the file's problem is named.
      const [err] = JSON.parse(r.errors);
      $('f-load-msg').textContent = `${file.name}: ${err.path ? `${err.path}: ` : ''}${err.message}`;
      status(`${file.name} was not loaded.`, true);
      return;
    }
    defaultId = stem;
    fillForm(JSON.parse(text), stem);
    refit();
    status(`Loaded ${file.name}.`);
  });
  $('dl-client').addEventListener('click', () => {
    const { doc } = clientDocument();
    download(`${fileStem(doc.id ?? defaultId)}.json`, 'application/json', JSON.stringify(doc, null, 2) + '\n');
  });
  $('dl-json').addEventListener('click', () => download(`${fileStem(lastGood.id)}-results.json`, 'application/json', lastGood.result.reports));
  $('dl-csv').addEventListener('click', () =>
    download(`${fileStem(lastGood.id)}-results.csv`, 'text/csv', kelvra.fit(lastGood.text, defaultId, true).csv));
  $('dl-svg').addEventListener('click', () => download(`${fileStem(lastGood.id)}-splogram.svg`, 'image/svg+xml', lastGood.result.svg));

  start();
}
