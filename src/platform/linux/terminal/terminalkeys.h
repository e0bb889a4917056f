// The keys that a terminal sends, each read whole: a character in UTF-8 or in
// the terminal's 8-bit charset, or an escape sequence, one key however many
// bytes it takes.
#pragma once

#include <array>
#include <functional>

enum class KEYKIND {
    CHARACTER,   // a letter, digit or sign: CODE
    ENTER,       // Enter, on the keypad too
    ESCAPE,      // Esc alone
    REDRAW,      // Ctrl+L
    OTHER,       // a key that means nothing to a box: an arrow, a function key, a bad byte
    REPORT,      // a report of the terminal's own (mouse, focus): no key was pressed
    END,         // Ctrl+D, or the end of input
    INTERRUPTED, // a signal came while the reader waited for a key
};

struct KEY {
    KEYKIND KIND = KEYKIND::OTHER;
    char32_t CODE = 0;
};

// What a byte source gives besides a byte.
constexpr int BYTENONE = -1;        // no byte within the time given
constexpr int BYTEEND = -2;         // the end of input, or an error
constexpr int BYTEINTERRUPTED = -3; // a signal came while it waited with no time limit

// One byte within MILLISECONDS (no limit when negative), or one of the above.
using BYTESOURCE = std::function<int(int MILLISECONDS)>;

// How long the rest of a key may take after its first byte: longer than a
// terminal takes to send it, shorter than a person takes to press a key
// after Esc.
constexpr int KEYBYTESWAIT = 50;

// The characters of bytes 0x80 to 0xFF in an 8-bit charset; 0 where none.
using EIGHTBITCHARACTERS = std::array<char32_t, 128>;

class KEYREADER {
  public:
    // EIGHTBIT: the terminal's 8-bit charset, or null where it speaks UTF-8.
    KEYREADER(BYTESOURCE SOURCE, const EIGHTBITCHARACTERS *EIGHTBIT)
        : source(std::move(SOURCE)), eightbit(EIGHTBIT) {}

    // Waits for the next key.
    KEY NEXT();
    // Forgets a byte read ahead: the input was discarded.
    void DISCARD() { pending = BYTENONE; }

  private:
    int BYTE(int MILLISECONDS);
    void UNREAD(int BYTE);
    KEY SINGLE(int BYTE);
    KEY UTF8(int LEAD);
    KEY CONTROLSEQUENCE();
    KEY SS3();

    BYTESOURCE source;
    const EIGHTBITCHARACTERS *eightbit;
    int pending = BYTENONE; // a byte read ahead, or the end of input seen ahead
};
