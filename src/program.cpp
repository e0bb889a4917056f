#include "program.h"

#include "messagebox.h"
#include "script/conversation.h"

#include <string_view>

UTF8STRING PARAMSTR1;

namespace {

constexpr std::string_view HELPSWITCH1 = "/?";
constexpr std::string_view HELPSWITCH2 = "/help";

constexpr char ABOUTCAPTION[] = "О программе";
constexpr char ABOUTTEXT[] = "Болтомозг\n"
                             "Версия 2.6.x64\n"
                             "\n"
                             "Придумали и написали разработчики Болтомозга.\n"
                             "Сборки для Windows и Linux – их же работа.\n"
                             "\n"
                             "Особое спасибо автору сценария разговора!";
static_assert(std::string_view(ABOUTTEXT).starts_with(PROGRAM_NAME), "its first line is the name");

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
