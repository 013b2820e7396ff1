// A picture of the program's screen: runs the real program in an 80x25 pseudo-terminal, reads the
// screen back through the same terminal emulator the end-to-end tests use, and writes it as SVG.
//   vornstrip_screen_picture PICTURE.svg [ARGUMENT...]
// The program runs in the current directory with the given arguments; VORNSTRIP_UNDER_TEST names
// another binary than the one built beside this tool.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "support/program_run.h"
#include "support/terminal_screen.h"
#include "tables/cga_palette.h"

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
// One cell in the picture's units; the font size fills the cell as a PC text screen does.
constexpr int CELL_WIDTH = 10;
constexpr int CELL_HEIGHT = 20;
constexpr double FONT_SIZE = 16.5;
// Where a glyph's baseline stands inside its cell.
constexpr int BASELINE = 15;

// The standard 16-colour CGA text palette, in attribute order.
constexpr const auto& PALETTE = CGA_RGB;

constexpr char32_t FULL_BLOCK = U'\u2588';

// Shows and hides what it is put into, as a text screen blinks.
constexpr const char* BLINK =
    "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"1s\" calcMode=\"discrete\" "
    "repeatCount=\"indefinite\"/>";

std::string ESCAPED(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// Cells that show nothing but their background.
bool IS_BLANK(const SHOWN_CELL& cell) {
  return cell.glyph == U' ';
}

void WRITE_RECT(std::ostream& out, int column, int row, int width, const char* colour) {
  out << "<rect x=\"" << (column - 1) * CELL_WIDTH << "\" y=\"" << (row - 1) * CELL_HEIGHT
      << "\" width=\"" << width * CELL_WIDTH << "\" height=\"" << CELL_HEIGHT << "\" fill=\""
      << colour << "\"/>\n";
}

// Backgrounds other than black, one rectangle per run of equal colour.
void WRITE_BACKGROUNDS(std::ostream& out, const TERMINAL_SCREEN& screen, int row) {
  for (int column = 1; column <= COLUMNS;) {
    const int background = screen.cell(column, row).background;
    int end = column;
    while (end + 1 <= COLUMNS && screen.cell(end + 1, row).background == background) ++end;
    if (background != 0) WRITE_RECT(out, column, row, end - column + 1, PALETTE[background]);
    column = end + 1;
  }
}

// Full blocks are drawn as the filled cells they are, so no font can leave gaps between them.
void WRITE_BLOCKS(std::ostream& out, const TERMINAL_SCREEN& screen, int row) {
  for (int column = 1; column <= COLUMNS;) {
    const SHOWN_CELL first = screen.cell(column, row);
    int end = column;
    while (end + 1 <= COLUMNS && screen.cell(end + 1, row).glyph == first.glyph &&
           screen.cell(end + 1, row).foreground == first.foreground) {
      ++end;
    }
    if (first.glyph == FULL_BLOCK) {
      WRITE_RECT(out, column, row, end - column + 1, PALETTE[first.foreground]);
    }
    column = end + 1;
  }
}

// Glyphs as text, one element per run of one foreground, stretched to exactly its cells so that
// the columns line up whatever font the viewer has. Blinking text blinks.
void WRITE_GLYPHS(std::ostream& out, const TERMINAL_SCREEN& screen, int row) {
  for (int column = 1; column <= COLUMNS;) {
    const SHOWN_CELL first = screen.cell(column, row);
    if (IS_BLANK(first) || first.glyph == FULL_BLOCK) {
      ++column;
      continue;
    }
    int end = column;
    for (int next = column + 1; next <= COLUMNS; ++next) {
      const SHOWN_CELL cell = screen.cell(next, row);
      if (cell.glyph == FULL_BLOCK) break;
      if (IS_BLANK(cell)) continue;
      if (cell.foreground != first.foreground || cell.blink != first.blink) break;
      end = next;
    }
    const int length = end - column + 1;
    out << "<text x=\"" << (column - 1) * CELL_WIDTH << "\" y=\""
        << (row - 1) * CELL_HEIGHT + BASELINE << "\" fill=\"" << PALETTE[first.foreground]
        << "\" textLength=\"" << length * CELL_WIDTH << "\" lengthAdjust=\"spacingAndGlyphs\">"
        << ESCAPED(screen.text_at(column, row, length));
    if (first.blink) out << BLINK;
    out << "</text>\n";
    column = end + 1;
  }
}

void WRITE_SVG(std::ostream& out, const TERMINAL_SCREEN& screen) {
  const int width = COLUMNS * CELL_WIDTH;
  const int height = ROWS * CELL_HEIGHT;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
      << "<title>The vornstrip screen after a run</title>\n"
      << "<style>text { font-family: 'DejaVu Sans Mono', Menlo, Consolas, monospace; font-size: "
      << FONT_SIZE << "px; white-space: pre; }</style>\n";
  out << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height << "\" fill=\""
      << PALETTE[0] << "\"/>\n";
  for (int row = 1; row <= ROWS; ++row) WRITE_BACKGROUNDS(out, screen, row);
  for (int row = 1; row <= ROWS; ++row) WRITE_BLOCKS(out, screen, row);
  out << "<g xml:space=\"preserve\">\n";
  for (int row = 1; row <= ROWS; ++row) WRITE_GLYPHS(out, screen, row);
  out << "</g>\n";
  // The cursor as a PC text screen shows it: a blinking bar at the foot of its cell.
  out << "<rect x=\"" << (screen.cursor_column() - 1) * CELL_WIDTH << "\" y=\""
      << screen.cursor_row() * CELL_HEIGHT - 3 << "\" width=\"" << CELL_WIDTH
      << "\" height=\"2\" fill=\"" << PALETTE[7] << "\">" << BLINK << "</rect>\n";
  out << "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " PICTURE.svg [ARGUMENT...]\n";
    return 2;
  }
  PROGRAM_OPTIONS options;
  options.columns = COLUMNS;
  options.rows = ROWS;
  for (int at = 2; at < argc; ++at) options.arguments.emplace_back(argv[at]);
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
  if (result.exit_status < 0) {
    std::cerr << "the program did not end normally\n";
    return 1;
  }
  TERMINAL_SCREEN screen(COLUMNS, ROWS);
  screen.feed(result.terminal);
  std::ofstream picture(argv[1], std::ios::binary);
  WRITE_SVG(picture, screen);
  picture.close();
  if (!picture) {
    std::cerr << "cannot write " << argv[1] << '\n';
    return 1;
  }
  // The program's own exit status, so a failed run is not taken for a picture of a good one.
  return result.exit_status;
}
