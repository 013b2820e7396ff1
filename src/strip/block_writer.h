// What the block loop writes: the plain text, or the same walk kept in colour by a converter. The
// loop hands each block to the writer of the form chosen, which puts its bytes into the output.
#pragma once

#include "strip/output_file.h"

// The forms of output.
enum class OUTPUT_FORM {
  PLAIN,       // the text without its codes (the default)
  PLAIN_UTF8,  // --utf8: the same text, each byte but LF as its glyph in UTF-8
  ANSI_UTF8,   // --ansi: SGR colours, UTF-8 glyphs
  ANSI_CP437,  // --ansi=cp437: SGR colours, code page 437 bytes
  HTML,        // --html: one HTML page
};

// What the run asks of the colour-keeping forms besides the form itself; the same for every file.
struct FORM_EXTRAS {
  const char* title = nullptr;        // --title: the page's title; null: the input's base name
  bool fragment = false;              // --fragment: the <pre> and its <style> alone
  const char* generator = nullptr;    // the page's <meta name="generator">, UTF-8; null: none
  bool sauce = false;                 // --sauce: --ansi=cp437's text ends in 0x1A and a record
  const char* sauce_title = nullptr;  // --sauce=TITLE; null: the base name without extension
};

// The extras of this run (none by default).
extern FORM_EXTRAS BLOCK_WRITER_EXTRAS;

// Sets the line ends of every output started after it: LF alone with `lf_alone` (--lf), else
// CR LF (the default).
void BLOCK_WRITER_LINE_ENDS(bool lf_alone);

// Starts writing `form` into `output` for the input called `input_filename`, open as
// `input_handle` (an HTML page's title, the record's title and date): nothing yet, or the page's
// head. False when the output could not take it (errno set).
bool BLOCK_WRITER_START(OUTPUT_FILE& output, OUTPUT_FORM form, const char* input_filename,
                        int input_handle);

// Writes the output of the `bytes_read` bytes of `buffer`, which the plain form filters in place
// (carrying a colour code split across blocks in `advance_delete`) and stores with each LF as
// CR LF, and the converters read and convert straight into the output's buffer, their own CR LF
// included; with LF line ends every form writes each LF alone. False when the output could not take
// it (errno set).
bool BLOCK_WRITER_BLOCK(OUTPUT_FILE& output, unsigned char* buffer, int bytes_read,
                        int& advance_delete);

// Writes what comes after the last block: nothing, a last SGR reset (and the record), or the end
// of the page.
bool BLOCK_WRITER_FINISH(OUTPUT_FILE& output);
