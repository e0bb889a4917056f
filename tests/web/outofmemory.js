'use strict';
// The program starts with no memory to spare: before main runs, the heap is
// filled and the browser's memory may not grow, so the program's first
// allocation fails. Once the failure is being thrown, memory may grow again,
// as it would once a large request has been refused, and the run-time can
// make its report.
let starving = false;

// The imports are found by what they are: their names are shortened.
Module.instantiateWasm = (imports, receive) => {
  for (const functions of Object.values(imports)) {
    for (const [name, real] of Object.entries(functions)) {
      if (real === _emscripten_resize_heap) {
        functions[name] = (size) => (starving ? 0 : real(size));
      } else if (real === ___cxa_allocate_exception) {
        functions[name] = (size) => {
          starving = false;
          return real(size);
        };
      }
    }
  }
  WebAssembly.instantiateStreaming(fetch('/boltomozg.wasm'), imports)
    .then((made) => receive(made.instance, made.module));
  return {};
};

Module.onRuntimeInitialized = () => {
  starving = true;
  // Every free block, the largest first; they are never given back.
  for (let size = 1 << 30; size >= 1; size >>= 1) {
    while (_malloc(size)) {
      // taken
    }
  }
};
