// The browser's message box: the page's dialog, awaited. The page takes the
// buttons from the program's table (results left to right, and what Esc
// gives), so that every platform shows the same buttons.
#include "messagebox.h"

#include <emscripten.h>

#include <span>

namespace {

// Resolves to the result of the button pressed. Only this function and its
// callers wait for the page: Asyncify instruments them and nothing else.
EM_ASYNC_JS(std::int32_t, PAGEDIALOG,
            (const char *CAPTION, const char *TEXT, std::uint32_t STYLE,
             const std::int32_t *RESULTS, std::size_t COUNT, std::int32_t ESCAPE),
            {
                const results = Array.from(HEAP32.subarray(RESULTS >> 2, (RESULTS >> 2) + COUNT));
                return await Module.showDialog(UTF8ToString(CAPTION), UTF8ToString(TEXT), STYLE,
                                               results, ESCAPE);
            });

} // namespace

std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
    const std::span<const std::int32_t> results = BUTTONSOF(UTYPE);
    if (results.empty())
        return 0;
    return PAGEDIALOG(LPCAPTION, LPTEXT, UTYPE, results.data(), results.size(),
                      ESCAPERESULTOF(UTYPE));
}
