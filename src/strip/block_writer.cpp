// The block loop's writers: the filter kernel for the plain text, the UTF-8 writer for its glyphs,
// the ANSI and HTML writers for the forms that keep the colours, which write into the output
// layer's buffer in place; and the line ends of each.
#include "strip/block_writer.h"

#include <cstring>

#include "filter/ansi_writer.h"
#include "filter/html_writer.h"
#include "filter/line_ends.h"
#include "filter/sauce_record.h"
#include "filter/strip_block.h"
#include "filter/utf8_writer.h"
#include "platform/file_names.h"
#include "platform/file_times.h"
#include "platform/files.h"
#include "screen/safe_text.h"
#include "strip/standard_stream.h"
#include "strip/strip_file.h"
#include "strip/strip_messages.h"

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
// The title is cut to a name's most bytes, and the generator's text to GENERATOR_MAX.
constexpr std::size_t GENERATOR_MAX = 64;
constexpr std::size_t HEAD_ROOM =
    HTML_START_ROOM_FIXED + (FILE_NAME_MAX + GENERATOR_MAX) * HTML_TITLE_BYTE_MAX;
static_assert(HEAD_ROOM <= OUTPUT_ROOM_MAX);
static_assert(ANSI_FINISH_ROOM + SAUCE_SIZE <= OUTPUT_ROOM_MAX);

bool LF_ALONE_ENDS = false;  // --lf, for the outputs started from now on
// --utf8 with CR LF: the glyphs of a block, before the output layer's CR LF; scratch, which no
// block leaves anything in.
unsigned char UTF8_TEXT[UTF8_ROOM(STRIP_BLOCK_SIZE)];

// Gives the converter `convert` room for `size` bytes in the output and keeps what it wrote.
template <class CONVERT>
bool CONVERT_INTO(BLOCK_WRITER& writer, OUTPUT_FILE& output, std::size_t size, CONVERT&& convert) {
  unsigned char* const room = OUTPUT_ROOM(output, size);
  if (room == nullptr) return false;
  const auto length = static_cast<std::size_t>(convert(room) - room);
  writer.written += length;
  OUTPUT_COMMIT(output, length);
  return true;
}

// The record's title and date for the input `input_filename`, open as `input_handle`: the title
// given, else the base name without its extension; the modification date of a named input, else
// (standard input, or a file whose times the system does not tell) today's, both in UTC.
void START_SAUCE(BLOCK_WRITER& writer, const char* input_filename, int input_handle) {
  const char* title = BLOCK_WRITER_EXTRAS.sauce_title;
  std::size_t length = 0;
  const bool named = !NAMES_STANDARD_STREAM(input_filename);
  if (title != nullptr) {
    length = std::strlen(title);
  } else if (named) {
    title = FILE_BASE_NAME(input_filename);
    length = SAUCE_TITLE_LENGTH(title);
  } else {
    title = "";
  }
  length = length < SAUCE_TITLE_SIZE ? length : SAUCE_TITLE_SIZE;
  std::memcpy(writer.sauce_title, title, length);
  FILE_TIMES times{};
  const FILE_TIME date =
      named && FILE_TIMES_OF(input_handle, times) ? times.modified : FILE_TIME_NOW();
  writer.sauce_start = SAUCE_FIELDS{writer.sauce_title, length, SAUCE_DATE_OF(date.seconds), 0, 0};
}

// The page's title, made safe: --title, else the input's base name ("standard input" for it),
// with each byte that is no part of valid UTF-8 and each control byte shown as its glyph.
void PAGE_TITLE(const char* input_filename, char* title, std::size_t size) {
  const char* text = BLOCK_WRITER_EXTRAS.title;
  if (text == nullptr) {
    text = NAMES_STANDARD_STREAM(input_filename) ? STANDARD_INPUT_NAME
                                                 : FILE_BASE_NAME(input_filename);
  }
  SAFE_TEXT_INTO(text, title, size);
}

// CONVERT_INTO for a converter that ends its lines in CR LF: with --lf, each CR LF it wrote is
// made LF alone before it is kept.
template <class CONVERT>
bool CONVERT_LINES_INTO(BLOCK_WRITER& writer, OUTPUT_FILE& output, std::size_t size,
                        CONVERT&& convert) {
  if (!writer.lf_alone) return CONVERT_INTO(writer, output, size, convert);
  return CONVERT_INTO(writer, output, size, [&](unsigned char* room) {
    return room + LF_ALONE(room, static_cast<std::size_t>(convert(room) - room));
  });
}

}  // namespace

FORM_EXTRAS BLOCK_WRITER_EXTRAS;

void BLOCK_WRITER_LINE_ENDS(bool lf_alone) {
  LF_ALONE_ENDS = lf_alone;
}

