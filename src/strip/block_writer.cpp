// The block loop's writers: the filter kernel for the plain text, the UTF-8 writer for its glyphs,
// the ANSI and HTML writers for the forms that keep the colours, which write into the output
// layer's buffer in place; and the line ends of each.
#include "strip/block_writer.h"

#include <cstring>

#include "filter/ansi_writer.h"
#include "filter/html_writer.h"
#include "filter/line_ends.h"
#include "filter/strip_block.h"
#include "filter/utf8_writer.h"
#include "platform/files.h"
#include "strip/strip_file.h"

namespace {

// The most a converter writes at once: a block, or the head of a page whose title is the longest
// name the system takes.
static_assert(ANSI_ROOM(STRIP_BLOCK_SIZE) <= OUTPUT_ROOM_MAX);
static_assert(HTML_ROOM(STRIP_BLOCK_SIZE) <= OUTPUT_ROOM_MAX);
// A block's room fits the output's tail, which the writer thread's buffers are filled through.
static_assert(ANSI_ROOM(STRIP_BLOCK_SIZE) <= OUTPUT_TAIL_ROOM);
static_assert(HTML_ROOM(STRIP_BLOCK_SIZE) <= OUTPUT_TAIL_ROOM);
// A UTF-8 glyph takes up to three bytes for each byte of the block.
static_assert(UTF8_ROOM(STRIP_BLOCK_SIZE) <= OUTPUT_ROOM_MAX);
static_assert(UTF8_ROOM(STRIP_BLOCK_SIZE) <= OUTPUT_TAIL_ROOM);
constexpr std::size_t HEAD_ROOM = HTML_START_ROOM_FIXED + FILE_NAME_MAX * HTML_TITLE_BYTE_MAX;
static_assert(HEAD_ROOM <= OUTPUT_ROOM_MAX);

OUTPUT_FORM FORM = OUTPUT_FORM::PLAIN;
bool LF_ALONE_ENDS = false;            // --lf
STRIP_BLOCK_FUNCTION STRIP = nullptr;  // the kernel of the plain forms, taken once at the start
ANSI_WRITER ANSI;
HTML_WRITER HTML;
// --utf8 with CR LF: the glyphs of a block, before the output layer's CR LF.
unsigned char UTF8_TEXT[UTF8_ROOM(STRIP_BLOCK_SIZE)];

// Gives the converter `convert` room for `size` bytes in the output and keeps what it wrote.
template <class CONVERT>
bool CONVERT_INTO(OUTPUT_FILE& output, std::size_t size, CONVERT&& convert) {
  unsigned char* const room = OUTPUT_ROOM(output, size);
  if (room == nullptr) return false;
  OUTPUT_COMMIT(output, static_cast<std::size_t>(convert(room) - room));
  return true;
}

// CONVERT_INTO for a converter that ends its lines in CR LF: with --lf, each CR LF it wrote is
// made LF alone before it is kept.
template <class CONVERT>
bool CONVERT_LINES_INTO(OUTPUT_FILE& output, std::size_t size, CONVERT&& convert) {
  if (!LF_ALONE_ENDS) return CONVERT_INTO(output, size, convert);
  return CONVERT_INTO(output, size, [&](unsigned char* room) {
    return room + LF_ALONE(room, static_cast<std::size_t>(convert(room) - room));
  });
}

}  // namespace

void BLOCK_WRITER_LINE_ENDS(bool lf_alone) {
  LF_ALONE_ENDS = lf_alone;
}

bool BLOCK_WRITER_START(OUTPUT_FILE& output, OUTPUT_FORM form, const char* input_filename) {
  FORM = form;
  switch (form) {
    case OUTPUT_FORM::PLAIN:
    case OUTPUT_FORM::PLAIN_UTF8:
      STRIP = STRIP_BLOCK_KERNEL();
      return true;
    case OUTPUT_FORM::ANSI_UTF8:
      ANSI_START(ANSI, ANSI_CHARSET::UTF8);
      return true;
    case OUTPUT_FORM::ANSI_CP437:
      ANSI_START(ANSI, ANSI_CHARSET::CP437);
      return true;
    case OUTPUT_FORM::HTML:
      // A name longer than any the system takes has been refused before; cut it to fit anyway.
      char title[FILE_NAME_MAX];
      std::strncpy(title, input_filename, sizeof title - 1);
      title[sizeof title - 1] = '\0';
      return CONVERT_LINES_INTO(output, HEAD_ROOM,
                                [&](unsigned char* room) { return HTML_START(HTML, title, room); });
  }
  return true;
}

bool BLOCK_WRITER_BLOCK(OUTPUT_FILE& output, unsigned char* buffer, int bytes_read,
                        int& advance_delete) {
  const auto size = static_cast<std::size_t>(bytes_read);
  switch (FORM) {
    case OUTPUT_FORM::PLAIN: {
      const auto kept = static_cast<std::size_t>(STRIP(buffer, bytes_read, advance_delete));
      if (!LF_ALONE_ENDS) return OUTPUT_WRITE(output, buffer, kept);
      // The kept bytes are the text with LF alone already: they go as they are.
      return CONVERT_INTO(output, kept, [&](unsigned char* room) {
        std::memcpy(room, buffer, kept);
        return room + kept;
      });
    }
    case OUTPUT_FORM::PLAIN_UTF8: {
      // The kernel's bytes, then their glyphs: the kernel drops the codes 16 or 32 bytes at a
      // time, and the glyphs of the ASCII left go 16 at a time.
      const auto kept = static_cast<std::size_t>(STRIP(buffer, bytes_read, advance_delete));
      if (LF_ALONE_ENDS) {
        return CONVERT_INTO(output, UTF8_ROOM(kept),
                            [&](unsigned char* room) { return UTF8_GLYPHS(buffer, kept, room); });
      }
      const unsigned char* const end = UTF8_GLYPHS(buffer, kept, UTF8_TEXT);
      return OUTPUT_WRITE(output, UTF8_TEXT, static_cast<std::size_t>(end - UTF8_TEXT));
    }
    case OUTPUT_FORM::ANSI_UTF8:
    case OUTPUT_FORM::ANSI_CP437:
      return CONVERT_LINES_INTO(output, ANSI_ROOM(size), [&](unsigned char* room) {
        return ANSI_CONVERT(ANSI, buffer, size, room);
      });
    case OUTPUT_FORM::HTML:
      return CONVERT_LINES_INTO(output, HTML_ROOM(size), [&](unsigned char* room) {
        return HTML_CONVERT(HTML, buffer, size, room);
      });
  }
  return true;
}

bool BLOCK_WRITER_FINISH(OUTPUT_FILE& output) {
  switch (FORM) {
    case OUTPUT_FORM::PLAIN:
    case OUTPUT_FORM::PLAIN_UTF8:
      return true;
    case OUTPUT_FORM::ANSI_UTF8:
    case OUTPUT_FORM::ANSI_CP437:
      return CONVERT_INTO(output, ANSI_FINISH_ROOM,
                          [&](unsigned char* room) { return ANSI_FINISH(ANSI, room); });
    case OUTPUT_FORM::HTML:
      return CONVERT_LINES_INTO(output, HTML_FINISH_ROOM,
                                [&](unsigned char* room) { return HTML_FINISH(HTML, room); });
  }
  return true;
}
