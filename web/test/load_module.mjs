// The page's module under Node: kelvra.js and kelvra.wasm from the page's
// folder, its kelvra.dat written to the module's file system and loaded.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

export async function loadModule(pageDir) {
  const require = createRequire(import.meta.url);
  const createKelvra = require(path.resolve(pageDir, 'kelvra.js'));
  // The wasm bytes are handed over: the loader would fetch() a path under Node.
  const kelvra = await createKelvra({ wasmBinary: fs.readFileSync(path.join(pageDir, 'kelvra.wasm')) });
  kelvra.FS.mkdir('/data');
  kelvra.FS.writeFile('/data/kelvra.dat', fs.readFileSync(path.join(pageDir, 'kelvra.dat')));
  const problem = kelvra.loadData('/data');
  if (problem) throw new Error(problem);
  return kelvra;
}
