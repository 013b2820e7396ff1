// The block loop's writers: the filter kernel for the plain text, the ANSI and HTML writers for
// the forms that keep the colours.
#include "strip/block_writer.h"

#include <algorithm>
#include <cstring>

#include "convert/ansi_writer.h"
#include "convert/html_writer.h"
#include "filter/strip_block.h"
#include "platform/files.h"
#include "strip/strip_file.h"

namespace {

// The converted form of one block, or the head of a page with the longest title a name can be.
constexpr std::size_t CONVERTED_SIZE = std::max(
    {ANSI_ROOM(STRIP_BLOCK_SIZE), HTML_ROOM(STRIP_BLOCK_SIZE), ANSI_FINISH_ROOM, HTML_FINISH_ROOM});
unsigned char CONVERTED[CONVERTED_SIZE];
unsigned char HEAD[HTML_START_ROOM_FIXED + FILE_NAME_MAX * HTML_TITLE_BYTE_MAX];

OUTPUT_FORM FORM = OUTPUT_FORM::PLAIN;
ANSI_WRITER ANSI;
HTML_WRITER HTML;

OUTPUT_PIECE PIECE(const unsigned char* from, const unsigned char* end) {
  return {from, static_cast<std::size_t>(end - from)};
}

}  // namespace

OUTPUT_PIECE BLOCK_WRITER_START(OUTPUT_FORM form, const char* input_filename) {
  FORM = form;
  switch (form) {
    case OUTPUT_FORM::PLAIN:
      break;
    case OUTPUT_FORM::ANSI_UTF8:
      ANSI_START(ANSI, ANSI_CHARSET::UTF8);
      break;
    case OUTPUT_FORM::ANSI_CP437:
      ANSI_START(ANSI, ANSI_CHARSET::CP437);
      break;
    case OUTPUT_FORM::HTML:
      // A name longer than any the system takes has been refused before; cut it to fit anyway.
      char title[FILE_NAME_MAX];
      std::strncpy(title, input_filename, sizeof title - 1);
      title[sizeof title - 1] = '\0';
      return PIECE(HEAD, HTML_START(HTML, title, HEAD));
  }
  return {nullptr, 0};
}

OUTPUT_PIECE BLOCK_WRITER_BLOCK(unsigned char* buffer, int bytes_read, int& advance_delete) {
  const auto size = static_cast<std::size_t>(bytes_read);
  switch (FORM) {
    case OUTPUT_FORM::PLAIN:
      return {buffer, static_cast<std::size_t>(STRIP_BLOCK(buffer, bytes_read, advance_delete))};
    case OUTPUT_FORM::ANSI_UTF8:
    case OUTPUT_FORM::ANSI_CP437:
      return PIECE(CONVERTED, ANSI_CONVERT(ANSI, buffer, size, CONVERTED));
    case OUTPUT_FORM::HTML:
      return PIECE(CONVERTED, HTML_CONVERT(HTML, buffer, size, CONVERTED));
  }
  return {nullptr, 0};
}

OUTPUT_PIECE BLOCK_WRITER_FINISH() {
  switch (FORM) {
    case OUTPUT_FORM::PLAIN:
      break;
    case OUTPUT_FORM::ANSI_UTF8:
    case OUTPUT_FORM::ANSI_CP437:
      return PIECE(CONVERTED, ANSI_FINISH(ANSI, CONVERTED));
    case OUTPUT_FORM::HTML:
      return PIECE(CONVERTED, HTML_FINISH(HTML, CONVERTED));
  }
  return {nullptr, 0};
}
