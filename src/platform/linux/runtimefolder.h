// Qt wants a folder of the user's own for run-time files (XDG_RUNTIME_DIR)
// and makes one, in /tmp or where the variable points, when it finds none
// that it can use, and leaves it behind. The program leaves nothing, so
// before Qt starts it is pointed at such a folder that already exists, or
// at one of the program's own that goes with the program.
#pragma once

// Leaves XDG_RUNTIME_DIR alone where Qt can use it; otherwise sets it to the
// first usable one of the user's run-time folder, the folder that Qt would
// make in the temporary folder, and the home folder. Where none is usable,
// it makes a private folder in the temporary folder (TMPDIR, or /tmp where
// no folder can be made there), removed on every way out that the process
// sees: its end, a lost display (REMOVEQTRUNTIMEFOLDER) and a signal that
// ends it (not SIGKILL, which nothing sees).
void GIVEQTARUNTIMEFOLDER();

// Removes the folder that GIVEQTARUNTIMEFOLDER made, if it made one; safe in
// a signal handler.
void REMOVEQTRUNTIMEFOLDER();
