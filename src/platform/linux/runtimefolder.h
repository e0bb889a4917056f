// Qt wants a folder of the user's own for run-time files (XDG_RUNTIME_DIR)
// and makes one, in /tmp or where the variable points, when it finds none
// that it can use. The program writes nothing anywhere, so before Qt starts
// it is pointed at such a folder that already exists.
#pragma once

// Leaves XDG_RUNTIME_DIR alone where Qt can use it; otherwise sets it to the
// first usable one of the user's run-time folder, the folder that Qt would
// make in the temporary folder, and the home folder. Where none is usable,
// Qt makes its own, as it would without the program's help.
void GIVEQTARUNTIMEFOLDER();
