// The forms an output can take, and what the run asks of them besides: chosen once for the run.
#pragma once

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
