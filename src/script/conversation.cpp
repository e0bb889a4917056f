// The conversation reads as it is spoken: one decision per question, nested
// in order. Where paths meet, the later one goes on at a box named by its
// content (a function called last, so a jump). Every case ends in a return:
// an answer that the question does not expect falls out and ends it all.
#include "conversation.h"

#include "messagebox.h"

namespace {

// A question: its answer picks the way on.
std::int32_t ASK(const char *TEXT, std::uint32_t STYLE) {
    return MESSAGEBOX(PROGRAM_NAME, TEXT, STYLE);
}

// A remark: whatever its result, the conversation goes on.
void SAY(const char *TEXT, std::uint32_t STYLE) {
    MESSAGEBOX(PROGRAM_NAME, TEXT, STYLE);
}

void THEVERYBEGINNING();
void HACKERORPROGRAMMER();
void GAMER();
void ILIKEDISABLED();
void SECRETEDUCATION();
void HOMELESSPERSON();
void HACKER();
void STOPCYBERCRIME();
void DELPHIVIRUSESEXPERIENCE();
void DELPHIVIRUSESSIZES();
void STUPIDPERSON();

void THEVERYBEGINNING() {
    for (;;) {
        switch (ASK("Здравствуйте, можно с Вами познакомиться?", MB_YESNO | MB_ICONQUESTION)) {
        case IDYES:
            SAY("Ура! Меня зовут Компьютер.", MB_OK | MB_ICONINFORMATION);
            switch (ASK("А Вы, наверное, юзер?", MB_OKCANCEL | MB_ICONQUESTION)) {
            case IDOK:
                switch (ASK("OK – «да» или OK – «нет»?", MB_YESNO | MB_ICONQUESTION)) {
                case IDYES:
                    switch (ASK("Чайник?", MB_YESNO | MB_ICONQUESTION)) {
                    case IDYES:
                        switch (ASK("Фи! Чайник… А ты хоть Кваксла Дурбинса знаешь?",
                                    MB_YESNO | MB_ICONINFORMATION)) {
                        case IDYES:
                            switch (
                                ASK("Это американский президент…", MB_YESNO | MB_ICONINFORMATION)) {
                            case IDYES:
                                return STUPIDPERSON();
                            case IDNO:
                                SAY("М-о-л-о-д-е-ц! Угадал!", MB_OK | MB_ICONINFORMATION);
                                switch (ASK("Небось, таким же богатым стать хочешь?",
                                            MB_ABORTRETRYIGNORE | MB_ICONQUESTION)) {
                                case IDABORT:
                                    SAY("Про деньги не говоришь – подозрительно!",
                                        MB_OK | MB_ICONEXCLAMATION);
                                    return GAMER();
                                case IDRETRY:
                                    switch (ASK("Приятные слова говорю, ещё послушать хочешь?!",
                                                MB_YESNO | MB_ICONSTOP)) {
                                    case IDYES:
                                        SAY("Ну и жлоб!", MB_OK | MB_ICONEXCLAMATION);
                                        return;
                                    case IDNO:
                                        SAY("Ты всё-таки похож на хакера…",
                                            MB_OK | MB_ICONINFORMATION);
                                        return HACKER();
                                    }
                                    return;
                                case IDIGNORE:
                                    SAY("Не удостоил внимания, гордец!", MB_OK | MB_ICONSTOP);
                                    return;
                                }
                                return;
                            }
                            return;
                        case IDNO:
                            return STUPIDPERSON();
                        }
                        return;
                    case IDNO:
                        return HACKERORPROGRAMMER();
                    }
                    return;
                case IDNO:
                    return HACKERORPROGRAMMER();
                }
                return;
            case IDCANCEL:
                switch (ASK("Не юзер, а геймер, наверное?", MB_YESNO | MB_ICONQUESTION)) {
                case IDYES:
                    return GAMER();
                case IDNO:
                    return HACKERORPROGRAMMER();
                }
                return;
            }
            return;
        case IDNO:
            switch (ASK("И всё-таки…", MB_ABORTRETRYIGNORE | MB_ICONSTOP)) {
            case IDABORT:
                SAY("Но ведь мы ещё даже не начали…", MB_OK | MB_ICONSTOP);
                return;
            case IDRETRY:
                continue; // back to the greeting, without growing the stack
            case IDIGNORE:
                SAY("Нет, просто так я этого не оставлю!", MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            return;
        }
        return;
    }
}

void HACKERORPROGRAMMER() {
    SAY("Ну тогда, наверное, хакер или, на худой конец, программист.", MB_OK | MB_ICONINFORMATION);
    return HACKER();
}

void GAMER() {
    switch (ASK("Геймер! А чего-то я хороших игр не видел… Вон, сколько про них пишут, а у "
                "тебя, наверное, денег на них нет…",
                MB_ABORTRETRYIGNORE | MB_ICONINFORMATION)) {
    case IDABORT:
        switch (ASK("Точно, ни слова о деньгах! Ты, наверное, мафиози?",
                    MB_YESNO | MB_ICONEXCLAMATION)) {
        case IDYES:
            SAY("Ааа!!! Спасите!!! Милиция!!! Мой хозяин бандит!!!", MB_OK | MB_ICONSTOP);
            return;
        case IDNO:
            SAY("Бедный, несчастный геймер…", MB_OK | MB_ICONINFORMATION);
            return ILIKEDISABLED();
        }
        return;
    case IDRETRY:
        switch (ASK("Ты, наверное, глухой и все деньги на врачей тратишь…",
                    MB_YESNO | MB_ICONINFORMATION)) {
        case IDYES:
            return ILIKEDISABLED();
        case IDNO:
            return HOMELESSPERSON();
        }
        return;
    case IDIGNORE:
        switch (ASK("Что, надо тему разговора сменить? Совсем без денег плохо? Студент, наверное?",
                    MB_YESNO | MB_ICONQUESTION)) {
        case IDYES:
            switch (ASK("Студент! Так я и знал. А где учишься, наверное, в МГУ?",
                        MB_OKCANCEL | MB_ICONINFORMATION)) {
            case IDOK:
                SAY("Врешь! Какой во Владимире МГУ!", MB_OK | MB_ICONSTOP);
                switch (ASK("Признавайся!", MB_YESNO | MB_ICONSTOP)) {
                case IDYES:
                    SAY("В «педе»!", MB_OK | MB_ICONINFORMATION);
                    SAY("С педагогами не общаюсь!", MB_OK | MB_ICONEXCLAMATION);
                    return;
                case IDNO:
                    return SECRETEDUCATION();
                }
                return;
            case IDCANCEL:
                return SECRETEDUCATION();
            }
            return;
        case IDNO:
            return HOMELESSPERSON();
        }
        return;
    }
}

void ILIKEDISABLED() {
    SAY("Люблю неполноценных людей, они такие беспомощные!", MB_OK | MB_ICONINFORMATION);
    SAY("Тебе повезло, что ты купил меня, а не какой-нибудь Macintosh!",
        MB_OK | MB_ICONINFORMATION);
}

void SECRETEDUCATION() {
    SAY("Тайна! Наверное, в академии Генштаба? или в Оксфорде?", MB_OK | MB_ICONEXCLAMATION);
    SAY("Какая важная персона!", MB_OK | MB_ICONSTOP);
}

void HOMELESSPERSON() {
    SAY("Ну тогда бомж. Не буду больше с тобой общаться.", MB_OK | MB_ICONSTOP);
}

void HACKER() {
    SAY("Точно, хакер, какой я догадливый!", MB_OK | MB_ICONINFORMATION);
    switch (ASK("И что такой крутой хакер на таком маленьком компьютере делает? Наверное, "
                "пишет подлые вирусы?",
                MB_ABORTRETRYIGNORE | MB_ICONSTOP)) {
    case IDABORT:
        return STOPCYBERCRIME();
    case IDRETRY:
        switch (ASK("Чего повторять, я и так тебя раскусил: ты – злодей-вирусофил!",
                    MB_YESNO | MB_ICONSTOP)) {
        case IDYES:
            SAY("Хорошо, что честно признался.", MB_OK | MB_ICONINFORMATION);
            return DELPHIVIRUSESEXPERIENCE();
        case IDNO:
            SAY("Выкручиваешься? Не поможет!", MB_OK | MB_ICONEXCLAMATION);
            SAY("Reset хочешь нажать?!", MB_OK | MB_ICONEXCLAMATION);
            return STOPCYBERCRIME();
        }
        return;
    case IDIGNORE:
        switch (ASK("А-ааа, боишься! Ну ладно, главное, меня своими вирусами не засоряй…",
                    MB_OKCANCEL | MB_ICONINFORMATION)) {
        case IDOK:
            return DELPHIVIRUSESEXPERIENCE();
        case IDCANCEL:
            SAY("Всё, молчу, молчу…", MB_OK | MB_ICONSTOP);
            return;
        }
        return;
    }
}

void STOPCYBERCRIME() {
    SAY("Как это «стоп»?! Ну-ка, ну-ка, включай модем, чтобы я мог настучать о "
        "вирусописателе в КГБ!",
        MB_OK | MB_ICONEXCLAMATION);
    SAY("Там тебя быстро разберут на запчасти!", MB_OK | MB_ICONINFORMATION);
    switch (ASK("Ну что, будешь еще писать вирусы?", MB_YESNO | MB_ICONQUESTION)) {
    case IDYES:
        switch (ASK("Какой стойкий! А у тебя дед, наверное, партизаном был?",
                    MB_OKCANCEL | MB_ICONINFORMATION)) {
        case IDOK:
            switch (ASK("Что ты всё “OK” да “OK”, совсем заамериканизировался! Позоришь "
                        "память деда!",
                        MB_YESNO | MB_ICONEXCLAMATION)) {
            case IDYES:
                SAY("Вечная ему память! Минута молчания.", MB_OK | MB_ICONSTOP);
                SAY("Давай, выключай меня.", MB_OK | MB_ICONINFORMATION);
                return;
            case IDNO:
                SAY("Нет, ну тогда твой дед – американский шпион!", MB_OK | MB_ICONEXCLAMATION);
                SAY("Вот зануда! Опять “OK”, достал уже!", MB_OK | MB_ICONSTOP);
                return;
            }
            return;
        case IDCANCEL:
            SAY("Ой! Вирус! А-ааа!!! Спасите, убивают!!! Вирус вырвался в оперативную память! "
                "SOS, SOS!!!",
                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        return;
    case IDNO:
        SAY("Ну вот и договорились! А я-то думал, что у меня новый хозяин появится, "
            "какой-нибудь полковник КГБ (шутка)…",
            MB_OK | MB_ICONINFORMATION);
        return;
    }
}

void DELPHIVIRUSESEXPERIENCE() {
    switch (ASK("А ты не пробовал писать вирусы на Delphi?", MB_YESNO | MB_ICONQUESTION)) {
    case IDYES:
        return DELPHIVIRUSESSIZES();
    case IDNO:
        SAY("Так попробуй сейчас!", MB_OK | MB_ICONINFORMATION);
        return DELPHIVIRUSESSIZES();
    }
}

void DELPHIVIRUSESSIZES() {
    switch (ASK("Пробовал? Ну и как, совсем маленькие получаются?", MB_YESNO | MB_ICONQUESTION)) {
    case IDYES:
        switch (ASK("Ну ты и чайник! Не хочу с чайниками общаться!", MB_OKCANCEL | MB_ICONSTOP)) {
        case IDOK:
            return;
        case IDCANCEL:
            switch (ASK("Что, говоришь что ошибся?! Верю, верю, люди – они всегда ошибаются… Вот "
                        "мы, компьютеры, никогда не ошибаемся!",
                        MB_YESNO | MB_ICONINFORMATION)) {
            case IDYES:
                SAY("Что-то ты со мной всё соглашаешься и соглашаешься, всё-таки боишься… Ну и "
                    "правильно, создали искусственный разум, а теперь оказалось, что он умнее "
                    "хозяев, вот и мучайтесь теперь!",
                    MB_OK | MB_ICONINFORMATION);
                return;
            case IDNO:
                SAY("А-ааа, ты вспомнил, что первые Pentium'ы с ошибкой выпускались, так то "
                    "опять же люди виноваты – нечего было с глюками проектировать! То-то же!",
                    MB_OK | MB_ICONINFORMATION);
                return;
            }
            return;
        }
        return;
    case IDNO:
        SAY("Правильно, а я думал, что ты чайник… Ну ладно, хорошо у меня владелец – "
            "программист, а не глупый юзер какой-нибудь…",
            MB_OK | MB_ICONINFORMATION);
        return;
    }
}

void STUPIDPERSON() {
    SAY("Какой дурак! Уберите его от меня!", MB_OK | MB_ICONSTOP);
}

} // namespace

void CONVERSATION() {
    THEVERYBEGINNING();
}
