#include "terminalwords.h"

#include "messagebox.h"
#include "terminaltext.h"

#include <string_view>

namespace {

// The labels as the Qt boxes have them, by result.
std::string_view LABELOF(std::int32_t RESULT, LANGUAGE SPOKEN) {
    static constexpr std::string_view russian[] = {"",          "OK",         "Отмена", "Прервать",
                                                   "Повторить", "Пропустить", "Да",     "Нет"};
    return SPOKEN == LANGUAGE::RUSSIAN ? russian[RESULT] : BUTTONNAMEOF(RESULT);
}

bool LETTERORDIGIT(char32_t CHARACTER) {
    const char32_t lower = LOWERCASE(CHARACTER);
    return (lower >= 'a' && lower <= 'z') || (CHARACTER >= '0' && CHARACTER <= '9') ||
           (lower >= 0x430 && lower <= 0x45F);
}

// The label's first letter that is not in TAKEN, which then holds it too.
char32_t MNEMONICOF(std::string_view LABEL, std::u32string &TAKEN) {
    for (std::size_t at = 0; at < LABEL.size();) {
        const char32_t letter = LOWERCASE(NEXTCHARACTER(LABEL, at));
        if (LETTERORDIGIT(letter) && TAKEN.find(letter) == std::u32string::npos) {
            TAKEN += letter;
            return letter;
        }
    }
    return 0;
}

// A letter of the labels in UTF-8 (all of them below U+10000).
std::string UTF8OF(char32_t CHARACTER) {
    std::string utf8;
    if (CHARACTER < 0x80) {
        utf8 += static_cast<char>(CHARACTER);
    } else if (CHARACTER < 0x800) {
        utf8 += static_cast<char>(0xC0 | CHARACTER >> 6);
        utf8 += static_cast<char>(0x80 | (CHARACTER & 0x3F));
    } else {
        utf8 += static_cast<char>(0xE0 | CHARACTER >> 12);
        utf8 += static_cast<char>(0x80 | (CHARACTER >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (CHARACTER & 0x3F));
    }
    return utf8;
}

} // namespace

char32_t LOWERCASE(char32_t CHARACTER) {
    if ((CHARACTER >= 'A' && CHARACTER <= 'Z') || (CHARACTER >= 0x410 && CHARACTER <= 0x42F))
        return CHARACTER + 0x20;
    if (CHARACTER >= 0x400 && CHARACTER <= 0x40F)
        return CHARACTER + 0x50; // Ё and the other letters with marks
    return CHARACTER;
}

char32_t UPPERCASE(char32_t CHARACTER) {
    if ((CHARACTER >= 'a' && CHARACTER <= 'z') || (CHARACTER >= 0x430 && CHARACTER <= 0x44F))
        return CHARACTER - 0x20;
    if (CHARACTER >= 0x450 && CHARACTER <= 0x45F)
        return CHARACTER - 0x50;
    return CHARACTER;
}

std::vector<TERMINALBUTTON> TERMINALBUTTONS(std::uint32_t UTYPE, LANGUAGE SPOKEN) {
    std::vector<TERMINALBUTTON> buttons;
    std::u32string taken, englishtaken;
    for (const std::int32_t result : BUTTONSOF(UTYPE)) {
        const std::string_view label = LABELOF(result, SPOKEN);
        buttons.push_back({result, std::string(label), MNEMONICOF(label, taken),
                           MNEMONICOF(LABELOF(result, LANGUAGE::ENGLISH), englishtaken)});
    }
    return buttons;
}

std::string ICONLINE(std::uint32_t UTYPE, LANGUAGE SPOKEN) {
    const bool russian = SPOKEN == LANGUAGE::RUSSIAN;
    switch (UTYPE & MB_ICONMASK) {
    case MB_ICONSTOP:
        return russian ? "(X) Стоп" : "(X) Stop";
    case MB_ICONQUESTION:
        return russian ? "(?) Вопрос" : "(?) Question";
    case MB_ICONEXCLAMATION:
        return russian ? "(!) Внимание" : "(!) Warning";
    case MB_ICONINFORMATION:
        return russian ? "(i) Информация" : "(i) Information";
    }
    return "";
}

std::string KEYSHINT(const std::vector<TERMINALBUTTON> &BUTTONS, std::uint32_t UTYPE,
                     LANGUAGE SPOKEN) {
    std::string hint = SPOKEN == LANGUAGE::RUSSIAN ? "(клавиши: Enter" : "(keys: Enter";
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        hint += ", " + UTF8OF(UPPERCASE(BUTTONS[i].MNEMONIC)) + "/" + std::to_string(i + 1);
        if (BUTTONS[i].RESULT == ESCAPERESULTOF(UTYPE))
            hint += "/Esc";
    }
    return hint + ")";
}

const TERMINALBUTTON *PRESSEDBY(const KEY &PRESSED, const std::vector<TERMINALBUTTON> &BUTTONS,
                                std::uint32_t UTYPE) {
    if (BUTTONS.empty())
        return nullptr;
    if (PRESSED.KIND == KEYKIND::ENTER)
        return &BUTTONS.front();
    if (PRESSED.KIND == KEYKIND::ESCAPE) {
        for (const TERMINALBUTTON &button : BUTTONS)
            if (button.RESULT == ESCAPERESULTOF(UTYPE))
                return &button;
        return nullptr;
    }
    if (PRESSED.KIND != KEYKIND::CHARACTER)
        return nullptr;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i)
        if (PRESSED.CODE == static_cast<char32_t>('1' + i))
            return &BUTTONS[i];
    // The box's own letters first, then the English ones.
    const char32_t letter = LOWERCASE(PRESSED.CODE);
    for (const TERMINALBUTTON &button : BUTTONS)
        if (letter == button.MNEMONIC)
            return &button;
    for (const TERMINALBUTTON &button : BUTTONS)
        if (letter == button.ENGLISHMNEMONIC)
            return &button;
    return nullptr;
}
