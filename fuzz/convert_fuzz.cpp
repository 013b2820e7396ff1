// The ANSI and HTML writers over an input cut into blocks at arbitrary places: the ANSI bytes
// must be the model's whatever the cuts, with no ESC but the writer's SGRs, and the page must be
// the same as for the input in one piece, with no "<" but the writer's tags.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/colour_model.h"
#include "support/conversions.h"

namespace {

[[noreturn]] void FAIL(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Every ESC of `out` starts "ESC [ 0" and runs to its "m" over digits and semicolons.
bool ONLY_SGR_ESCAPES(const std::string& out) {
  for (std::size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    if (out.compare(at, 3, "\x1b[0") != 0) return false;
    std::size_t end = at + 3;
    while (end < out.size() && (out[end] == ';' || (out[end] >= '0' && out[end] <= '9'))) ++end;
    if (end == out.size() || out[end] != 'm') return false;
  }
  return true;
}

// Every "<" in the page body opens or closes a span, or closes the page.
bool ONLY_OWN_TAGS(const std::string& page) {
  const std::size_t body = page.find("<pre>\r\n");
  for (std::size_t at = page.find('<', body + 1); at != std::string::npos;
       at = page.find('<', at + 1)) {
    if (page.compare(at, 12, "<span class=") != 0 && page.compare(at, 7, "</span>") != 0 &&
        page.compare(at, 6, "</pre>") != 0 && page.compare(at, 7, "</body>") != 0 &&
        page.compare(at, 7, "</html>") != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<std::size_t> cuts(provider.ConsumeIntegralInRange<std::size_t>(0, 16));
  for (std::size_t& cut : cuts) cut = provider.ConsumeIntegralInRange<std::size_t>(0, 600);
  const std::string input = provider.ConsumeRemainingBytesAsString();

  for (const ANSI_CHARSET charset : {ANSI_CHARSET::UTF8, ANSI_CHARSET::CP437}) {
    const std::string out = CONVERT_ANSI(input, charset, cuts);
    if (out != ANSI_MODEL(input, charset == ANSI_CHARSET::CP437)) FAIL("ANSI differs from model");
    if (!ONLY_SGR_ESCAPES(out)) FAIL("ANSI output has an ESC that is not an SGR of the writer");
  }
  const std::string page = CONVERT_HTML(input, "title", cuts);
  if (page != CONVERT_HTML(input, "title")) FAIL("the page depends on the block cuts");
  if (!ONLY_OWN_TAGS(page)) FAIL("the page has a tag the writer did not write");
  return 0;
}
