// The fitting page's script, run after the module's loader in kelvra.js.
if (typeof document !== 'undefined') {
  (async () => {
    const status = document.getElementById('status');
    try {
      const kelvra = await createKelvra();
      const data = await fetch('kelvra.dat');
      if (!data.ok) throw new Error(`kelvra.dat: ${data.status} ${data.statusText}`);
      kelvra.FS.mkdir('/data');
      kelvra.FS.writeFile('/data/kelvra.dat', new Uint8Array(await data.arrayBuffer()));
      const problem = kelvra.loadData('/data');
      if (problem) throw new Error(problem);
      const client = document.getElementById('client');
      const draw = () => {
        const r = kelvra.fit(client.value, 'client');
        if (r.ok) document.getElementById('splogram').innerHTML = r.svg.replace(/^<\?xml[^>]*>\s*/, '');
        status.textContent = r.ok ? '' : JSON.parse(r.errors).map((e) => `${e.path}: ${e.message}`).join('\n');
      };
      client.addEventListener('input', draw);
      draw();
    } catch (e) {
      status.textContent = `The page could not start: ${e.message}`;
    }
  })();
}
