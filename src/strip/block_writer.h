// What the block loop writes: the plain text, or the same walk kept in colour by a converter. The
// loop hands each block to the writer of the form chosen and writes what comes back.
#pragma once

#include <cstddef>

// The forms of output.
enum class OUTPUT_FORM {
  PLAIN,       // the text without its codes (the default)
  ANSI_UTF8,   // --ansi: SGR colours, UTF-8 glyphs
  ANSI_CP437,  // --ansi=cp437: SGR colours, code page 437 bytes
  HTML,        // --html: one HTML page
};

// A piece of output: LFs in it are stored as CR LF by the output layer.
struct OUTPUT_PIECE {
  const unsigned char* bytes;
  std::size_t size;
};

// Starts writing `form` for the input called `input_filename` (an HTML page's title) and gives
// what comes before the first block: nothing, or the page's head.
OUTPUT_PIECE BLOCK_WRITER_START(OUTPUT_FORM form, const char* input_filename);

// Gives the output of the `bytes_read` bytes of `buffer`, which the plain form filters in place
// (carrying a colour code split across blocks in `advance_delete`) and the converters read.
OUTPUT_PIECE BLOCK_WRITER_BLOCK(unsigned char* buffer, int bytes_read, int& advance_delete);

// Gives what comes after the last block: nothing, a last SGR reset, or the end of the page.
OUTPUT_PIECE BLOCK_WRITER_FINISH();
