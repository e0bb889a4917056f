#include "terminalkeys.h"

#include "utf8.h"

#include <string>

namespace {

constexpr int ESC = 0x1B;

bool FINALBYTE(int BYTE) {
    return BYTE >= 0x40 && BYTE <= 0x7E;
}

} // namespace

int KEYREADER::BYTE(int MILLISECONDS) {
    if (!pending.empty()) {
        const int byte = pending.front();
        pending.pop_front();
        return byte;
    }
    return source(MILLISECONDS);
}

// A byte that belongs to the next key, before those read ahead after it; the
// end of input is kept for it too.
void KEYREADER::UNREAD(int BYTE) {
    if (BYTE != BYTENONE && BYTE != BYTEINTERRUPTED)
        pending.push_front(BYTE);
}

KEY KEYREADER::NEXT() {
    int byte = BYTE(-1);
    // Esc and a key within a moment is that key with Alt (as the terminal
    // sends it), which counts as the key; Esc alone is Esc.
    while (byte == ESC) {
        const int next = BYTE(KEYBYTESWAIT);
        if (next == '[')
            return CONTROLSEQUENCE();
        if (next == 'O')
            return SS3();
        if (next < 0) {
            UNREAD(next);
            return {KEYKIND::ESCAPE};
        }
        byte = next;
    }
    return SINGLE(byte);
}

KEY KEYREADER::SINGLE(int BYTE) {
    switch (BYTE) {
    case BYTEEND:
    case 0x04: // Ctrl+D, the end of input as on a line-mode terminal
        return {KEYKIND::END};
    case BYTEINTERRUPTED:
        return {KEYKIND::INTERRUPTED};
    case '\r':
    case '\n':
        return {KEYKIND::ENTER};
    case 0x0C:
        return {KEYKIND::REDRAW};
    }
    if (BYTE < 0x20 || BYTE == 0x7F)
        return {KEYKIND::OTHER};
    if (BYTE < 0x80)
        return {KEYKIND::CHARACTER, static_cast<char32_t>(BYTE)};
    return decode ? DECODEDKEY(BYTE) : UTF8(BYTE);
}

KEY KEYREADER::UTF8(int LEAD) {
    // The bytes that the lead byte announces, decoded as text is.
    const std::size_t length = UTF8LENGTH(static_cast<unsigned char>(LEAD));
    if (length == 0)
        return {KEYKIND::OTHER}; // a byte that starts no character
    std::string bytes(1, static_cast<char>(LEAD));
    while (bytes.size() < length) {
        const int byte = BYTE(KEYBYTESWAIT);
        if (byte < 0x80 || byte > 0xBF) {
            UNREAD(byte);
            return {KEYKIND::OTHER};
        }
        bytes += static_cast<char>(byte);
    }
    std::size_t at = 0;
    const char32_t character = NEXTCHARACTER(bytes, at);
    if (at != bytes.size())
        return {KEYKIND::OTHER}; // an overlong form, a surrogate or beyond U+10FFFF
    return {KEYKIND::CHARACTER, character};
}

// A character of the terminal's charset, a byte at a time, each within a
// moment of the one before, until the charset has a whole one.
KEY KEYREADER::DECODEDKEY(int LEAD) {
    std::string bytes(1, static_cast<char>(LEAD));
    int ended = BYTENONE; // the end of input, where it came first
    for (;;) {
        const DECODED decoded = decode(bytes);
        if (decoded.STATE == DECODING::DONE)
            return {KEYKIND::CHARACTER, decoded.CODE};
        if (decoded.STATE == DECODING::NONE || bytes.size() == CHARACTERBYTES)
            break;
        const int byte = BYTE(KEYBYTESWAIT);
        if (byte < 0) {
            ended = byte;
            break;
        }
        bytes += static_cast<char>(byte);
    }
    // No character: the ASCII bytes after the lead byte (Esc, Enter, a
    // letter, or a digit, which GB18030 may take for a second byte) are keys
    // of their own, read again in order, then the end where it came. Only
    // those: the second bytes of Big5 and Shift_JIS may be ASCII ones, but a
    // byte from 0x80 up belongs to the bad character.
    UNREAD(ended);
    for (std::size_t at = bytes.size(); at-- > 1;)
        if (static_cast<unsigned char>(bytes[at]) < 0x80)
            UNREAD(static_cast<unsigned char>(bytes[at]));
    return {KEYKIND::OTHER};
}

// After Esc [: parameters, intermediates and a final byte, as terminals send
// keys and reports, with the forms that do not follow that rule.
KEY KEYREADER::CONTROLSEQUENCE() {
    int byte = BYTE(KEYBYTESWAIT);
    if (byte == BYTENONE)
        return {KEYKIND::CHARACTER, '['}; // Alt+[
    if (byte == '[') {
        // The Linux console's F1 to F5: Esc [ [ and a letter.
        const int letter = BYTE(KEYBYTESWAIT);
        if (!FINALBYTE(letter))
            UNREAD(letter);
        return {KEYKIND::OTHER};
    }
    if (byte == 'M') {
        // An X10 mouse report: button, column and row, a byte each, of any value.
        for (int i = 0; i < 3; ++i) {
            const int value = BYTE(KEYBYTESWAIT);
            if (value < 0) {
                UNREAD(value);
                break;
            }
        }
        return {KEYKIND::REPORT};
    }
    bool parameters = false;
    for (;; byte = BYTE(KEYBYTESWAIT)) {
        if (FINALBYTE(byte))
            break;
        if (byte == '$') {
            // rxvt ends some keys with $ (Shift+Insert: Esc [ 2 $); elsewhere
            // a final byte comes with it.
            const int next = BYTE(0);
            if (FINALBYTE(next))
                byte = next;
            else
                UNREAD(next);
            break;
        }
        if (byte < 0x20 || byte > 0x3F) {
            UNREAD(byte); // not a byte of the sequence: it was cut short
            return {KEYKIND::OTHER};
        }
        parameters = true;
    }
    // SGR and urxvt mouse reports (Esc [ < 0 ; 3 ; 4 M, Esc [ 32 ; 3 ; 4 M),
    // focus in and out (Esc [ I, Esc [ O).
    if ((byte == 'M' || byte == 'm') && parameters)
        return {KEYKIND::REPORT};
    if ((byte == 'I' || byte == 'O') && !parameters)
        return {KEYKIND::REPORT};
    return {KEYKIND::OTHER};
}

// After Esc O: a final byte, after modifiers where a terminal sends them
// (Esc O 5 A).
KEY KEYREADER::SS3() {
    int byte = BYTE(KEYBYTESWAIT);
    if (byte == BYTENONE)
        return {KEYKIND::CHARACTER, 'O'}; // Alt+Shift+O
    while (byte >= 0x30 && byte <= 0x3F)
        byte = BYTE(KEYBYTESWAIT);
    if (!FINALBYTE(byte)) {
        UNREAD(byte);
        return {KEYKIND::OTHER};
    }
    return {byte == 'M' ? KEYKIND::ENTER : KEYKIND::OTHER}; // M: Enter on the keypad
}
