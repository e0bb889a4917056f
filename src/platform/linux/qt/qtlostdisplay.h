// A box whose window or display goes away is a box that could not be shown.
#pragma once

class QDialog;

// From now on (called before Qt starts), a lost connection to the display
// ends the run with exit code 0, as a box that cannot be shown ends it. Qt
// itself ends the process with exit code 1 when the connection breaks, just
// after it says so: this is where it says so.
void ENDRUNWHENDISPLAYLOST();

// What a run that a lost display ends calls before it ends: the program's
// own end is skipped, since Qt's cannot run on a broken connection.
void CALLATLOSTDISPLAY(void (*ATEND)());

// Makes BOX, about to be shown, end with result 0 when another client
// destroys its window; on X any client can, and Qt would wait for the gone
// window for ever.
void ENDWHENWINDOWDESTROYED(QDialog &BOX);