bool BLOCK_WRITER_START(BLOCK_WRITER& writer, OUTPUT_FILE& output, OUTPUT_FORM form,
                        const char* input_filename, int input_handle) {
  writer = BLOCK_WRITER{};
  writer.form = form;
  writer.lf_alone = LF_ALONE_ENDS;
  switch (form) {
    case OUTPUT_FORM::PLAIN:
    case OUTPUT_FORM::PLAIN_UTF8:
      writer.strip = STRIP_BLOCK_KERNEL();
      return true;
    case OUTPUT_FORM::ANSI_UTF8:
      ANSI_START(writer.ansi, ANSI_CHARSET::UTF8);
      return true;
    case OUTPUT_FORM::ANSI_CP437:
      ANSI_START(writer.ansi, ANSI_CHARSET::CP437);
      writer.sauce = BLOCK_WRITER_EXTRAS.sauce;
      if (writer.sauce) START_SAUCE(writer, input_filename, input_handle);
      return true;
    case OUTPUT_FORM::HTML: {
      // A title longer than a name the system takes is cut to fit, a character whole or not at
      // all; so is the generator's text.
      char title[FILE_NAME_MAX];
      PAGE_TITLE(input_filename, title, sizeof title);
      char generator[GENERATOR_MAX];
      const char* const generator_text = BLOCK_WRITER_EXTRAS.generator;
      if (generator_text != nullptr) SAFE_TEXT_INTO(generator_text, generator, sizeof generator);
      return CONVERT_LINES_INTO(writer, output, HEAD_ROOM, [&](unsigned char* room) {
        return HTML_START(writer.html, title, room, generator_text != nullptr ? generator : nullptr,
                          BLOCK_WRITER_EXTRAS.fragment);
      });
    }
  }
  return true;
}

bool BLOCK_WRITER_BLOCK(BLOCK_WRITER& writer, OUTPUT_FILE& output, unsigned char* buffer,
                        int bytes_read, int& advance_delete) {
  const auto size = static_cast<std::size_t>(bytes_read);
  switch (writer.form) {
    case OUTPUT_FORM::PLAIN: {
      const auto kept = static_cast<std::size_t>(writer.strip(buffer, bytes_read, advance_delete));
      if (!writer.lf_alone) return OUTPUT_WRITE(output, buffer, kept);
      // The kept bytes are the text with LF alone already: they go as they are.
      return CONVERT_INTO(writer, output, kept, [&](unsigned char* room) {
        std::memcpy(room, buffer, kept);
        return room + kept;
      });
    }
    case OUTPUT_FORM::PLAIN_UTF8: {
      // The kernel's bytes, then their glyphs: the kernel drops the codes 16 or 32 bytes at a
      // time, and the glyphs of the ASCII left go 16 at a time.
      const auto kept = static_cast<std::size_t>(writer.strip(buffer, bytes_read, advance_delete));
      if (writer.lf_alone) {
        return CONVERT_INTO(writer, output, UTF8_ROOM(kept),
                            [&](unsigned char* room) { return UTF8_GLYPHS(buffer, kept, room); });
      }
      const unsigned char* const end = UTF8_GLYPHS(buffer, kept, UTF8_TEXT);
      return OUTPUT_WRITE(output, UTF8_TEXT, static_cast<std::size_t>(end - UTF8_TEXT));
    }
    case OUTPUT_FORM::ANSI_UTF8:
    case OUTPUT_FORM::ANSI_CP437:
      return CONVERT_LINES_INTO(writer, output, ANSI_ROOM(size), [&](unsigned char* room) {
        return ANSI_CONVERT(writer.ansi, buffer, size, room);
      });
    case OUTPUT_FORM::HTML:
      return CONVERT_LINES_INTO(writer, output, HTML_ROOM(size), [&](unsigned char* room) {
        return HTML_CONVERT(writer.html, buffer, size, room);
      });
  }
  return true;
}

bool BLOCK_WRITER_FINISH(BLOCK_WRITER& writer, OUTPUT_FILE& output) {
  switch (writer.form) {
    case OUTPUT_FORM::PLAIN:
    case OUTPUT_FORM::PLAIN_UTF8:
      return true;
    case OUTPUT_FORM::ANSI_UTF8:
    case OUTPUT_FORM::ANSI_CP437:
      // The record tells the text's length and lines, known only now.
      return CONVERT_INTO(writer, output, ANSI_FINISH_ROOM + (writer.sauce ? SAUCE_SIZE : 0),
                          [&](unsigned char* room) {
                            const std::uint64_t lines = ANSI_LINES(writer.ansi);
                            unsigned char* out = ANSI_FINISH(writer.ansi, room);
                            if (!writer.sauce) return out;
                            SAUCE_FIELDS fields = writer.sauce_start;
                            fields.text_length =
                                writer.written + static_cast<std::uint64_t>(out - room);
                            fields.lines = lines;
                            return PUT_SAUCE(fields, out);
                          });
    case OUTPUT_FORM::HTML:
      return CONVERT_LINES_INTO(writer, output, HTML_FINISH_ROOM, [&](unsigned char* room) {
        return HTML_FINISH(writer.html, room);
      });
  }
  return true;
}
