// The text of `octavo build --help` that describes the book source format.
#include "authoring/book_format_help.h"

const char* const BookSourceFormatHelp = R"HELP(BOOK SOURCE FORMAT

A book source is a UTF-8 Markdown (CommonMark) file that begins with a YAML
front-matter block between two lines of three hyphens:

  ---
  title: A Short Book            # required; at most 30 characters
  title-lines:                   # at most 3 lines of at most 40 characters,
    - A Short Book               #   shown above the contents menu
    - by A. Writer
  info:                          # the Info box: at most 10 lines of at most 58
    - Written in 2026.
    - ""                         #   an empty line
  colour-scheme: 0               # 0 to 18 (default 0)
  menu-scheme: 1                 # 1 to 3 (default 1)
  left-margin: 2                 # 0 to 80 blanks before every line (default 0)
  output: both                   # print, file, both or none (default both)
  width: 76                      # wrapping width of paragraphs, 20 to 255 (default 76)
  ---

Unknown keys are errors. Texts may use any character of code page 437 but no
tab, control character or tilde. A list line that YAML would read as a
"key: value" pair (- Press Q: the end) is taken as written; quote such lines
to be safe.

The body:
- "# Heading" (level 1) starts a section; its text is the section's item in the
  contents menu (at most 40 characters; at most 56 sections). The section's first
  line is the heading, in bold; the line before it is the section's mark line, a
  line holding only "~", which the page shows as an empty line and export and
  printing leave out. One blank source line before a heading is taken up by the
  mark line. Headings stand at the top level, not in lists or quotations.
  A heading ending in {menu="Short name"} has that name in the menu instead;
  ids and classes in the braces ({#id .class}, as converters write them) are
  left out.
- Text before the first heading is the lead-in (the reader counts it as part of
  the first section). A book without headings has no contents menu.
- "## Heading" and deeper: a line of bold text, not a section.
- Paragraphs are joined and word-wrapped to the width; runs of blanks between
  words become one blank. A word longer than the width stands alone on its line.
  A hard line break (two blanks or a backslash at the end of a source line) ends
  the book line there.
- Each blank source line between two blocks is one empty line of the book.
- Indented blocks (4 blanks, after a blank line) and fenced blocks (between two
  ``` lines) are kept line for line as they stand, the 4 blanks of indentation
  taken off, with no wrapping and no markup: tables, box drawings, poems, wide
  lines (up to 255 characters; the reader scrolls sideways).
- **bold**, *italic* and <u>underline</u> become the reader's emphasis. The
  reader shows all three as emphasised text and prints them as bold, italic and
  underline. They do not nest in the book: inside emphasis, the innermost kind is
  stored ("**a *b* c**": a and c bold, b italic). Emphasis that runs over a line
  break is closed at the end of the line and opened again on the next.
- Tabs are kept; the reader shows a tab as 8 blanks, not as a tab stop.
- `code` spans are kept as plain text. Bulleted items become "- " lines and
  numbered items "1. " lines, continued lines set under the item's text; block
  quotations are set in by 4 blanks, a line of only ">" between their paragraphs
  being an empty line; a thematic break (***) is a centred "* * *".
- Pipe tables (GitHub's: a header row, an alignment row such as |:--|:-:|--:|,
  then the rows) are drawn with the PC's box-drawing characters, each column
  as wide as its widest cell and aligned left, centred or right as the
  alignment row says; emphasis in cells is kept. A table wider than the width
  stays wide (the reader scrolls sideways); one wider than a book line (255
  characters) has its widest columns narrowed and their cells wrapped. A row
  with more cells than the header row is an error.
- Links keep their text, followed by " (address)" when the address differs; an
  address written as itself (<http://x.y>, www.example.org, a mail address) is
  shown once. A link's title is left out, with a warning. ~~Struck-out text~~
  is shown as plain text, with a warning (the reader has no strikethrough); a
  single ~ is text, and an error. Footnotes ([^1] in the text, "[^1]: the note"
  on a line of its own) are numbered [1], [2], ... where the text refers to them,
  and their notes follow at the end of the book; a note the text never refers to
  is a warning. Images are errors. HTML comments are left
  out; any other HTML, such as "<this one>" in a sentence, is kept as the text
  it is.
- Characters are written as Unicode and stored as their code page 437 codes:
  accented letters, box drawing, shades, Greek letters and symbols. A line
  that needs one of the codes 127 to 254 is stored uncompressed. The text is
  read in Unicode's composed form (NFC): an e and a combining accent are one
  character, code 130.
- A character that code page 437 lacks is written as its plain stand-in, and
  the book is made all the same: curly quotes as " and ', long dashes as --
  and -, the ellipsis as ..., spaces as a blank (a no-break space stays one
  that lines do not break at), the soft hyphen and zero-width characters left
  out, EUR, (TM), (c), (R), OE and oe, and a letter with a mark the PC lacks
  as the nearest letter it has (ő as ö, č as c, Ø as O). Each kind is one
  warning with its count and its first place:
    book.md:30:19: warning: 104 × ’ (U+2019) written as '
  --strict makes these warnings errors.

Warnings, reported as FILE:LINE:COLUMN: warning: message; the book is made:
- a character written as its stand-in (above);
- struck-out text shown plain; a link's title left out; a footnote never referred
  to;
- left-margin and width together wider than the 80 columns of the screen.

Errors, each reported as FILE:LINE:COLUMN: message; nothing is written then and
nothing is ever cut or changed to make a book fit:
- a character with neither a code nor a stand-in (Chinese, Japanese, emoji,
  most symbols), a control character other than tab, or a character whose code
  the book format uses itself (codes 3 to 6, 9, 13, 16, 17: the card suits,
  the ring, the note and the triangle pointers; the message says what to write
  instead); an entity such as &#0; that names no character;
- a tilde (~) in the book's text or in a front-matter text (a ~~~ fence is
  markup, not text, and may be used);
- a book line wider than 255 characters once expanded (a tab counts 8, each
  start or end of emphasis 1);
- a book longer than one book holds: more than 16,800 lines (mark lines and
  empty lines count), 64,512 bytes of stored text or 56 sections (the message
  gives the figures and the last section that fits whole; --volumes makes
  such a book several books); a title, title line, Info line or menu item
  longer than its limit; a setting out of its range.

Plain text (a .txt file, or --from text): paragraphs parted by blank lines
are joined and wrapped; a line standing alone that looks like a chapter
heading (CHAPTER, Chapter, BOOK, Book, PART or Part and a number or Roman
numeral, or what --heading REGEX matches as a whole) starts a section, named
in the menu by its first two words if it is longer than 40 characters;
_words_ are italic; a line of three or more stars is a centred "* * *";
every other character is text. The title and the Info lines come from
--title and --info, or from a front-matter block at the top. A source named
- is read from standard input.

Volumes (--volumes): a book too long for one is written as OUT-1, OUT-2,
..., each a complete book of whole sections, as few as the text needs and of
about the same size; a section too long for one volume goes on in the next
under its heading with "(continued)". Each has the title with ", vol. N"
(the title shortened to fit 30 characters) and the Info line "Volume N of M".
)HELP";
