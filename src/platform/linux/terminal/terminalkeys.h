// The keys that a terminal sends, each read whole: a character in UTF-8 or in
// the terminal's own charset, or an escape sequence, one key however many
// bytes it takes.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string_view>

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

// What a charset makes of the bytes of a character read so far.
enum class DECODING {
    DONE, // a whole character: CODE
    MORE, // the start of one: the next byte is wanted
    NONE, // no character of the charset
};
struct DECODED {
    DECODING STATE = DECODING::NONE;
    char32_t CODE = 0;
};

// The character of the bytes from 0x80 up that a key sends, in the
// terminal's charset where that is not UTF-8 (terminallocale.h).
using CHARSETDECODER = std::function<DECODED(std::string_view BYTES)>;

// The most bytes that a character takes in a charset of a terminal (UTF-8,
// GB18030, EUC-TW: four).
constexpr std::size_t CHARACTERBYTES = 4;

class KEYREADER {
  public:
    // DECODE: the terminal's charset; none where it speaks UTF-8.
    explicit KEYREADER(BYTESOURCE SOURCE, CHARSETDECODER DECODE = {})
        : source(std::move(SOURCE)), decode(std::move(DECODE)) {}

    // Waits for the next key.
    KEY NEXT();
    // Forgets the bytes read ahead: the input was discarded.
    void DISCARD() { pending.clear(); }

  private:
    int BYTE(int MILLISECONDS);
    void UNREAD(int BYTE);
    KEY SINGLE(int BYTE);
    KEY UTF8(int LEAD);
    KEY DECODEDKEY(int LEAD);
    KEY CONTROLSEQUENCE();
    KEY SS3();

    BYTESOURCE source;
    CHARSETDECODER decode;
    // Bytes read ahead that belong to the next keys, in order, and the end of
    // input where it was seen ahead.
    std::deque<int> pending;
};
