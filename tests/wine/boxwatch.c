/*
 * boxwatch: starts a program, or finds one already started, and reports every
 * message box that it shows, as the box is on screen, for the end-to-end tests.
 *
 *   boxwatch launch APP-HEX CMDLINE-HEX   CreateProcessW(APP, CMDLINE): the
 *                                         exact command line the child sees
 *   boxwatch attach IMAGE                 waits for a process whose file name
 *                                         is IMAGE (e.g. Boltomozg.exe)
 *   boxwatch keep                         starts the desktop, prints "ready",
 *                                         then holds the session until its
 *                                         standard input closes
 *
 * APP-HEX and CMDLINE-HEX are UTF-8 bytes written as hexadecimal digits, so
 * that no quoting of this program's own command line can change them.
 *
 * Output, one line per event on standard output, fields separated by tabs,
 * UTF-8 with \\, \n, \r, \t and \xHH escapes inside the fields:
 *   pid     PID
 *   box     HWND XWINDOW CAPTION TEXT ICON ID:LABEL...
 *           written once the box is visible, the foreground window and its
 *           thread's keyboard focus is inside it; ICON is 1 when it shows an
 *           icon; the buttons are listed left to right
 *   gone    HWND
 *   exit    CODE
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tlhelp32.h>

/* The message text of a standard message box is the static control 0xFFFF. */
#define BOX_TEXT_ID 0xFFFF

static HANDLE out;

static void put_bytes(const char *bytes, size_t length) {
    DWORD written = 0;
    while (length > 0 && WriteFile(out, bytes, (DWORD)length, &written, NULL) && written > 0) {
        bytes += written;
        length -= written;
    }
}

static void put(const char *text) {
    put_bytes(text, strlen(text));
}

/* Writes UTF-16 text as escaped UTF-8: the result never holds a tab or a line break. */
static void put_field(const WCHAR *text) {
    char utf8[8];
    for (; *text; ++text) {
        WCHAR c = *text;
        if (c == L'\\') {
            put("\\\\");
        } else if (c == L'\n') {
            put("\\n");
        } else if (c == L'\r') {
            put("\\r");
        } else if (c == L'\t') {
            put("\\t");
        } else if (c < 0x20) {
            snprintf(utf8, sizeof utf8, "\\x%02x", (unsigned)c);
            put(utf8);
        } else {
            /* A surrogate pair is converted as one character. */
            int units =
                (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) ? 2 : 1;
            int n = WideCharToMultiByte(CP_UTF8, 0, text, units, utf8, sizeof utf8, NULL, NULL);
            put_bytes(utf8, n > 0 ? (size_t)n : 0);
            text += units - 1;
        }
    }
}

/*
 * The window's text in a buffer that the caller frees, or NULL. The caption
 * comes from the window server; a control's text is asked of the box's own
 * thread with WM_GETTEXT, which gives it whole.
 */
static WCHAR *window_text(HWND hwnd, BOOL ask_owner) {
    LRESULT length =
        ask_owner ? SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0) : GetWindowTextLengthW(hwnd);
    WCHAR *text = malloc(((size_t)(length > 0 ? length : 0) + 2) * sizeof(WCHAR));
    if (!text)
        return NULL;
    text[0] = 0;
    if (ask_owner)
        SendMessageW(hwnd, WM_GETTEXT, (WPARAM)length + 1, (LPARAM)text);
    else
        InternalGetWindowText(hwnd, text, (int)length + 1);
    return text;
}

/* Writes the window's text as a field; a text that cannot be read is marked. */
static void put_text(HWND hwnd, BOOL ask_owner) {
    WCHAR *text = hwnd ? window_text(hwnd, ask_owner) : NULL;
    if (text) {
        put_field(text);
        free(text);
    } else {
        put("\\x00missing");
    }
}

struct button {
    HWND hwnd;
    int id;
    LONG left;
};

struct children {
    struct button buttons[8];
    int count;
    int icons;
};

static BOOL CALLBACK collect_child(HWND child, LPARAM param) {
    struct children *found =
        (struct children *)param; // NOLINT(performance-no-int-to-ptr): the callback's own pointer
    WCHAR cls[32];
    RECT rect;
    if (!IsWindowVisible(child) || !GetClassNameW(child, cls, 32))
        return TRUE;
    if (lstrcmpiW(cls, L"Button") == 0 && found->count < 8) {
        GetWindowRect(child, &rect);
        found->buttons[found->count].hwnd = child;
        found->buttons[found->count].id = GetDlgCtrlID(child);
        found->buttons[found->count].left = rect.left;
        found->count++;
    } else if (lstrcmpiW(cls, L"Static") == 0 &&
               (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        found->icons++;
    }
    return TRUE;
}

/* qsort's comparison, of qsort's signature. */
static int by_left(const void *a, const void *b) { // NOLINT(bugprone-easily-swappable-parameters)
    LONG x = ((const struct button *)a)->left, y = ((const struct button *)b)->left;
    return (x > y) - (x < y);
}

static void report_box(HWND box) {
    struct children found;
    char number[64];
    int i;

    memset(&found, 0, sizeof found);
    EnumChildWindows(box, collect_child, (LPARAM)&found);
    qsort(found.buttons, (size_t)found.count, sizeof found.buttons[0], by_left);

    snprintf(number, sizeof number, "box\t%08lx\t%08lx\t", (unsigned long)(ULONG_PTR)box,
             (unsigned long)(ULONG_PTR)GetPropA(box, "__wine_x11_whole_window"));
    put(number);
    put_text(box, FALSE);
    put("\t");
    put_text(GetDlgItem(box, BOX_TEXT_ID), TRUE);
    snprintf(number, sizeof number, "\t%d", found.icons > 0);
    put(number);
    for (i = 0; i < found.count; ++i) {
        snprintf(number, sizeof number, "\t%d:", found.buttons[i].id);
        put(number);
        put_text(found.buttons[i].hwnd, TRUE);
    }
    put("\n");
}

struct search {
    DWORD pid;
    HWND box;
};

static BOOL CALLBACK find_box(HWND hwnd, LPARAM param) {
    struct search *search =
        (struct search *)param; // NOLINT(performance-no-int-to-ptr): the callback's own pointer
    DWORD pid = 0;
    WCHAR cls[16];
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid && IsWindowVisible(hwnd) && GetClassNameW(hwnd, cls, 16) &&
        lstrcmpW(cls, L"#32770") == 0) {
        search->box = hwnd;
        return FALSE;
    }
    return TRUE;
}

