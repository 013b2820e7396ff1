// What the block loop writes: the plain text, or the same walk kept in colour by a converter. The
// loop hands each block to the writer of the form chosen, which puts its bytes into the output.
#pragma once

#include <cstdint>

#include "filter/ansi_writer.h"
#include "filter/html_writer.h"
#include "filter/sauce_record.h"
#include "filter/strip_block.h"
#include "strip/output_file.h"
#include "strip/output_form.h"

// The extras of this run (none by default).
extern FORM_EXTRAS BLOCK_WRITER_EXTRAS;

// Sets the line ends of every output started after it: LF alone with `lf_alone` (--lf), else
// CR LF (the default).
void BLOCK_WRITER_LINE_ENDS(bool lf_alone);

// The writer of one output: its form, and what its converter carries from one block to the next.
// Each output has its own, set up by BLOCK_WRITER_START.
struct BLOCK_WRITER {
  OUTPUT_FORM form = OUTPUT_FORM::PLAIN;
  bool lf_alone = false;                 // --lf, as it was when the output started
  STRIP_BLOCK_FUNCTION strip = nullptr;  // the kernel of the plain forms
  ANSI_WRITER ansi;
  HTML_WRITER html;
  // The record's fields known at the start (--sauce), and the text's length so far.
  bool sauce = false;
  SAUCE_FIELDS sauce_start{};
  char sauce_title[SAUCE_TITLE_SIZE] = {};
  std::uint64_t written = 0;
};

// Starts `writer` writing `form` into `output` for the input called `input_filename`, open as
// `input_handle` (an HTML page's title, the record's title and date): nothing yet, or the page's
// head. False when the output could not take it (errno set).
bool BLOCK_WRITER_START(BLOCK_WRITER& writer, OUTPUT_FILE& output, OUTPUT_FORM form,
                        const char* input_filename, int input_handle);

// Writes the output of the `bytes_read` bytes of `buffer`, which the plain form filters in place
// (carrying a colour code split across blocks in `advance_delete`) and stores with each LF as
// CR LF, and the converters read and convert straight into the output's buffer, their own CR LF
// included; with LF line ends every form writes each LF alone. False when the output could not take
// it (errno set).
bool BLOCK_WRITER_BLOCK(BLOCK_WRITER& writer, OUTPUT_FILE& output, unsigned char* buffer,
                        int bytes_read, int& advance_delete);

// Writes what comes after the last block: nothing, a last SGR reset (and the record), or the end
// of the page.
bool BLOCK_WRITER_FINISH(BLOCK_WRITER& writer, OUTPUT_FILE& output);
