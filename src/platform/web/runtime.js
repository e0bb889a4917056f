// Two pieces of the C++ run-time that the browser's exception support lacks,
// for the failure report: the code address where a failure left the program,
// and the type of the failure being handled.
mergeInto(LibraryManager.library, {
  // The byte offset into the .wasm file of the code that called the
  // function at LEVEL, as the browser's stack trace gives it
  // ("wasm-function[12]:0x1a2b"); 0 where the trace has none.
  emscripten_return_address__deps: [],
  emscripten_return_address: function (level) {
    const frames = new Error().stack.split('\n').filter((line) => /wasm-function/.test(line));
    const match = /wasm-function\[\d+\]:0x([0-9a-f]+)/.exec(frames[level + 1] || '');
    return match ? parseInt(match[1], 16) : 0;
  },
  __cxa_current_exception_type__deps: ['$exceptionCaught'],
  __cxa_current_exception_type: function () {
    const caught = exceptionCaught[exceptionCaught.length - 1];
    return caught ? caught.get_exception_info().get_type() : 0;
  },
});
