// Runs the converters over an input cut into blocks.
#include "support/conversions.h"

#include <cstring>

#include "filter/html_writer.h"
#include "filter/strip_block.h"
#include "filter/utf8_writer.h"
#include "support/byte_rule.h"
#include "tables/cp437_glyphs.h"

namespace {

// Calls `convert` on each block of `input`, each block copied to a buffer of its own size so
// that a converter reading past the block's end is caught by the sanitizers.
template <class CONVERT>
void FOR_EACH_BLOCK(const std::string& input, const std::vector<std::size_t>& cuts,
                    CONVERT&& convert) {
  std::size_t at = 0;
  std::size_t next = 0;
  while (at < input.size()) {
    // Cuts are used up in turn, then the rest goes as one block: 10 bytes with cuts {3, 4} give
    // blocks of 3, 4 and 3. A cut of 0 gives an empty block and still moves on to the next cut, so
    // the loop ends.
    std::size_t length = next < cuts.size() ? cuts[next++] : input.size() - at;
    if (length > input.size() - at) length = input.size() - at;
    const std::vector<unsigned char> block(
        input.begin() + static_cast<std::ptrdiff_t>(at),
        input.begin() + static_cast<std::ptrdiff_t>(at + length));
    convert(block.data(), block.size());
    at += length;
  }
}

// `end` is one past the last byte written into `room`, as the converters return it; the unused
// rest of the room is left out.
std::string TEXT(const std::vector<unsigned char>& room, const unsigned char* end) {
  return std::string(reinterpret_cast<const char*>(room.data()),
                     static_cast<std::size_t>(end - room.data()));
}

}  // namespace

std::string CONVERT_ANSI(const std::string& input, ANSI_CHARSET charset,
                         const std::vector<std::size_t>& cuts) {
  // One writer serves all the blocks, so what it remembers carries over a cut, even one between a
  // 0x03 and its code.
  ANSI_WRITER writer;
  ANSI_START(writer, charset);
  std::string out;
  FOR_EACH_BLOCK(input, cuts, [&](const unsigned char* block, std::size_t size) {
    std::vector<unsigned char> room(ANSI_ROOM(size));
    out += TEXT(room, ANSI_CONVERT(writer, block, size, room.data()));
  });
  // Runs for empty input too, when no block was converted at all.
  std::vector<unsigned char> room(ANSI_FINISH_ROOM);
  out += TEXT(room, ANSI_FINISH(writer, room.data()));
  return out;
}

std::string CONVERT_HTML(const std::string& input, const std::string& title,
                         const std::vector<std::size_t>& cuts, const char* generator,
                         bool fragment) {
  HTML_WRITER writer;
  // Sized for every title and generator byte growing to its longest form; a null generator adds
  // nothing and never reaches strlen.
  std::vector<unsigned char> head(HTML_START_ROOM_FIXED + title.size() * HTML_TITLE_BYTE_MAX +
                                  (generator != nullptr ? std::strlen(generator) : 0) *
                                      HTML_TITLE_BYTE_MAX);
  std::string out = TEXT(head, HTML_START(writer, title.c_str(), head.data(), generator, fragment));
  FOR_EACH_BLOCK(input, cuts, [&](const unsigned char* block, std::size_t size) {
    std::vector<unsigned char> room(HTML_ROOM(size));
    out += TEXT(room, HTML_CONVERT(writer, block, size, room.data()));
  });
  std::vector<unsigned char> room(HTML_FINISH_ROOM);
  out += TEXT(room, HTML_FINISH(writer, room.data()));
  return out;
}

std::string CONVERT_UTF8(const std::string& input, bool lf_alone,
                         const std::vector<std::size_t>& cuts) {
  // As the block loop runs it: each block through the filter kernel, then its glyphs.
  std::string glyphs;
  // Kept outside the lambda so that it outlives each block: "A\x03" followed by "1B" must give
  // "AB", as the uncut input does.
  int advance_delete = 0;
  FOR_EACH_BLOCK(input, cuts, [&](const unsigned char* block, std::size_t size) {
    // The kernel works in place, so it gets a writable copy; the first `count` bytes are then the
    // kept ones.
    std::vector<unsigned char> kept(block, block + size);
    const int count = STRIP_BLOCK(kept.data(), static_cast<int>(kept.size()), advance_delete);
    std::vector<unsigned char> room(UTF8_ROOM(static_cast<std::size_t>(count)));
    glyphs += TEXT(room, UTF8_GLYPHS(kept.data(), static_cast<std::size_t>(count), room.data()));
  });
  // Line ends are widened only once all blocks are joined; until then each is a lone LF.
  return lf_alone ? glyphs : WITH_CR_LF(glyphs);
}

std::string UTF8_MODEL(const std::string& input, bool lf_alone) {
  std::string out;
  for (const char byte : KEPT_BYTES(input)) {
    // LF is the only byte below 0x10 that KEPT_BYTES leaves, and it must end a line, not be looked
    // up as a glyph.
    if (byte == '\n') {
      out += lf_alone ? "\n" : "\r\n";
    } else {
      // Where char is signed, 0xDF would arrive as -33 without the cast.
      out += CP437_GLYPH(static_cast<unsigned char>(byte));
    }
  }
  return out;
}
