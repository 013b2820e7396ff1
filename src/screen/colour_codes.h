// Colour codes as string pieces, so that message texts read as the codes they carry.
#pragma once

// Each is the byte 0x03 and its code character; kept as separate literals so that a following
// hex digit is never read into the escape.
#define CC0 \
  "\x03"    \
  "0"
#define CC1 \
  "\x03"    \
  "1"
#define CC2 \
  "\x03"    \
  "2"
#define CC3 \
  "\x03"    \
  "3"
#define CC4 \
  "\x03"    \
  "4"
#define CC5 \
  "\x03"    \
  "5"
#define CC6 \
  "\x03"    \
  "6"
#define CC7 \
  "\x03"    \
  "7"
#define CRLF "\r\n"