/* The box may take keys: it is the foreground window and holds its thread's focus. */
static BOOL takes_keys(HWND box) {
    GUITHREADINFO info;
    DWORD thread = GetWindowThreadProcessId(box, NULL);
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (GetForegroundWindow() != box || !GetGUIThreadInfo(thread, &info))
        return FALSE;
    return info.hwndActive == box && info.hwndFocus &&
           (info.hwndFocus == box || IsChild(box, info.hwndFocus));
}

/* Polls until the process has ended; reports each of its boxes in turn. */
static DWORD watch(HANDLE process, DWORD pid) {
    DWORD code = 0;
    char line[32];
    for (;;) {
        struct search search = {pid, NULL};
        BOOL ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        EnumWindows(find_box, (LPARAM)&search);
        if (search.box) {
            while (IsWindow(search.box) && !takes_keys(search.box))
                WaitForSingleObject(process, 5);
            if (IsWindow(search.box)) {
                report_box(search.box);
                while (IsWindow(search.box))
                    WaitForSingleObject(process, 5);
                snprintf(line, sizeof line, "gone\t%08lx\n", (unsigned long)(ULONG_PTR)search.box);
                put(line);
            }
        } else if (ended) {
            break;
        } else {
            WaitForSingleObject(process, 5);
        }
    }
    GetExitCodeProcess(process, &code);
    snprintf(line, sizeof line, "exit\t%lu\n", (unsigned long)code);
    put(line);
    return code;
}

static WCHAR *from_hex(const char *hex) {
    size_t length = strlen(hex) / 2, i;
    char *bytes = malloc(length + 1);
    WCHAR *wide;
    int units;
    if (!bytes)
        return NULL;
    for (i = 0; i < length; ++i) {
        char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
        bytes[i] = (char)strtoul(pair, NULL, 16);
    }
    bytes[length] = 0;
    units = MultiByteToWideChar(CP_UTF8, 0, bytes, -1, NULL, 0);
    wide = malloc((size_t)(units > 0 ? units : 1) * sizeof(WCHAR));
    if (wide) {
        wide[0] = 0;
        MultiByteToWideChar(CP_UTF8, 0, bytes, -1, wide, units);
    }
    free(bytes);
    return wide;
}

static int launch(const char *app_hex, const char *cmdline_hex) {
    STARTUPINFOW startup;
    PROCESS_INFORMATION info;
    WCHAR *app = from_hex(app_hex), *cmdline = from_hex(cmdline_hex);
    char line[32];
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!app || !cmdline ||
        !CreateProcessW(app, cmdline, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info)) {
        snprintf(line, sizeof line, "error\t%lu\n", (unsigned long)GetLastError());
        put(line);
        return 125;
    }
    snprintf(line, sizeof line, "pid\t%lu\n", (unsigned long)info.dwProcessId);
    put(line);
    CloseHandle(info.hThread);
    return (int)watch(info.hProcess, info.dwProcessId);
}

static DWORD find_process(const char *image) {
    DWORD pid = 0;
    PROCESSENTRY32 entry;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && !pid;
         more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, image) == 0)
            pid = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return pid;
}

static int attach(const char *image) {
    HANDLE process = NULL;
    char line[32];
    DWORD pid = 0;
    while (!process) {
        pid = find_process(image);
        if (pid)
            process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        else
            Sleep(5); /* polling for the process to appear */
    }
    snprintf(line, sizeof line, "pid\t%lu\n", (unsigned long)pid);
    put(line);
    return (int)watch(process, pid);
}

static int keep(void) {
    char buffer[64];
    DWORD got = 0;
    /* Asking for the desktop window starts the session's desktop process now. */
    GetDesktopWindow();
    put("ready\n");
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, NULL) && got > 0)
        ;
    return 0;
}

int main(int argc, char **argv) {
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (argc == 4 && strcmp(argv[1], "launch") == 0)
        return launch(argv[2], argv[3]);
    if (argc == 3 && strcmp(argv[1], "attach") == 0)
        return attach(argv[2]);
    if (argc == 2 && strcmp(argv[1], "keep") == 0)
        return keep();
    put("usage: boxwatch launch APP-HEX CMDLINE-HEX | attach IMAGE | keep\n");
    return 126;
}
