// The colour-code writer: sends a message text to the console, turning colour codes into
// attributes and TABs into blanks.
#include "screen/myputs.h"

#include <cstring>

#include "console/console.h"
#include "screen/shown_name.h"
#include "tables/colour_table.h"

namespace {

constexpr int TAB_WIDTH = 5;

}  // namespace

void MYPUTS(const char* string, int count) {
  int loop = 0;
  int actual_loop = 0;
  while (string[loop] != '\0') {
    if (count > 0 && actual_loop > count) break;
    const auto byte = static_cast<unsigned char>(string[loop]);
    if (byte == 0x03) {
      const auto code = static_cast<unsigned char>(string[loop + 1]);
      TEXTATTR(COLOUR_ATTRIBUTE(code));
      if (code == '\0') break;  // a text ending in 0x03 sets the default and stops
      loop += 2;
    } else if (byte == '\t') {
      CPRINTF("     ");
      loop += 1;
      actual_loop += TAB_WIDTH;
    } else {
      CONSOLE_PUT_BYTE(byte);
      loop += 1;
      actual_loop += 1;
    }
  }
  CONSOLE_FLUSH();
}

void MYPUTS_NAME(const char* line, const char* name) {
  const char* conversion = std::strstr(line, "%s");
  if (conversion == nullptr) {
    MYPUTS(line, 0);
    return;
  }
  MYPUTS(FORMAT("%.*s", static_cast<int>(conversion - line), line), 0);
  // The name ends before the last column: a glyph there would wrap the cursor at once.
  std::uint8_t cells[SHOWN_NAME_MAX];
  const int shown = SHOWN_NAME(name, CONSOLE_COLUMNS() - CONSOLE_CURSOR_X(), cells);
  for (int i = 0; i < shown; ++i) CONSOLE_PUT_GLYPH(cells[i]);
  MYPUTS(conversion + 2, 0);
}
