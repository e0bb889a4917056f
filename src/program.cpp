#include "program.h"

#include "messagebox.h"
#include "script/conversation.h"

std::string PARAMSTR1;

namespace {

const std::string HELPSWITCH1 = "/?";
const std::string HELPSWITCH2 = "/help";

const std::string ABOUTCAPTION = "О программе";
const std::string ABOUTTEXT = std::string(PROGRAM_NAME) +
                              "\n"
                              "Версия 2.6.x64\n"
                              "\n"
                              "Придумали и написали разработчики Болтомозга.\n"
                              "Сборки для Windows и Linux – их же работа.\n"
                              "\n"
                              "Особое спасибо автору сценария разговора!";

} // namespace

void PROGRAMMAIN(const ARGUMENTS &ARGS) {
    if (ARGS.COUNT > 0) {
        PARAMSTR1 = ARGS.FIRST;
        // Exact comparisons: same length, same bytes, case counts.
        if (PARAMSTR1 == HELPSWITCH1 || PARAMSTR1 == HELPSWITCH2) {
            MESSAGEBOX(ABOUTCAPTION, ABOUTTEXT, MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    CONVERSATION();
}
