'use strict';
// The program's download, started by the page itself as soon as it is read:
// the page holds this script (shipped.py), which runs while the page's other
// scripts are still on their way, so that the program's bytes are in by
// the time its loader asks for them (page.js). Every way of not getting
// them (a dropped or refused request, a missing file) ends in a message
// there. A page opened from disk may fetch nothing and does not try.
const fromDisk = location.protocol === 'file:';
let programBytes = null;
const fetched = fromDisk ? null : fetch('boltomozg.wasm', { credentials: 'same-origin' })
  .then((response) => {
    if (!response.ok) throw new Error(`boltomozg.wasm: HTTP ${response.status}`);
    return response.arrayBuffer();
  })
  .then((bytes) => (programBytes = bytes));
if (fetched) fetched.catch(() => {}); // reported when the loader asks for the program
