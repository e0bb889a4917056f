// The terminal in the box's mode for the time of a box, put back on every way
// out: the signals that end the process, Ctrl+Z and the shell's fg, a stop
// from outside. Its keys come a byte at a time, and a wait for one ends for a
// redraw that a stop asked for.
#pragma once

// For its lifetime, keys one by one and not echoed (Ctrl+C and Ctrl+Z still
// make their signals), with the box drawn on SHOWNON, where a keyboard's end
// of the process puts its newline.
class RAWKEYS {
  public:
    explicit RAWKEYS(int SHOWNON);
    ~RAWKEYS();
    RAWKEYS(const RAWKEYS &) = delete;
    RAWKEYS &operator=(const RAWKEYS &) = delete;

    // False where the terminal took no mode: no box then.
    bool ACTIVE() const { return active; }

  private:
    bool active = false;
};

// The keys that the terminal holds, read and dropped, in the box's mode.
void DISCARDTYPED();

// Whether the box is to be drawn again, once: it was stopped and continued.
bool REDRAWWANTED();

// One byte of standard input within MILLISECONDS, as KEYREADER takes it
// (terminalkeys.h); a wait with no limit ends on a signal.
int TERMINALBYTE(int MILLISECONDS);
