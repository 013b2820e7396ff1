// The converters run as the block loop runs them: started, fed the input in blocks, finished.
#pragma once

#include <string>
#include <vector>

#include "filter/ansi_writer.h"

// The ANSI output of `input` fed in blocks of `cuts` (in turn; whole input once they run out).
std::string CONVERT_ANSI(const std::string& input, ANSI_CHARSET charset,
                         const std::vector<std::size_t>& cuts = {});

// The generator the program's pages name.
inline constexpr char PAGE_GENERATOR[] = "vornstrip 1.00\u00DF";

// The HTML page of `input` titled `title`, fed in blocks of `cuts`, naming `generator` (none when
// null); with `fragment` the fragment alone.
std::string CONVERT_HTML(const std::string& input, const std::string& title,
                         const std::vector<std::size_t>& cuts = {},
                         const char* generator = PAGE_GENERATOR, bool fragment = false);

// The --utf8 text of `input`, fed in blocks of `cuts` through the filter kernel and the UTF-8
// writer; lines end in LF alone with `lf_alone`.
std::string CONVERT_UTF8(const std::string& input, bool lf_alone,
                         const std::vector<std::size_t>& cuts = {});

// What --utf8 makes of `input`, from the byte rule and the glyph table, a byte at a time.
std::string UTF8_MODEL(const std::string& input, bool lf_alone);
