// MYPUTS and the console model on arbitrary bytes and counts, in a model-only window of a fuzzed
// size, mixed with moves, clears, attributes and progress bars: nothing is written outside the
// window (the sanitizers see the cells' bounds) and the cursor never leaves it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/console_testing.h"
#include "screen/myputs.h"
#include "screen/status_bar.h"

namespace {

void CHECK_CURSOR(const char* after) {
  const int x = CONSOLE_CURSOR_X();
  const int y = CONSOLE_CURSOR_Y();
  if (x < 1 || x > CONSOLE_COLUMNS() || y < 1 || y > CONSOLE_ROWS()) {
    std::fprintf(stderr, "cursor (%d,%d) outside the %dx%d window after %s\n", x, y,
                 CONSOLE_COLUMNS(), CONSOLE_ROWS(), after);
    std::abort();
  }
}

// A coordinate near the window (so that many moves are kept), or any int at all.
int COORDINATE(FuzzedDataProvider& provider, int side) {
  if (provider.ConsumeBool()) return provider.ConsumeIntegralInRange<int>(-2, side + 2);
  return provider.ConsumeIntegral<int>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  // Sizes below 1 are raised to 1; the upper bounds keep each run fast.
  const int columns = provider.ConsumeIntegralInRange<int>(-1, 200);
  const int rows = provider.ConsumeIntegralInRange<int>(-1, 60);
  CONSOLE_RESET_FOR_TESTS(columns, rows);
  if (CONSOLE_COLUMNS() != std::max(columns, 1) || CONSOLE_ROWS() != std::max(rows, 1)) {
    std::abort();
  }
  CHECK_CURSOR("the reset");

  while (provider.remaining_bytes() > 0) {
    switch (provider.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
      case 1:
      case 2: {
        // A message text ends at its first NUL, as the program's texts do.
        const std::string text = provider.ConsumeRandomLengthString(700);
        const int count = provider.ConsumeBool() ? provider.ConsumeIntegralInRange<int>(-2, 90)
                                                 : provider.ConsumeIntegral<int>();
        MYPUTS(text.c_str(), count);
        CHECK_CURSOR("MYPUTS");
        break;
      }
      case 3: {
        // Through the formatter, which cuts its result at 511 bytes.
        const std::string text = provider.ConsumeRandomLengthString(700);
        MYPUTS(FORMAT("%s", text.c_str()), 0);
        CHECK_CURSOR("MYPUTS of FORMAT");
        break;
      }
      case 4: {
        const int column = COORDINATE(provider, CONSOLE_COLUMNS());
        GOTOXY(column, COORDINATE(provider, CONSOLE_ROWS()));
        CHECK_CURSOR("GOTOXY");
        break;
      }
      case 5:
        CLRSCR();
        CHECK_CURSOR("CLRSCR");
        break;
      case 6:
        TEXTATTR(provider.ConsumeIntegral<int>());
        CONSOLE_PUT_BYTE(provider.ConsumeIntegral<uint8_t>());
        CHECK_CURSOR("CONSOLE_PUT_BYTE");
        break;
      case 7: {
        // The bar at places and of lengths the window may not hold; the fraction, the cells
        // already filled and the place stay within what a caller can hand it.
        const int length = provider.ConsumeIntegralInRange<int>(0, 120);
        const float fraction = provider.ConsumeProbability<float>();
        const int x = provider.ConsumeIntegralInRange<int>(-2, 300);
        const int y = provider.ConsumeIntegralInRange<int>(-2, 300);
        const int last_fill = provider.ConsumeIntegralInRange<int>(0, length);
        const int border = provider.ConsumeBool() ? 1 : 0;
        const int fill = provider.ConsumeBool() ? 1 : 0;
        const int filled = STATUS_BAR(length, fraction, x, y, provider.ConsumeBool() ? 1 : 0,
                                      last_fill, border, fill);
        if (filled < last_fill || filled > std::max(length, last_fill)) std::abort();
        CHECK_CURSOR("STATUS_BAR");
        break;
      }
    }
  }
  return 0;
}
